// SPDX-License-Identifier: MIT
// Where the tune is looked for: the current folder first, then the installed
// data folder (beside the programs' folder, then the one fixed at build
// time), then beside the program. The first place where anything stands under
// the tune's name is the one tried, so that a damaged file or a folder there
// is reported rather than passed over for another copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/sdl/music_search.h"

namespace fs = std::filesystem;

namespace {

TEST(MusicCandidates, OrderOfThePlaces) {
    struct Case {
        const char* programDir;
        const char* fromProgram;
        const char* installed;
        std::vector<std::string> expected;
    } cases[] = {
        {"/opt/x/games", "../share/games/velno", "/usr/share/games/velno",
         {"VELNO.MID", "/opt/x/share/games/velno/VELNO.MID", "/usr/share/games/velno/VELNO.MID",
          "/opt/x/games/VELNO.MID"}},
        // Installed where it was built for: the two data folders are one.
        {"/usr/games", "../share/games/velno", "/usr/share/games/velno",
         {"VELNO.MID", "/usr/share/games/velno/VELNO.MID", "/usr/games/VELNO.MID"}},
        // The program unknown: the current folder and the installed folder.
        {"", "../share/games/velno", "/usr/share/games/velno/",
         {"VELNO.MID", "/usr/share/games/velno/VELNO.MID"}},
        // Nothing installed: the current folder, then beside the program.
        {"/", "", "", {"VELNO.MID", "/VELNO.MID"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velno::musicCandidates(c.programDir, c.fromProgram, c.installed), c.expected)
            << c.programDir;
    }
}

class MusicFolders : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/velno-music-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        if (!oldDir_.empty()) fs::current_path(oldDir_);
        fs::remove_all(root_);
    }
    fs::path file(const std::string& relative) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "MThd";
        return path;
    }
    void enter(const fs::path& dir) {
        oldDir_ = fs::current_path();
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    fs::path root_;
    fs::path oldDir_;
};

TEST_F(MusicFolders, FirstPlaceWithAnythingWins) {
    const fs::path installed = file("share/games/velno/VELNO.MID");
    const fs::path beside = file("games/VELNO.MID");
    const std::vector<std::string> places{(root_ / "cwd/VELNO.MID").string(),
                                          (root_ / "nowhere/VELNO.MID").string(),
                                          installed.string(), beside.string()};
    // Missing places are passed over.
    EXPECT_EQ(velno::firstExistingPath(places), installed.string());
    fs::remove(installed);
    EXPECT_EQ(velno::firstExistingPath(places), beside.string());
    // A folder under the tune's name is what gets tried (and reported).
    fs::create_directories(root_ / "cwd" / "VELNO.MID");
    EXPECT_EQ(velno::firstExistingPath(places), (root_ / "cwd/VELNO.MID").string());
    fs::remove(root_ / "cwd" / "VELNO.MID");
    fs::remove(beside);
    EXPECT_EQ(velno::firstExistingPath(places), "");
}

TEST_F(MusicFolders, CurrentFolderComesFirst) {
    file("play/VELNO.MID");
    enter(root_ / "play");
    EXPECT_EQ(velno::findMusicFile(), "VELNO.MID");
}

}  // namespace
