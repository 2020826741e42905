// SPDX-License-Identifier: MIT
#include "core/game_state.h"

namespace {
uint32_t randomState = 0;
}

void randomSeed(uint32_t seed) {
    randomState = seed;
}

// Linear congruential step; returns bits 16 to 30 of the state, so 0 to 32767.
int32_t randomNext() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFFu);
}
