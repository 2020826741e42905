// SPDX-License-Identifier: MIT
// The arguments as the system gives them: already UTF-8 (or bytes) on Linux
// and WebAssembly. Windows has its own form, in shell/win32/arguments.cpp.
#include "shell/common/arguments.h"

namespace velno {

std::vector<std::string> programArguments(int argc, char** argv) {
    if (argc < 1 || argv == nullptr) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace velno
