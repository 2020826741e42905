// SPDX-License-Identifier: MIT
// The game tick: the foreground and time gates, the phase machine and the
// fixed order of the sub-steps.
#include "core/game_state.h"
#include "core/host.h"

namespace {

void invalidate(const Rect& r) {
    invalidateArea(r.left, r.top, r.right, r.bottom);
}

void stepPhase() {
    GameState& g = gameState;
    switch (g.phase) {
    case PHASE_READY:
        // Ready and Go each last 40 ticks before play starts.
        if (++g.phaseTimer >= 40) {
            g.phase = PHASE_GO;
            g.phaseTimer = 0;
        }
        invalidate(READY_RECT);
        break;
    case PHASE_GO:
        if (++g.phaseTimer >= 40) {
            g.phase = PHASE_PLAY;
            g.phaseTimer = 0;
        }
        invalidate(GO_RECT);
        break;
    case PHASE_PLAY:
        // With no lives left the game over phase starts on this tick, before the sub-steps below
        // run.
        if (g.lives <= 0) {
            g.phase = PHASE_GAMEOVER;
            g.phaseTimer = 0;
        }
        break;
    case PHASE_MISFIRE:
        // Adding 2 a tick toward 120 makes a misfire last 60 ticks, with the whole area repainted
        // each tick.
        g.phaseTimer += 2;
        if (g.phaseTimer >= 120) {
            g.phaseTimer = 0;
            g.phase = PHASE_PLAY;
        }
        invalidateAll();
        break;
    case PHASE_GAMEOVER:
        if (g.phaseTimer == 0) {
            invalidateAll();
        }
        // The window is closed on the 160th game over tick.
        if (++g.phaseTimer >= 160) {
            closeMainWindow();
        }
        invalidate(GAMEOVER_RECT);
        break;
    default:
        break;
    }
}

}  // namespace

void tickGame(unsigned timerId) {
    if (!isMainWindowForeground()) {
        return;
    }
    const uint32_t now = currentTimeMs();
    // Unsigned subtraction handles the clock wrapping: last 0xFFFFFFF0 and now 0x10 give 32 ms.
    if (static_cast<uint32_t>(now - gameState.lastTickTime) < TICK_PERIOD_MS) {
        return;
    }
    // Stamped before the timer check, so an accepted call from any timer uses up the period.
    gameState.lastTickTime = now;

    stepPhase();

    // Phases advance on calls from any timer, but the play steps run only for the game timer.
    if (timerId != GAME_TIMER_ID) {
        return;
    }
    const InputState input = sampleInput();
    if (gameState.phase <= PHASE_PLAY) {
        movePlayer(input);
    }
    if (gameState.phase == PHASE_GO || gameState.phase == PHASE_PLAY) {
        updateFiring(input);
        updateShots();
    }
    // The spawn countdown runs in every phase, although mails move only during play.
    runSpawnCountdown();
    if (gameState.phase != PHASE_PLAY) {
        return;
    }
    updateMails();
    // Missiles run after mails, so one fired by a virus this tick already moves in this tick.
    updateMissiles();
}
