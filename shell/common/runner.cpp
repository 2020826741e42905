// SPDX-License-Identifier: MIT
#include "shell/common/runner.h"

#include <algorithm>
#include <utility>

#include "core/host.h"
#include "shell/common/bot.h"

namespace velno {

GamePlan GamePlan::player(int32_t course) {
    GamePlan plan;
    plan.source = InputSource::Player;
    plan.course = course;
    return plan;
}

// The same as the player's game, recorded and saved, but with the day's seed for the course
// instead of the clock's.
GamePlan GamePlan::daily(int32_t course, const CivilDate& date) {
    GamePlan plan = player(course);
    plan.seed = dailySeed(date, course);
    return plan;
}

GamePlan GamePlan::bot(int32_t course) {
    GamePlan plan;
    plan.source = InputSource::Bot;
    plan.course = course;
    return plan;
}

// The course is copied from the replay, though course() reads the replay's course for this source
// anyway.
GamePlan GamePlan::playback(Replay replay) {
    GamePlan plan;
    plan.source = InputSource::Replay;
    plan.course = replay.course;
    plan.replay = std::move(replay);
    return plan;
}

GamePlan GamePlan::scripted(int32_t course, std::vector<InputRun> script) {
    GamePlan plan;
    plan.source = InputSource::Script;
    plan.course = course;
    plan.script = std::move(script);
    return plan;
}

void GameRunner::plan(GamePlan plan) {
    plan_ = std::move(plan);
}

// The runner is one long-lived object, so every per-game field is reset here before a new game.
// Space for recorded runs is reserved only when the plan records.
void GameRunner::beginBeforeWindow() {
    gameState = GameState{};
    screen_ = nullptr;
    windowOpen_ = false;
    endedFromOutside_ = false;
    ticks_ = 0;
    run_ = 0;
    runUsed_ = 0;
    recorded_.clear();
    if (plan_.record) recorded_.reserve(4096);
    damaged_ = false;
    stepTimeMs_ = 0;
    stepForeground_ = false;
    stepHeld_ = HeldInput{};
    stepReadHeld_ = nullptr;
    setCourse(course());
    setStartingLives();
}

void GameRunner::windowOpened(GameScreen* screen) {
    screen_ = screen;
    windowOpen_ = true;
}

// A replay takes its recorded seed and stored high score so that playback starts from the same
// state as the recorded game. The seed is chosen before randomSeed seeds the game's random source,
// and the shown high score is set before READY.
void GameRunner::beginAfterWindow(uint32_t clockSeed, uint32_t storedHiScore) {
    setSpawnTimers();
    switch (plan_.source) {
        case InputSource::Replay:
            seed_ = plan_.replay.seed;
            storedHiScore_ = plan_.replay.hiScore;
            break;
        case InputSource::Player:
            seed_ = plan_.seed.value_or(clockSeed);
            storedHiScore_ = storedHiScore;
            break;
        case InputSource::Bot:
        case InputSource::Script:
            seed_ = plan_.seed.value_or(clockSeed);
            storedHiScore_ = plan_.hiScore;
            break;
    }
    randomSeed(seed_);
    layOutRungs();
    gameState.hiScore = storedHiScore_;
    enterReadyPhase();
}

// Stores the platform's time, foreground state and held input in fields that the host operations
// read during tickGame. A tick counts as processed only when the core sampled input, since
// hostSampleInput is what advances ticks_.
StepResult GameRunner::step(const StepInput& input) {
    StepResult result;
    const uint64_t ticksBefore = ticks_;
    if (windowOpen_) {
        stepTimeMs_ = input.nowMs;
        stepForeground_ = input.foreground;
        stepHeld_ = input.held;
        stepReadHeld_ = input.readHeld;
        tickGame(GAME_TIMER_ID);
        result.ticked = ticks_ != ticksBefore;
        if (result.ticked) {
            // Every paint raises the high score shown to the score (the score
            // line's rule), and the window paints after every tick that
            // changed the score; so the state between two ticks is the same
            // whether or not anything paints.
            settleHiScore();
        }
        // A replay ends its window when it has given every tick it recorded.
        if (windowOpen_ && plan_.source == InputSource::Replay && ticks_ >= plan_.replay.ticks) {
            closeWindow();
        }
    }
    // The damage is handed over and cleared, so each step reports only what changed since the
    // previous one.
    result.damaged = damaged_;
    result.damage = damage_;
    damaged_ = false;
    result.windowOpen = windowOpen_;
    // For example, a tick processed at lastTickTime 1000 makes the next step due at 1000 +
    // TICK_PERIOD_MS; a step at 1010 with no tick counts from 1010 instead.
    result.nextDueMs = (result.ticked ? gameState.lastTickTime : input.nowMs) + TICK_PERIOD_MS;
    return result;
}

// The shown high score only rises, and only while the window is open; the HUD is added to the
// damage so the next step reports it for repainting.
void GameRunner::raiseShownHiScore(uint32_t stored) {
    if (!windowOpen_ || stored <= gameState.hiScore) return;
    gameState.hiScore = stored;
    addDamage(HUD_RECT);
    if (screen_ != nullptr) screen_->invalidate(HUD_RECT);
}

// The flag makes finish skip the playback comparison.
void GameRunner::endFromOutside() {
    if (!windowOpen_) return;
    endedFromOutside_ = true;
    closeWindow();
}

// Returns at once when the window is already closed, so the screen is closed only once.
void GameRunner::closeWindow() {
    if (!windowOpen_) return;
    windowOpen_ = false;
    if (screen_ != nullptr) screen_->close();
}

GameEnd GameRunner::finish() {
    GameEnd end;
    end.hiScore = settleHiScore();
    end.hiScoreKey = COURSES[course()].hiScoreKey;
    end.savesHiScore = isPlayersGame();
    // A replay is kept only for the player's own game, and only when its input was recorded.
    end.keepsReplay = isPlayersGame() && plan_.record;
    if (end.keepsReplay) end.recording = recording();
    // A playback that ended by itself (the game over, or the recording ran
    // out) must end as recorded; one the player stopped is not compared.
    if (plan_.source == InputSource::Replay && !endedFromOutside_) {
        end.playbackDifference =
            compareWithFooter(plan_.replay, ticks_, gameState.score, gameState.lives);
        if (!end.playbackDifference.empty()) end.exitStatus = 1;
    }
    return end;
}

// The arithmetic keeps its default, the portable one this build plays with.
Replay GameRunner::recording() const {
    Replay played;
    played.course = course();
    played.seed = seed_;
    played.hiScore = storedHiScore_;
    played.runs = recorded_;
    played.ticks = ticks_;
    played.score = gameState.score;
    played.lives = gameState.lives;
    return played;
}

// Clips the area to the client rectangle and ignores it when nothing is left; otherwise it widens
// the damage to the bounding box. Damage {0,0,10,10} plus {20,5,30,40} becomes {0,0,30,40}.
void GameRunner::addDamage(const Rect& area) {
    const Rect clipped{std::max(area.left, 0), std::max(area.top, 0),
                       std::min(area.right, CLIENT_WIDTH), std::min(area.bottom, CLIENT_HEIGHT)};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
    if (!damaged_) {
        damage_ = clipped;
        damaged_ = true;
        return;
    }
    damage_.left = std::min(damage_.left, clipped.left);
    damage_.top = std::min(damage_.top, clipped.top);
    damage_.right = std::max(damage_.right, clipped.right);
    damage_.bottom = std::max(damage_.bottom, clipped.bottom);
}

// The trace sees every invalidation, even after the window has closed.
void GameRunner::hostInvalidate(const Rect& area) {
    if (trace_ != nullptr) trace_->invalidate(area);
    if (!windowOpen_) return;  // a closed window takes no more invalidations
    addDamage(area);
    if (screen_ != nullptr) screen_->invalidate(area);
}

void GameRunner::hostInvalidateAll() {
    if (trace_ != nullptr) trace_->invalidateAll();
    if (!windowOpen_) return;
    addDamage(Rect{0, 0, CLIENT_WIDTH, CLIENT_HEIGHT});
    if (screen_ != nullptr) screen_->invalidateAll();
}

// Effects are not gated by the window being open.
void GameRunner::hostPlayEffect(int number, bool noStop) {
    if (trace_ != nullptr) trace_->effect(number, noStop);
    if (effects_ != nullptr) effects_->play(number, noStop);
}

void GameRunner::hostCloseWindow() {
    if (trace_ != nullptr) trace_->close();
    closeWindow();
}

// Skips runs whose ticks are all used, then takes one tick from the current run, and gives no
// input once every run is used. Runs {2, A} and {1, B} give A, A, B, then empty input. Replays and
// scripts share the run position, and each game uses only one source.
InputState GameRunner::nextRunInput(const std::vector<InputRun>& runs) {
    while (run_ < runs.size() && runUsed_ >= runs[run_].count) {
        ++run_;
        runUsed_ = 0;
    }
    if (run_ == runs.size()) return InputState{};
    ++runUsed_;
    return runs[run_].input;
}

// Each sampled input is one tick; the input actually used is what gets recorded, so a recording of
// any source plays back the same way.
InputState GameRunner::hostSampleInput() {
    ++ticks_;
    InputState input{};
    switch (plan_.source) {
        case InputSource::Player:
            // readHeld is called only here, so a costly poll happens only when the core takes a
            // tick's input.
            input = foldInput(stepReadHeld_ != nullptr ? stepReadHeld_() : stepHeld_);
            break;
        case InputSource::Bot: input = botInput(gameState); break;
        case InputSource::Replay: input = nextRunInput(plan_.replay.runs); break;
        case InputSource::Script: input = nextRunInput(plan_.script); break;
    }
    if (plan_.record) appendInput(recorded_, input);
    return input;
}

// A function-local static, created on its first call; the core's host operations below all reach
// the game through it.
GameRunner& gameRunner() {
    static GameRunner runner;
    return runner;
}

}  // namespace velno

// ---- The core's host operations ---------------------------------------------

void invalidateArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Each host operation of the core forwards to the process's single runner.
    velno::gameRunner().hostInvalidate(Rect{left, top, right, bottom});
}

void invalidateAll() { velno::gameRunner().hostInvalidateAll(); }

void playEffect(int number, bool noStop) { velno::gameRunner().hostPlayEffect(number, noStop); }

void closeMainWindow() { velno::gameRunner().hostCloseWindow(); }

bool isMainWindowForeground() { return velno::gameRunner().hostForeground(); }

uint32_t currentTimeMs() { return velno::gameRunner().hostTimeMs(); }

InputState sampleInput() { return velno::gameRunner().hostSampleInput(); }
