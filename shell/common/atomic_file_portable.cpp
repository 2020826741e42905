// Whole-file reading and writing for velno-sim on Windows (msvcrt) and
// WebAssembly (wasi-libc), which have neither file locks nor symbolic links
// to follow: the same size cap and regular-file rule as on Linux, and a write
// through a temporary file renamed over the old one.
#include "shell/common/atomic_file.h"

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
#include <vector>

namespace {

// What differs between the C libraries the game builds with: glibc (Linux),
// msvcrt (Windows, for velno-sim.exe) and wasi-libc (WebAssembly, which has
// neither temporary-file names nor file modes).
#if defined(_WIN32)
int makeOneDirectory(const char* dir) { return ::_mkdir(dir); }
int openUniqueTemporary(char* pattern) {
    if (::_mktemp_s(pattern, std::strlen(pattern) + 1) != 0) {
        return -1;
    }
    return ::_open(pattern, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}
bool flushToDisk(int fd) { return ::_commit(fd) == 0; }
// rename() does not replace an existing file on Windows.
bool replaceFile(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = EACCES;
    return false;
}
void flushFolder(const std::string&) {}
// The POSIX names of the calls below.
#define write _write
#define close _close
#define unlink _unlink
#elif defined(__wasi__)
int makeOneDirectory(const char* dir) { return ::mkdir(dir, 0755); }
// The last six characters of `pattern` (XXXXXX) become a number not in use.
int openUniqueTemporary(char* pattern) {
    char* digits = pattern + std::strlen(pattern) - 6;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned n = ++counter * 2654435761u;
        for (int i = 0; i < 6; ++i, n /= 10) {
            digits[i] = static_cast<char>('0' + n % 10);
        }
        const int fd = ::open(pattern, O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}
bool flushToDisk(int fd) { return ::fsync(fd) == 0; }
bool replaceFile(const char* from, const char* to) { return ::rename(from, to) == 0; }
void flushFolder(const std::string&) {}
#else
#error "atomic_file.cpp is the form for Linux"
#endif

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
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
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::string parent = folderOf(dir);
    if (parent != dir && parent != "." && parent != "/" && !makeDirectories(parent)) {
        return false;
    }
    return makeOneDirectory(dir.c_str()) == 0 || errno == EEXIST;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string folder = folderOf(path);
    std::string pattern = path + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = openUniqueTemporary(name.data());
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
    if (ok && !replaceFile(name.data(), path.c_str())) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(name.data());
        error = std::string("cannot write ") + path + ": " + std::strerror(savedErrno);
        return false;
    }
    flushFolder(folder);
    return true;
}

ReadStatus readRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                           std::string& reason) {
    bytes.clear();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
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
    std::FILE* in = std::fopen(path.c_str(), "rb");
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
