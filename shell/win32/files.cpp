// The files the player's game keeps beside the executable: the high score of
// each course in an INI file, and the replays in the folder "replays". The
// paths are read whole and used in UTF-16, so any folder name works; what
// cannot be written gets a notice instead of being lost silently.
#include <windows.h>

#include <string>

#include "shell/common/replay.h"
#include "shell/win32/dialog_texts.h"
#include "shell/win32/shell.h"

namespace {

std::wstring hiScorePath;
const wchar_t* const HISCORE_SECTION = L"HISCORE";

}  // namespace

void setUpHiScorePath() {
    const std::wstring module = fetchWholePath<wchar_t>([](wchar_t* buffer, std::size_t size) {
        return static_cast<std::size_t>(
            GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(size)));
    });
    hiScorePath = hiScorePathFor(module);
}

uint32_t readHiScore(const char* key) {
    return GetPrivateProfileIntW(HISCORE_SECTION, fromUtf8(key).c_str(), 0, hiScorePath.c_str());
}

bool saveHiScore(const char* key, uint32_t hiScore) {
    wchar_t text[16];
    wsprintfW(text, L"%u", hiScore);
    if (WritePrivateProfileStringW(HISCORE_SECTION, fromUtf8(key).c_str(), text,
                                   hiScorePath.c_str())) {
        return true;
    }
    // A read-only file or folder, a full disk, a path too long for the
    // system: say so, with the file's path. The window is gone by now, so
    // the notice has no owner.
    const std::wstring notice = fromShiftJis(SAVE_FAILED_TEXT) + L"\r\n\r\n" + hiScorePath;
    MessageBoxW(nullptr, notice.c_str(), fromShiftJis(GAME_TITLE).c_str(),
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    return false;
}

void keepReplay(const Replay& recording) {
    std::string error;
    if (!keepGameReplays(toUtf8(replaysFolderFor(hiScorePath)), recording, error)) {
        tell("velno: the replay of this game was not kept: " + error + "\n", true);
    }
}
