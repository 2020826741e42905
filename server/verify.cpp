// SPDX-License-Identifier: MIT
#include "server/verify.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/game_state.h"
#include "shell/common/replay.h"
#include "shell/common/runner.h"
#include "shell/sim/simulation.h"

// The worker processes get the server's own environment through this, passed to posix_spawn below.
extern char** environ;

namespace velno::board {

// Refuses in a fixed order, and each refusal returns at once: undecodable bytes, then a
// non-portable arithmetic tag, then a recorded tick count above the limit, and only then the
// simulation. Course and seed are filled in as soon as decoding succeeds, so refusals after that
// still report them.
Verification verifyReplay(const std::string& bytes, uint64_t maxTicks) {
    Verification out;
    Replay replay;
    std::string reason;
    if (!decodeReplay(bytes, replay, reason)) {
        out.verdict = Verdict::NotReplay;
        out.reason = "not a replay file, or a damaged one: " + reason;
        return out;
    }
    out.course = replay.course;
    out.seed = replay.seed;
    if (replay.arithmetic != REPLAY_ARITHMETIC_PORTABLE) {
        out.verdict = Verdict::Refused;
        out.reason = "the replay comes from an older version of the game, whose games cannot be "
                     "played back the same on every machine";
        return out;
    }
    if (replay.ticks > maxTicks) {
        out.verdict = Verdict::Refused;
        out.reason = "the game is longer than the board's limit of " + std::to_string(maxTicks) +
                     " ticks";
        return out;
    }
    SimOptions options;
    options.replay = replay;
    // One tick of room above the limit; replay.ticks was already checked to be at most maxTicks.
    // For example, with maxTicks 1000 the simulation may run to 1001.
    options.maxTicks = static_cast<long long>(maxTicks) + 1;
    const SimResult result = runSimulation(options, nullptr, nullptr);
    // finish() is read after the run, so a playback difference found anywhere in the game is known
    // before the verdict is chosen.
    const velno::GameEnd end = velno::gameRunner().finish();
    out.score = result.score;
    out.ticks = static_cast<uint64_t>(result.ticks);
    // A difference from the recording outranks the phase: a replay that diverges is Refused, even
    // if its game reached the game over.
    if (!end.playbackDifference.empty()) {
        out.verdict = Verdict::Refused;
        out.reason = "the game plays back otherwise than recorded (" + end.playbackDifference + ")";
        return out;
    }
    if (result.phase != PHASE_GAMEOVER) {
        out.verdict = Verdict::Unfinished;
        out.reason = "the game is not over: the recording stops at tick " +
                     std::to_string(result.ticks) + " with " + std::to_string(result.lives) +
                     " lives left";
        return out;
    }
    out.verdict = Verdict::Accepted;
    return out;
}

namespace {

// Loops over short reads and retries on EINTR. It returns false at end of input (n == 0) as well
// as on error, which is how the worker's loop notices that the parent closed the pipe.
bool readAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The answer on the pipe: u8 verdict, i32 course, u32 seed, u32 score,
// u64 ticks, u32 reason length, reason bytes (host order: same machine).
struct AnswerHead {
    uint8_t verdict;
    int32_t course;
    uint32_t seed;
    uint32_t score;
    uint64_t ticks;
    // The count of reason bytes that follow the head; exchange rejects a head whose count is above
    // 4096.
    uint32_t reasonLength;
};

// Milliseconds from the monotonic clock. For example, 5 s and 250000000 ns give 5250.
int64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Reads exactly `size` bytes before `deadline` (monotonic ms).
bool readBefore(int fd, void* data, std::size_t size, int64_t deadline) {
    // The time left is recomputed before every poll, so the whole read, over any number of partial
    // reads, ends by the one deadline.
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const int64_t left = deadline - monotonicMs();
        if (left <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Each request is a u32 length followed by that many bytes on fd 0. Each answer is an AnswerHead
// followed by the reason bytes on fd 1. It returns 0 when input ends, even in the middle of a
// request, and 1 when an answer cannot be written.
int runVerifyWorker(uint64_t maxTicks) {
    // The server's stop (SIGTERM, or Ctrl+C to the terminal's whole group)
    // is the server's to handle: it finishes the runs in verification, then
    // ends its workers. The parent going away ends the input, and the loop.
    ::signal(SIGTERM, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    std::string bytes;
    for (;;) {
        uint32_t length = 0;
        if (!readAll(0, &length, sizeof length)) return 0;
        // A zero length still gives a verification; decodeReplay then judges the empty string.
        bytes.resize(length);
        if (length > 0 && !readAll(0, bytes.data(), length)) return 0;
        const Verification v = verifyReplay(bytes, maxTicks);
        const AnswerHead head{static_cast<uint8_t>(v.verdict), v.course, v.seed, v.score, v.ticks,
                              static_cast<uint32_t>(v.reason.size())};
        if (!writeAll(1, &head, sizeof head) || !writeAll(1, v.reason.data(), v.reason.size())) {
            return 1;
        }
    }
}

// A count below 1 still starts one worker. Every index goes into free_ even if its start failed;
// such a worker keeps pid -1 and is started again by exchange.
VerifierPool::VerifierPool(std::string program, int count, uint64_t maxTicks, int timeoutMs)
    : program_(std::move(program)), maxTicks_(maxTicks), timeoutMs_(timeoutMs) {
    workers_.resize(static_cast<std::size_t>(count < 1 ? 1 : count));
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        start(workers_[i]);
        free_.push_back(i);
    }
}

// Each worker's pipes are closed, the worker is killed and then reaped.
VerifierPool::~VerifierPool() {
    for (Worker& worker : workers_) stop(worker);
}

bool VerifierPool::start(Worker& worker) {
    int in[2];   // parent -> worker
    int out[2];  // worker -> parent
    // O_CLOEXEC keeps these pipe ends out of any other child the server spawns. The dup2 copies
    // onto 0 and 1 in the worker do not carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Nothing else of the server's: no listening socket, no client's
    // connection, no database file stays open in a worker.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::string ticks = std::to_string(maxTicks_);
    std::string arg0 = program_;
    std::string arg1 = "--verify-worker";
    std::string arg2 = "--max-ticks=" + ticks;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn takes program_ as a path; it does not search PATH.
    const int rc = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        worker = Worker{};
        return false;
    }
    worker.pid = pid;
    worker.toFd = in[1];
    worker.fromFd = out[0];
    return true;
}

// The pipes are closed before the kill. waitpid is retried on EINTR so the child is reaped.
// Resetting to Worker{} makes a second stop on the same worker do nothing.
void VerifierPool::stop(Worker& worker) {
    if (worker.toFd >= 0) ::close(worker.toFd);
    if (worker.fromFd >= 0) ::close(worker.fromFd);
    if (worker.pid > 0) {
        ::kill(worker.pid, SIGKILL);
        int status = 0;
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    worker = Worker{};
}

Verification VerifierPool::exchange(Worker& worker, const std::string& bytes) {
    Verification failed;
    failed.verdict = Verdict::Failed;
    // Starts a worker whose earlier start or restart failed.
    if (worker.pid <= 0 && !start(worker)) {
        failed.reason = "the server could not start a verifier";
        return failed;
    }
    // One deadline covers both the head and the reason reads.
    const int64_t deadline = monotonicMs() + timeoutMs_;
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    AnswerHead head{};
    bool ok = writeAll(worker.toFd, &length, sizeof length) &&
              writeAll(worker.toFd, bytes.data(), bytes.size()) &&
              readBefore(worker.fromFd, &head, sizeof head, deadline) && head.verdict <= 4 &&
              head.reasonLength <= 4096;
    std::string reason(ok ? head.reasonLength : 0, '\0');
    ok = ok && readBefore(worker.fromFd, reason.data(), reason.size(), deadline);
    if (!ok) {
        // Too slow, or dead: replaced for the next game.
        const bool late = monotonicMs() >= deadline;
        stop(worker);
        // Its result is not checked: if the start fails, pid stays -1 and the next exchange on
        // this worker tries again.
        start(worker);
        failed.reason = late ? "the game took longer than the board's limit of " +
                                   std::to_string(timeoutMs_) + " ms to play back"
                             : "the game could not be played back";
        return failed;
    }
    Verification v;
    v.verdict = static_cast<Verdict>(head.verdict);
    v.course = head.course;
    v.seed = head.seed;
    v.score = head.score;
    v.ticks = head.ticks;
    v.reason = std::move(reason);
    return v;
}

// The index is taken under the mutex, but the exchange runs outside it, so other threads verify on
// other workers at the same time. A worker is only ever used by the thread that holds its index.
// Indices are taken from the back, so the most recently freed worker is reused first.
Verification VerifierPool::verify(const std::string& bytes) {
    std::size_t index = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Blocks while every worker is busy; notify_one at the end wakes one such waiter.
        available_.wait(lock, [this] { return !free_.empty(); });
        index = free_.back();
        free_.pop_back();
    }
    Verification v = exchange(workers_[index], bytes);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(index);
    }
    available_.notify_one();
    return v;
}

}  // namespace velno::board
