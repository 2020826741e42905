// SPDX-License-Identifier: MIT
#include "shell/common/hiscore_store.h"

#include <cstdio>

#include "shell/common/atomic_file.h"
#include "shell/common/ini.h"

namespace velno {
namespace {

// Matched case-insensitively by the INI layer, so "[hiscore]" in a file counts too.
constexpr const char* SECTION = "HISCORE";

// The file's text and encoding; Missing gives an empty text.
ReadStatus readText(const std::string& path, std::string& text, ini::Encoding& encoding,
                    std::string& problem) {
    std::string bytes;
    const ReadStatus status = readRegularFile(path, INI_FILE_LIMIT, bytes, problem);
    // Set before reading so that a missing file is later written back as plain bytes, with no byte
    // order mark.
    encoding = ini::Encoding::Bytes;
    text.clear();
    if (status != ReadStatus::Ok) {
        // Missing keeps its status, so callers can tell it from Failed, but carries no message;
        // the savers go on with the empty text.
        if (status == ReadStatus::Missing) problem.clear();  // no file is no problem
        return status;
    }
    if (!ini::decodeFile(bytes, text, encoding)) {
        problem = "it is not well-formed UTF-16";
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

std::string folderOfPath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    // A slash at index 0 (a file in the root) or no slash gives an empty folder, so nothing is
    // created; "save/VELNO.INI" gives "save".
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

}  // namespace

uint32_t readStoredHiScore(const std::string& path, const char* key, std::string& problem) {
    problem.clear();
    std::string text;
    ini::Encoding encoding;
    if (readText(path, text, encoding, problem) != ReadStatus::Ok) {
        return 0;
    }
    return ini::readProfileInt(text, SECTION, key, 0);
}

HiScoreSave saveStoredHiScore(const std::string& linkPath, const char* key, uint32_t value,
                              bool crlf) {
    HiScoreSave result;
    // The folder, the lock and the read all use the resolved path, so two names for one file share
    // one lock.
    const std::string path = followLinks(linkPath);
    const std::string folder = folderOfPath(path);
    if (!folder.empty() && !makeDirectories(folder)) {
        result.error = "cannot save the high score to " + path + ": cannot create its folder";
        return result;
    }
    // Without the lock the save still merges with what it reads, only not
    // atomically with another save; a stuck holder must not lose the score.
    const FileLock lock(path + ".lock");
    std::string text;
    ini::Encoding encoding;
    std::string problem;
    // Missing is accepted here and leaves the text empty, which creates the section and key below.
    if (readText(path, text, encoding, problem) == ReadStatus::Failed) {
        result.error = "cannot save the high score to " + path +
                       ": the existing file cannot be read (" + problem + ")";
        return result;
    }
    result.storedBefore = ini::readProfileInt(text, SECTION, key, 0);
    // With 500 stored and a score of 300, kept is 500 and storedBefore 500, so the line is
    // rewritten with its old value and the game did not beat it.
    const uint32_t kept = value > result.storedBefore ? value : result.storedBefore;
    // writeProfileString takes its line ending from the first newline in the text, and an empty
    // text would give LF.
    if (text.empty() && crlf) {
        text = "\r\n";  // sets the line ending of what is added; dropped below
    }
    char number[16];
    // The largest uint32_t has 10 digits, which fits in 16 bytes with the terminator.
    std::snprintf(number, sizeof number, "%u", kept);
    std::string updated = ini::writeProfileString(text, SECTION, key, number);
    // Only a seeded text can equal exactly "\r\n" here; the new section was appended after it, so
    // its first two bytes are the seed.
    if (text == "\r\n") {
        updated.erase(0, 2);
    }
    std::string error;
    if (!writeFileAtomically(path, ini::encodeFile(updated, encoding), error)) {
        result.error = "cannot save the high score: " + error;
        return result;
    }
    result.saved = true;
    return result;
}

bool editIniFile(const std::string& linkPath,
                 const std::function<std::string(const std::string&)>& edit, std::string& error) {
    const std::string path = followLinks(linkPath);
    const std::string folder = folderOfPath(path);
    if (!folder.empty() && !makeDirectories(folder)) {
        error = "cannot write " + path + ": cannot create its folder";
        return false;
    }
    const FileLock lock(path + ".lock");
    std::string text;
    ini::Encoding encoding;
    std::string problem;
    if (readText(path, text, encoding, problem) == ReadStatus::Failed) {
        error = "cannot write " + path + ": the existing file cannot be read (" + problem + ")";
        return false;
    }
    const std::string updated = edit(text);
    // Skipping the write for an unchanged text also means an edit that returns the empty text for
    // a missing file creates no file.
    if (updated == text) return true;
    return writeFileAtomically(path, ini::encodeFile(updated, encoding), error);
}

}  // namespace velno
