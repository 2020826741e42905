// SPDX-License-Identifier: MIT
// Runs whole games headless through the game runner: a new game as the
// start-up sets it up, then processed ticks 1, 2, 3 ... of the game timer,
// each 36 ms after the last, the window always in front.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "core/game_state.h"
#include "shell/common/replay.h"

// Sees what a simulated game shows and plays: the invalidations of each tick
// while the window is open, the sound effects it asks for (during the tick
// that asks) and the end of each tick (a canvas paints there, as the window
// would). The end of tick 0 comes right after the new game.
class SimObserver {
public:
    virtual ~SimObserver() = default;
    virtual void invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void invalidateAll() = 0;
    virtual void effect(int /*number*/, bool /*noStop*/) {}
    virtual void afterTick(long long tick) = 0;
};

// `text` in double quotes for a one-line message: bytes other than printable
// ASCII written as \xNN (\t, \r), '"' and '\' escaped, and cut after about
// `most` bytes with the full length added ("..." (5000000 bytes)).
std::string quotedForMessage(std::string_view text, std::size_t most = 80);

// Parses an input script: one run per line, "COUNT FLAGS", FLAGS being "-" or
// letters from L, R and F; blank lines and lines starting with '#' are
// skipped. On a malformed line returns false with `error` naming the line.
bool parseInputScript(const std::string& text, const std::string& name,
                      std::vector<InputRun>& runs, std::string& error);

struct SimOptions {
    int32_t course = 0;
    uint32_t seed = 0;
    uint32_t hiScore = 0;
    std::vector<InputRun> script;
    bool bot = false;
    // A replay to play back: its course, seed, high score and input win over
    // the fields above, and the game ends with its last recorded tick.
    std::optional<Replay> replay;
    long long maxTicks = -1;  // no limit
    bool check = false;       // check the rules of the game after every tick
};

struct SimResult {
    long long ticks = 0;
    uint32_t score = 0;
    int32_t lives = 0;
    int32_t phase = 0;
    bool closed = false;  // the game closed its window (the game over)
    bool violation = false;
    std::string message;  // the broken rule, with its tick
};

// Plays one game from a fresh state. With `dump` set, prints the new game,
// the rungs, and every tick's host calls and state (not the end line).
// `observer`, when set, sees the invalidations and the end of every tick.
// `recorded`, when set, receives the input of every processed tick,
// run-length encoded. Painting or not, the dump is the same.
SimResult runSimulation(const SimOptions& options, std::FILE* dump, SimObserver* observer,
                        std::vector<InputRun>* recorded = nullptr);

// Prints "end ticks <n> score <score> lives <lives> phase <phase>".
void printEndLine(std::FILE* out, const SimResult& result);

// Prints the state line and the live table slots, as in the dump.
void dumpState(std::FILE* out, const GameState& state);
