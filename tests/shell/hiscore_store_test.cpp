// SPDX-License-Identifier: MIT
// The high scores on disk as every platform keeps them: the file's own
// encoding kept (UTF-16 as Notepad saves "Unicode"), a stored score never
// lowered, and saves of several processes at once that lose nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shell/common/hiscore_store.h"
#include "shell/common/ini.h"
#include "tests/shell/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using velno_test::slurp;
using velno_test::spit;

// UTF-16 of ASCII text, little- or big-endian, with its byte order mark.
std::string utf16(const std::string& ascii, bool bigEndian = false) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
}

TEST(IniEncoding, FilesAreDecodedAndWrittenBackInTheirOwnEncoding) {
    const struct {
        const char* name;
        std::string bytes;
        velno::ini::Encoding encoding;
        std::string text;
    } cases[] = {
        {"bytes", "[HISCORE]\nDIALUP=5\n", velno::ini::Encoding::Bytes, "[HISCORE]\nDIALUP=5\n"},
        {"Shift-JIS bytes", "; \x83n\x83" "C\r\n", velno::ini::Encoding::Bytes, "; \x83n\x83" "C\r\n"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF[HISCORE]\r\n", velno::ini::Encoding::Utf8Mark,
         "[HISCORE]\r\n"},
        {"UTF-16 LE", utf16("[HISCORE]\r\nDIALUP=999\r\n"), velno::ini::Encoding::Utf16Le,
         "[HISCORE]\r\nDIALUP=999\r\n"},
        {"UTF-16 BE", utf16("[HISCORE]\r\n", true), velno::ini::Encoding::Utf16Be, "[HISCORE]\r\n"},
        // ; ハイ 🎮 (a surrogate pair) in UTF-16 LE.
        {"UTF-16 beyond ASCII", std::string("\xFF\xFE;\0 \0\xCF\x30\xA4\x30 \0\x3C\xD8\xAE\xDF", 16),
         velno::ini::Encoding::Utf16Le, "; \xE3\x83\x8F\xE3\x82\xA4 \xF0\x9F\x8E\xAE"},
        {"UTF-16 mark alone", "\xFF\xFE", velno::ini::Encoding::Utf16Le, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        velno::ini::Encoding encoding;
        ASSERT_TRUE(velno::ini::decodeFile(c.bytes, text, encoding));
        EXPECT_EQ(encoding, c.encoding);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(velno::ini::encodeFile(text, encoding), c.bytes);
    }
    // UTF-16 that is not well formed is neither read nor written over.
    for (const std::string& bad : {std::string("\xFF\xFE[\0H", 5), std::string("\xFF\xFE\x00\xDC", 4),
                                  std::string("\xFF\xFE\x3C\xD8", 4),
                                  std::string("\xFF\xFE\x3C\xD8x\0", 6)}) {
        std::string text;
        velno::ini::Encoding encoding;
        EXPECT_FALSE(velno::ini::decodeFile(bad, text, encoding)) << bad.size() << " bytes";
    }
}

class HiScoreStore : public velno_test::TempFolderTest {};

TEST_F(HiScoreStore, AUnicodeFileIsReadAndSavedAsUnicode) {
    const fs::path path = dir_ / "VELNO.INI";
    spit(path, utf16("[HISCORE]\r\nDIALUP=999\r\n"));
    std::string problem;
    EXPECT_EQ(velno::readStoredHiScore(path.string(), "DIALUP", problem), 999u);
    EXPECT_EQ(problem, "");
    const velno::HiScoreSave save = velno::saveStoredHiScore(path.string(), "ISDN", 500);
    ASSERT_TRUE(save.saved) << save.error;
    EXPECT_EQ(slurp(path), utf16("[HISCORE]\r\nDIALUP=999\r\nISDN=500\r\n"));
    // A damaged one is left alone and said to be unreadable.
    spit(path, std::string("\xFF\xFE\x00\xDC", 4));
    EXPECT_EQ(velno::readStoredHiScore(path.string(), "DIALUP", problem), 0u);
    EXPECT_EQ(problem, "it is not well-formed UTF-16");
    EXPECT_FALSE(velno::saveStoredHiScore(path.string(), "DIALUP", 5).saved);
    EXPECT_EQ(slurp(path), std::string("\xFF\xFE\x00\xDC", 4));
}

TEST_F(HiScoreStore, TheStoredScoreNeverGoesDown) {
    const fs::path path = dir_ / "sub" / "VELNO.INI";
    const struct {
        uint32_t value;
        uint32_t before;
        const char* file;
    } saves[] = {
        {370, 0, "[HISCORE]\nDIALUP=370\n"},
        {0, 370, "[HISCORE]\nDIALUP=370\n"},  // a game that started before the 370 was saved
        {369, 370, "[HISCORE]\nDIALUP=370\n"},
        {4000000000u, 370, "[HISCORE]\nDIALUP=4000000000\n"},  // compared unsigned
        {5, 4000000000u, "[HISCORE]\nDIALUP=4000000000\n"},
    };
    for (const auto& s : saves) {
        const velno::HiScoreSave save = velno::saveStoredHiScore(path.string(), "DIALUP", s.value);
        ASSERT_TRUE(save.saved) << save.error;
        EXPECT_EQ(save.storedBefore, s.before) << s.value;
        EXPECT_EQ(slurp(path), s.file) << s.value;
    }
    // The lock goes with its holder: the folder holds the file alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
    // A new file on Windows gets CR LF.
    const fs::path windows = dir_ / "WIN.INI";
    ASSERT_TRUE(velno::saveStoredHiScore(windows.string(), "ADSL", 7, true).saved);
    EXPECT_EQ(slurp(windows), "[HISCORE]\r\nADSL=7\r\n");
}

// Runs `work(child)` in `count` processes that start together; true when
// every one exited with 0.
template <typename Work>
bool inProcesses(int count, Work work) {
    int gate[2];
    if (::pipe(gate) != 0) return false;
    std::vector<pid_t> children;
    for (int child = 0; child < count; ++child) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char go;
            const bool started = ::read(gate[0], &go, 1) == 0;  // the gate opens at close
            ::_exit(started && work(child) ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    bool ok = true;
    for (const pid_t pid : children) {
        int status = 0;
        ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

TEST_F(HiScoreStore, GamesEndingTogetherLoseNoCourse) {
    // Four games of the four courses save at the same moment, again and again.
    const char* const keys[] = {"DIALUP", "ISDN", "ADSL", "HIKARI"};
    int lost = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const fs::path path = dir_ / ("trial" + std::to_string(trial)) / "VELNO.INI";
        ASSERT_TRUE(inProcesses(4, [&](int child) {
            return velno::saveStoredHiScore(path.string(), keys[child],
                                            static_cast<uint32_t>(100 + child)).saved;
        }));
        const std::string text = slurp(path);
        for (int course = 0; course < 4; ++course) {
            const auto value = velno::ini::readProfileInt(text, "HISCORE", keys[course], 0);
            if (value != static_cast<uint32_t>(100 + course)) ++lost;
        }
    }
    EXPECT_EQ(lost, 0) << "course lines lost out of 160";
}

TEST_F(HiScoreStore, SavesRacingOnOneCourseKeepTheHighest) {
    // Two games of one course and one of another save 150 times each, in no
    // order; after each save the stored score is at least what that process
    // saved, and in the end it is the highest anyone saved.
    const fs::path path = dir_ / "VELNO.INI";
    const int rounds = 150;
    const auto valueOf = [](int child, int round) {
        std::mt19937 random(static_cast<unsigned>(child * 1000 + round));
        return static_cast<uint32_t>(random() % 100000);
    };
    ASSERT_TRUE(inProcesses(3, [&](int child) {
        const char* key = child == 2 ? "ISDN" : "DIALUP";
        uint32_t highest = 0;
        for (int round = 0; round < rounds; ++round) {
            const uint32_t value = valueOf(child, round);
            if (!velno::saveStoredHiScore(path.string(), key, value).saved) return false;
            highest = std::max(highest, value);
            std::string problem;
            if (velno::readStoredHiScore(path.string(), key, problem) < highest) return false;
        }
        return true;
    })) << "a stored score went below what a process had saved";
    uint32_t dialup = 0;
    uint32_t isdn = 0;
    for (int round = 0; round < rounds; ++round) {
        dialup = std::max({dialup, valueOf(0, round), valueOf(1, round)});
        isdn = std::max(isdn, valueOf(2, round));
    }
    std::string problem;
    EXPECT_EQ(velno::readStoredHiScore(path.string(), "DIALUP", problem), dialup);
    EXPECT_EQ(velno::readStoredHiScore(path.string(), "ISDN", problem), isdn);
}

}  // namespace
