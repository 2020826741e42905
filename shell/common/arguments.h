// SPDX-License-Identifier: MIT
// The program's command line as UTF-8, whatever the platform gives: Windows
// hands a program's `main` its arguments in the system's code page, which
// cannot name every file, so there they are taken from the wide command line.
#pragma once

#include <string>
#include <vector>

namespace velno {

// The arguments after the program's name.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace velno
