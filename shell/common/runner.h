// SPDX-License-Identifier: MIT
// The one game of the process, from its plan to its end, as every shell runs
// it: the source of each tick's input (the player, the built-in player, a
// replay or an input script), the start-up steps in the order the game relies
// on, the stepping by the platform's clock, the recording, and at the end what
// to save, what to keep and what to report.
//
// The platform keeps only what names it: it shows a window and paints,
// gives the runner the time, whether its window is in front and what the
// player holds, and stores what the end asks it to. The game core's host
// operations (core/host.h) are defined once, in runner.cpp, and come here.
//
// A platform's game, in order:
//   runner.plan(GamePlan::player(course));    // or bot, replay, script
//   runner.beginBeforeWindow();               // a fresh game: course, lives, score
//   ... create the window, paint its first frame (the banner only) ...
//   runner.windowOpened(&screen);
//   ... the course caption ...
//   runner.beginAfterWindow(clockSeed, storedHiScore);  // on to READY
//   while the window is open: step(now, in front, held keys) when due;
//                              paint what the step damaged
//   const GameEnd end = runner.finish();      // save and report as it says
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "shell/common/daily_seed.h"
#include "shell/common/game_keys.h"
#include "shell/common/replay.h"

namespace velno {

enum class InputSource { Player, Bot, Replay, Script };

// The game's window as the runner sees it. It hears the core's
// invalidations only while it is open.
class GameScreen {
public:
    virtual ~GameScreen() = default;
    virtual void invalidate(const Rect& area) = 0;
    virtual void invalidateAll() = 0;
    // The game is over, or a replay has given its last tick: the window goes.
    virtual void close() = 0;
};

// Where the core's sound effects go.
class GameEffects {
public:
    virtual ~GameEffects() = default;
    virtual void play(int number, bool noStop) = 0;
};

// Sees every host call the core makes, as it makes it, whether the window is
// open or not (the headless runner prints them).
class HostTrace {
public:
    virtual ~HostTrace() = default;
    virtual void invalidate(const Rect& area) = 0;
    virtual void invalidateAll() = 0;
    virtual void effect(int number, bool noStop) = 0;
    virtual void close() = 0;
};

struct GamePlan {
    InputSource source = InputSource::Player;
    int32_t course = COURSE_DIALUP;
    // A replay's game: its course, seed and stored high score win over the
    // fields here.
    Replay replay;
    // A scripted game: the input of each tick in turn, then none.
    std::vector<InputRun> script;
    // A seed of its own; without one the platform's clock seeds the game.
    std::optional<uint32_t> seed;
    // The stored high score shown in the built-in player's and scripted games
    // (the player's own comes from the platform's store).
    uint32_t hiScore = 0;
    // Record the input of every tick (for the replay of the game).
    bool record = true;

    static GamePlan player(int32_t course);
    // The player's game of a day's challenge: the day's seed for the course.
    static GamePlan daily(int32_t course, const CivilDate& date);
    static GamePlan bot(int32_t course);
    static GamePlan playback(Replay replay);
    static GamePlan scripted(int32_t course, std::vector<InputRun> script);
};

// What the platform tells one step: its millisecond clock, whether the
// game's window is in front, and what the player holds.
struct StepInput {
    uint32_t nowMs = 0;
    bool foreground = true;
    HeldInput held;
    // Where reading the keys and sticks costs something (a joystick poll),
    // how to read them instead of `held`: the player's game reads them only
    // when it takes a tick's input, not on steps the game's gates refuse.
    HeldInput (*readHeld)() = nullptr;
};

struct StepResult {
    bool ticked = false;  // the game processed a tick
    // What to repaint since the last step (the start-up's whole window
    // included): the box around every invalidated area, within the window.
    bool damaged = false;
    Rect damage{0, 0, 0, 0};
    bool windowOpen = true;  // false once the game has closed its window
    // When the next timer message is due on the same clock: 36 ms after the
    // processed tick (the soonest the game takes another), or 36 ms from now.
    uint32_t nextDueMs = 0;
};

// What the end of a game asks of the platform.
struct GameEnd {
    // The player's own game: save `hiScore` for the course under `hiScoreKey`
    // and keep `recording` as the course's latest (and best) replay.
    bool savesHiScore = false;
    const char* hiScoreKey = "";
    uint32_t hiScore = 0;
    bool keepsReplay = false;
    Replay recording;
    // A replay that ended by itself and not as recorded: the first figure
    // that differs. Empty otherwise (also when the player stopped it).
    std::string playbackDifference;
    int exitStatus = 0;  // 1 when the playback differs
};

class GameRunner {
public:
    GameRunner() = default;
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    void plan(GamePlan plan);
    const GamePlan& planned() const { return plan_; }
    InputSource source() const { return plan_.source; }
    int32_t course() const { return plan_.source == InputSource::Replay ? plan_.replay.course : plan_.course; }
    // Only the player's own games read and save the stored high score and
    // are kept as replays.
    bool isPlayersGame() const { return plan_.source == InputSource::Player; }

    // Where the effects go (none: silence) and who sees the host calls.
    void setEffects(GameEffects* effects) { effects_ = effects; }
    void setTrace(HostTrace* trace) { trace_ = trace; }

    // The new game up to the window: a fresh state, the course, the lives
    // and the score.
    void beginBeforeWindow();
    // The window exists (and has painted its banner).
    void windowOpened(GameScreen* screen);
    // The platform's window object goes away while the game stays as it is
    // (a headless game that stopped at its tick limit): nothing is shown or
    // told to it any more.
    void detachScreen() { screen_ = nullptr; }
    // The rest of the new game: the spawn timers, the random source seeded
    // (the plan's or the replay's seed, else `clockSeed`), the rungs, the
    // stored high score (`storedHiScore` for the player's game) and READY.
    void beginAfterWindow(uint32_t clockSeed, uint32_t storedHiScore);

    // One timer message of the game's timer.
    StepResult step(const StepInput& input);

    // Another game of the course stored a higher score while this one runs
    // (the page open in another tab): the high score shown rises to it. The
    // game and its recording stay as they are.
    void raiseShownHiScore(uint32_t stored);

    // The player, the desktop or a signal closed the window: the game ends
    // here, a playback is not compared with its recording.
    void endFromOutside();
    bool endedFromOutside() const { return endedFromOutside_; }
    bool windowOpen() const { return windowOpen_; }
    uint64_t ticks() const { return ticks_; }

    // At the end (or at any time, for a game cut short): the high score
    // settled as the game shows it, and what to save, keep and report.
    GameEnd finish();
    // The game so far as a replay.
    Replay recording() const;

    // The core's host operations arrive here.
    void hostInvalidate(const Rect& area);
    void hostInvalidateAll();
    void hostPlayEffect(int number, bool noStop);
    void hostCloseWindow();
    bool hostForeground() const { return windowOpen_ && stepForeground_; }
    uint32_t hostTimeMs() const { return stepTimeMs_; }
    InputState hostSampleInput();

private:
    void closeWindow();
    void addDamage(const Rect& area);
    InputState nextRunInput(const std::vector<InputRun>& runs);

    GamePlan plan_;
    GameScreen* screen_ = nullptr;
    GameEffects* effects_ = nullptr;
    HostTrace* trace_ = nullptr;
    bool windowOpen_ = false;
    bool endedFromOutside_ = false;
    uint32_t seed_ = 0;
    uint32_t storedHiScore_ = 0;
    uint64_t ticks_ = 0;
    std::size_t run_ = 0;
    long long runUsed_ = 0;
    std::vector<InputRun> recorded_;
    bool damaged_ = false;
    Rect damage_{0, 0, 0, 0};
    uint32_t stepTimeMs_ = 0;
    bool stepForeground_ = false;
    HeldInput stepHeld_;
    HeldInput (*stepReadHeld_)() = nullptr;
};

// The game of this process, which the core's host operations reach.
GameRunner& gameRunner();

}  // namespace velno
