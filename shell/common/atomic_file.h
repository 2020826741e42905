// SPDX-License-Identifier: MIT
// Reading files the game is given and writing files so that they are either
// wholly the old or wholly the new one.
#pragma once

#include <cstddef>
#include <string>

// The most any replay or input script may hold: 16 MiB. A replay takes 5
// bytes per change of input, a script about 10 bytes per line, so this is
// hours of play that changes its input on every tick.
constexpr std::size_t INPUT_FILE_LIMIT = std::size_t{16} << 20;

// Creates `dir` and its missing parents (mode 0755). True when it exists.
bool makeDirectories(const std::string& dir);

enum class ReadStatus { Ok, Missing, Failed };

// Reads a whole regular file of at most `limit` bytes. Anything else (a
// folder, a FIFO, a device, a larger file) is refused before a byte is read,
// and a FIFO or device is never opened. `reason` says why it failed, without
// the file's name ("not a regular file (a folder)", "larger than the 16 MiB
// limit (20000000 bytes)", ...).
ReadStatus readRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                           std::string& reason);

// readRegularFile with INPUT_FILE_LIMIT, a missing file being a failure too.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error);

// The file a path names once every symbolic link on it is followed (up to 40
// links). A link to a file that does not exist yet gives that file's path.
std::string followLinks(const std::string& path);

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to
// disk and renames it over `path`. A symbolic link at `path` is followed and
// stays, its target is replaced. The old file keeps its permissions; a file
// without any write permission is left alone (false, `error` says it is
// read-only). Temporary files of this same path that an interrupted save left
// behind are removed first (a save in progress holds a lock on its own, so it
// is never taken for one). On failure the old file is untouched, the temporary
// file is removed and `error` names the file and says what failed.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// An exclusive lock between processes on the file `path`, held from
// construction to destruction: what one process reads, merges and writes
// under it, no other rewrites in the meantime. Waits at most `waitMs` for
// another holder; `held()` says whether the lock was taken (a platform
// without locks between processes takes it at once). The file is created for
// the lock and removed with it.
class FileLock {
public:
    explicit FileLock(const std::string& path, int waitMs = 5000);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return held_; }

private:
    std::string path_;
    bool held_ = false;
    long long handle_ = -1;  // the platform's handle of the open lock file
};
