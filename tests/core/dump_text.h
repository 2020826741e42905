// SPDX-License-Identifier: MIT
// The whole dump of a headless game, with its end line, as one string.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/sim/simulation.h"

inline std::string dumpText(const SimOptions& options, SimObserver* observer = nullptr) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    const SimResult result = runSimulation(options, out, observer);
    printEndLine(out, result);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}
