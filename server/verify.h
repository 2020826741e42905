// SPDX-License-Identifier: MIT
// Checking a submitted replay: decoded and played back with the game core
// exactly as `velno-sim --replay` plays it, bounded in ticks.
//
// The core keeps its one game in static state, so a process plays one game
// at a time: the server keeps a pool of worker processes (itself, started
// with --verify-worker), one per thread that verifies, fed over pipes. A
// worker that takes too long is killed and replaced; a damaged replay can
// at worst end its worker, never the server.
#pragma once

#include <cstdint>
#include <mutex>
#include <condition_variable>
#include <string>
#include <vector>

namespace velno::board {

enum class Verdict : uint8_t {
    Accepted = 0,  // plays back to its footer and ends in the game over
    NotReplay = 1,  // not a replay, or a damaged one (400)
    Refused = 2,    // a replay, but not one the board takes (422)
    Unfinished = 3, // plays back as recorded but the game is not over (422)
    Failed = 4,     // the worker died or took too long (422 / 503)
};

struct Verification {
    Verdict verdict = Verdict::Failed;
    int32_t course = 0;
    uint32_t seed = 0;
    uint32_t score = 0;  // the score of the playback, the board's own
    uint64_t ticks = 0;
    std::string reason;  // in plain words, for a refusal
};

// Plays `bytes` back in this process (it uses the core's static state: one
// at a time per process).
Verification verifyReplay(const std::string& bytes, uint64_t maxTicks);

// The worker process's loop: requests on standard input, answers on
// standard output, until the input ends. Returns the exit status.
int runVerifyWorker(uint64_t maxTicks);

class VerifierPool {
public:
    // `program` is this executable; `count` workers are started.
    VerifierPool(std::string program, int count, uint64_t maxTicks, int timeoutMs);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Waits for a free worker and verifies on it. Safe from many threads.
    Verification verify(const std::string& bytes);
    int size() const { return static_cast<int>(workers_.size()); }

private:
    struct Worker {
        int pid = -1;
        int toFd = -1;
        int fromFd = -1;
    };
    bool start(Worker& worker);
    void stop(Worker& worker);
    Verification exchange(Worker& worker, const std::string& bytes);

    std::string program_;
    uint64_t maxTicks_;
    int timeoutMs_;
    std::vector<Worker> workers_;
    std::vector<std::size_t> free_;
    std::mutex mutex_;
    std::condition_variable available_;
};

}  // namespace velno::board
