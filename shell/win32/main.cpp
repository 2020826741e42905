// SPDX-License-Identifier: MIT
// VELNO.EXE: the process entry, the message loop and its timer messages.
//
// Start-up: the command line; for the player's game the high-score path and
// the dialogs; the window with its first paint (banner only), the course
// caption, the pictures, the rest of the new game, the timer and the music.
// Shutdown stops the sound and then saves what the game's end asks for (the
// high score and the replay) and reports a replay that played differently.
#include <windows.h>
#include <mmsystem.h>

#include "core/game_state.h"
#include "shell/common/arguments.h"
#include "shell/common/options.h"
#include "shell/common/replay.h"
#include "shell/common/tick_report.h"
#include "shell/win32/shell.h"

namespace {

velno::GameRunner& runner = velno::gameRunner();
// The processed ticks' times, for the timing report (VELNO_TIMING=1).
velno::TickTimes tickTimes;
// When the loop sends the next timer message, on the timeGetTime clock.
uint32_t nextDueMs = 0;

// The system timer started with SetTimer comes on the system's own
// granularity (15.6 ms unless a program asks for finer), so a 36 ms timer
// would fire every 46.9 ms; and the game's gate drops a message that comes a
// millisecond early. So the loop sends the timer message itself, at the
// moment the runner says the gate opens, waiting for it with the 1 ms timer
// resolution in force. The system timer's messages still come, and keep the
// game going while a modal loop runs instead of this one (the window being
// dragged, say); the game's gate decides which message makes a tick.
int runMessageLoop() {
    nextDueMs = timeGetTime() + TICK_PERIOD_MS;
    MSG message{};
    for (;;) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const uint32_t wait = millisecondsUntil(nextDueMs, timeGetTime());
        if (wait == 0) {
            timerMessage(false);
            continue;
        }
        if (wait == 1) {
            // The last millisecond: a wait would end anywhere in the next
            // one, so yield until the clock turns.
            while (millisecondsUntil(nextDueMs, timeGetTime()) != 0) {
                Sleep(0);
            }
            continue;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, wait - 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// The game as the command line plans it: a replay, the built-in player, or
// (with neither) the player's own, whose course the dialogs ask for. False
// when the process ends here, with `status`.
bool planGame(const velno::Options& options, HINSTANCE instance, int& status) {
    if (!options.replay.empty()) {
        Replay replay;
        std::string error;
        if (!readReplayFile(options.replay, replay, error)) {
            tell("velno: " + error + "\n", true);
            status = 2;
            return false;
        }
        runner.plan(velno::GamePlan::playback(std::move(replay)));
        return true;
    }
    if (options.demo) {
        velno::GamePlan plan = velno::GamePlan::bot(options.course);
        if (options.seed) plan.seed = options.seed;
        runner.plan(std::move(plan));
        return true;
    }
    const int course = runDialogs(instance);
    if (course < 0) {
        status = 0;  // refused or cancelled: no game, no file
        return false;
    }
    velno::GamePlan plan = velno::GamePlan::player(course);
    if (options.seed) plan.seed = options.seed;
    runner.plan(std::move(plan));
    return true;
}

}  // namespace

void timerMessage(bool fromSystemTimer) {
    // Nothing but this check notices another X client destroying the window
    // under Wine; the game ends then as when the window is closed.
    if (windowDestroyedFromOutside()) {
        endGameFromOutside();
        return;
    }
    velno::StepInput input;
    input.nowMs = timeGetTime();
    input.foreground = mainWindow != nullptr && GetForegroundWindow() == mainWindow;
    // The keyboard state and the joysticks are read when the game takes a
    // tick's input (a joystick poll is not free), as the original did.
    input.readHeld = readHeldInput;
    const velno::StepResult step = runner.step(input);
    if (step.ticked) {
        tickTimes.note(gameState.lastTickTime);
    }
    if (!fromSystemTimer || step.ticked) {
        nextDueMs = step.nextDueMs;
    }
}

void keyPressed(int virtualKey) {
    const bool ends =
        (runner.source() == velno::InputSource::Bot && !isGameVirtualKey(virtualKey) &&
         !isAltVirtualKey(virtualKey)) ||
        (runner.source() == velno::InputSource::Replay && virtualKey == VK_ESCAPE);
    if (ends) {
        endGameFromOutside();
    }
}

void endGameFromOutside() {
    runner.endFromOutside();
    // A window the game had already ended is closed all the same.
    if (mainWindow != nullptr) {
        DestroyWindow(mainWindow);
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    velno::Options options;
    {
        int status = 0;
        std::string message;
        if (!velno::parseOptions(velno::programArguments(0, nullptr), options, status, message,
                                 velno::BoardOptions::Unavailable,
                                 velno::LanguageOptions::Available)) {
            tell(message, status != 0);
            return status;
        }
    }
    // The texts, dialogs and pictures in the language the command line or
    // the user's UI language asks for.
    useLanguage(instance, languageForUi(GetUserDefaultUILanguage(), options.language));
    tickTimes.start();
    registerMainClass(instance);
    setUpHiScorePath();
    {
        int status = 0;
        if (!planGame(options, instance, status)) {
            return status;
        }
    }
    const int32_t course = runner.course();

    runner.beginBeforeWindow();
    loadPicture(instance, 147);  // the banner, which the first paint draws
    blackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    HWND window = createMainWindow(instance, SW_SHOWNORMAL);
    if (window == nullptr) {
        tell("velno: cannot create the game window\n", true);
        return 1;
    }
    runner.windowOpened(&windowScreen());
    SetWindowTextW(window, gameText(static_cast<velno::texts::Id>(
                               static_cast<int>(velno::texts::Id::WindowDialup) + course))
                               .c_str());
    loadGamePictures(instance);
    // The random source is seeded from the clock (a replay's own seed wins),
    // and the stored high score is read for the player's games only.
    const uint32_t storedHiScore =
        runner.isPlayersGame() ? readHiScore(COURSES[course].hiScoreKey) : 0;
    runner.setEffects(&soundEffects());
    runner.beginAfterWindow(GetTickCount(), storedHiScore);
    // The 1 ms resolution first, for the game's whole life: the clock the
    // game's gate reads, the timer and the loop's waits all follow it.
    timeBeginPeriod(1);
    SetTimer(window, GAME_TIMER_ID, TICK_PERIOD_MS, nullptr);
    startMusic(window);

    runMessageLoop();
    // A window destroyed by anything but the game ends the game there.
    runner.endFromOutside();

    // The window is gone by now; its handle is only a key for the timer.
    timeEndPeriod(1);
    KillTimer(window, GAME_TIMER_ID);
    stopMusic();
    stopEffects();
    writeToStandardError(tickTimes.report());

    const velno::GameEnd end = runner.finish();
    if (end.savesHiScore) {
        saveHiScore(end.hiScoreKey, end.hiScore);
    }
    if (end.keepsReplay) {
        keepReplay(end.recording);
    }
    if (!end.playbackDifference.empty()) {
        tell("velno: " + options.replay + ": the playback differs from the recording: " +
                 end.playbackDifference + "\n",
             true);
    }
    return end.exitStatus;
}
