// SPDX-License-Identifier: MIT
// The game's input devices on SDL: the held keys from SDL's keyboard state,
// and joysticks 0 and 1, the first two devices present, opened again whenever
// one is plugged in or out, each read as a classic joystick (an X position on
// the 0..65535 scale and a set of buttons).
//
// A pad that SDL's game-controller layer knows is read through that layer, so
// its buttons mean the same on every make: the left stick's X is the X
// position; the d-pad's left and right push it to the end of the scale
// (steering, never firing); every other button, and either trigger pulled
// past half way, fires. A bare joystick gives its first axis and any button;
// its first hat's left and right count as a d-pad. On one device, as between
// the two, left wins: a stick or d-pad pushed left is never undone by the other.
#pragma once

#include <cstdint>

#include "shell/common/game_keys.h"

typedef struct _SDL_Joystick SDL_Joystick;
typedef struct _SDL_GameController SDL_GameController;

namespace velno {

// The game's keys in SDL's keyboard state (SDL_GetKeyboardState). X and Z
// are the keys that type those letters in the current layout.
GameKeys heldKeysFrom(const uint8_t* state, int count);

// True for an SDL key that is one of the game's keys, or Alt (which goes
// with Enter and F4): the keys that do not end the built-in player's game.
bool isGameKeyOrAlt(int32_t keycode);

class Joysticks {
public:
    Joysticks() = default;
    ~Joysticks();
    Joysticks(const Joysticks&) = delete;
    Joysticks& operator=(const Joysticks&) = delete;

    // Opens the first two devices present, closing what was open before.
    // Called at start and on every device added or removed.
    void reopen();
    void close();
    // Device `index` (0 or 1) as a classic joystick: the X position on the
    // 0..65535 scale and a bit per firing button held (buttons past the 32nd
    // share the top bit). Absent or unplugged: centred, no button.
    JoystickReading read(int index) const;
    int openCount() const;
    // How many of the open devices are read through the game-controller layer.
    int padCount() const;

private:
    struct Device {
        SDL_Joystick* stick = nullptr;   // always set for an open device
        SDL_GameController* pad = nullptr;  // set when the layer knows it
        // For a pad: the raw buttons that its mapping gives no meaning; they
        // fire, as on a bare joystick.
        uint64_t unmappedButtons = 0;
    };
    JoystickReading readPad(const Device& device) const;
    JoystickReading readBareStick(SDL_Joystick* stick) const;

    Device devices_[2];
};

}  // namespace velno
