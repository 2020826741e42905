// SPDX-License-Identifier: MIT
// The game's keys and sticks, the same for every platform: each platform maps
// its own key codes to these in one place (its input file), and the runner
// folds what is held into the input of one tick.
#pragma once

#include <cstdint>

#include "core/game_state.h"
#include "shell/common/stick_rules.h"

namespace velno {

// The keys the game looks at: the arrows steer; Space, X, Z, Shift and Ctrl
// fire. X and Z are the keys that type those letters.
enum class GameKey : uint8_t {
    Left,
    Right,
    Space,
    X,
    Z,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
};
constexpr int GAME_KEY_COUNT = 9;

// A set of held game keys, one bit a key.
class GameKeys {
public:
    constexpr GameKeys() = default;
    constexpr explicit GameKeys(uint32_t bits) : bits_(bits & ALL) {}
    constexpr void set(GameKey key, bool held) {
        bits_ = held ? bits_ | bit(key) : bits_ & ~bit(key);
    }
    constexpr bool held(GameKey key) const { return (bits_ & bit(key)) != 0; }
    constexpr uint32_t bits() const { return bits_; }
    constexpr bool operator==(const GameKeys&) const = default;

private:
    static constexpr uint32_t ALL = (1u << GAME_KEY_COUNT) - 1;
    static constexpr uint32_t bit(GameKey key) { return 1u << static_cast<unsigned>(key); }
    uint32_t bits_ = 0;
};

// One joystick on the classic 0..65535 scale. A stick that is absent or
// cannot be read counts as centred with no button down, the default here.
struct JoystickReading {
    uint32_t x = JOY_CENTRE_X;
    uint32_t buttons = 0;
};

// SDL's axis value (-32768..32767) on the 0..65535 scale.
constexpr uint32_t joystickAxisToScale(int16_t axis) {
    return static_cast<uint32_t>(static_cast<int32_t>(axis) + 32768);
}

// Everything the player holds at one moment.
struct HeldInput {
    GameKeys keys;
    JoystickReading sticks[2];
};

// Left wins over right among the sticks: if either stick says left, neither
// can say right. The arrow keys are added on top of that. Any fire key or
// any button of either stick fires.
InputState foldInput(const HeldInput& held);

// The game's keys by the names the browser gives them (KeyboardEvent.code),
// which are also the names a person reads: "ArrowLeft", "KeyX", "ShiftLeft".
const char* gameKeyName(GameKey key);
// The key of that name; false for any other name.
bool gameKeyFromName(const char* name, GameKey& key);

}  // namespace velno
