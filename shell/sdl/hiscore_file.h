// SPDX-License-Identifier: MIT
// The high-score file of the Linux game: where it lives, and its reading and
// saving (shell/common/hiscore_store.h) with what goes wrong said on stderr.
#pragma once

#include <cstdint>
#include <string>

namespace velno {

// $XDG_DATA_HOME/velno/VELNO.INI, or ~/.local/share/velno/VELNO.INI when
// XDG_DATA_HOME is unset, empty or not absolute.
std::string hiScoreFilePath();

// The stored high score for `key` in section "HISCORE", 0 when the file, the
// section or the key is missing. A file that exists but cannot be read (or
// is not a regular file, or is over 1 MiB) also gives 0, with one line on
// stderr.
uint32_t loadHiScore(const std::string& path, const char* key);

// Saves `value` for `key` in section "HISCORE" as saveStoredHiScore does: the
// higher of it and what is stored by then, every other line kept, the old
// file whole if anything fails. On failure nothing is changed, one line goes
// to stderr and false is returned; on success `storedBefore` (if given)
// receives what was stored for the key when the save began.
bool saveHiScore(const std::string& path, const char* key, uint32_t value,
                 uint32_t* storedBefore = nullptr);

}  // namespace velno
