// One game as every platform's shell runs it, between the dialogs and the
// end: the start-up steps in the order the game relies on, the source of each
// tick's input (the player, the built-in player or a replay), the recording
// of what the player did, and the high-score rule at the end.
//
// The platform supplies what names it: the window and its first paint, the
// clock that seeds the random source, the held keys and sticks, where the
// high score and the replays are kept.
#pragma once

#include <cstdint>
#include <string>

#include "core/game_state.h"
#include "shell/common/replay.h"

enum class InputSource { Player, Bot, Replay };

class GameSession {
public:
    // A game for the player or the built-in player on `course`.
    void plan(InputSource source, int32_t course);
    // A recorded game played back: its course, seed and stored high score.
    void planReplay(Replay replay);

    InputSource source() const { return source_; }
    int32_t course() const { return course_; }
    const Replay& replay() const { return replay_; }

    // The new game up to the window: a fresh state, the course, the lives and
    // score. Then the platform shows its window and paints the banner.
    void beginBeforeWindow();
    // The rest of the new game once the window is there: the spawn timers,
    // the random source seeded with `clockSeed` (a replay's own seed wins),
    // the rungs, the stored high score (`storedHiScore` for the player, 0 for
    // the built-in player, the recorded one for a replay), and READY.
    void beginAfterWindow(uint32_t clockSeed, uint32_t storedHiScore);

    // The input of one processed tick, from its source; `player` is what the
    // keys and sticks say now. The player's input is recorded.
    InputState input(const InputState& player);
    uint64_t ticks() const { return ticks_; }
    // A replay has given every tick it recorded: the platform closes the
    // window after this tick.
    bool replayFinished() const;

    // At the end: whether the game's result belongs to the player (only the
    // player's games set high scores and are kept as replays).
    bool keepsResult() const { return source_ == InputSource::Player; }
    // The high score to save for the course: the stored one or the score,
    // whichever is higher (compared unsigned). Also shown as `hiScore`.
    uint32_t settleHiScore();
    // The game just played as a replay (course, seed, stored high score, the
    // input of every tick, the final figures).
    Replay recording() const;
    // For a replay: empty when the playback ended as recorded, else the
    // first differing figure.
    std::string playbackDifference() const;

private:
    InputSource source_ = InputSource::Player;
    int32_t course_ = 0;
    uint32_t seed_ = 0;
    uint32_t storedHiScore_ = 0;
    Replay replay_;
    std::size_t replayRun_ = 0;
    long long replayRunUsed_ = 0;
    std::vector<InputRun> recorded_;
    uint64_t ticks_ = 0;
};
