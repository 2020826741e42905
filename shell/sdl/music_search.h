// SPDX-License-Identifier: MIT
// Where the background tune, "VELNO.MID", is found. The game looks in the
// current folder first, as it always has; then in the data folder of an
// installed game (found beside the program's own folder, so a tree installed
// under any prefix or DESTDIR finds its own copy, and then at the place fixed
// at build time); then beside the program itself, as in a build tree.
#pragma once

#include <string>
#include <vector>

namespace velno {

inline constexpr const char* MUSIC_FILE_NAME = "VELNO.MID";

// The places to look, most wanted first. `programDir` is the folder of the
// running program ("" when unknown); `dataFromProgram` the data folder
// relative to the programs' folder ("../share/games/velno");
// `installedData` the data folder's absolute path.
std::vector<std::string> musicCandidates(const std::string& programDir,
                                         const std::string& dataFromProgram,
                                         const std::string& installedData);

// The first of `candidates` under which anything stands (a file, a folder, a
// link), or "". What stands there is the tune to try: a damaged file or a
// folder in the current folder is reported when it is read, not passed over.
std::string firstExistingPath(const std::vector<std::string>& candidates);

// The tune to try for this program, or "" when there is none.
std::string findMusicFile();

}  // namespace velno
