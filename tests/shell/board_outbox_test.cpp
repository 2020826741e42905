// SPDX-License-Identifier: MIT
// The player's side of the high-score board: the [BOARD] settings in the INI
// file, the outbox, and what each answer of the board does to a waiting game
// (with a fake board).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/common/board_outbox.h"
#include "shell/common/hiscore_store.h"
#include "shell/common/ini.h"
#include "tests/shell/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using velno::BoardReply;
using velno::OutboxFate;
using velno_test::slurp;
using velno_test::spit;

// Only a 201 gets a rank, a score and a course; the tests later look for exactly these values as
// "rank 4 on hikari (score 3000)" in describe's text.
BoardReply answer(int status, std::string error = "") {
    BoardReply reply;
    reply.answered = true;
    reply.status = status;
    reply.error = std::move(error);
    if (status == 201) {
        reply.rank = 4;
        reply.score = 3000;
        reply.course = "hikari";
    }
    return reply;
}

// answered is not set, unlike in answer(); the table expects this reply to leave the game Kept.
BoardReply noAnswer() {
    BoardReply reply;
    reply.error = "cannot reach http://127.0.0.1:9: connection refused";
    return reply;
}

// A board that answers from a list, in turn (201 once the list is used up),
// and notes every request.
class FakeBoard final : public velno::BoardSender {
public:
    // The arguments of one send call, exactly as received, so a test can check what the outbox
    // sent.
    struct Request {
        std::string url, replay, name, token, daily;
    };
    // replies[n-1] answers the n-th call; requests gets one entry per call, in call order.
    std::vector<BoardReply> replies;
    std::vector<Request> requests;
    // send holds this for the whole call, so calls from more than one thread record their requests
    // in turn.
    std::mutex mutex;

    BoardReply send(const std::string& url, const std::string& replay, const std::string& name,
                    const std::string& token, const std::string& daily,
                    const velno::SendDeadline&) override {
        const std::lock_guard<std::mutex> lock(mutex);
        requests.push_back({url, replay, name, token, daily});
        // After the push, requests.size() is the 1-based number of this call. With one reply
        // listed, call 1 gets replies[0] and call 2 falls through to answer(201).
        if (requests.size() <= replies.size()) return replies[requests.size() - 1];
        return answer(201);
    }
};

// The course, ticks and score are fixed and only the seed varies, so two games encode to different
// bytes and a request can be matched to its file.
Replay finishedGame(uint32_t seed) {
    Replay replay;
    replay.course = COURSE_HIKARI;
    replay.seed = seed;
    replay.runs = {{667, InputState{}}};
    replay.ticks = 667;
    replay.score = 110;
    return replay;
}

// The URL, the name and the token, in that order; each request is compared against these.
const velno::BoardSettings SETTINGS{"http://127.0.0.1:8080", "Alice",
                                    "abcdefghijklmnopqrstuvwxyz012345"};

class Outbox : public velno_test::TempFolderTest {
protected:
    std::string outbox() const { return (dir_ / "outbox").string(); }
    // Puts a file in the outbox under a name of the given time, so that the
    // order is known.
    std::string put(const std::string& stamp, uint32_t seed,
                    std::optional<velno::CivilDate> daily = std::nullopt) {
        // The name is the stamp, "-hikari-", seven zeros, then seed % 10; for example, seed 1 at
        // "20261213T100000Z" gives "20261213T100000Z-hikari-00000001.vrp". A daily game adds
        // "-daily-" and the date. The earlier stamp sorts first.
        fs::create_directories(outbox());
        const std::string name = stamp + "-hikari-0000000" + std::to_string(seed % 10) +
                                 (daily ? "-daily-" + velno::formatDate(*daily) : "") + ".vrp";
        spit(fs::path(outbox()) / name, encodeReplay(finishedGame(seed)));
        return name;
    }
    // True while the file is still in the outbox folder itself, not moved or deleted.
    bool waits(const std::string& name) const { return fs::exists(fs::path(outbox()) / name); }
};

// What each answer does to the game it was about, and whether the games
// after it are tried at once.
struct AnswerCase {
    const char* name;
    BoardReply reply;
    OutboxFate fate;
};

// Each AnswerCase runs in its own temporary folder through Outbox.
class OutboxAnswers : public Outbox, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(OutboxAnswers, EachAnswerDecidesWhereTheGameGoes) {
    const AnswerCase& c = GetParam();
    // Two games wait. The first gets c.reply and the second gets FakeBoard's default 201, which
    // shows whether the first answer stops the round.
    const std::string first = put("20261213T100000Z", 1);
    const std::string second = put("20261213T110000Z", 2);
    FakeBoard board;
    board.replies = {c.reply};
    // A deadline that is never set does not stop sending: in every case except Kept, both games
    // are sent.
    const velno::SendDeadline none;
    const auto reports = velno::sendOutbox(outbox(), SETTINGS, board, none);

    // There is one report per waiting file, including a file that was not sent.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].file, first);
    EXPECT_TRUE(reports[0].sent);
    EXPECT_EQ(reports[0].fate, c.fate) << velno::describe(reports[0]);
    // The request: the oldest game first, as it is on disk, with the settings.
    ASSERT_GE(board.requests.size(), 1u);
    EXPECT_EQ(board.requests[0].replay, encodeReplay(finishedGame(1)));
    EXPECT_EQ(board.requests[0].url, SETTINGS.url);
    EXPECT_EQ(board.requests[0].name, SETTINGS.name);
    EXPECT_EQ(board.requests[0].token, SETTINGS.token);
    EXPECT_EQ(board.requests[0].daily, "");

    // A refused game is moved here, with a ".txt" file of the same name next to it that holds the
    // board's reason.
    const fs::path refused = fs::path(outbox()) / "refused";
    switch (c.fate) {
        case OutboxFate::Accepted:
            EXPECT_FALSE(waits(first));
            EXPECT_FALSE(fs::exists(refused / first));
            EXPECT_NE(velno::describe(reports[0]).find("rank 4 on hikari (score 3000)"),
                      std::string::npos);
            break;
        case OutboxFate::Refused:
            // Out of the way, never retried, nothing lost: the file and why.
            EXPECT_FALSE(waits(first));
            EXPECT_EQ(slurp(refused / first), encodeReplay(finishedGame(1)));
            EXPECT_NE(slurp(refused / (first + ".txt")).find(c.reply.error), std::string::npos);
            EXPECT_NE(velno::describe(reports[0]).find(c.reply.error), std::string::npos);
            break;
        case OutboxFate::Kept:
            EXPECT_TRUE(waits(first));
            EXPECT_FALSE(fs::exists(refused));
            EXPECT_NE(velno::describe(reports[0]).find("it stays in the outbox"),
                      std::string::npos);
            break;
    }
    // A board that cannot be reached or is busy is not asked again at once.
    if (c.fate == OutboxFate::Kept) {
        EXPECT_EQ(board.requests.size(), 1u);
        EXPECT_FALSE(reports[1].sent);
        EXPECT_TRUE(waits(second));
    } else {
        EXPECT_EQ(board.requests.size(), 2u);
        EXPECT_EQ(reports[1].fate, OutboxFate::Accepted);
        EXPECT_FALSE(waits(second));
    }
    // What was kept is all that is left to send.
    EXPECT_EQ(velno::outboxFiles(outbox()).size(),
              c.fate == OutboxFate::Kept ? std::size_t{2} : std::size_t{0});
}

// Refused: 400, 401, 409, 413, 422. Kept: 429, 503, 500, 404, and no answer. A 404 is kept rather
// than refused.
INSTANTIATE_TEST_SUITE_P(
    Table, OutboxAnswers,
    ::testing::Values(AnswerCase{"created", answer(201), OutboxFate::Accepted},
                      AnswerCase{"bad_replay", answer(400, "not a replay file"), OutboxFate::Refused},
                      AnswerCase{"no_token", answer(401, "no token"), OutboxFate::Refused},
                      AnswerCase{"name_taken", answer(409, "the name Alice is taken"),
                                 OutboxFate::Refused},
                      AnswerCase{"too_large", answer(413, "larger than 1 MiB"), OutboxFate::Refused},
                      AnswerCase{"not_over", answer(422, "the game is not over"),
                                 OutboxFate::Refused},
                      AnswerCase{"rate_limited", answer(429, "too many runs"), OutboxFate::Kept},
                      AnswerCase{"busy", answer(503, "too many runs waiting"), OutboxFate::Kept},
                      AnswerCase{"server_error", answer(500, "oops"), OutboxFate::Kept},
                      AnswerCase{"not_found", answer(404, "no such page"), OutboxFate::Kept},
                      AnswerCase{"unreachable", noAnswer(), OutboxFate::Kept}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// Twenty games are put in the outbox within the same second, and each must still get its own name.
// Only the first is marked as a daily game.
TEST_F(Outbox, ADailyGameIsSentAsThatDaysAndNamesAreUnique) {
    const velno::CivilDate day{2026, 12, 13};
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        std::string file;
        std::string error;
        ASSERT_TRUE(velno::putInOutbox(outbox(), finishedGame(7), i == 0 ? std::optional(day)
                                                                         : std::nullopt,
                                       file, error))
            << error;
        EXPECT_EQ(slurp(file), encodeReplay(finishedGame(7)));
        names.insert(fs::path(file).filename().string());
    }
    EXPECT_EQ(names.size(), 20u);  // the same second, twenty files
    // Only games count: no lock file, no half-written file, no refused game.
    spit(fs::path(outbox()) / ".lock", "");
    spit(fs::path(outbox()) / "x.vrp.tmpAbC123", "partial");
    fs::create_directories(fs::path(outbox()) / "refused");
    spit(fs::path(outbox()) / "refused" / "old.vrp", "refused");
    EXPECT_EQ(velno::outboxFiles(outbox()).size(), 20u);

    FakeBoard board;
    const velno::SendDeadline none;
    // With no replies listed, the board answers 201 to every request, so the whole outbox empties.
    velno::sendOutbox(outbox(), SETTINGS, board, none);
    ASSERT_EQ(board.requests.size(), 20u);
    int daily = 0;
    for (const auto& request : board.requests) {
        // The daily date sent comes from the file name alone; every other game is sent with an
        // empty date.
        if (request.daily == "2026-12-13") ++daily;
        else EXPECT_EQ(request.daily, "");
    }
    EXPECT_EQ(daily, 1);
    EXPECT_TRUE(velno::outboxFiles(outbox()).empty());
}

TEST(OutboxNames, TheDayIsReadBackFromTheName) {
    const velno::CivilDate day{2027, 2, 28};
    // 3723 seconds is 1 h 2 min 3 s, so the stamp ends in T010203Z. The seed is written as eight
    // lower-case hex digits, after the course's slug.
    const std::string daily = velno::outboxFileName(COURSE_ISDN, 1797811200 + 3723, 0xABCDEF01u, day);
    EXPECT_EQ(daily, "20261221T010203Z-isdn-abcdef01-daily-2027-02-28.vrp");
    EXPECT_EQ(velno::dailyOfOutboxFile(daily), day);
    EXPECT_EQ(velno::dailyOfOutboxFile(
                  velno::outboxFileName(COURSE_ISDN, 1797811200, 1, std::nullopt)),
              std::nullopt);
    // Only a real date counts, and only in a ".vrp" name: 30 February and a ".txt" ending both
    // give no date.
    EXPECT_EQ(velno::dailyOfOutboxFile("x-daily-2027-02-30.vrp"), std::nullopt);
    EXPECT_EQ(velno::dailyOfOutboxFile("x-daily-2027-02-28.txt"), std::nullopt);
}

TEST_F(Outbox, NothingIsSentOnceTheDeadlineHasPassed) {
    const std::string name = put("20261213T100000Z", 1);
    FakeBoard board;
    velno::SendDeadline deadline;
    // A deadline already in the past: sendOutbox still reports the file, but sends nothing.
    deadline.set(velno::SendDeadline::Clock::now() - std::chrono::milliseconds(1));
    const auto reports = velno::sendOutbox(outbox(), SETTINGS, board, deadline);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].sent);
    EXPECT_TRUE(board.requests.empty());
    EXPECT_TRUE(waits(name));
}

TEST_F(Outbox, AFolderThatCannotBeWrittenIsSaidSoAndItsGamesWait) {
    const std::string name = put("20261213T100000Z", 1);
    // No lock can be made where a folder stands in its place (as root, the
    // permission bits would not stop it).
    fs::create_directory(fs::path(outbox()) / ".lock");
    FakeBoard board;
    const velno::SendDeadline none;
    const auto reports = velno::sendOutbox(outbox(), SETTINGS, board, none);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].sent);
    EXPECT_EQ(reports[0].note, "cannot write in the outbox folder");
    EXPECT_TRUE(board.requests.empty());
    EXPECT_TRUE(waits(name));
}

// ---- The settings in VELNO.INI ----

class BoardIni : public velno_test::TempFolderTest {
protected:
    // The file sits in a "velno" subfolder. AMissingFileIsMade does not create that folder, so
    // settleBoardSettings must make it.
    std::string ini() const { return (dir_ / "velno" / "VELNO.INI").string(); }
};

TEST_F(BoardIni, SettlingKeepsTheHighScoresAndMakesTheTokenOnce) {
    fs::create_directories(dir_ / "velno");
    const std::string before = "; mine\r\n[HISCORE]\r\nDIALUP=360\r\nHIKARI=90\r\n";
    spit(ini(), before);
    velno::BoardSettings settings;
    std::string error;
    // The URL comes from the arguments; the name and token are empty, so the login "alice" becomes
    // the name and a new token is made.
    ASSERT_TRUE(velno::settleBoardSettings(ini(), {"https://board.example", "", ""}, "alice",
                                           settings, error))
        << error;
    EXPECT_EQ(settings.url, "https://board.example");
    EXPECT_EQ(settings.name, "alice");
    EXPECT_TRUE(velno::isBoardToken(settings.token));
    const std::string after = slurp(ini());
    // The [BOARD] section is appended after the old bytes and uses the file's CRLF line endings.
    EXPECT_EQ(after.substr(0, before.size()), before);  // every old byte kept
    EXPECT_EQ(after, before + "[BOARD]\r\nURL=https://board.example\r\nNAME=alice\r\nTOKEN=" +
                         settings.token + "\r\n");

    // A high score saved afterwards keeps the board's lines.
    ASSERT_TRUE(velno::saveStoredHiScore(ini(), "HIKARI", 500).saved);
    velno::BoardSettings loaded;
    std::string problem;
    ASSERT_TRUE(velno::loadBoardSettings(ini(), loaded, problem)) << problem;
    EXPECT_EQ(loaded.token, settings.token);
    EXPECT_EQ(velno::ini::readProfileInt(slurp(ini()), "HISCORE", "HIKARI", 0), 500u);

    // Later starts keep the token and the name; the command line's name wins.
    const std::string saved = slurp(ini());
    velno::BoardSettings again;
    // With no name given, the name already in the file beats the login "someone".
    ASSERT_TRUE(velno::settleBoardSettings(ini(), {}, "someone", again, error)) << error;
    EXPECT_EQ(again.token, settings.token);
    EXPECT_EQ(again.name, "alice");
    EXPECT_EQ(slurp(ini()), saved);  // nothing to change, nothing written
    // A name given in the arguments replaces the stored one and is written back; the token stays
    // the same.
    ASSERT_TRUE(velno::settleBoardSettings(ini(), {"", "Bob", ""}, "someone", again, error));
    EXPECT_EQ(again.name, "Bob");
    EXPECT_EQ(again.token, settings.token);
    EXPECT_EQ(velno::readBoardSettings(slurp(ini())).name, "Bob");
}

TEST_F(BoardIni, AMissingFileIsMadeAndABrokenTokenReplaced) {
    velno::BoardSettings settings;
    std::string error;
    // With no file and an empty login, the file is made with LF line endings and the name
    // "player".
    ASSERT_TRUE(velno::settleBoardSettings(ini(), {"http://127.0.0.1:8080", "", ""}, "", settings,
                                           error))
        << error;
    EXPECT_EQ(settings.name, "player");
    EXPECT_EQ(slurp(ini()), "[BOARD]\nURL=http://127.0.0.1:8080\nNAME=player\nTOKEN=" +
                                settings.token + "\n");

    // A token that isDoardToken rejects, such as "short", is replaced with a new one and written
    // back.
    spit(ini(), "[BOARD]\nURL=http://127.0.0.1:8080\nTOKEN=short\n");
    velno::BoardSettings fixed;
    ASSERT_TRUE(velno::settleBoardSettings(ini(), {}, "bob", fixed, error)) << error;
    EXPECT_TRUE(velno::isBoardToken(fixed.token));
    EXPECT_NE(fixed.token, settings.token);  // each made from the random source
    EXPECT_EQ(velno::readBoardSettings(slurp(ini())).token, fixed.token);
}

TEST_F(BoardIni, AUnicodeFileStaysUnicode) {
    fs::create_directories(dir_ / "velno");
    // A UTF-16LE file must stay UTF-16LE after settling, with the old score and the non-ASCII name
    // both readable.
    spit(ini(), velno::ini::encodeFile("[HISCORE]\r\nISDN=1200\r\n", velno::ini::Encoding::Utf16Le));
    velno::BoardSettings settings;
    std::string error;
    ASSERT_TRUE(velno::settleBoardSettings(ini(), {"http://b.example", "Åsa", ""}, "", settings,
                                           error))
        << error;
    std::string text;
    velno::ini::Encoding encoding;
    ASSERT_TRUE(velno::ini::decodeFile(slurp(ini()), text, encoding));
    EXPECT_EQ(encoding, velno::ini::Encoding::Utf16Le);
    EXPECT_EQ(velno::ini::readProfileInt(text, "HISCORE", "ISDN", 0), 1200u);
    EXPECT_EQ(velno::readBoardSettings(text).name, "Åsa");
}

TEST_F(BoardIni, SettingsTheBoardWouldNotTakeAreNotUsedAndNotWritten) {
    fs::create_directories(dir_ / "velno");
    // One bad value per round: an ftp URL, and a 17-character name. Each makes settle fail, with
    // the file's path in the error, the file left byte for byte as it was, and no token made.
    for (const std::string& board : {std::string("[BOARD]\nURL=ftp://b.example\n"),
                                    "[BOARD]\nURL=http://b.example\nNAME=" + std::string(17, 'x') +
                                        "\n"}) {
        const std::string before = "[HISCORE]\nISDN=5\n" + board;
        spit(ini(), before);
        velno::BoardSettings settings;
        std::string error;
        EXPECT_FALSE(velno::settleBoardSettings(ini(), {}, "bob", settings, error));
        EXPECT_NE(error.find(ini()), std::string::npos) << error;
        EXPECT_EQ(slurp(ini()), before);
        EXPECT_TRUE(settings.token.empty());
    }
}

struct TextCase {
    const char* text;
    bool url;
    bool name;
};

// Shown by the rows: only http and https URLs with a host are taken, in any letter case, with no
// user part, query or space. Names are at most 16 characters, counted as characters rather than
// bytes. A name is refused if it starts with a space, contains an ideographic space or a tab, or
// is not valid UTF-8.
TEST(BoardSettingsText, AddressesAndNamesTheBoardTakes) {
    const TextCase cases[] = {
        {"http://127.0.0.1:8080", true, false},
        {"https://board.example/velno/", true, false},
        {"HTTPS://board.example", true, false},
        {"ftp://board.example", false, false},
        {"board.example", false, true},
        {"http://", false, true},
        {"http://:80", false, true},
        {"http://user@board.example", false, false},
        {"http://board.example/?x=1", false, false},
        {"http://board example", false, false},
        {"", false, false},
        {"Alice", false, true},
        {"ありす", false, true},
        {"sixteen chars ok", false, true},
        {"seventeen chars!!", false, false},
        {" Alice", false, false},
        {"Alice\u3000", false, false},
        {"Al\tice", false, false},
        {"\xC3\x28", false, false},  // not UTF-8
        {"\xE3\x81", false, false},  // cut short
    };
    for (const TextCase& c : cases) {
        std::string reason;
        EXPECT_EQ(velno::isBoardUrl(c.text, reason), c.url) << c.text;
        EXPECT_EQ(velno::isBoardName(c.text, reason), c.name) << c.text;
    }
    // The login is cut to 16 characters, not bytes: 26 letters become 16, and 18 kana become 16.
    // An empty login gives "player".
    EXPECT_EQ(velno::defaultBoardName("averyveryverylongloginname"), "averyveryverylon");
    EXPECT_EQ(velno::defaultBoardName("ありすありすありすありすありすありす"),
              "ありすありすありすありすありすあ");
    EXPECT_EQ(velno::defaultBoardName(""), "player");
    // Eight tokens made in a row must all be valid and all different.
    std::set<std::string> tokens;
    for (int i = 0; i < 8; ++i) {
        const std::string token = velno::makeBoardToken();
        EXPECT_TRUE(velno::isBoardToken(token)) << token;
        tokens.insert(token);
    }
    EXPECT_EQ(tokens.size(), 8u);
}

// ---- In the background ----

TEST_F(Outbox, TheCourierSendsAtStartAndAgainAfterAGame) {
    const std::string ini = (dir_ / "VELNO.INI").string();
    // The file holds only a URL, so the courier must take the name from the login "carol" and make
    // a token; the check on requests[0].token below shows the token was written to the file.
    spit(ini, "[BOARD]\nURL=http://127.0.0.1:8080\n");
    const std::string first = put("20261213T100000Z", 1);
    auto board = std::make_shared<FakeBoard>();
    std::vector<std::string> said;
    std::mutex saidMutex;
    {
        velno::BoardCourier courier(ini, {}, "carol", board, [&](const std::string& line) {
            const std::lock_guard<std::mutex> lock(saidMutex);
            said.push_back(line);
        });
        // start sends the game that was already waiting. sendAgain sends the game added
        // afterwards. finish is given 30 s. The courier's scope ends before the checks.
        courier.start();
        std::string file;
        std::string error;
        ASSERT_TRUE(velno::putInOutbox(outbox(), finishedGame(2), std::nullopt, file, error));
        courier.sendAgain();
        EXPECT_TRUE(courier.finish(velno::SendDeadline::Clock::now() + std::chrono::seconds(30)));
    }
    EXPECT_TRUE(velno::outboxFiles(outbox()).empty());
    ASSERT_EQ(board->requests.size(), 2u);
    EXPECT_EQ(board->requests[0].name, "carol");
    EXPECT_EQ(board->requests[0].token, velno::readBoardSettings(slurp(ini)).token);
    // One line per accepted game; each uses describe's wording, with "the board: " in front.
    EXPECT_EQ(said.size(), 2u);
    for (const std::string& line : said) EXPECT_EQ(line, "the board: rank 4 on hikari (score 3000)");
}

// A board that holds every request until the deadline ends it.
class SilentBoard final : public velno::BoardSender {
public:
    // Every argument is ignored; the board polls the deadline every 5 ms and answers only once it
    // has passed.
    BoardReply send(const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&,
                    const velno::SendDeadline& deadline) override {
        while (!deadline.passed()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        BoardReply reply;
        reply.error = "no answer in the time left";
        return reply;
    }
};

TEST_F(Outbox, TheCourierEndsByTheDeadlineAndTheGameWaits) {
    const std::string ini = (dir_ / "VELNO.INI").string();
    spit(ini, "[BOARD]\nURL=http://127.0.0.1:8080\n");
    const std::string first = put("20261213T100000Z", 1);
    std::vector<std::string> said;
    velno::BoardCourier courier(ini, {}, "dave", std::make_shared<SilentBoard>(),
                                [&](const std::string& line) { said.push_back(line); });
    courier.start();
    // finish returns true here too, even though the one game was not sent; its last line gives the
    // count, the folder and the sender's reason.
    EXPECT_TRUE(courier.finish(velno::SendDeadline::Clock::now() + std::chrono::seconds(1)));
    EXPECT_TRUE(waits(first));
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "1 game waits in " + outbox() + " (no answer in the time left)");
}

}  // namespace
