// SPDX-License-Identifier: MIT
// The high scores on disk, as every platform keeps them: an INI file
// ("VELNO.INI") with one section, "HISCORE", and one key per course. The text
// is handled by ini.h; this layer reads and writes the file.
//
// Several games may run at once (two windows, two users of one folder), and
// each saves when it ends. A save takes a lock beside the file (the file's
// name and ".lock"), reads what is stored now, writes the higher of that and
// its own score for its course, and keeps every other line: the stored high
// score never goes down and no course's line is lost, whatever other
// instances do meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace velno {

// An INI file of the game is a few lines; anything this large is not one.
constexpr std::size_t INI_FILE_LIMIT = std::size_t{1} << 20;

// The stored high score for `key`, 0 when the file, the section or the key is
// missing. A file that exists but cannot be read (not a regular file, over
// the limit, unreadable, UTF-16 that is not well formed) also gives 0, and
// `problem` says why (without the file's name); else `problem` is empty.
uint32_t readStoredHiScore(const std::string& path, const char* key, std::string& problem);

struct HiScoreSave {
    bool saved = false;
    // What the file held for the key when the save took its lock (0 when
    // there was none): a game beat the stored high score if its score is
    // higher than this.
    uint32_t storedBefore = 0;
    // Why nothing was saved, naming the file.
    std::string error;
};

// Saves `value` for `key` under the lock: the higher of it and the stored
// value. The folder is created if needed; the file keeps its encoding (UTF-16
// or UTF-8 with a byte order mark, or bytes as they are) and is replaced whole
// (writeFileAtomically: through a symbolic link to its target, never over a
// read-only file). A file that exists but cannot be read is left alone: the
// other courses' lines would be lost. A new file gets CR LF line ends where
// `crlf` says so (Windows), else LF.
HiScoreSave saveStoredHiScore(const std::string& path, const char* key, uint32_t value,
                              bool crlf = false);

// Rewrites the file as a save does (under the same lock, in its own
// encoding, replaced whole, the folder made if needed): `edit` gets the
// text stored now (empty when there is no file) and returns the new text;
// an unchanged text is not written. A file that exists but cannot be read is
// left alone. False with `error` (naming the file) when nothing was written
// that had to be.
bool editIniFile(const std::string& path, const std::function<std::string(const std::string&)>& edit,
                 std::string& error);

}  // namespace velno
