#include "shell/sdl/hiscore_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "shell/common/atomic_file.h"
#include "shell/common/ini.h"

namespace velno {
namespace {

constexpr const char* SECTION = "HISCORE";

// An INI file of the game is a few lines; anything this large is not one.
constexpr std::size_t INI_LIMIT = std::size_t{1} << 20;

}  // namespace

std::string hiScoreFilePath() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw != nullptr ? pw->pw_dir : ".";
        }
        base = std::string(home) + "/.local/share";
    }
    return base + "/velno/VELNO.INI";
}

uint32_t loadHiScore(const std::string& path, const char* key) {
    std::string text;
    std::string reason;
    switch (readRegularFile(path, INI_LIMIT, text, reason)) {
        case ReadStatus::Missing:
            return 0;
        case ReadStatus::Failed:
            std::fprintf(stderr, "velno: cannot read the high-score file %s (%s); starting from 0\n",
                         path.c_str(), reason.c_str());
            return 0;
        case ReadStatus::Ok:
            break;
    }
    return ini::readProfileInt(text, SECTION, key, 0);
}

bool saveHiScore(const std::string& linkPath, const char* key, uint32_t value) {
    const std::string path = followLinks(linkPath);
    std::string text;
    std::string reason;
    // Without the old contents the other courses' scores would be lost.
    if (readRegularFile(path, INI_LIMIT, text, reason) == ReadStatus::Failed) {
        std::fprintf(stderr,
                     "velno: cannot save the high score to %s: the existing file cannot be read "
                     "(%s)\n",
                     path.c_str(), reason.c_str());
        return false;
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeDirectories(path.substr(0, slash))) {
        std::fprintf(stderr, "velno: cannot save the high score to %s: cannot create its folder\n",
                     path.c_str());
        return false;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%u", value);
    std::string error;
    if (!writeFileAtomically(path, ini::writeProfileString(text, SECTION, key, number), error)) {
        std::fprintf(stderr, "velno: cannot save the high score: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace velno
