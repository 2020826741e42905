// SPDX-License-Identifier: MIT
// The Windows shell's decisions that need no Windows call: the game's keys by
// their virtual-key codes, the high-score file's and the replays' places
// from the executable's path, and the wait for the next timer message. Kept
// apart from the Win32 code so that they build and are tested on any host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "render/language.h"
#include "shell/common/game_keys.h"

// The first size tried for a path buffer, the system's MAX_PATH; a longer
// path gets a larger buffer, up to the longest path the system has.
constexpr std::size_t SHELL_PATH_SIZE = 260;
constexpr std::size_t SHELL_LONGEST_PATH = 32768;

// The game's keys by their virtual-key codes. Either Shift key sets VK_SHIFT
// as well as its own code, either Ctrl key VK_CONTROL.
struct VirtualKeyPlace {
    int code;
    velno::GameKey key;
};
constexpr VirtualKeyPlace VIRTUAL_KEYS[] = {
    {0x25, velno::GameKey::Left},        // VK_LEFT
    {0x27, velno::GameKey::Right},       // VK_RIGHT
    {0x20, velno::GameKey::Space},       // VK_SPACE
    {0x58, velno::GameKey::X},           // 'X'
    {0x5A, velno::GameKey::Z},           // 'Z'
    {0x10, velno::GameKey::LeftShift},   // VK_SHIFT
    {0xA0, velno::GameKey::LeftShift},   // VK_LSHIFT
    {0xA1, velno::GameKey::RightShift},  // VK_RSHIFT
    {0x11, velno::GameKey::LeftCtrl},    // VK_CONTROL
    {0xA2, velno::GameKey::LeftCtrl},    // VK_LCONTROL
    {0xA3, velno::GameKey::RightCtrl},   // VK_RCONTROL
};
// The Alt keys (VK_MENU, VK_LMENU, VK_RMENU), which a built-in player's game
// lets pass as it does the game's keys.
bool isAltVirtualKey(int code);
// True for a code of the table above.
bool isGameVirtualKey(int code);

// One joystick read: `ok` is false when the read failed, and then the other
// fields are not looked at.
struct JoyReading {
    bool ok;
    uint32_t x;
    uint32_t buttons;
};

// What the player holds, from the 256-byte key-down table (bit 7 set means
// held; the toggle bit is never looked at) and the readings of joysticks 0
// and 1. A failed read counts as a centred stick with no button down.
velno::HeldInput heldInputFrom(const uint8_t keys[256], const JoyReading& joy0,
                               const JoyReading& joy1);

// Milliseconds from `now` until `due` on the wrapping millisecond clock; 0
// when `due` has come (a moment less than half the clock's range ahead is
// still to come).
uint32_t millisecondsUntil(uint32_t due, uint32_t now);

// The resources' languages (LANGIDs): every resource is there in Japanese,
// the original; the dialogs, texts and pictures with words also in English.
constexpr uint16_t JAPANESE_RESOURCES = 0x0411;  // LANG_JAPANESE, SUBLANG_DEFAULT
constexpr uint16_t ENGLISH_RESOURCES = 0x0409;   // LANG_ENGLISH, SUBLANG_ENGLISH_US
// The English text of texts::Id n is string resource ENGLISH_STRING_BASE + n
// (written from po/en.po by tools/win32_english_rc.py).
constexpr int ENGLISH_STRING_BASE = 2000;

// The language of the game's texts: `chosen` (--lang) wins; else the user's
// UI language (GetUserDefaultUILanguage): Japanese for Japanese, English for
// any other, the language the game has for everyone who does not read
// Japanese.
velno::Language languageForUi(uint16_t uiLanguage, std::optional<velno::Language> chosen);
// The resource language that holds a language's dialogs, texts and pictures.
uint16_t resourceLanguageOf(velno::Language language);

// Reads a path whole through `fetch(buffer, size)`, which behaves as the
// system's GetModuleFileNameW: it returns the length written, and returns
// `size` when the path did not fit (with or without a terminator). The buffer
// grows until the path fits; empty if the path is longer than the system's
// longest, or if `fetch` fails (returns 0).
template <typename Char, typename Fetch>
std::basic_string<Char> fetchWholePath(Fetch fetch) {
    std::basic_string<Char> path;
    for (std::size_t size = SHELL_PATH_SIZE;; size *= 2) {
        if (size > SHELL_LONGEST_PATH) {
            size = SHELL_LONGEST_PATH;
        }
        path.assign(size, Char{});
        const std::size_t length = fetch(path.data(), size);
        if (length < size) {
            path.resize(length);
            return path;
        }
        if (size == SHELL_LONGEST_PATH) {
            return {};
        }
    }
}

// The high-score file's path from the executable's path: the last three
// characters (UTF-16 code units on Windows) become "INI"; a path of three
// characters or fewer becomes ".\VELNO.INI".
template <typename Char>
std::basic_string<Char> hiScorePathFor(std::basic_string<Char> path) {
    if (path.size() > 3) {
        const Char ini[] = {Char('I'), Char('N'), Char('I')};
        path.replace(path.size() - 3, 3, ini, 3);
        return path;
    }
    const char fallback[] = ".\\VELNO.INI";
    return std::basic_string<Char>(fallback, fallback + sizeof fallback - 1);
}

// The folder "replays" beside the high-score file: the file's folder (up to
// its last backslash or slash; the current folder when it has none) and
// "\replays".
template <typename Char>
std::basic_string<Char> replaysFolderFor(const std::basic_string<Char>& hiScorePath) {
    const char replays[] = "replays";
    std::basic_string<Char> folder;
    const Char separators[] = {Char('\\'), Char('/'), Char()};
    const std::size_t slash = hiScorePath.find_last_of(separators);
    if (slash == std::basic_string<Char>::npos) {
        folder.assign(1, Char('.'));
    } else {
        folder = hiScorePath.substr(0, slash);
    }
    folder += Char('\\');
    folder.append(replays, replays + sizeof replays - 1);
    return folder;
}
