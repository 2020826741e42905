// SPDX-License-Identifier: MIT
#include "shell/win32/shell_logic.h"

namespace {

// Bit 7 of a key-state byte marks the key as held. `code` must be 0 to 255, which holds for every
// code in VIRTUAL_KEYS.
bool held(const uint8_t keys[256], int code) {
    return (keys[code] & 0x80) != 0;
}

// When the read failed, the stick keeps JoystickReading's default values, and the reading's x and
// buttons are ignored.
velno::JoystickReading stickOf(const JoyReading& joy) {
    velno::JoystickReading stick;
    if (joy.ok) {
        stick.x = joy.x;
        stick.buttons = joy.buttons;
    }
    return stick;
}

}  // namespace

// The three codes are the Alt keys the header lists: VK_MENU, VK_LMENU and VK_RMENU.
bool isAltVirtualKey(int code) {
    return code == 0x12 || code == 0xA4 || code == 0xA5;
}

bool isGameVirtualKey(int code) {
    for (const VirtualKeyPlace& place : VIRTUAL_KEYS) {
        if (place.code == code) {
            return true;
        }
    }
    return false;
}

velno::HeldInput heldInputFrom(const uint8_t keys[256], const JoyReading& joy0,
                               const JoyReading& joy1) {
    velno::HeldInput input;
    // Because either Shift key also sets VK_SHIFT, the right Shift key sets both RightShift and
    // LeftShift. Setting a key twice, as VK_SHIFT and VK_LSHIFT do, changes nothing.
    for (const VirtualKeyPlace& place : VIRTUAL_KEYS) {
        if (held(keys, place.code)) {
            input.keys.set(place.key, true);
        }
    }
    input.sticks[0] = stickOf(joy0);
    input.sticks[1] = stickOf(joy1);
    return input;
}

uint32_t millisecondsUntil(uint32_t due, uint32_t now) {
    // Unsigned subtraction wraps. With due 5 and now 0xFFFFFFFE, ahead is 7. With due 100 and now
    // 150, ahead is 0xFFFFFFCE, which is above the half range, so the result is 0.
    const uint32_t ahead = due - now;
    return ahead > 0x7FFFFFFFu ? 0 : ahead;
}

velno::Language languageForUi(uint16_t uiLanguage, std::optional<velno::Language> chosen) {
    if (chosen) {
        return *chosen;
    }
    constexpr uint16_t PRIMARY_LANGUAGE_MASK = 0x3FF;  // PRIMARYLANGID
    constexpr uint16_t LANG_JAPANESE_PRIMARY = 0x11;
    // For 0x0411 the primary part is 0x11, so the result is Japanese. For 0x0409 it is 0x09, so
    // the result is English.
    return (uiLanguage & PRIMARY_LANGUAGE_MASK) == LANG_JAPANESE_PRIMARY ? velno::Language::Japanese
                                                                          : velno::Language::English;
}

uint16_t resourceLanguageOf(velno::Language language) {
    // Every language other than English takes the Japanese resources.
    return language == velno::Language::English ? ENGLISH_RESOURCES : JAPANESE_RESOURCES;
}
