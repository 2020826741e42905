// SPDX-License-Identifier: MIT
#include "shell/common/game_keys.h"

#include <cstring>

namespace velno {

namespace {

// Indexed by the GameKey value, so the order must follow the enum; gameKeyFromName compares
// against these exactly, case included.
constexpr const char* KEY_NAMES[GAME_KEY_COUNT] = {
    "ArrowLeft", "ArrowRight", "Space",       "KeyX",         "KeyZ",
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight",
};

}  // namespace

InputState foldInput(const HeldInput& held) {
    // Both sticks go through sticksDirection together so its left-over-right rule spans them; the
    // arrow keys are or-ed in afterwards, so holding both arrows sets left and right.
    const StickDirection sticks = sticksDirection(held.sticks[0].x, held.sticks[1].x);
    const GameKeys& k = held.keys;
    InputState input{};
    input.left = k.held(GameKey::Left) || sticks.left;
    input.right = k.held(GameKey::Right) || sticks.right;
    input.fire = k.held(GameKey::Space) || k.held(GameKey::X) || k.held(GameKey::Z) ||
                 k.held(GameKey::LeftShift) || k.held(GameKey::RightShift) ||
                 k.held(GameKey::LeftCtrl) || k.held(GameKey::RightCtrl) ||
                 held.sticks[0].buttons != 0 || held.sticks[1].buttons != 0;
    return input;
}

const char* gameKeyName(GameKey key) {
    const auto i = static_cast<unsigned>(key);
    // A value outside the enum gives an empty name instead of reading past the table.
    return i < GAME_KEY_COUNT ? KEY_NAMES[i] : "";
}

bool gameKeyFromName(const char* name, GameKey& key) {
    if (name == nullptr) return false;
    // Linear search over the nine names; `key` is written only on a match.
    for (int i = 0; i < GAME_KEY_COUNT; ++i) {
        if (std::strcmp(name, KEY_NAMES[i]) == 0) {
            key = static_cast<GameKey>(i);
            return true;
        }
    }
    return false;
}

}  // namespace velno
