// SPDX-License-Identifier: MIT
#include "shell/common/board_outbox.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "shell/common/atomic_file.h"
#include "shell/common/hiscore_store.h"
#include "shell/common/ini.h"

namespace velno {
namespace {

namespace fs = std::filesystem;

// outboxFileName writes this marker and suffix, and dailyOfOutboxFile and outboxFiles read them
// back. If either changes, files already waiting under the old form are no longer recognised.
constexpr std::string_view DAILY_MARK = "-daily-";
constexpr std::string_view REPLAY_SUFFIX = ".vrp";
// outboxFiles lists only the outbox folder itself, so a file moved into this subfolder is never
// offered to the board again.
constexpr const char* REFUSED_FOLDER = "refused";
// How long a pass waits for another game's pass over the same outbox.
constexpr int OUTBOX_LOCK_WAIT_MS = 2000;

// Gives everything before the last '/', or "." when there is none: "games/velno.ini" gives "games"
// and "velno.ini" gives ".". Only '/' counts as a separator.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// One random_device serves every caller, including the courier's thread, so the mutex makes those
// calls take turns.
uint32_t randomWord() {
    static std::mutex mutex;
    static std::random_device device;
    const std::lock_guard<std::mutex> lock(mutex);
    return device();
}

// Moves a file the board will never take to outbox/refused, its reason in a
// ".txt" beside it. False with `error` when it could not be moved (it stays).
bool moveAside(const std::string& folder, const std::string& file, const BoardReply& reply,
               std::string& error) {
    // The reason is written before the game is moved. If that write fails, the game stays in the
    // outbox and is tried again next time; a failed rename leaves the ".txt" in refused without
    // its game.
    const std::string refused = folder + "/" + REFUSED_FOLDER;
    if (!makeDirectories(refused)) {
        error = "cannot create " + refused;
        return false;
    }
    const std::string reason = "The board refused this game with HTTP " +
                               std::to_string(reply.status) + ": " + reply.error + "\n";
    if (!writeFileAtomically(refused + "/" + file + ".txt", reason, error)) return false;
    std::error_code ec;
    fs::rename(folder + "/" + file, refused + "/" + file, ec);
    if (ec) {
        error = "cannot move it to " + refused + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

// ---- Settings ----

std::string makeBoardToken() {
    static constexpr char SYMBOLS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string token;
    // Each of the 64 symbols is picked by the low 6 bits of one random word. The 43 symbols give
    // 258 bits, and every symbol is one that isBoardToken accepts.
    for (int i = 0; i < 43; ++i) token += SYMBOLS[randomWord() & 63];  // 64 symbols: no bias
    return token;
}

bool loadBoardSettings(const std::string& iniPath, BoardSettings& settings,
                       std::string& problem) {
    // The settings are cleared first, so a missing file gives all-empty settings and a true
    // result.
    settings = BoardSettings{};
    std::string bytes;
    const ReadStatus status = readRegularFile(iniPath, INI_FILE_LIMIT, bytes, problem);
    if (status == ReadStatus::Missing) {
        problem.clear();
        return true;
    }
    if (status == ReadStatus::Failed) return false;
    std::string text;
    ini::Encoding encoding;
    // A file that does not decode is reported as bad UTF-16, and the settings stay empty.
    if (!ini::decodeFile(bytes, text, encoding)) {
        problem = "it is not well-formed UTF-16";
        return false;
    }
    // A key absent from [BOARD] comes back as an empty string.
    settings = readBoardSettings(text);
    return true;
}

bool settleBoardSettings(const std::string& iniPath, const BoardSettings& wanted,
                         std::string_view loginName, BoardSettings& settings,
                         std::string& error) {
    std::string problem;
    BoardSettings result;
    // The edit works on the file's current text. So a token that another game wrote after this one
    // started is read here and kept.
    const bool written = editIniFile(
        iniPath,
        [&](const std::string& text) {
            const BoardSettings stored = readBoardSettings(text);
            result = stored;
            if (!wanted.url.empty()) result.url = wanted.url;
            if (!wanted.name.empty()) result.name = wanted.name;
            if (result.name.empty()) result.name = defaultBoardName(loginName);
            // A stored token is replaced only when it fails isBoardToken. A valid one must stay,
            // because the board ties the name to it.
            if (!isBoardToken(stored.token)) result.token = makeBoardToken();
            std::string reason;
            // On a bad URL or NAME, the lambda records the problem and returns the text unchanged,
            // so nothing invalid is written. The call then fails even though editIniFile
            // succeeded.
            if (!isBoardUrl(result.url, reason)) {
                problem = "URL= in [BOARD] of " + iniPath + " is no board's address: " + reason;
                return text;
            }
            if (!isBoardName(result.name, reason)) {
                problem = "NAME= in [BOARD] of " + iniPath + " is not a name: " + reason;
                return text;
            }
            return writeBoardSettings(text, result);
        },
        error);
    if (!written) return false;
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    // `settings` is filled only on full success, so a caller never sends with a token that did not
    // reach the file.
    settings = result;
    return true;
}

// ---- The outbox ----

std::string outboxFolderOf(const std::string& iniPath) { return folderOf(iniPath) + "/outbox"; }

std::string outboxFileName(int32_t course, int64_t unixSeconds, uint32_t unique,
                           const std::optional<CivilDate>& daily) {
    const CivilDate date = utcDateOf(unixSeconds);
    // This is the number of seconds into the UTC day, kept in 0..86399 even before 1970. For -1,
    // (-1 % 86400 + 86400) % 86400 = 86399, which prints as 23:59:59.
    const int64_t daySeconds = ((unixSeconds % 86400) + 86400) % 86400;
    char stamp[32];
    // Fixed-width fields let plain string order follow time order, which outboxFiles relies on.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02dZ", date.year, date.month,
                  date.day, static_cast<int>(daySeconds / 3600),
                  static_cast<int>(daySeconds / 60 % 60), static_cast<int>(daySeconds % 60));
    char hex[16];
    // "%08x" always prints exactly 8 hex digits: 0x1a2b gives "00001a2b".
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(unique));
    std::string name = std::string(stamp) + "-" + std::string(courseSlug(course)) + "-" + hex;
    // The challenge day goes last, just before the suffix, which is where dailyOfOutboxFile looks
    // for it.
    if (daily) name += std::string(DAILY_MARK) + formatDate(*daily);
    return name + std::string(REPLAY_SUFFIX);
}

// The name is read from its end: ".vrp" is stripped, then "-daily-" must come right before the
// last 10 characters, which go to parseDate. Any other name gives nothing.
std::optional<CivilDate> dailyOfOutboxFile(std::string_view fileName) {
    if (fileName.size() < REPLAY_SUFFIX.size() ||
        fileName.substr(fileName.size() - REPLAY_SUFFIX.size()) != REPLAY_SUFFIX) {
        return std::nullopt;
    }
    fileName.remove_suffix(REPLAY_SUFFIX.size());
    constexpr std::size_t DATE_LENGTH = 10;
    // A name needs at least 17 characters, 7 of mark and 10 of date, to hold a day.
    if (fileName.size() < DAILY_MARK.size() + DATE_LENGTH) return std::nullopt;
    const std::string_view mark =
        fileName.substr(fileName.size() - DATE_LENGTH - DAILY_MARK.size(), DAILY_MARK.size());
    if (mark != DAILY_MARK) return std::nullopt;
    return parseDate(fileName.substr(fileName.size() - DATE_LENGTH));
}

bool putInOutbox(const std::string& folder, const Replay& replay,
                 const std::optional<CivilDate>& daily, std::string& file, std::string& error) {
    if (!makeDirectories(folder)) {
        error = "cannot create the folder " + folder;
        return false;
    }
    // One timestamp serves every attempt; only the random word changes between them.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Up to 16 random names are tried. A name that exists, or whose existence cannot be checked
    // (ec set), is passed over.
    for (int attempt = 0; attempt < 16; ++attempt) {
        file = folder + "/" + outboxFileName(replay.course, now, randomWord(), daily);
        std::error_code ec;
        if (!fs::exists(file, ec) && !ec) {
            // The write's own result is returned; on failure, `file` still holds the path that was
            // tried.
            return writeFileAtomically(file, encodeReplay(replay), error);
        }
    }
    error = "cannot find a free file name in " + folder;
    return false;
}

std::vector<std::string> outboxFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // A folder that cannot be opened, or an iteration error, ends the listing with what has been
    // gathered so far. A missing outbox therefore gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // Hidden names such as ".lock" are skipped, as is anything that is not a regular file,
        // such as the refused subfolder.
        if (name.empty() || name[0] == '.' || !it->is_regular_file(typeError)) continue;
        if (name.size() <= REPLAY_SUFFIX.size() ||
            name.compare(name.size() - REPLAY_SUFFIX.size(), REPLAY_SUFFIX.size(),
                         REPLAY_SUFFIX) != 0) {
            continue;
        }
        files.push_back(name);
    }
    // Each name starts with its fixed-width UTC stamp, so this alphabetical order is the order the
    // games went in, oldest first.
    std::sort(files.begin(), files.end());
    return files;
}

// ---- Sending ----

OutboxFate fateOf(const BoardReply& reply) {
    if (!reply.answered) return OutboxFate::Kept;
    switch (reply.status) {
        case 201:
            return OutboxFate::Accepted;
        case 400:  // not a replay, a damaged one, a bad name or date
        case 401:  // no token
        case 409:  // the name is another player's
        case 413:  // too large
        case 422:  // not a finished game as recorded, or not the day's seed
            return OutboxFate::Refused;
        default:  // 429, 503 and the like: later
            return OutboxFate::Kept;
    }
}

std::string describe(const OutboxReport& report) {
    const BoardReply& reply = report.reply;
    auto withNote = [&](std::string text) {
        if (!report.note.empty()) text += "; " + report.note;
        return text;
    };
    // A file that was never tried carries its reason only in note.
    if (!report.sent) return "not sent: " + report.note + "; it stays in the outbox";
    switch (report.fate) {
        case OutboxFate::Accepted: {
            // A 201 answer without a rank shows "?", and one without a course shows "the board".
            std::string text = "rank " + (reply.rank ? std::to_string(*reply.rank) : "?") +
                               " on " + (reply.course.empty() ? "the board" : reply.course);
            if (reply.score) text += " (score " + std::to_string(*reply.score) + ")";
            if (reply.dailyRank) text += ", rank " + std::to_string(*reply.dailyRank) +
                                         " in the daily challenge";
            return withNote(text);
        }
        case OutboxFate::Refused:
            return withNote("refused (" + std::to_string(reply.status) + "): " + reply.error);
        case OutboxFate::Kept:
            break;
    }
    // A Kept file that got an answer shows its status, as in "not taken now (429): ...". Without
    // an answer, only the sender's error is shown.
    std::string text = reply.answered ? "not taken now (" + std::to_string(reply.status) +
                                            "): " + reply.error
                                      : "not sent: " + reply.error;
    return withNote(text) + "; it stays in the outbox";
}

std::vector<OutboxReport> sendOutbox(const std::string& folder, const BoardSettings& settings,
                                     BoardSender& sender, const SendDeadline& deadline) {
    std::vector<OutboxReport> reports;
    // Files are listed before the lock is taken. A file that another pass sends in the meantime
    // turns up as Missing below.
    const std::vector<std::string> files = outboxFiles(folder);
    if (files.empty()) return reports;
    int waitMs = OUTBOX_LOCK_WAIT_MS;
    if (deadline.isSet()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline.at() - SendDeadline::Clock::now());
        // The lock wait never outlasts the deadline: 500 ms left gives 500, a passed deadline
        // gives 0, and no deadline keeps 2000.
        waitMs = static_cast<int>(std::clamp<int64_t>(left.count(), 0, waitMs));
    }
    const FileLock lock(folder + "/.lock", waitMs);
    std::string stopped;
    if (!lock.held()) {
        // Either another game holds the lock, or there is no lock to take:
        // the folder cannot be written (its games are read, never lost).
        std::FILE* probe = std::fopen((folder + "/.lock").c_str(), "ab");
        if (probe != nullptr) std::fclose(probe);
        stopped = probe != nullptr ? "another velno is sending the outbox"
                                   : "cannot write in the outbox folder";
    }
    for (const std::string& file : files) {
        OutboxReport report;
        report.file = file;
        // The deadline is checked before each file. Once stopped is set, every later file is
        // reported with that note and sent left false.
        if (stopped.empty() && deadline.passed()) stopped = "no time was left to send it";
        if (!stopped.empty()) {
            report.note = stopped;
            reports.push_back(std::move(report));
            continue;
        }
        const std::string path = folder + "/" + file;
        std::string bytes;
        std::string reason;
        const ReadStatus read = readRegularFile(path, INPUT_FILE_LIMIT, bytes, reason);
        // A file gone since the listing gets no report at all.
        if (read == ReadStatus::Missing) continue;  // sent meanwhile by another game
        if (read == ReadStatus::Failed) {
            report.note = "cannot read it (" + reason + ")";
            reports.push_back(std::move(report));
            continue;
        }
        const std::optional<CivilDate> daily = dailyOfOutboxFile(file);
        // A daily game sends its day as "YYYY-MM-DD"; any other game sends an empty string.
        report.reply = sender.send(settings.url, bytes, settings.name, settings.token,
                                   daily ? formatDate(*daily) : std::string(), deadline);
        report.sent = true;
        report.fate = fateOf(report.reply);
        std::error_code ec;
        switch (report.fate) {
            case OutboxFate::Accepted:
                // Both a false return and a set ec count as failure; ec.message() can be empty
                // when remove found nothing to delete.
                if (!fs::remove(path, ec) || ec) {
                    report.note = "the board has it, but the file could not be removed (" +
                                  ec.message() + ")";
                }
                break;
            case OutboxFate::Refused: {
                std::string error;
                if (moveAside(folder, file, report.reply, error)) {
                    report.note = "moved to " + folder + "/" + REFUSED_FOLDER;
                } else {
                    // A refused file that cannot be moved stays and is reported as Kept. stopped
                    // is not set, so the remaining files are still tried.
                    report.fate = OutboxFate::Kept;
                    report.note = error;
                }
                break;
            }
            case OutboxFate::Kept:
                // The board cannot be reached or is busy: the rest wait too.
                stopped = "the board did not take the game before it";
                break;
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

// ---- In the background ----

struct BoardCourier::Shared {
    std::string iniPath;
    BoardSettings wanted;
    std::string loginName;
    std::shared_ptr<BoardSender> sender;
    // The courier's thread calls this, never the thread that owns the courier.
    std::function<void(const std::string&)> say;
    // This starts unset; finish sets it, and each pass and each send reads it.
    SendDeadline deadline;
    // The mutex guards again, stop and done; changed wakes both run and finish.
    std::mutex mutex;
    std::condition_variable changed;
    bool again = false;
    bool stop = false;
    bool done = false;
    std::thread thread;

    Shared(std::string ini, BoardSettings w, std::string login, std::shared_ptr<BoardSender> s,
           std::function<void(const std::string&)> sayLine)
        : iniPath(std::move(ini)),
          wanted(std::move(w)),
          loginName(std::move(login)),
          sender(std::move(s)),
          say(std::move(sayLine)) {}

    void run() {
        BoardSettings settings;
        std::string error;
        // Settling reads and may write the INI file, so it happens on this thread before the first
        // pass. If it fails, no pass runs.
        if (settleBoardSettings(iniPath, wanted, loginName, settings, error)) {
            const std::string folder = outboxFolderOf(iniPath);
            for (;;) {
                pass(folder, settings);
                std::unique_lock<std::mutex> lock(mutex);
                // The predicate also catches a sendAgain or finish that came before this wait
                // began.
                changed.wait(lock, [&] { return again || stop; });
                // stop without again ends the loop. A pending again still runs one more pass after
                // finish, unless the deadline has already passed.
                if (!again || deadline.passed()) break;
                again = false;
            }
        } else {
            say("nothing goes to the board: " + error);
        }
        // done is set under the mutex and announced, so finish's wait_until sees it.
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_all();
    }

    void pass(const std::string& folder, const BoardSettings& settings) {
        std::size_t waiting = 0;
        std::string why;
        // Only Kept files are counted here. `why` comes from the first of them, which is the one
        // whose failure stopped the rest.
        for (const OutboxReport& report : sendOutbox(folder, settings, *sender, deadline)) {
            if (report.fate != OutboxFate::Kept) {
                say("the board: " + describe(report));
                continue;
            }
            ++waiting;
            if (!why.empty()) continue;
            if (!report.sent) {
                why = report.note;
            } else if (report.reply.answered) {
                why = "the board answered " + std::to_string(report.reply.status) + ": " +
                      report.reply.error;
            } else {
                why = report.reply.error;
            }
        }
        // Three kept files give "3 games wait in <folder> (<why>)".
        if (waiting > 0) {
            say(std::to_string(waiting) + (waiting == 1 ? " game waits" : " games wait") +
                " in " + folder + " (" + why + ")");
        }
    }
};

BoardCourier::BoardCourier(std::string iniPath, BoardSettings wanted, std::string loginName,
                           std::shared_ptr<BoardSender> sender,
                           std::function<void(const std::string&)> say)
    : shared_(std::make_shared<Shared>(std::move(iniPath), std::move(wanted),
                                       std::move(loginName), std::move(sender),
                                       std::move(say))) {}

BoardCourier::~BoardCourier() {
    // The destructor gives the thread at most 5 seconds; if it is still busy then, finish detaches
    // it.
    if (started_ && !finished_) finish(SendDeadline::Clock::now() + std::chrono::seconds(5));
}

void BoardCourier::start() {
    if (started_) return;
    started_ = true;
    // The thread keeps the shared state alive even if it outlives this.
    std::shared_ptr<Shared> shared = shared_;
    // The lambda holds its own copy of the shared pointer, so Shared outlives a detached thread
    // and the courier itself.
    shared_->thread = std::thread([shared] { shared->run(); });
}

void BoardCourier::sendAgain() {
    // again is set under the mutex, so the wake cannot slip in between run's check and its wait.
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->again = true;
    shared_->changed.notify_all();
}

bool BoardCourier::finish(SendDeadline::Clock::time_point deadline) {
    // Repeated calls return true, even when an earlier finish detached the thread.
    if (!started_ || finished_) return true;
    finished_ = true;
    // The sending stops a little before: the sender notices the deadline
    // within a few tens of milliseconds, and the thread then has to end.
    shared_->deadline.set(deadline - std::chrono::milliseconds(300));
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stop = true;
    shared_->changed.notify_all();
    const bool done =
        shared_->changed.wait_until(lock, deadline, [&] { return shared_->done; });
    lock.unlock();
    if (done) {
        shared_->thread.join();
    } else {
        // The detached thread keeps running on its own copy of Shared; the caller should leave
        // without it.
        shared_->thread.detach();
    }
    return done;
}

}  // namespace velno
