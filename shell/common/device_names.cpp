// SPDX-License-Identifier: MIT
#include "shell/common/device_names.h"

#include <cstddef>

namespace {

constexpr const char* SEPARATORS = "\\/";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `text` begins with `prefix`, letters in any case.
bool startsWith(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (upper(text[i]) != upper(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool same(const std::string& text, const std::string& name) {
    return text.size() == name.size() && startsWith(text, name);
}

bool isDrive(const std::string& part) {
    return part.size() == 2 && upper(part[0]) >= 'A' && upper(part[0]) <= 'Z' && part[1] == ':';
}

bool isReservedBaseName(std::string base) {
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (same(base, name)) {
            return true;
        }
    }
    if (!startsWith(base, "COM") && !startsWith(base, "LPT")) {
        return false;
    }
    const std::string number = base.substr(3);
    // ¹, ² and ³ in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
           number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool isWindowsDeviceName(const std::string& path) {
    // The device namespace passes the rest to the system's object names as
    // it stands: a file is reached there only through a drive, a share (UNC)
    // or a volume, and what else it names (a drive itself, a disk, a pipe,
    // NUL) is a device.
    if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) &&
        (path[2] == '.' || path[2] == '?') && isSeparator(path[3])) {
        const std::size_t slash = path.find_first_of(SEPARATORS, 4);
        const std::string root = path.substr(4, slash == std::string::npos ? slash : slash - 4);
        const bool fileRoot = isDrive(root) || same(root, "UNC") || startsWith(root, "Volume{");
        return slash == std::string::npos || !fileRoot;
    }
    // Elsewhere the last part's base name decides, in any folder.
    std::size_t start = path.find_last_of(SEPARATORS);
    if (start != std::string::npos) {
        ++start;
    } else {
        start = isDrive(path.substr(0, 2)) ? 2 : 0;  // "C:nul", relative to a drive
    }
    const std::size_t end = path.find_first_of(".:", start);
    return isReservedBaseName(
        path.substr(start, end == std::string::npos ? end : end - start));
}
