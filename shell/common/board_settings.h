// SPDX-License-Identifier: MIT
// The high-score board's settings as the INI file's text holds them, and
// what the board takes as an address, a name and a token: text in, text or
// a yes/no out (board_outbox.h keeps them in the file).
#pragma once

#include <string>
#include <string_view>

namespace velno {

struct BoardSettings {
    std::string url;
    std::string name;
    std::string token;
    bool configured() const { return !url.empty(); }
};

// The [BOARD] keys of an INI text (missing ones empty).
BoardSettings readBoardSettings(std::string_view iniText);
// `iniText` with the [BOARD] keys set that are set in `settings` (empty ones
// are left as they are); every other line stays.
std::string writeBoardSettings(std::string_view iniText, const BoardSettings& settings);

// What the board takes. Each false answer puts the reason in `reason`.
// A board's address: http:// or https://, a host, no query or fragment.
bool isBoardUrl(std::string_view url, std::string& reason);
// A name: 1 to 16 characters of UTF-8, no control characters, no space at
// either end (the board checks the finer rules itself).
bool isBoardName(std::string_view name, std::string& reason);
// A token: 16 to 128 characters of A-Z a-z 0-9 - _ . ~
bool isBoardToken(std::string_view token);

// The name used when none is set: the login name cut to 16 characters, or
// "player" when there is none.
std::string defaultBoardName(std::string_view loginName);

}  // namespace velno
