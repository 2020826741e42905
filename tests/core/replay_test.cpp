// SPDX-License-Identifier: MIT
// Replays: recording and playing back games, and reading damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "shell/common/atomic_file.h"
#include "shell/common/crc32.h"
#include "shell/common/replay.h"
#include "shell/sim/simulation.h"

namespace {

// Plays a bot game and records its input runs into the replay through the last argument. It then
// fills the header from the options and the footer from the result.
Replay recordBotGame(int32_t course, uint32_t seed, uint32_t hi) {
    SimOptions options;
    options.course = course;
    options.seed = seed;
    options.hiScore = hi;
    options.bot = true;
    Replay replay;
    const SimResult result = runSimulation(options, nullptr, nullptr, &replay.runs);
    replay.course = course;
    replay.seed = seed;
    replay.hiScore = hi;
    replay.ticks = static_cast<uint64_t>(result.ticks);
    replay.score = result.score;
    replay.lives = result.lives;
    return replay;
}

// Plays a replay's runs back with the same course, seed and high score. It stops at the recorded
// tick count so the footer figures can be compared.
SimResult playBack(const Replay& replay) {
    SimOptions options;
    options.course = replay.course;
    options.seed = replay.seed;
    options.hiScore = replay.hiScore;
    options.script = replay.runs;
    options.maxTicks = static_cast<long long>(replay.ticks);
    return runSimulation(options, nullptr, nullptr);
}

TEST(Replay, BotGamesRoundTripOnEveryCourse) {
    for (int32_t course = 0; course < COURSE_COUNT; ++course) {
        SCOPED_TRACE(course);
        const Replay recorded = recordBotGame(course, 40 + course, 1000 * course);
        Replay decoded;
        std::string reason;
        // The encoding must decode with no reason given and keep every header field and the run
        // count.
        ASSERT_TRUE(decodeReplay(encodeReplay(recorded), decoded, reason)) << reason;
        EXPECT_EQ(decoded.course, course);
        EXPECT_EQ(decoded.seed, 40u + course);
        EXPECT_EQ(decoded.hiScore, 1000u * course);
        EXPECT_EQ(decoded.ticks, recorded.ticks);
        ASSERT_EQ(decoded.runs.size(), recorded.runs.size());
        const SimResult played = playBack(decoded);
        EXPECT_TRUE(played.closed);
        // An empty string from compareWithFooter means played ticks, score and lives all agree
        // with the footer.
        EXPECT_EQ(compareWithFooter(decoded, static_cast<uint64_t>(played.ticks), played.score,
                                    played.lives),
                  "");
    }
}

TEST(Replay, WrittenFileReadsBackAndFailuresNameTheFile) {
    // mkdtemp replaces the X's and creates a new folder. The file goes two levels deeper so
    // makeDirectories must build both.
    char folder[] = "/tmp/velno-replay-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/sub/dir/latest.vrp";
    ASSERT_TRUE(makeDirectories(std::string(folder) + "/sub/dir"));
    const Replay recorded = recordBotGame(COURSE_ADSL, 3, 0);
    std::string error;
    ASSERT_TRUE(writeReplayFile(path, recorded, error)) << error;
    Replay read;
    ASSERT_TRUE(readReplayFile(path, read, error)) << error;
    EXPECT_EQ(read.score, recorded.score);

    // Into a folder that does not exist: the error names the file.
    EXPECT_FALSE(writeReplayFile(std::string(folder) + "/missing/x.vrp", recorded, error));
    // rfind with position 0 checks that the error starts with the prefix.
    EXPECT_EQ(error.rfind("cannot write " + std::string(folder) + "/missing/x.vrp: ", 0), 0u)
        << error;

    EXPECT_FALSE(readReplayFile(std::string(folder) + "/none.vrp", read, error));
    EXPECT_EQ(error.rfind(std::string(folder) + "/none.vrp: ", 0), 0u) << error;
    // Removes the whole temporary folder through the shell.
    std::system((std::string("rm -rf ") + folder).c_str());
}

TEST(Replay, KeepsTheLatestGameAndTheOneThatSetTheHighScore) {
    char folder[] = "/tmp/velno-keep-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string replays = std::string(folder) + "/velno/replays";
    Replay first = recordBotGame(COURSE_ISDN, 5, 0);
    ASSERT_GT(first.score, 0u);
    std::string error;
    // The first game scores above the high score of 0 it started with, so it is kept both as
    // latest and as best.
    ASSERT_TRUE(keepGameReplays(replays, first, first.hiScore, error)) << error;

    // A weaker game later replaces only the latest.
    Replay second = recordBotGame(COURSE_ISDN, 6, first.score);
    // The score is set by hand below the first game's, so this game is no new best; it need not
    // match the recording.
    second.score = 10;
    ASSERT_TRUE(keepGameReplays(replays, second, second.hiScore, error)) << error;

    Replay latest;
    Replay best;
    ASSERT_TRUE(readReplayFile(replays + "/ISDN-latest.vrp", latest, error)) << error;
    ASSERT_TRUE(readReplayFile(replays + "/ISDN-best.vrp", best, error)) << error;
    EXPECT_EQ(latest.seed, 6u);
    EXPECT_EQ(best.seed, 5u);

    // A game that beat the score stored when it started, but not the one
    // another game saved meanwhile, is no best game.
    Replay third = recordBotGame(COURSE_ISDN, 7, 0);
    third.score = first.score;
    ASSERT_TRUE(keepGameReplays(replays, third, first.score, error)) << error;
    ASSERT_TRUE(readReplayFile(replays + "/ISDN-best.vrp", best, error)) << error;
    EXPECT_EQ(best.seed, 5u);
    // Only ISDN games were kept, so no dial-up file exists.
    EXPECT_FALSE(readReplayFile(replays + "/DIALUP-latest.vrp", latest, error));
    std::system((std::string("rm -rf ") + folder).c_str());
}

TEST(Replay, DamagedFilesGiveClearReasons) {
    Replay small;
    small.course = COURSE_ISDN;
    small.seed = 77;
    small.runs = {{10, {true, false, false}}, {5, {false, false, true}}};
    small.ticks = 15;
    small.score = 120;
    small.lives = 4;
    // Two runs of 10 and 5 ticks make up the 15 ticks in the footer.
    const std::string good = encodeReplay(small);
    // Header 20 bytes, run count 4, two runs of 5, footer 24.
    ASSERT_EQ(good.size(), 20u + 4 + 10 + 24);

    // Toggles one bit in a copy of the good bytes at the given offset.
    auto flipped = [&](std::size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x04);
        return bytes;
    };
    // The footer says 16 ticks while the runs cover only 15.
    Replay withWrongTicks = small;
    withWrongTicks.ticks = 16;

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The magic is the first 8 bytes, the version is byte 8 and the arithmetic byte 11, and the
    // run count fills bytes 20 to 23. The first run starts at 24 with its 4-byte tick count. So
    // cuts at 22 and 30 fall in the input, byte 28 is the first run's fifth byte, and size - 12
    // lies inside the 24-byte footer.
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"wrong magic", "VELNOPIC" + good.substr(8), "not a velno replay"},
        {"cut in the magic", good.substr(0, 5), "truncated in the header"},
        {"cut in the header", good.substr(0, 15), "truncated in the header"},
        {"cut before the runs", good.substr(0, 22), "truncated in the input"},
        {"cut in the runs", good.substr(0, 30), "truncated in the input"},
        {"cut in the footer", good.substr(0, good.size() - 3), "truncated in the footer"},
        {"other version", good.substr(0, 8) + '\x03' + good.substr(9), "format version 3"},
        {"unknown arithmetic", good.substr(0, 11) + '\x07' + good.substr(12), "arithmetic 7"},
        {"version 1 naming an arithmetic", good.substr(0, 8) + '\x01' + good.substr(9),
         "arithmetic 1"},
        {"flipped input byte", flipped(28), "checksum mismatch"},
        {"flipped score", flipped(good.size() - 12), "checksum mismatch"},
        {"zero-length run", [&] {
             std::string b = good;
             b.replace(24, 4, std::string(4, '\0'));
             return b;
         }(), "input run 1 is malformed"},
        {"ticks disagree", encodeReplay(withWrongTicks), "the input covers 15 ticks"},
        {"trailing bytes", good + "x", "unexpected data after the footer"},
    };
    for (const Case& c : cases) {
        Replay out;
        std::string reason;
        // Each damaged file must fail to decode, with a reason that contains the expected text.
        EXPECT_FALSE(decodeReplay(c.bytes, out, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(Replay, WrongFooterShowsTheFirstDifferingFigure) {
    Replay recorded = recordBotGame(COURSE_HIKARI, 12, 0);
    const SimResult played = playBack(recorded);
    const auto ticks = static_cast<uint64_t>(played.ticks);
    recorded.score += 10;
    recorded.lives = 3;
    // Score and lives both differ, yet only score is named, so score is compared before lives.
    EXPECT_EQ(compareWithFooter(recorded, ticks, played.score, played.lives),
              "score: recorded " + std::to_string(played.score + 10) + ", played " +
                  std::to_string(played.score));
    recorded.ticks += 1;
    // Once ticks differ too, ticks are named first.
    EXPECT_EQ(compareWithFooter(recorded, ticks, played.score, played.lives).rfind("ticks: ", 0),
              0u);
}

// Games recorded before the missiles had their own arithmetic (version 1
// files, by velno-sim --bot with glibc's sin, cos and atan2).
const char* const OLD_REPLAYS[] = {"DIALUP-c-library.vrp", "HIKARI-c-library.vrp"};

// Each old file must decode as C-library arithmetic, play back to its footer and encode back to
// the very same bytes.
TEST(Replay, OldReplaysStillPlayAndKeepTheirFormat) {
    for (const char* name : OLD_REPLAYS) {
        SCOPED_TRACE(name);
        const std::string path = std::string(VELNO_TEST_DATA_DIR) + "/" + name;
        std::string bytes;
        std::string error;
        ASSERT_TRUE(readWholeFile(path, bytes, error)) << error;
        Replay old;
        ASSERT_TRUE(decodeReplay(bytes, old, error)) << error;
        EXPECT_EQ(old.arithmetic, REPLAY_ARITHMETIC_C_LIBRARY);
        const SimResult played = playBack(old);
        EXPECT_EQ(compareWithFooter(old, static_cast<uint64_t>(played.ticks), played.score,
                                    played.lives),
                  "");
        // Re-encoding keeps the old format instead of rewriting it as the current one.
        EXPECT_EQ(encodeReplay(old), bytes);
    }
}

TEST(Replay, ADifferingOldReplaySaysItComesFromAnOlderVersion) {
    Replay old;
    std::string error;
    ASSERT_TRUE(readReplayFile(std::string(VELNO_TEST_DATA_DIR) + "/" + OLD_REPLAYS[0], old,
                               error))
        << error;
    const SimResult played = playBack(old);
    // Raising the score makes the old replay disagree, and for a C-library file the message adds a
    // note about an older version.
    old.score += 50;
    const std::string message =
        compareWithFooter(old, static_cast<uint64_t>(played.ticks), played.score, played.lives);
    EXPECT_EQ(message.rfind("score: recorded ", 0), 0u) << message;
    EXPECT_NE(message.find("older version"), std::string::npos) << message;

    Replay current = old;
    // The same replay marked as portable arithmetic gives no such note.
    current.arithmetic = REPLAY_ARITHMETIC_PORTABLE;
    Replay decoded;
    ASSERT_TRUE(decodeReplay(encodeReplay(current), decoded, error)) << error;
    EXPECT_EQ(decoded.arithmetic, REPLAY_ARITHMETIC_PORTABLE);
    EXPECT_EQ(compareWithFooter(decoded, static_cast<uint64_t>(played.ticks), played.score,
                                played.lives)
                  .find("older version"),
              std::string::npos);
}

// These are the standard CRC-32 check values, so another polynomial or bit order would fail them.
TEST(Replay, ChecksumIsTheStandardCrc32) {
    EXPECT_EQ(crc32Of("", 0), 0u);
    EXPECT_EQ(crc32Of("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32Of("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

}  // namespace
