// SPDX-License-Identifier: MIT
// The language a player reads the game in: Japanese, the original, or
// English. It chooses texts and the pictures with words, never the game
// itself (a replay plays the same in either).
#pragma once

#include <cstdint>

namespace velno {

enum class Language : uint8_t { Japanese, English };

}  // namespace velno
