// SPDX-License-Identifier: MIT
// Linked into velno-sim.exe only: puts standard output and error in binary
// mode before main runs, so that "\n" is written as one byte and the output is
// byte for byte the one of the Linux and WebAssembly builds.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

const bool binaryOutput = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

}  // namespace
