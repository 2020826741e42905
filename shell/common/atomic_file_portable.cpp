// SPDX-License-Identifier: MIT
// Whole-file reading and writing on Windows (msvcrt) and WebAssembly
// (wasi-libc), which have neither file locks nor symbolic links to follow:
// the same size cap and regular-file rule as on Linux, and a write through a
// temporary file renamed over the old one. On Windows the paths are UTF-8 and
// every call takes them as UTF-16, so any folder name works whatever the
// system's code page.
#include "shell/common/atomic_file.h"
#include "shell/common/device_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What differs between the C libraries the game builds with: glibc (Linux),
// msvcrt (Windows, for velno-sim.exe) and wasi-libc (WebAssembly, which has
// neither temporary-file names nor file modes).
#if defined(_WIN32)
// A path as the system's wide calls take it.
std::wstring native(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    }
    return wide;
}
using FileInfo = struct _stat64;
int statPath(const std::string& path, FileInfo& info) { return ::_wstat64(native(path).c_str(), &info); }
int makeOneDirectory(const std::string& dir) { return ::_wmkdir(native(dir).c_str()); }
std::FILE* openForReading(const std::string& path) { return ::_wfopen(native(path).c_str(), L"rb"); }
// A device is refused by its name, before anything looks at the path. The
// system tells a device from a file only on a handle (GetFileType), and
// opening one is already an act on the device (the console's buffers, a
// serial port's lines, a wait on a pipe); msvcrt's stat does not say
// "device" either (under Wine it fails on CON with "No such file or
// directory"). The names are those that the system's own path parsing
// turns into devices.
bool isDevice(const std::string& path) { return isWindowsDeviceName(path); }
int openUniqueTemporary(std::string& pattern) {
    std::wstring wide = native(pattern);
    if (::_wmktemp_s(wide.data(), wide.size() + 1) != 0) {
        return -1;
    }
    // The six characters chosen are ASCII: the UTF-8 name ends the same way.
    for (std::size_t i = 0; i < 6; ++i) {
        pattern[pattern.size() - 6 + i] = static_cast<char>(wide[wide.size() - 6 + i]);
    }
    return ::_wopen(wide.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
}
bool flushToDisk(int fd) { return ::_commit(fd) == 0; }
// rename() does not replace an existing file on Windows.
bool replaceFile(const std::string& from, const std::string& to) {
    if (MoveFileExW(native(from).c_str(), native(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = EACCES;
    return false;
}
int removeFile(const std::string& path) { return ::_wunlink(native(path).c_str()); }
void flushFolder(const std::string&) {}
bool isSeparator(char c) { return c == '/' || c == '\\'; }
// The POSIX names of the calls below.
#define write _write
#define close _close
#elif defined(__wasi__)
using FileInfo = struct stat;
int statPath(const std::string& path, FileInfo& info) { return ::stat(path.c_str(), &info); }
int makeOneDirectory(const std::string& dir) { return ::mkdir(dir.c_str(), 0755); }
std::FILE* openForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }
// Under WASI, stat tells a device apart.
bool isDevice(const std::string&) { return false; }
// The last six characters of `pattern` (XXXXXX) become a number not in use.
int openUniqueTemporary(std::string& pattern) {
    char* digits = pattern.data() + pattern.size() - 6;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned n = ++counter * 2654435761u;
        for (int i = 0; i < 6; ++i, n /= 10) {
            digits[i] = static_cast<char>('0' + n % 10);
        }
        const int fd = ::open(pattern.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}
bool flushToDisk(int fd) { return ::fsync(fd) == 0; }
bool replaceFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}
int removeFile(const std::string& path) { return ::unlink(path.c_str()); }
void flushFolder(const std::string&) {}
bool isSeparator(char c) { return c == '/'; }
#else
#error "atomic_file.cpp is the form for Linux"
#endif

std::string folderOf(const std::string& path) {
    std::size_t slash = path.size();
    while (slash > 0 && !isSeparator(path[slash - 1])) --slash;
    if (slash == 0) {
        return ".";
    }
    return slash == 1 ? path.substr(0, 1) : path.substr(0, slash - 1);
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done,
                                  static_cast<unsigned>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool makeDirectories(const std::string& dir) {
    if (dir.empty()) {
        return false;
    }
    FileInfo info {};
    if (statPath(dir, info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::string parent = folderOf(dir);
    // A drive ("C:") or the root ends the walk up.
    const bool top = parent == "." || parent.size() == 1 ||
                     (parent.size() == 2 && parent[1] == ':');
    if (parent != dir && !top && !makeDirectories(parent)) {
        return false;
    }
    return makeOneDirectory(dir) == 0 || errno == EEXIST;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string folder = folderOf(path);
    std::string name = path + ".tmpXXXXXX";
    const int fd = openUniqueTemporary(name);
    if (fd < 0) {
        error = "cannot write " + path + ": no temporary file in " + folder + ": " +
                std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes) && flushToDisk(fd);
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && !replaceFile(name, path)) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        removeFile(name);
        error = std::string("cannot write ") + path + ": " + std::strerror(savedErrno);
        return false;
    }
    flushFolder(folder);
    return true;
}

ReadStatus readRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                           std::string& reason) {
    bytes.clear();
    if (isDevice(path)) {
        reason = "not a regular file (a device)";
        return ReadStatus::Failed;
    }
    FileInfo info {};
    if (statPath(path, info) != 0) {
        reason = std::strerror(errno);
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "not a regular file (a folder)"
                                       : "not a regular file (not a plain file)";
        return ReadStatus::Failed;
    }
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        reason = "larger than the " + std::to_string(limit >> 20) + " MiB limit (" +
                 std::to_string(static_cast<unsigned long long>(info.st_size)) + " bytes)";
        return ReadStatus::Failed;
    }
    std::FILE* in = openForReading(path);
    if (in == nullptr) {
        reason = std::strerror(errno);
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    }
    // One byte of room more than the limit tells a file that grew.
    bytes.resize(limit + 1 < static_cast<std::size_t>(info.st_size) + 4096
                     ? limit + 1
                     : static_cast<std::size_t>(info.st_size) + 4096);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = std::fread(bytes.data() + done, 1, bytes.size() - done, in);
        if (n == 0) break;
        done += n;
        if (done == bytes.size() && done <= limit) {
            bytes.resize(done + 4096 < limit + 1 ? done + 4096 : limit + 1);
        }
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed || done > limit) {
        reason = failed ? "read error" : "larger than the " + std::to_string(limit >> 20) +
                                             " MiB limit (it grew while read)";
        bytes.clear();
        return ReadStatus::Failed;
    }
    bytes.resize(done);
    return ReadStatus::Ok;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    return readRegularFile(path, INPUT_FILE_LIMIT, bytes, error) == ReadStatus::Ok;
}

std::string followLinks(const std::string& path) {
    return path;
}

#ifdef _WIN32
FileLock::FileLock(const std::string& path, int waitMs) : path_(path) {
    // Every holder opens the file to be deleted when the last handle to it
    // closes: the folder keeps no lock file, and while a closed holder's file
    // waits for the others to let go its name cannot be opened (access
    // denied), so no one locks a second file of the same name meanwhile.
    const std::wstring name = native(path);
    for (int waited = 0;; waited += 5) {
        HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<long long>(file);
            break;
        }
        if (GetLastError() != ERROR_ACCESS_DENIED || waited >= waitMs) {
            return;
        }
        Sleep(5);
    }
    // The first byte, exclusively; LockFileEx would wait without a bound.
    for (int waited = 0;; waited += 5) {
        OVERLAPPED at{};
        if (LockFileEx(reinterpret_cast<HANDLE>(handle_),
                       LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            held_ = true;
            return;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION || waited >= waitMs) {
            return;
        }
        Sleep(5);
    }
}

FileLock::~FileLock() {
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));  // releases the lock
    }
}
#else
// One process at a time: nothing to wait for, no file to hold.
FileLock::FileLock(const std::string& path, int) : path_(path), held_(true) {}
FileLock::~FileLock() { handle_ = -1; }
#endif
