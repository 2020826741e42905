// SPDX-License-Identifier: MIT
// The command line of the game (`velno` on Linux, VELNO.EXE on Windows).
#pragma once

#include <string>
#include <vector>

namespace velno {

struct Options {
    bool demo = false;  // --demo: the built-in player plays, no dialogs, no file
    int course = 0;     // --course N (0..3), with --demo only
    int scale = 0;      // --scale N (1..16); 0: the largest that fits
    // --replay FILE, or the file alone (as a file manager or Windows passes
    // a replay opened with, or dropped on, the game): play a recorded game
    // back, no dialogs, no file
    std::string replay;
};

// Fills `options` from the arguments (without the program's name). Returns
// false when the program should end at once with `exitCode`: 0 after --help
// (the usage in `message`) or --version ("velno X.Y.Z"), 2 after a bad
// argument (a line saying what is wrong and the usage). The platform shows
// `message`: a successful one on standard output, a mistake on standard
// error (or in a message box).
bool parseOptions(const std::vector<std::string>& args, Options& options, int& exitCode,
                  std::string& message);

}  // namespace velno
