// SPDX-License-Identifier: MIT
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

#include "shell/common/hiscore_store.h"

namespace velno {

std::string hiScoreFilePath() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used; a relative or empty one falls back to the home
    // folder's .local/share.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // With HOME unset or empty, the password database's home is used, else ".": HOME unset
        // with no entry gives "./.local/share/velno/VELNO.INI".
        if (home == nullptr || home[0] == '\0') {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw != nullptr ? pw->pw_dir : ".";
        }
        base = std::string(home) + "/.local/share";
    }
    return base + "/velno/VELNO.INI";
}

uint32_t loadHiScore(const std::string& path, const char* key) {
    std::string problem;
    const uint32_t value = readStoredHiScore(path, key, problem);
    // A problem is reported, but the value readStoredHiScore gave is still returned.
    if (!problem.empty()) {
        std::fprintf(stderr, "velno: cannot read the high-score file %s (%s); starting from 0\n",
                     path.c_str(), problem.c_str());
    }
    return value;
}

bool saveHiScore(const std::string& path, const char* key, uint32_t value,
                 uint32_t* storedBefore) {
    const HiScoreSave save = saveStoredHiScore(path, key, value);
    if (!save.saved) {
        std::fprintf(stderr, "velno: %s\n", save.error.c_str());
        return false;
    }
    // Written only after a successful save, so on failure the caller's own value in *storedBefore
    // is left as it was.
    if (storedBefore != nullptr) {
        *storedBefore = save.storedBefore;
    }
    return true;
}

}  // namespace velno
