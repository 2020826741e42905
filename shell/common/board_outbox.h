// SPDX-License-Identifier: MIT
// The player's side of the high-score board (server/README.md): the board's
// settings in the INI file (their text in board_settings.h), the outbox of finished games waiting to be sent,
// and what each answer of the board does to a waiting game. The sending
// itself goes through a BoardSender (the HTTP client, or a test's fake).
//
//   [BOARD]
//   URL=https://board.example      the board; none: no board, no traffic
//   NAME=Alice                     the name the runs go under
//   TOKEN=...                      made once from a random source, kept
//
// The outbox is the folder "outbox" beside the INI file: one replay file per
// finished game, named "YYYYMMDDTHHMMSSZ-COURSE-XXXXXXXX.vrp" (the UTC time
// it was put there, the course, 8 random hex digits), with
// "-daily-YYYY-MM-DD" before ".vrp" for a game of that day's challenge.
// A game the board took is removed; one it will never take (a bad replay, a
// name of another player's, ...) goes to "outbox/refused" with the board's
// reason beside it in a ".txt" file; any other outcome (no answer, the board
// busy) leaves it for the next time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/common/board_settings.h"
#include "shell/common/daily_seed.h"
#include "shell/common/replay.h"

namespace velno {

// A new token: 43 characters (256 bits) from std::random_device.
std::string makeBoardToken();

// The settings in the INI file at `iniPath` (empty when there is no file).
// False with `problem` when the file exists but cannot be read.
bool loadBoardSettings(const std::string& iniPath, BoardSettings& settings, std::string& problem);

// Makes the settings on disk complete, under the INI file's lock: the URL
// and NAME of `wanted` where set (the command line's), else what the file
// has; a NAME from `loginName` where there is none; a TOKEN made where there
// is none (one another game wrote meanwhile is kept). `settings` gets the
// result. False with `error` when the file could not be written: a token
// that is not kept must not be used, it would lose the name.
bool settleBoardSettings(const std::string& iniPath, const BoardSettings& wanted,
                         std::string_view loginName, BoardSettings& settings, std::string& error);

// ---- The outbox ----

// "<folder of the INI file>/outbox".
std::string outboxFolderOf(const std::string& iniPath);

std::string outboxFileName(int32_t course, int64_t unixSeconds, uint32_t unique,
                           const std::optional<CivilDate>& daily);
// The challenge day a file name records, if any.
std::optional<CivilDate> dailyOfOutboxFile(std::string_view fileName);

// Writes the finished game into the outbox (created if needed), atomically,
// under a name no other file has. `file` gets its path.
bool putInOutbox(const std::string& folder, const Replay& replay,
                 const std::optional<CivilDate>& daily, std::string& file, std::string& error);

// The games waiting in the outbox, oldest first (file names, no folder).
std::vector<std::string> outboxFiles(const std::string& folder);

// ---- Sending ----

// The moment sending must be over: none at first (each request has bounds
// of its own), then the one another thread sets (the window closed).
class SendDeadline {
public:
    using Clock = std::chrono::steady_clock;
    void set(Clock::time_point at) { atNs_.store(at.time_since_epoch().count()); }
    bool isSet() const { return atNs_.load() != NONE; }
    bool passed() const { return isSet() && Clock::now() >= at(); }
    Clock::time_point at() const { return Clock::time_point(Clock::duration(atNs_.load())); }

private:
    static constexpr Clock::rep NONE = std::numeric_limits<Clock::rep>::max();
    std::atomic<Clock::rep> atNs_{NONE};
};

struct BoardReply {
    bool answered = false;  // false: no HTTP answer came (why in `error`)
    int status = 0;         // the HTTP status
    // From a 201 answer.
    std::optional<int64_t> rank;
    std::optional<int64_t> dailyRank;
    std::optional<int64_t> score;
    std::string course;
    // The board's reason for a refusal, or what went wrong on the way.
    std::string error;
};

class BoardSender {
public:
    virtual ~BoardSender() = default;
    // POSTs one replay to the board at `url` under `name` with `token`;
    // `daily` is "" or the challenge's "YYYY-MM-DD". Gives up when `deadline`
    // passes.
    virtual BoardReply send(const std::string& url, const std::string& replay,
                            const std::string& name, const std::string& token,
                            const std::string& daily, const SendDeadline& deadline) = 0;
};

enum class OutboxFate {
    Accepted,  // on the board: the file is gone
    Refused,   // the board will never take it: moved to outbox/refused
    Kept,      // not sent or not taken now: it waits for the next time
};

// What an answer does to the file it was about.
OutboxFate fateOf(const BoardReply& reply);

struct OutboxReport {
    std::string file;  // the file's name in the outbox
    OutboxFate fate = OutboxFate::Kept;
    bool sent = false;  // false: not tried (see `note`)
    BoardReply reply;
    std::string note;  // why it was not sent, or where a refused file went
};

// One line about one file, without a program name: "rank 3 on hikari
// (score 5950)", "refused (422): ...; moved to outbox/refused", "not sent:
// ...; it stays in the outbox".
std::string describe(const OutboxReport& report);

// Sends the outbox's games oldest first, each as its answer says (above).
// Stops trying when the board cannot be reached or is busy (no answer, 429,
// 5xx) or the deadline passes: the rest stay, reported as not sent. One
// sending at a time per outbox (a lock beside the files; another game's
// sending leaves every file to it).
std::vector<OutboxReport> sendOutbox(const std::string& folder, const BoardSettings& settings,
                                     BoardSender& sender, const SendDeadline& deadline);

// ---- In the background ----

// Sends the outbox on a thread of its own while the game goes on: one pass
// from start(), another after each sendAgain() (a game just went in), none
// after finish(). The settings are settled (above) on the thread before the
// first pass. `say` gets each line to show (from the thread).
class BoardCourier {
public:
    BoardCourier(std::string iniPath, BoardSettings wanted, std::string loginName,
                 std::shared_ptr<BoardSender> sender, std::function<void(const std::string&)> say);
    ~BoardCourier();  // finish() with 5 s from now, if not done yet
    BoardCourier(const BoardCourier&) = delete;
    BoardCourier& operator=(const BoardCourier&) = delete;

    void start();
    void sendAgain();
    // No more passes; sending ends by `deadline`, which this waits for at
    // most. True when the thread has ended (and was joined); false when it
    // is still stuck somewhere, and the process should leave without it.
    bool finish(SendDeadline::Clock::time_point deadline);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace velno
