// The high score of each course, kept in an INI file beside the executable.
// The path is read whole and used in UTF-16, so any folder name works; a
// score that cannot be written gets a notice instead of being lost silently.
#include <windows.h>

#include <string>

#include "core/game_state.h"
#include "shell/win32/dialog_texts.h"
#include "shell/win32/shell.h"

namespace {

std::wstring hiScorePath;
const wchar_t* const HISCORE_SECTION = L"HISCORE";

std::wstring keyOf(int32_t course) {
    return fromShiftJis(COURSES[course].hiScoreKey);
}

}  // namespace

void setUpHiScorePath() {
    const std::wstring module = fetchWholePath<wchar_t>([](wchar_t* buffer, std::size_t size) {
        return static_cast<std::size_t>(
            GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(size)));
    });
    hiScorePath = hiScorePathFor(module);
}

uint32_t readHiScore(int32_t course) {
    return GetPrivateProfileIntW(HISCORE_SECTION, keyOf(course).c_str(), 0, hiScorePath.c_str());
}

bool saveHiScore(int32_t course) {
    if (gameState.hiScore < gameState.score) {
        gameState.hiScore = gameState.score;
    }
    wchar_t text[16];
    wsprintfW(text, L"%u", gameState.hiScore);
    if (WritePrivateProfileStringW(HISCORE_SECTION, keyOf(course).c_str(), text,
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
