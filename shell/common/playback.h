// SPDX-License-Identifier: MIT
// Watching a replay with controls: pause and resume, six speeds, one tick on
// or back, jumps of 10 s, to the start, to the end or to any tick. Every
// platform that plays replays drives the runner through this controller.
//
// The playback runs on a game clock of its own: the runner is stepped with a
// game time that advances 36 ms per processed tick (tick k at k x 36 ms, as
// velno-sim steps it), while the platform's real clock and the speed decide
// how many ticks are due (speed 4: four ticks per 36 ms of real time; 1/4:
// one per 144 ms). The game sees the same times whatever the speed, so it
// plays exactly as recorded.
//
// A jump plays the game from its start (or, forward, from where it is) up to
// the tick wanted with nothing shown and no sound. The window keeps, here and
// there, what the game changed without invalidating it (during the game over,
// for good), so a frame is not always the whole frame of its tick's state:
// the jump plays silently up to PLAYBACK_PAINTED_TICKS before the tick
// wanted, repaints the whole window there and paints each tick after it as
// the window does. The frame at a tick is then that tick's, however it was
// reached: the one velno-sim saves for it.
//
// A platform's playback, in order:
//   runner.plan(GamePlan::playback(replay));
//   runner.beginBeforeWindow(); ... window ...; runner.windowOpened(&screen);
//   runner.beginAfterWindow(clockSeed, 0);
//   PlaybackController playback(runner);
//   playback.begin(&screen, &effects, nowMs, paint);  // takes over the
//                                   // runner's screen and effects
//   on each timer message: step = playback.timer(nowMs, inFront);
//                          paint; wait until step.nextDueMs
//   on a key: playback.apply(playbackActionForKey(name), nowMs);
//             paint, and show the whole frame (a jump painted it all)
//   while the window is open: if (playback.titleDue(nowMs)) show the title
//   runner.finish() as for any game
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_state.h"
#include "shell/common/runner.h"

namespace velno {

// The speeds, slowest first: 1/4, 1/2, 1, 2, 4 and 8 times the game's own.
constexpr int PLAYBACK_SPEED_COUNT = 6;
constexpr int PLAYBACK_NORMAL_SPEED = 2;  // the index of speed 1
struct PlaybackSpeed {
    int numerator;
    int denominator;
};
PlaybackSpeed playbackSpeed(int index);
// Above this speed index (speed 2) the effects are silent.
constexpr int PLAYBACK_LOUDEST_FAST_SPEED = 3;

// 10 s of the game, in ticks (10 000 / 36, rounded).
constexpr uint64_t PLAYBACK_JUMP_TICKS = 278;
// The ticks a jump paints before it lands: more than the game over lasts
// (160 ticks), after whose first tick the window shows no new mail.
constexpr uint64_t PLAYBACK_PAINTED_TICKS = 200;

// What the keys of a playback do.
enum class PlaybackAction {
    None,
    TogglePause,
    StepForward,  // one tick on (pausing first)
    StepBack,     // one tick back (pausing first)
    JumpBack,     // 10 s back
    JumpForward,  // 10 s on
    ToStart,
    ToEnd,
    Faster,
    Slower,
    Stop,  // the player ends the playback (as closing the window does)
};

// The action of a key, by its name as the browser gives it
// (KeyboardEvent.key: " ", "ArrowRight", "PageUp", "+") or as SDL does
// (SDL_GetKeyName: "Space", "Right", "PageUp", "Keypad +"):
//   Space                 pause / resume
//   Right or .            one tick on (pauses)
//   Left or ,             one tick back (pauses)
//   PageUp / PageDown     10 s back / 10 s on
//   Home / End            the start / the end (shown paused)
//   + or = (keypad +)     faster
//   - (keypad -)          slower
//   Escape                stop
// None for any other key.
PlaybackAction playbackActionForKey(std::string_view name);

// Where the playback is, for display.
struct PlaybackPosition {
    uint64_t tick = 0;   // processed ticks
    uint64_t total = 0;  // the recording's ticks
    int speedIndex = PLAYBACK_NORMAL_SPEED;
    bool paused = false;
};

// A time of the game, `ticks` x 36 ms, as "M:SS.T" (tenths cut, not
// rounded), or "H:MM:SS.T" from one hour on.
std::string formatPlaybackTime(uint64_t ticks);
// The speed as "x1/4", "x1/2", "x1", "x2", "x4" or "x8".
std::string formatPlaybackSpeed(int speedIndex);
// "TICK/TOTAL TIME/TOTALTIME xSPEED", with " paused" added while paused:
// "1234/5678 0:44.4/3:24.4 x2", "0/5678 0:00.0/3:24.4 x1 paused". ASCII only.
std::string formatPlaybackPosition(const PlaybackPosition& position);
// The window title: "CAPTION - " and the position.
std::string playbackTitle(std::string_view caption, const PlaybackPosition& position);

// What one timer message of a playback did.
struct PlaybackStep {
    int ticks = 0;  // ticks processed (painted once, after all of them)
    // The box around everything the runner invalidated, as in StepResult.
    bool damaged = false;
    Rect damage{0, 0, 0, 0};
    bool windowOpen = true;  // false once the playback has ended
    // The moment on the platform's clock the next tick is due (while paused
    // or in the background: when to look again).
    uint32_t nextDueMs = 0;
};

class PlaybackController {
public:
    explicit PlaybackController(GameRunner& runner);
    ~PlaybackController();
    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    // Takes over a runner whose replay has just been started (after
    // beginAfterWindow): `screen` is the window the runner showed the game
    // in, `effects` where the sounds go (may be null); the controller puts
    // itself between the runner and both. `paint`, when given, paints what
    // the screen was told into the platform's frame at once (without showing
    // it): a jump paints its last ticks with it. Without it a jump repaints
    // the whole window at the tick it lands on. The first tick is due 36 ms
    // after `nowMs`.
    void begin(GameScreen* screen, GameEffects* effects, uint32_t nowMs,
               void (*paint)() = nullptr);

    // One timer message at `nowMs` on the platform's clock, `foreground`
    // telling whether the window is in front (the game holds while not).
    PlaybackStep timer(uint32_t nowMs, bool foreground);

    // The controls. Each takes the platform's clock now. A jump tells the
    // screen given to begin() what to repaint (and paints its last ticks
    // with `paint`): the platform paints what is left and shows its whole
    // frame after any control.
    void apply(PlaybackAction action, uint32_t nowMs);
    void pause();
    void resume(uint32_t nowMs);
    void togglePause(uint32_t nowMs);
    void setSpeed(int index, uint32_t nowMs);
    void faster(uint32_t nowMs) { setSpeed(speed_ + 1, nowMs); }
    void slower(uint32_t nowMs) { setSpeed(speed_ - 1, nowMs); }
    // One tick on, as playing it shows it (its effects too, up to speed 2);
    // pauses first. At the end it does nothing.
    void stepForward();
    // To `tick` (clamped to 0 .. the last tick). Reaching the last tick this
    // way (or by stepping) shows its frame paused; resuming there ends the
    // playback as playing on to it does.
    void seekTo(int64_t tick, uint32_t nowMs);
    void seekBy(int64_t ticks, uint32_t nowMs);
    void seekToStart(uint32_t nowMs) { seekTo(0, nowMs); }
    void seekToEnd(uint32_t nowMs);
    // The player ends the playback: as closing the window does (not compared
    // with the recording), or, shown paused at the end, as reaching it does.
    void stop();

    PlaybackPosition position() const;
    bool paused() const { return paused_; }
    int speedIndex() const { return speed_; }
    // The playback's window is open (the runner's, or held at the end).
    bool windowOpen() const;
    // Shown paused at the end, the game's window closed behind it.
    bool heldAtEnd() const { return heldAtEnd_; }
    // The effects sound now (not while jumping, not above speed 2).
    bool effectsAudible() const;

    // Whether to show the position now: at once after a control changed it,
    // and while playing at most every 250 ms. A true answer counts as shown.
    bool titleDue(uint32_t nowMs);

private:
    class EffectGate;
    class Window;

    void anchor(uint32_t nowMs);
    StepResult stepOnce();
    void restart();
    void jumpTo(uint64_t tick, uint32_t nowMs);
    void landed(uint32_t nowMs);

    GameRunner& runner_;
    GameScreen* screen_ = nullptr;
    GameEffects* effects_ = nullptr;
    void (*paint_)() = nullptr;
    std::unique_ptr<EffectGate> gate_;
    std::unique_ptr<Window> window_;
    int speed_ = PLAYBACK_NORMAL_SPEED;
    bool paused_ = false;
    bool jumping_ = false;  // no sound
    bool hidden_ = false;   // the screen is told nothing
    bool holdEnd_ = false;  // the game's window closing holds at the end
    bool heldAtEnd_ = false;
    // The real clock's moment from which ticks are counted due, and the tick
    // the runner had then.
    uint32_t anchorMs_ = 0;
    uint64_t anchorTick_ = 0;
    // The title: shown at all, when, at which tick, and a change waiting.
    bool titleShown_ = false;
    uint32_t titleShownMs_ = 0;
    uint64_t titleTick_ = 0;
    bool titleChanged_ = true;
};

}  // namespace velno
