// The process entry: the dialogs, the window, the new game, the timer and
// the music, the message loop, then the shutdown that saves the high score.
#include <windows.h>
#include <mmsystem.h>

#include "core/game_state.h"
#include "shell/win32/shell.h"

namespace {

// Sends the game timer's message to the window, as the system timer would.
void sendTimerMessage(HWND window) {
    if (mainWindow == window) {
        SendMessageW(window, WM_TIMER, GAME_TIMER_ID, 0);
    }
}

}  // namespace

int runMessageLoop(HWND window) {
    // The system timer started with SetTimer comes on the system's own
    // granularity (15.6 ms unless a program asks for finer), so a 36 ms
    // timer would fire every 46.9 ms; and the game's gate drops a message
    // that comes a millisecond early. So the loop sends the timer message
    // itself, at the moment the gate opens: 36 ms after the last processed
    // tick, waiting for it with the 1 ms timer resolution in force. The
    // system timer's messages still come, and keep the game going while a
    // modal loop runs instead of this one (the window being dragged, say);
    // the game's gate decides which message makes a tick, whoever sent it.
    TimerSchedule schedule(timeGetTime());
    uint32_t seenTick = gameState.lastTickTime;
    MSG message{};
    for (;;) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (gameState.lastTickTime != seenTick) {
            // A tick made by the system timer's message: the next counts from it.
            seenTick = gameState.lastTickTime;
            schedule.delivered(seenTick, true, seenTick);
        }
        uint32_t wait = 0;
        const uint32_t now = timeGetTime();
        if (schedule.isDue(now, wait)) {
            sendTimerMessage(window);
            const bool processed = gameState.lastTickTime != seenTick;
            seenTick = gameState.lastTickTime;
            schedule.delivered(now, processed, seenTick);
            continue;
        }
        if (wait <= 1) {
            // The last millisecond: a wait would end anywhere in the next
            // one, so yield until the clock turns.
            while (!schedule.isDue(timeGetTime(), wait)) {
                Sleep(0);
            }
            continue;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, wait - 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    startTimingReport();
    registerMainClass(instance);
    setUpHiScorePath();

    // Refusing the story or cancelling the course ends the process before
    // any window, timer, music or file of the game exists.
    if (DialogBoxParamW(instance, MAKEINTRESOURCEW(DIALOG_INTRO), nullptr, introDialogProc, 0) ==
        IDCANCEL) {
        return 0;
    }
    const INT_PTR course =
        DialogBoxParamW(instance, MAKEINTRESOURCEW(DIALOG_COURSE), nullptr, courseDialogProc, 0);
    if (course == -1) {
        return 0;
    }
    setCourse(static_cast<int32_t>(course));

    loadPicture(instance, 147);  // the banner, which the first paint draws
    blackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    setStartingLives();

    HWND window = createMainWindow(instance, SW_SHOWNORMAL);
    if (window == nullptr) {
        return 0;
    }
    SetWindowTextW(window, fromShiftJis(COURSES[gameState.course].caption).c_str());
    setSpawnTimers();
    loadGamePictures(instance);
    randomSeed(GetTickCount());
    layOutRungs();
    gameState.hiScore = readHiScore(gameState.course);
    enterReadyPhase();
    // The 1 ms resolution first, for the game's whole life: the clock the
    // game's gate reads, the timer and the loop's waits all follow it.
    timeBeginPeriod(1);
    SetTimer(window, GAME_TIMER_ID, TICK_PERIOD_MS, nullptr);
    startMusic(window);

    const int code = runMessageLoop(window);

    // The window is gone by now; its handle is only a key for the timer.
    timeEndPeriod(1);
    KillTimer(window, GAME_TIMER_ID);
    stopMusic();
    stopEffects();
    saveHiScore(gameState.course);
    writeTimingReport();
    return code;
}
