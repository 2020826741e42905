/*
 * Runs one game: plan or planReplay picks the input source and course, then beginBeforeWindow and
 * beginAfterWindow start the game in that order, input is called once per tick, and settleHiScore,
 * recording and playbackDifference read the end. All steps share gameState and the tick count.
 */
#include "shell/common/session.h"

#include <utility>

#include "shell/common/bot.h"

void GameSession::plan(InputSource source, int32_t course) {
    source_ = source;
    course_ = course;
    // Drops a replay planned earlier, so playbackDifference never compares against it.
    replay_ = Replay{};
}

void GameSession::planReplay(Replay replay) {
    source_ = InputSource::Replay;
    course_ = replay.course;
    replay_ = std::move(replay);
}

void GameSession::beginBeforeWindow() {
    gameState = GameState{};
    // Rewinds the replay cursor and the recording so the session can be reused for another game.
    replayRun_ = 0;
    replayRunUsed_ = 0;
    recorded_.clear();
    recorded_.reserve(4096);
    ticks_ = 0;
    setCourse(course_);
    setStartingLives();
}

void GameSession::beginAfterWindow(uint32_t clockSeed, uint32_t storedHiScore) {
    setSpawnTimers();
    // A replay reuses its recorded seed so the random source repeats; seed_ is kept for recording.
    seed_ = source_ == InputSource::Replay ? replay_.seed : clockSeed;
    randomSeed(seed_);
    layOutRungs();
    switch (source_) {
        case InputSource::Player: storedHiScore_ = storedHiScore; break;
        case InputSource::Bot: storedHiScore_ = 0; break;
        case InputSource::Replay: storedHiScore_ = replay_.hiScore; break;
    }
    gameState.hiScore = storedHiScore_;
    enterReadyPhase();
}

InputState GameSession::input(const InputState& player) {
    ++ticks_;
    switch (source_) {
        case InputSource::Bot:
            return botInput(gameState);
        case InputSource::Replay:
            // Runs are run-length: runs {A count 2, B count 1} give A, A, B, then empty input;
            // zero-count runs are skipped.
            while (replayRun_ < replay_.runs.size() &&
                   replayRunUsed_ >= replay_.runs[replayRun_].count) {
                ++replayRun_;
                replayRunUsed_ = 0;
            }
            if (replayRun_ == replay_.runs.size()) return InputState{};
            ++replayRunUsed_;
            return replay_.runs[replayRun_].input;
        case InputSource::Player:
            break;
    }
    appendInput(recorded_, player);
    return player;
}

bool GameSession::replayFinished() const {
    return source_ == InputSource::Replay && ticks_ >= replay_.ticks;
}

uint32_t GameSession::settleHiScore() {
    if (gameState.hiScore < gameState.score) gameState.hiScore = gameState.score;
    return gameState.hiScore;
}

Replay GameSession::recording() const {
    Replay played;
    played.course = course_;
    played.seed = seed_;
    played.hiScore = storedHiScore_;
    played.runs = recorded_;
    played.ticks = ticks_;
    played.score = gameState.score;
    played.lives = gameState.lives;
    return played;
}

std::string GameSession::playbackDifference() const {
    return compareWithFooter(replay_, ticks_, gameState.score, gameState.lives);
}
