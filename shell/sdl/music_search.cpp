// SPDX-License-Identifier: MIT
#include "shell/sdl/music_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#ifndef VELNO_DATA_DIR
// An empty default makes musicCandidates leave out the build-time data folder.
#define VELNO_DATA_DIR ""
#endif
#ifndef VELNO_DATA_DIR_FROM_BIN
#define VELNO_DATA_DIR_FROM_BIN ""
#endif

namespace velno {
namespace {

// The path of `name` in `folder`, with "." and ".." steps taken out.
std::string joined(const std::string& folder, const std::string& name) {
    // With no folder the bare name stays relative to the current folder.
    if (folder.empty()) return name;
    // For example, "/usr/games" joined with "../share/games/velno" becomes
    // "/usr/share/games/velno".
    return (std::filesystem::path(folder) / name).lexically_normal().string();
}

// The folder of the running program, from the kernel's link to it.
std::string programFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so the length it returns bounds the string; any failure
    // yields "".
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return "";
    const std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    // A program at "/velno" has "/" as its folder, not "".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> musicCandidates(const std::string& programDir,
                                         const std::string& dataFromProgram,
                                         const std::string& installedData) {
    // The bare name in the current folder always comes first.
    std::vector<std::string> places{MUSIC_FILE_NAME};
    // A duplicate path is dropped, so each place keeps its earliest, most wanted position.
    auto add = [&places](const std::string& path) {
        for (const std::string& known : places) {
            if (known == path) return;
        }
        places.push_back(path);
    };
    // The relative data folder means nothing without the program's folder, so both must be known.
    if (!programDir.empty() && !dataFromProgram.empty()) {
        add(joined(joined(programDir, dataFromProgram), MUSIC_FILE_NAME));
    }
    if (!installedData.empty()) add(joined(installedData, MUSIC_FILE_NAME));
    if (!programDir.empty()) add(joined(programDir, MUSIC_FILE_NAME));
    return places;
}

std::string firstExistingPath(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        struct stat info{};
        // lstat does not follow links, so a dangling link still counts as standing there.
        if (::lstat(path.c_str(), &info) == 0) return path;
    }
    return "";
}

std::string findMusicFile() {
    return firstExistingPath(
        musicCandidates(programFolder(), VELNO_DATA_DIR_FROM_BIN, VELNO_DATA_DIR));
}

}  // namespace velno
