// SPDX-License-Identifier: MIT
// The keyboard state and the two joysticks, read at every timer message of
// the player's game.
#include <windows.h>
#include <mmsystem.h>

#include "shell/win32/shell.h"

namespace {

JoyReading readJoystick(UINT id) {
    JOYINFO info{};
    if (joyGetPos(id, &info) != JOYERR_NOERROR) {
        return JoyReading{false, 0, 0};
    }
    return JoyReading{true, info.wXpos, info.wButtons};
}

}  // namespace

velno::HeldInput readHeldInput() {
    // A failed keyboard read leaves the table as it is: no key held.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    return heldInputFrom(keys, readJoystick(JOYSTICKID1), readJoystick(JOYSTICKID2));
}
