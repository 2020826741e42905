// SPDX-License-Identifier: MIT
#include "shell/sdl/sdl_input.h"

#include <SDL.h>

namespace velno {
namespace {

bool held(const uint8_t* state, int count, SDL_Scancode code) {
    return code > SDL_SCANCODE_UNKNOWN && code < count && state[code] != 0;
}

// The key that types `letter` in the current layout, or the key at its usual
// place where no key types it (or no layout is known yet).
SDL_Scancode letterKey(SDL_Keycode letter, SDL_Scancode usual) {
    SDL_Scancode code = SDL_GetScancodeFromKey(letter);
    return code == SDL_SCANCODE_UNKNOWN ? usual : code;
}

}  // namespace

// Where each game key is on SDL's keyboard, and the key it types. X and Z
// follow the layout: the keys that type those letters.
struct KeyPlace {
    GameKey key;
    SDL_Scancode usual;
    SDL_Keycode keycode;
    bool followsLayout;
};
constexpr KeyPlace KEY_PLACES[GAME_KEY_COUNT] = {
    {GameKey::Left, SDL_SCANCODE_LEFT, SDLK_LEFT, false},
    {GameKey::Right, SDL_SCANCODE_RIGHT, SDLK_RIGHT, false},
    {GameKey::Space, SDL_SCANCODE_SPACE, SDLK_SPACE, false},
    {GameKey::X, SDL_SCANCODE_X, SDLK_x, true},
    {GameKey::Z, SDL_SCANCODE_Z, SDLK_z, true},
    {GameKey::LeftShift, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false},
    {GameKey::RightShift, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false},
    {GameKey::LeftCtrl, SDL_SCANCODE_LCTRL, SDLK_LCTRL, false},
    {GameKey::RightCtrl, SDL_SCANCODE_RCTRL, SDLK_RCTRL, false},
};

GameKeys heldKeysFrom(const uint8_t* state, int count) {
    GameKeys keys;
    for (const KeyPlace& place : KEY_PLACES) {
        const SDL_Scancode code =
            place.followsLayout ? letterKey(place.keycode, place.usual) : place.usual;
        keys.set(place.key, held(state, count, code));
    }
    return keys;
}

bool isGameKeyOrAlt(int32_t keycode) {
    if (keycode == SDLK_LALT || keycode == SDLK_RALT) return true;
    for (const KeyPlace& place : KEY_PLACES) {
        if (place.keycode == keycode) return true;
    }
    return false;
}

Joysticks::~Joysticks() { close(); }

void Joysticks::close() {
    for (Device& device : devices_) {
        if (device.pad != nullptr) {
            SDL_GameControllerClose(device.pad);  // closes its joystick too
        } else if (device.stick != nullptr) {
            SDL_JoystickClose(device.stick);
        }
        device = Device{};
    }
}

namespace {

// A bit for raw button `b`, 64 of them; those past the 64th are not tracked.
uint64_t rawBit(int b) { return b >= 0 && b < 64 ? uint64_t{1} << b : 0; }

// The raw buttons that no element of the pad's mapping reads.
uint64_t unmappedButtonsOf(SDL_GameController* pad, SDL_Joystick* stick) {
    const int count = SDL_JoystickNumButtons(stick);
    uint64_t all = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const SDL_GameControllerButtonBind bind =
            SDL_GameControllerGetBindForButton(pad, static_cast<SDL_GameControllerButton>(b));
        if (bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON) all &= ~rawBit(bind.value.button);
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        const SDL_GameControllerButtonBind bind =
            SDL_GameControllerGetBindForAxis(pad, static_cast<SDL_GameControllerAxis>(a));
        if (bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON) all &= ~rawBit(bind.value.button);
    }
    return all;
}

bool isDpad(int button) {
    return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
           button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

// The d-pad together with the stick, at the ends of the scale. Left wins, as
// between two sticks: a stick pushed left stays left whatever the d-pad says.
uint32_t steered(uint32_t x, bool left, bool right) {
    if (left) return 0;
    if (right && x >= JOY_LEFT_THRESHOLD) return 65535;
    return x;
}

constexpr uint32_t topBit(int b) { return 1u << (b < 31 ? b : 31); }

// A trigger pulled past half way (the layer's trigger scale is 0..32767).
constexpr int16_t TRIGGER_HALF = 16384;

}  // namespace

void Joysticks::reopen() {
    close();
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        // Without the layer every device is read as a bare joystick.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    const bool layer = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    const int count = SDL_NumJoysticks();
    int next = 0;
    for (int index = 0; index < count && next < 2; ++index) {
        Device device;
        if (layer && SDL_IsGameController(index)) {
            device.pad = SDL_GameControllerOpen(index);
            if (device.pad != nullptr) {
                device.stick = SDL_GameControllerGetJoystick(device.pad);
                device.unmappedButtons = unmappedButtonsOf(device.pad, device.stick);
            }
        }
        if (device.stick == nullptr) device.stick = SDL_JoystickOpen(index);
        if (device.stick != nullptr) devices_[next++] = device;
    }
}

int Joysticks::openCount() const {
    return (devices_[0].stick != nullptr ? 1 : 0) + (devices_[1].stick != nullptr ? 1 : 0);
}

int Joysticks::padCount() const {
    return (devices_[0].pad != nullptr ? 1 : 0) + (devices_[1].pad != nullptr ? 1 : 0);
}

JoystickReading Joysticks::readPad(const Device& device) const {
    SDL_GameController* pad = device.pad;
    JoystickReading reading;
    reading.x = steered(joystickAxisToScale(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
                        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0,
                        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        if (!isDpad(b) &&
            SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)) != 0) {
            reading.buttons |= topBit(b);
        }
    }
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > TRIGGER_HALF ||
        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > TRIGGER_HALF) {
        reading.buttons |= topBit(31);
    }
    const int buttons = SDL_JoystickNumButtons(device.stick);
    for (int b = 0; b < buttons && b < 64; ++b) {
        if ((device.unmappedButtons & rawBit(b)) != 0 && SDL_JoystickGetButton(device.stick, b) != 0) {
            reading.buttons |= topBit(31);
        }
    }
    return reading;
}

JoystickReading Joysticks::readBareStick(SDL_Joystick* stick) const {
    JoystickReading reading;
    if (SDL_JoystickNumAxes(stick) > 0) {
        reading.x = joystickAxisToScale(SDL_JoystickGetAxis(stick, 0));
    }
    if (SDL_JoystickNumHats(stick) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(stick, 0);
        reading.x = steered(reading.x, (hat & SDL_HAT_LEFT) != 0, (hat & SDL_HAT_RIGHT) != 0);
    }
    const int buttons = SDL_JoystickNumButtons(stick);
    for (int b = 0; b < buttons; ++b) {
        // Every button counts; those past the 32nd share the top bit.
        if (SDL_JoystickGetButton(stick, b) != 0) reading.buttons |= topBit(b);
    }
    return reading;
}

JoystickReading Joysticks::read(int index) const {
    if (index < 0 || index >= 2) return JoystickReading{};
    const Device& device = devices_[index];
    if (device.stick == nullptr || SDL_JoystickGetAttached(device.stick) == SDL_FALSE) {
        return JoystickReading{};
    }
    return device.pad != nullptr ? readPad(device) : readBareStick(device.stick);
}

}  // namespace velno
