// SPDX-License-Identifier: MIT
// The Linux form: links followed, permissions kept, stale temporaries of
// interrupted saves removed, and FIFOs or devices never opened. Windows and
// WebAssembly builds use atomic_file_portable.cpp.
#include "shell/common/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Suffix of the temporary files: ".tmp" and six characters from mkstemp.
constexpr char TEMP_SUFFIX[] = ".tmp";
constexpr std::size_t TEMP_RANDOM = 6;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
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

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string limitText(std::size_t limit) {
    if (limit % (std::size_t{1} << 20) == 0) {
        return std::to_string(limit >> 20) + " MiB";
    }
    return std::to_string(limit) + " bytes";
}

// Removes the temporary files of `path` that no save holds any more: a save
// keeps an exclusive lock on its temporary file until it is renamed, so a
// file whose lock can be taken was left by a save that was interrupted.
void removeStaleTemporaries(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string prefix = baseOf(path) + TEMP_SUFFIX;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + TEMP_RANDOM || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string stale = folder + "/" + name;
        const int fd = ::open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(stale.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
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
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

ReadStatus readRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                           std::string& reason) {
    bytes.clear();
    struct stat info {};
    // Looked at before opening: opening a FIFO would wait for a writer.
    if (::stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = std::string("not a regular file (") + kindOf(info.st_mode) + ")";
        return ReadStatus::Failed;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    }
    // The name may have been replaced between the two looks.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = std::string("not a regular file (") + kindOf(info.st_mode) + ")";
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        reason = "larger than the " + limitText(limit) + " limit (" +
                 std::to_string(static_cast<unsigned long long>(info.st_size)) + " bytes)";
        ::close(fd);
        return ReadStatus::Failed;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    for (;;) {
        // One byte of room more than the limit tells a file that grew.
        if (done == bytes.size()) {
            if (done > limit) {
                reason = "larger than the " + limitText(limit) + " limit (it grew while read)";
                ::close(fd);
                bytes.clear();
                return ReadStatus::Failed;
            }
            bytes.resize(done + 4096 < limit + 1 ? done + 4096 : limit + 1);
        }
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::strerror(errno);
            ::close(fd);
            bytes.clear();
            return ReadStatus::Failed;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return ReadStatus::Ok;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    return readRegularFile(path, INPUT_FILE_LIMIT, bytes, error) == ReadStatus::Ok;
}

std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            return current;
        }
        const std::string next(target.data(), static_cast<std::size_t>(n));
        current = next[0] == '/' ? next : folderOf(current) + "/" + next;
    }
    return current;
}

bool writeFileAtomically(const std::string& linkPath, const std::string& bytes, std::string& error) {
    const std::string path = followLinks(linkPath);
    const std::string folder = folderOf(path);
    mode_t mode = 0644;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            error = "cannot write " + path + ": not a regular file (" + kindOf(old.st_mode) + ")";
            return false;
        }
        // The owner's wish counts even for root, whom the system would let
        // write anything.
        if ((old.st_mode & 0222) == 0 || (::access(path.c_str(), W_OK) != 0 && errno != ENOENT)) {
            error = path + " is read-only; it was left as it is";
            return false;
        }
        mode = old.st_mode & 07777;
    }
    removeStaleTemporaries(path);

    std::vector<char> name;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        const std::string pattern = path + TEMP_SUFFIX + "XXXXXX";
        name.assign(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = ::mkstemp(name.data());
        if (fd < 0) {
            error = "cannot write " + path + ": no temporary file in " + folder + ": " +
                    std::strerror(errno);
            return false;
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // Held until the rename. Another save may have found the new file
        // unlocked in the moment before and removed it: then start again.
        struct stat info {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &info) != 0 || info.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        error = "cannot write " + path + ": the temporary file kept disappearing";
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (ok && ::rename(name.data(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(name.data());
    }
    // The data was flushed before the rename, so a late close error loses nothing.
    ::close(fd);
    if (!ok) {
        error = std::string("cannot write ") + path + ": " + std::strerror(savedErrno);
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

FileLock::FileLock(const std::string& path, int waitMs) : path_(path) {
    // flock() waits without a bound; poll so that a stuck holder costs at
    // most `waitMs`. The holder removes the file when it lets go, so a lock
    // taken on a file that is no longer the one at `path` is taken again.
    int waited = 0;
    while (waited <= waitMs) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) {
            return;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs) {
                ::close(fd);
                return;
            }
            ::usleep(5000);
            waited += 5;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            handle_ = fd;
            held_ = true;
            return;
        }
        ::close(fd);
        waited += 1;
    }
}

FileLock::~FileLock() {
    if (held_) {
        ::unlink(path_.c_str());
        ::close(static_cast<int>(handle_));  // releases the lock
    }
}
