// SPDX-License-Identifier: MIT
// The files the player's game keeps beside the executable: the high score of
// each course in an INI file (read and saved as on every platform,
// shell/common/hiscore_store.h: under a lock, never lowered, in the file's
// own encoding, UTF-16 included), and the replays in the folder "replays".
// The paths are read whole, so any folder name works; what cannot be written
// gets a notice instead of being lost silently.
#include <windows.h>

#include <string>

#include "shell/common/hiscore_store.h"
#include "shell/common/replay.h"
#include "shell/win32/dialog_texts.h"
#include "shell/win32/shell.h"

namespace {

std::wstring hiScorePath;
// What the last save found stored, for the best replay's judgement.
uint32_t storedAtSave = 0;

}  // namespace

void setUpHiScorePath() {
    const std::wstring module = fetchWholePath<wchar_t>([](wchar_t* buffer, std::size_t size) {
        return static_cast<std::size_t>(
            GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(size)));
    });
    hiScorePath = hiScorePathFor(module);
}

uint32_t readHiScore(const char* key) {
    // A file that cannot be read starts the game from 0, as a missing one;
    // the save at the end says what is wrong with it.
    std::string problem;
    storedAtSave = velno::readStoredHiScore(toUtf8(hiScorePath), key, problem);
    return storedAtSave;
}

bool saveHiScore(const char* key, uint32_t hiScore) {
    const velno::HiScoreSave save = velno::saveStoredHiScore(toUtf8(hiScorePath), key, hiScore, true);
    if (save.saved) {
        storedAtSave = save.storedBefore;
        return true;
    }
    // A read-only file or folder, a full disk, a file that is no INI file:
    // say so, with the file's path and the reason. The window is gone by
    // now, so the notice has no owner.
    const std::wstring notice = fromShiftJis(SAVE_FAILED_TEXT) + L"\r\n\r\n" + fromUtf8(save.error);
    MessageBoxW(nullptr, notice.c_str(), gameText(velno::texts::Id::IntroCaption).c_str(),
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    return false;
}

void keepReplay(const Replay& recording) {
    std::string error;
    if (!keepGameReplays(toUtf8(replaysFolderFor(hiScorePath)), recording, storedAtSave, error)) {
        tell("velno: the replay of this game was not kept: " + error + "\n", true);
    }
}
