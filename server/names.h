// SPDX-License-Identifier: MIT
// Players' names and tokens as the board takes them.
#pragma once

#include <string>

namespace velno::board {

constexpr int NAME_MOST_CHARACTERS = 16;

// Checks a name (UTF-8) and puts its NFC form in `normalized`: 1 to 16
// characters (code points, after NFC), printable: no control, format,
// private-use, unassigned or surrogate code points, no line or paragraph
// separators, no space at either end. On refusal returns false with
// `reason` in plain words.
bool checkName(const std::string& name, std::string& normalized, std::string& reason);

// A token is 16 to 128 characters of A-Z, a-z, 0-9, '-', '_', '.' and '~'
// (what a game makes once from a random source and keeps).
bool checkToken(const std::string& token);

// The hex SHA-256 of a token: what the board keeps instead of the token.
std::string hashToken(const std::string& token);

}  // namespace velno::board
