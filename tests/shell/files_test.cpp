// SPDX-License-Identifier: MIT
// The files the game reads and writes beside its window: the size-capped
// reader of replays and scripts, the atomic save (links, read-only files,
// temporaries left by an interrupted save) and the music file check.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/common/atomic_file.h"
#include "shell/common/device_names.h"
#include "shell/common/replay.h"
#include "shell/sdl/hiscore_file.h"
#include "shell/sdl/music_file.h"
#include "shell/sdl/synth_log.h"

#include <fluidsynth.h>

#include "tests/shell/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using velno_test::slurp;
using velno_test::spit;

// Every file and folder the fixture's tests make goes under the folder dir_ from TempFolderTest.
class Files : public velno_test::TempFolderTest {};

// ru_maxrss is a peak, so a difference between two readings grows only if something pushed the
// process's high-water mark up. It is in kilobytes on Linux, which the name assumes.
long maxResidentKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Nothing is read of what is refused: /dev/zero, a FIFO without a writer and
// a sparse file of 1 GiB would each hang or take a gigabyte if it were.
TEST_F(Files, ReadersRefuseAnythingButARegularFileUnderTheCap) {
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    {
        std::ofstream big(dir_ / "big.vrp");
    }
    // With INPUT_FILE_LIMIT + 1 the file is one byte over the cap; the expected text puts that at
    // 16777217 bytes. resize_file writes no data, so making the file costs no real reading or
    // writing.
    fs::resize_file(dir_ / "big.vrp", INPUT_FILE_LIMIT + 1);
    {
        std::ofstream huge(dir_ / "huge.vrp");
    }
    // A 1 GiB length made the same way: if it were read, memory would grow far past the bound
    // checked below.
    fs::resize_file(dir_ / "huge.vrp", std::uintmax_t{1} << 30);
    // The folder, the FIFO and the device are refused for their kind, and the two sparse files for
    // their size. The missing file gives the system's own message.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/dev/zero", "not a regular file (a character device)"},
        {(dir_ / "folder").string(), "not a regular file (a folder)"},
        {(dir_ / "fifo").string(), "not a regular file (a FIFO)"},
        {(dir_ / "big.vrp").string(), "larger than the 16 MiB limit (16777217 bytes)"},
        {(dir_ / "huge.vrp").string(), "larger than the 16 MiB limit (1073741824 bytes)"},
        {(dir_ / "none.vrp").string(), "No such file or directory"},
    };
    const long before = maxResidentKb();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes, error;
        // A refused read leaves bytes empty and puts only the reason in error.
        EXPECT_FALSE(readWholeFile(c.path, bytes, error));
        EXPECT_EQ(error, c.reason);
        EXPECT_TRUE(bytes.empty());
        Replay replay;
        // The replay reader reports the same reason, but with the path and ": " in front of it.
        EXPECT_FALSE(readReplayFile(c.path, replay, error));
        EXPECT_EQ(error, c.path + ": " + c.reason);
    }
    // The peak may grow by less than 8 * 1024 kB (8 MiB) over all the refusals, far below the 1
    // GiB a read of huge.vrp would take.
    EXPECT_LT(maxResidentKb() - before, 8 * 1024);
    // Up to the cap a file is read whole.
    spit(dir_ / "small", std::string(5000, 'x'));
    std::string bytes, error;
    // The cap is inclusive: a 5000-byte file passes a cap of 5000 and fails a cap of 4999. The
    // message gives both the cap and the size.
    EXPECT_EQ(readRegularFile((dir_ / "small").string(), 5000, bytes, error), ReadStatus::Ok);
    EXPECT_EQ(bytes.size(), 5000u);
    EXPECT_EQ(readRegularFile((dir_ / "small").string(), 4999, bytes, error), ReadStatus::Failed);
    EXPECT_EQ(error, "larger than the 4999 bytes limit (5000 bytes)");
}

// The Windows readers refuse these by name, before the path is looked at
// (readRegularFile in atomic_file_portable.cpp): a device is never opened.
TEST(WindowsDeviceNames, AreToldFromFileNamesAsWindowsParsesThem) {
    // Reserved names match in any case, and also with an extension, trailing dots or spaces, a
    // colon and stream, a drive or folder in front, a superscript digit, or a device-namespace
    // prefix.
    const char* const devices[] = {
        "NUL", "con", "Aux", "PRN", "COM1", "lpt9", "COM0", "CONIN$", "conout$",
        "COM\xC2\xB9", "LPT\xC2\xB3.vrp",                 // superscript digits
        "NUL.vrp", "nul.tar.gz", "CON.", "NUL  ", "Con .txt", "NUL:", "COM1:stream",
        "C:\\x\\con", "C:/x/Con .txt", "replays\\nul.vrp", "..\\aux.vrp", "C:nul",
        "\\\\.\\NUL", "//./con", "\\\\.\\PhysicalDrive0", "\\\\.\\pipe\\velno",
        "\\\\.\\C:", "\\\\?\\C:", "\\\\?\\GLOBALROOT\\Device\\Null",
    };
    const char* const files[] = {
        "", "DIALUP-latest.vrp", "NULL", "nul_x.vrp", "CONSOLE.vrp", "COM10", "COM", "LPTA",
        "COM\xC2\xB9\xC2\xB9", "my con.vrp", "x.con", "con\\game.vrp", "C:\\x\\nul\\",
        "C:\\", "\\\\?\\C:\\", "\\\\server\\share\\game.vrp", "\\\\?\\C:\\x\\con",
        "\\\\.\\C:\\x\\game.vrp", "\\\\?\\UNC\\server\\share\\a.vrp",
        "\\\\?\\Volume{0a1b}\\a.vrp",
    };
    for (const char* path : devices) {
        EXPECT_TRUE(isWindowsDeviceName(path)) << path;
    }
    for (const char* path : files) {
        EXPECT_FALSE(isWindowsDeviceName(path)) << path;
    }
}

TEST_F(Files, SaveThroughLinksKeepsTheLinks) {
    fs::create_directory(dir_ / "dotfiles");
    spit(dir_ / "dotfiles" / "velno.ini", "old");
    // A relative link, and a link to a link.
    fs::create_symlink("dotfiles/velno.ini", dir_ / "first");
    // An absolute link to the relative link makes a chain of two, which the save has to follow to
    // reach velno.ini.
    fs::create_symlink(dir_ / "first", dir_ / "VELNO.INI");
    // A link whose target does not exist yet.
    fs::create_symlink("dotfiles/new.ini", dir_ / "dangling");
    std::string error;
    ASSERT_TRUE(writeFileAtomically((dir_ / "VELNO.INI").string(), "new", error)) << error;
    ASSERT_TRUE(writeFileAtomically((dir_ / "dangling").string(), "created", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "VELNO.INI"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "first"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
    EXPECT_EQ(slurp(dir_ / "dotfiles" / "velno.ini"), "new");
    EXPECT_EQ(slurp(dir_ / "dotfiles" / "new.ini"), "created");
    // Only the two targets remain in dotfiles: neither save left a temporary file beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "dotfiles"), fs::directory_iterator()), 2);
}

TEST_F(Files, ReadOnlyFileIsLeftAloneWithOneLine) {
    const fs::path ini = dir_ / "VELNO.INI";
    spit(ini, "[HISCORE]\nDIALUP=360\n");
    ::chmod(ini.c_str(), 0444);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(ini.string(), "x", error));
    EXPECT_EQ(error, ini.string() + " is read-only; it was left as it is");
    testing::internal::CaptureStderr();
    // saveHiScore passes the same reason on as a single stderr line with its own prefix.
    EXPECT_FALSE(velno::saveHiScore(ini.string(), "DIALUP", 999));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "velno: cannot save the high score: " + ini.string() +
                       " is read-only; it was left as it is\n");
    EXPECT_EQ(slurp(ini), "[HISCORE]\nDIALUP=360\n");
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    // The refusal keeps the file's mode as well as its contents.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // Only VELNO.INI remains in the folder, so the refused save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A save killed between creating its temporary file and renaming it leaves
// the file behind; the next save removes it, but never one a save in
// progress holds, nor a file of another name.
TEST_F(Files, StaleTemporariesOfInterruptedSavesAreRemoved) {
    const fs::path ini = dir_ / "VELNO.INI";
    spit(ini, "old");
    // Leftovers named VELNO.INI.tmp plus six characters are removed whatever their size. A file
    // with another suffix, or one belonging to OTHER.INI, is kept.
    spit(dir_ / "VELNO.INI.tmpAbC123", std::string(4096, 'x'));
    spit(dir_ / "VELNO.INI.tmpzzzzzz", "");
    spit(dir_ / "VELNO.INI.tmpBusy01", "in progress");
    spit(dir_ / "VELNO.INI.backup", "mine");
    spit(dir_ / "OTHER.INI.tmpAbC123", "another file's");
    const int busy = ::open((dir_ / "VELNO.INI.tmpBusy01").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    // flock belongs to the open file description. The forked child inherits it, so the lock stays
    // held after the parent closes its descriptor.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    // The lock is held by another process, as a save in progress would.
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::pause();
        ::_exit(0);
    }
    ::close(busy);
    std::string error;
    ASSERT_TRUE(writeFileAtomically(ini.string(), "new", error)) << error;
    EXPECT_EQ(slurp(ini), "new");
    EXPECT_FALSE(fs::exists(dir_ / "VELNO.INI.tmpAbC123"));
    EXPECT_FALSE(fs::exists(dir_ / "VELNO.INI.tmpzzzzzz"));
    // A temporary file that is still locked is taken to be in use by a running save and is kept.
    EXPECT_TRUE(fs::exists(dir_ / "VELNO.INI.tmpBusy01"));
    EXPECT_TRUE(fs::exists(dir_ / "VELNO.INI.backup"));
    EXPECT_TRUE(fs::exists(dir_ / "OTHER.INI.tmpAbC123"));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Killing the child released its lock, so the next save removes VELNO.INI.tmpBusy01 as well.
    ASSERT_TRUE(writeFileAtomically(ini.string(), "newer", error)) << error;
    EXPECT_FALSE(fs::exists(dir_ / "VELNO.INI.tmpBusy01"));
}

TEST_F(Files, OnlyAPlayableTuneReachesTheSynthesizer) {
    const std::string good = slurp(VELNO_RESOURCES_DIR "/VELNO.MID");
    ASSERT_GT(good.size(), 1000u);
    // Builds a one-track file from the header bytes and a track whose length byte is
    // events.size(). The events must therefore stay under 256 bytes.
    auto track = [](const std::string& events) {
        std::string file("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0", 21);
        file += static_cast<char>(events.size());
        return file + events;
    };
    const std::string endOfTrack("\0\xff\x2f\0", 4);
    const std::string shortNote("\0\x90\x3c\x40\x10\x80\x3c\0", 8);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"text", "this is not music\n", "not a standard MIDI file (no MThd header)"},
        {"format 2", "MThd" + std::string("\0\0\0\6\0\2\0\1\0\x60", 10) + "MTrk",
         "not a standard MIDI file (format 2, not 0 or 1)"},
        {"SMPTE", "MThd" + std::string("\0\0\0\6\0\0\0\1\xe7\x28", 10) + "MTrk",
         "not a standard MIDI file (a time division in SMPTE frames)"},
        {"long header", "MThd" + std::string("\0\0\0\7\0\0\0\1\0\x60\0", 11) + "MTrk",
         "not a standard MIDI file (an MThd header of 7 bytes, not 6)"},
        {"truncated", good.substr(0, 3000), "not a playable MIDI file (malformed chunk; truncated file?)"},
        {"no notes", track(endOfTrack), "the tune holds no notes"},
        {"too short", track(shortNote + endOfTrack), "the tune plays for only 0.08 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spit(dir_ / "VELNO.MID", c.bytes);
        testing::internal::CaptureStderr();
        const velno::MusicFile music = velno::readMusicFile((dir_ / "VELNO.MID").string());
        // The reader prints nothing; a failure reaches the caller only through status and reason,
        // and bytes stay empty.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(music.status, velno::MusicStatus::Unplayable);
        EXPECT_EQ(music.reason, c.reason);
        EXPECT_TRUE(music.bytes.empty());
    }
    {
        std::ofstream huge(dir_ / "VELNO.MID");
    }
    fs::resize_file(dir_ / "VELNO.MID", velno::MUSIC_FILE_LIMIT + 1);
    velno::MusicFile huge = velno::readMusicFile((dir_ / "VELNO.MID").string());
    // The limit is 4 MiB: one byte over it gives 4194305 in the message.
    EXPECT_EQ(huge.reason, "larger than the 4 MiB limit (4194305 bytes)");
    fs::remove(dir_ / "VELNO.MID");
    fs::create_directory(dir_ / "VELNO.MID");
    velno::MusicFile music = velno::readMusicFile((dir_ / "VELNO.MID").string());
    EXPECT_EQ(music.reason, "not a regular file (a folder)");
    music = velno::readMusicFile((dir_ / "missing.mid").string());
    // A missing file has a status of its own, separate from Unplayable.
    EXPECT_EQ(music.status, velno::MusicStatus::Missing);
    music = velno::readMusicFile(VELNO_RESOURCES_DIR "/VELNO.MID");
    EXPECT_EQ(music.status, velno::MusicStatus::Playable) << music.reason;
    // A playable tune is returned byte for byte as it was read.
    EXPECT_EQ(music.bytes, good);
}

// A synthesizer that complains on every audio buffer gets a few lines.
TEST(SynthesizerMessages, AFewAreShownThenOneLineSaysTheRestAreNot) {
    // After this call the synthesizer's error messages reach stderr with the prefix shown below,
    // but only a few of them.
    velno::boundSynthesizerMessages();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 100000; ++i) {
        fluid_log(FLUID_ERR, "cannot render buffer %d", i);
    }
    fluid_log(FLUID_INFO, "chatter");
    const std::string err = testing::internal::GetCapturedStderr();
    // Only buffers 0 to 2 are printed, then one line saying the rest are hidden. The info message
    // that follows is not printed either.
    EXPECT_EQ(err,
              "velno: synthesizer: cannot render buffer 0\n"
              "velno: synthesizer: cannot render buffer 1\n"
              "velno: synthesizer: cannot render buffer 2\n"
              "velno: synthesizer: further messages are not shown\n");
    // Every error is counted, shown or not. The count is exactly 100000, so the info message is
    // not counted.
    EXPECT_EQ(velno::synthesizerMessageCount(), 100000);
}

}  // namespace
