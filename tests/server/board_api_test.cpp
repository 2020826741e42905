// SPDX-License-Identifier: MIT
// The board's API through HTTP, on each engine: what each kind of run gets
// as an answer, and what the boards show afterwards.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <map>

#include "core/game_state.h"
#include "shell/common/daily_seed.h"
#include "tests/server/board_engines.h"
#include "tests/server/board_harness.h"

using namespace boardtest;
using nlohmann::json;

namespace {

// Both tokens are long enough to pass the server's Bearer check, unlike the "short" case below. A
// name stays with the token that first claimed it, so sending Alice's name with TOKEN_B is
// answered 409.
const std::string TOKEN_A = "tokenAAAAAAAAAAAAAAAAAAAA";
const std::string TOKEN_B = "tokenBBBBBBBBBBBBBBBBBBBB";

// Today's UTC date as a day number, so nearby daily dates can be derived by subtraction: today() -
// 3 is the date three days back.
int64_t today() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return velno::daysFromCivil(velno::utcDateOf(seconds));
}

// Turns a day number back into the date text that the daily= query and the daily board paths take.
std::string dateOf(int64_t day) { return velno::formatDate(velno::civilFromDays(day)); }

// Takes the engine name as its parameter; EngineTest::SetUp gives each test a fresh database on
// that engine.
class BoardApi : public EngineTest {};

// One submission as a client sends it: name, token, replay bytes and extra query, with the status
// expected back.
struct RunCase {
    const char* label;
    std::string name;
    std::string token;
    std::string bytes;
    std::string query;
    int status;
    const char* errorHas;  // part of the error's text, or nullptr for 201
};

// The cases go to one server in order, and later cases rely on earlier ones. The 409 case needs
// Alice's name already claimed with TOKEN_A. The daily ranks need the daily= run stored before the
// plain run of the same game.
TEST_P(BoardApi, EachKindOfRunGetsItsAnswer) {
    ServerProcess server(database(), {"--runs-per-minute", "0"});
    ASSERT_TRUE(server.started()) << server.output();
    std::vector<Game> good;
    // One bot game per course, on seeds 7 to 10. good[i] is course i's game, and the hikari board
    // check below reads good[3].
    for (int32_t course = 0; course < COURSE_COUNT; ++course) good.push_back(botGame(course, 7 + course));

    Replay tamperedScore = good[1].replay;
    // Only the score changes. encode() writes the file whole, so it still reads as a valid replay,
    // and only playing it back shows the mismatch.
    tamperedScore.score += 10;
    Replay changedInput = good[2].replay;
    // At least five input runs, so the middle run is neither the first nor the last.
    ASSERT_GT(changedInput.runs.size(), 4u);
    // Flipping two inputs of the middle run changes what was played, so the recorded score no
    // longer matches the playback.
    changedInput.runs[changedInput.runs.size() / 2].input.fire ^= true;
    changedInput.runs[changedInput.runs.size() / 2].input.left ^= true;
    std::string damaged = good[0].bytes;
    // XOR-ing one byte in the middle corrupts the file without changing its length; the server
    // answers 400 before playing anything back.
    damaged[damaged.size() / 2] ^= 0x55;
    // The game is stopped after 1000 ticks, before its game over.
    const Game cut = cutGame(COURSE_ISDN, 8, 1000);
    const int64_t day = today();
    // dailyGood uses today's dialup daily seed and dailyLate uses the seed of three days back. The
    // "another day's seed" case sends dailyGood under yesterday's date, so its seed does not match
    // that date.
    const Game dailyGood = botGame(COURSE_DIALUP, velno::dailySeed(velno::civilFromDays(day), COURSE_DIALUP));
    const Game dailyLate = botGame(COURSE_DIALUP, velno::dailySeed(velno::civilFromDays(day - 3), COURSE_DIALUP));

    const std::vector<RunCase> cases = {
        {"dialup", "Alice", TOKEN_A, good[0].bytes, "", 201, nullptr},
        {"isdn", "Alice", TOKEN_A, good[1].bytes, "", 201, nullptr},
        {"adsl", "Alice", TOKEN_A, good[2].bytes, "", 201, nullptr},
        {"hikari", "Bob", TOKEN_B, good[3].bytes, "", 201, nullptr},
        {"footer's score raised, checksum made right", "Bob", TOKEN_B, encode(tamperedScore), "", 422,
         "plays back otherwise"},
        {"an input changed", "Bob", TOKEN_B, encode(changedInput), "", 422, "plays back otherwise"},
        {"cut before the game over", "Bob", TOKEN_B, cut.bytes, "", 422, "not over"},
        {"a damaged file", "Bob", TOKEN_B, damaged, "", 400, "damaged"},
        {"not a replay", "Bob", TOKEN_B, "GET / HTTP/1.0\r\n", "", 400, "not a replay"},
        {"an empty body", "Bob", TOKEN_B, "", "", 400, "empty"},
        {"too large", "Bob", TOKEN_B, std::string((1 << 20) + 1, 'x'), "", 413, "larger than"},
        {"another player's name", "Alice", TOKEN_B, good[3].bytes, "", 409, "belongs to another"},
        {"no token", "Carol", "", good[3].bytes, "", 401, "Bearer"},
        {"a short token", "Carol", "short", good[3].bytes, "", 401, "Bearer"},
        {"daily, today's seed", "Dave", TOKEN_B + "d", dailyGood.bytes, "&daily=" + dateOf(day), 201, nullptr},
        {"daily, another day's seed", "Dave", TOKEN_B + "d", dailyGood.bytes,
         "&daily=" + dateOf(day - 1), 422, "not the"},
        {"daily, too late", "Dave", TOKEN_B + "d", dailyLate.bytes, "&daily=" + dateOf(day - 3), 422,
         "too late"},
        {"daily, not a date", "Dave", TOKEN_B + "d", dailyGood.bytes, "&daily=2026-02-30", 400, "YYYY-MM-DD"},
        {"today's seed without daily=", "Eve", TOKEN_A + "e", dailyGood.bytes, "", 201, nullptr},
    };
    // SCOPED_TRACE tags every failure inside this iteration with the case's label.
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.label);
        const Response r = submit(server.port(), c.name, c.token, c.bytes, c.query);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Refusals and acceptances alike must be JSON. A missing header compares as an empty
        // string, so the check fails.
        EXPECT_EQ(r.headers.count("content-type") ? r.headers.at("content-type") : "", "application/json");
        if (c.errorHas != nullptr) {
            // jsonField gives a string field's text unquoted, so the search matches the message
            // itself.
            const auto error = jsonField(r.body, "error");
            ASSERT_TRUE(error.has_value()) << r.body;
            EXPECT_NE(error->find(c.errorHas), std::string::npos) << *error;
        } else if (r.status == 201) {
            const json body = json::parse(r.body);
            // Finds which replay was sent by comparing bytes: today's daily game first, then the
            // course games. good[0] is returned only when nothing matches.
            const Replay& played = c.bytes == dailyGood.bytes ? dailyGood.replay : [&]() -> const Replay& {
                for (const Game& g : good) {
                    if (g.bytes == c.bytes) return g.replay;
                }
                return good[0].replay;
            }();
            EXPECT_EQ(body["score"], played.score);
            EXPECT_EQ(body["ticks"], played.ticks);
            EXPECT_EQ(body["course"], std::string(velno::courseSlug(played.course)));
            EXPECT_GE(body["rank"].get<int>(), 1);
            // Only a run on today's daily seed carries a daily object, and every other accepted
            // run has it null.
            if (c.bytes != dailyGood.bytes) {
                EXPECT_TRUE(body["daily"].is_null()) << r.body;
            } else {
                EXPECT_EQ(body["daily"]["date"], dateOf(day)) << r.body;
                // The daily= run is sent first and gets daily rank 1. The same game sent later
                // without daily= still lands on today's board, at rank 2, because the scores are
                // equal and the earlier run ranks higher.
                EXPECT_EQ(body["daily"]["rank"], c.name == "Dave" ? 1 : 2) << r.body;
            }
            // The id is kept for the replay request further down.
            EXPECT_GT(body["id"].get<int64_t>(), 0);
        }
    }

    // The boards: each accepted run, on its course; the daily run also on its day's board.
    const json dialup = json::parse(request(server.port(), "GET", "/api/v1/boards/dialup").body);
    // good[0] and the two daily-seed runs, one per name. Nothing refused is stored.
    ASSERT_EQ(dialup["runs"].size(), 3u) << dialup.dump();
    const json hikari = json::parse(request(server.port(), "GET", "/api/v1/boards/hikari").body);
    // The hikari runs refused with 409 and 401 left no trace, so Bob's run is alone.
    ASSERT_EQ(hikari["runs"].size(), 1u);
    EXPECT_EQ(hikari["runs"][0]["name"], "Bob");
    EXPECT_EQ(hikari["runs"][0]["score"], good[3].replay.score);
    const json daily = json::parse(
        request(server.port(), "GET", "/api/v1/boards/dialup/daily/" + dateOf(day)).body);
    // Both runs on today's board are the same game, so their order shows the tie rule.
    ASSERT_EQ(daily["runs"].size(), 2u) << daily.dump();
    EXPECT_EQ(daily["runs"][0]["name"], "Dave");  // the same score, sent first
    EXPECT_EQ(daily["runs"][1]["name"], "Eve");
    const json yesterday = json::parse(
        request(server.port(), "GET", "/api/v1/boards/dialup/daily/" + dateOf(day - 1)).body);
    // The run sent under yesterday's date was refused, so that board exists but is empty.
    EXPECT_TRUE(yesterday["runs"].empty());
    // Every run can be watched: its replay comes back byte for byte.
    const Response replay = request(server.port(), "GET",
                                    "/api/v1/runs/" + std::to_string(hikari["runs"][0]["id"].get<int64_t>()) + "/replay");
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.body, good[3].bytes);
    // An id never issued is answered 404.
    EXPECT_EQ(request(server.port(), "GET", "/api/v1/runs/999999/replay").status, 404);
    // The refusals are counted by reason.
    const std::string metrics = request(server.port(), "GET", "/metrics").body;
    // Six accepted: four course games plus the two daily-seed games. The two mismatches are the
    // raised score and the changed input. The one too_large is the 1 MiB + 1 body.
    EXPECT_NE(metrics.find("velno_board_runs_accepted_total 6"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("velno_board_runs_refused_total{reason=\"mismatch\"} 2"), std::string::npos);
    EXPECT_NE(metrics.find("velno_board_runs_refused_total{reason=\"too_large\"} 1"), std::string::npos);
}

TEST_P(BoardApi, ABoardListsTheBestRunOfEachNameByScoreTiesToTheEarlier) {
    ServerProcess server(database(), {"--runs-per-minute", "0"});
    ASSERT_TRUE(server.started()) << server.output();
    // Games of one course with different scores.
    std::vector<Game> games;
    // Tries seeds 1 to 49 and keeps a game only if its score differs from every game kept so far,
    // stopping at three.
    for (uint32_t seed = 1; games.size() < 3 && seed < 50; ++seed) {
        Game g = botGame(COURSE_ADSL, seed);
        bool distinct = true;
        for (const Game& h : games) distinct = distinct && h.replay.score != g.replay.score;
        if (distinct) games.push_back(std::move(g));
    }
    ASSERT_EQ(games.size(), 3u);
    // Sorting by ascending score makes games[0], games[1] and games[2] the low, middle and high
    // runs.
    std::sort(games.begin(), games.end(),
              [](const Game& a, const Game& b) { return a.replay.score < b.replay.score; });
    const Game& low = games[0];
    const Game& mid = games[1];
    const Game& high = games[2];
    // Erin: low then high (the high one shows); Finn: mid twice (the first shows);
    // Gina: mid, later than Finn's (below Finn).
    ASSERT_EQ(submit(server.port(), "Erin", TOKEN_A, low.bytes).status, 201);
    const Response finnFirst = submit(server.port(), "Finn", TOKEN_B, mid.bytes);
    ASSERT_EQ(finnFirst.status, 201);
    ASSERT_EQ(submit(server.port(), "Erin", TOKEN_A, high.bytes).status, 201);
    // This run has the same score as Finn's first run. The check at the end asserts that the board
    // keeps the earlier one.
    ASSERT_EQ(submit(server.port(), "Finn", TOKEN_B, mid.bytes).status, 201);
    const Response gina = submit(server.port(), "Gina", TOKEN_B + "g", mid.bytes);
    ASSERT_EQ(gina.status, 201);
    // Gina ties Finn's score but arrives later, so she ranks below Erin's high run and Finn.
    EXPECT_EQ(json::parse(gina.body)["rank"], 3);
    const json board = json::parse(request(server.port(), "GET", "/api/v1/boards/adsl").body);
    ASSERT_EQ(board["runs"].size(), 3u) << board.dump();
    const char* names[] = {"Erin", "Finn", "Gina"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(board["runs"][i]["rank"], i + 1);
        EXPECT_EQ(board["runs"][i]["name"], names[i]);
    }
    EXPECT_EQ(board["runs"][0]["score"], high.replay.score);
    // Finn's row is his first run, matched by id.
    EXPECT_EQ(board["runs"][1]["id"], json::parse(finnFirst.body)["id"]);
    const json limited = json::parse(request(server.port(), "GET", "/api/v1/boards/adsl?limit=1").body);
    EXPECT_EQ(limited["runs"].size(), 1u);
    // limit=1 trims the list; limit=0 is refused with 400. An unknown course slug is answered 404.
    EXPECT_EQ(request(server.port(), "GET", "/api/v1/boards/adsl?limit=0").status, 400);
    EXPECT_EQ(request(server.port(), "GET", "/api/v1/boards/cable").status, 404);
}

TEST_P(BoardApi, NamesArePrintableUnicodeOfOneToSixteenCharacters) {
    ServerProcess server(database(), {"--runs-per-minute", "0"});
    ASSERT_TRUE(server.started()) << server.output();
    const Game game = botGame(COURSE_DIALUP, 3);
    struct NameCase {
        const char* label;
        std::string name;
        int status;
        std::string shown;  // as the board shows it
    };
    const std::vector<NameCase> cases = {
        {"Japanese", "ねこ", 201, "ねこ"},
        {"sixteen characters", "ABCDEFGHIJKLMNOP", 201, "ABCDEFGHIJKLMNOP"},
        {"decomposed e-acute, kept as NFC", "Ame\xCC\x81lie", 201, "Am\xC3\xA9lie"},
        {"markup is only text", "<b>&amp;</b>", 201, "<b>&amp;</b>"},
        {"empty", "", 400, ""},
        {"seventeen characters", "ABCDEFGHIJKLMNOPQ", 400, ""},
        {"a control character", "a\x07" "b", 400, ""},
        {"a right-to-left override (format)", "ab\xE2\x80\xAE" "cd", 400, ""},
        {"not UTF-8", "ab\xFF", 400, ""},
        {"a space at the end", "ab ", 400, ""},
        {"a line separator", "a\xE2\x80\xA8" "b", 400, ""},
    };
    // Every case gets its own token, so only the name rules decide the answer and no
    // name-ownership conflict is involved. The "xxxx" suffix keeps each token long enough.
    int token = 0;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        // submit percent-encodes the name, so non-ASCII and control bytes reach the server intact
        // in the query.
        const Response r = submit(server.port(), c.name, "token-of-name-" + std::to_string(++token) + "xxxx",
                                  game.bytes);
        EXPECT_EQ(r.status, c.status) << r.body;
    }
    const json board = json::parse(request(server.port(), "GET", "/api/v1/boards/dialup").body);
    std::vector<std::string> shown;
    for (const auto& run : board["runs"]) shown.push_back(run["name"]);
    for (const NameCase& c : cases) {
        if (c.status == 201) {
            // Each accepted name must appear in its shown form, which for the decomposed case
            // differs from the bytes sent.
            EXPECT_NE(std::find(shown.begin(), shown.end(), c.shown), shown.end()) << c.label;
        }
    }
    // Four rows, one per accepted name; refused names added none.
    EXPECT_EQ(shown.size(), 4u);
}

TEST_P(BoardApi, DailySeedsHealthAndTheSchema) {
    // No runs are sent here, so the server is started without extra flags.
    ServerProcess server(database(), {});
    ASSERT_TRUE(server.started()) << server.output();
    const json daily = json::parse(request(server.port(), "GET", "/api/v1/daily").body);
    const auto date = velno::parseDate(daily["date"].get<std::string>());
    ASSERT_TRUE(date.has_value());
    // The server's seed for a course equals velno::dailySeed for the date it reports, so clients
    // and server agree on the day's game.
    EXPECT_EQ(daily["seeds"]["isdn"], velno::dailySeed(*date, COURSE_ISDN));
    // One seed per course, four in all.
    EXPECT_EQ(daily["seeds"].size(), 4u);
    const Response health = request(server.port(), "GET", "/healthz");
    EXPECT_EQ(health.status, 200);
    // /healthz names the engine in use, which must be the test's parameter.
    EXPECT_EQ(jsonField(health.body, "engine"), GetParam());
    // A known path with a wrong method gets 405; an unknown API version gets 404.
    EXPECT_EQ(request(server.port(), "DELETE", "/api/v1/daily").status, 405);
    EXPECT_EQ(request(server.port(), "GET", "/api/v2/daily").status, 404);
    // A second start on the same database finds its schema in place.
    EXPECT_EQ(server.terminate(), 0);
    // Starting again on the populated database must neither fail nor redo the schema.
    ServerProcess again(database(), {});
    ASSERT_TRUE(again.started()) << again.output();
    EXPECT_EQ(request(again.port(), "GET", "/healthz").status, 200);
}

// A page of another origin uses the API: every answer of the API (refusals
// too, those made before the request was read whole among them) may be read
// by any origin, and the browser's preflight before a run is answered; the
// site's own files stay same-origin.
class BoardCors : public EngineTest {};

TEST_P(BoardCors, TheApiAnswersPagesOfAnyOrigin) {
    TempDir site;
    {
        // A minimal index.html in a temporary folder, served through --site, to check that static
        // files get no CORS header.
        std::FILE* f = std::fopen((site.path() + "/index.html").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("<!DOCTYPE html>\n", f);
        std::fclose(f);
    }
    ServerProcess server(database(), {"--runs-per-minute", "0", "--site", site.path()});
    ASSERT_TRUE(server.started()) << server.output();
    const Game game = botGame(COURSE_ISDN, 5);
    const std::map<std::string, std::string> fromPage{{"Origin", "http://elsewhere.example"}};

    // The preflight a browser sends before a cross-origin POST that carries Authorization and
    // Content-Type.
    Response preflight = request(server.port(), "OPTIONS", "/api/v1/runs?name=Ann", "",
                                       {{"Origin", "http://elsewhere.example"},
                                        {"Access-Control-Request-Method", "POST"},
                                        {"Access-Control-Request-Headers", "authorization,content-type"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.headers["access-control-allow-origin"], "*");
    EXPECT_EQ(preflight.headers["access-control-allow-methods"], "POST");
    EXPECT_EQ(preflight.headers["access-control-allow-headers"], "Authorization, Content-Type");
    // No credentials header is sent, since the API allows origin "*".
    EXPECT_EQ(preflight.headers.count("access-control-allow-credentials"), 0u);

    const Response run = submit(server.port(), "Ann", TOKEN_A, game.bytes);
    ASSERT_EQ(run.status, 201) << run.body;
    // Path of the stored run's replay, fetched below from the foreign origin.
    const std::string replay = "/api/v1/runs/" + std::to_string(json::parse(run.body)["id"].get<int64_t>()) + "/replay";
    struct Case {
        const char* label;
        Response answer;
        int status;
    };
    // Every answer is gathered first and then checked in one loop. The 413 case sends a body of (1
    // << 20) + 1 bytes.
    const std::vector<Case> cases = {
        {"a run taken", run, 201},
        {"a run refused: no token", submit(server.port(), "Ann", "", game.bytes), 401},
        {"a run refused: its name taken", submit(server.port(), "Ann", TOKEN_B, game.bytes), 409},
        {"a run refused before its body is read", submit(server.port(), "Ann", TOKEN_A, std::string((1 << 20) + 1, 'x')),
         413},
        {"the day's seeds", request(server.port(), "GET", "/api/v1/daily", "", fromPage), 200},
        {"a board", request(server.port(), "GET", "/api/v1/boards/isdn", "", fromPage), 200},
        {"a daily board", request(server.port(), "GET", "/api/v1/boards/isdn/daily/2026-12-13", "", fromPage), 200},
        {"a replay", request(server.port(), "GET", replay, "", fromPage), 200},
        {"no such run", request(server.port(), "GET", "/api/v1/runs/99999/replay", "", fromPage), 404},
        {"no such address", request(server.port(), "GET", "/api/v1/nothing", "", fromPage), 404},
        {"OPTIONS elsewhere in the API", request(server.port(), "OPTIONS", "/api/v1/daily", "", fromPage), 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Response r = c.answer;
        EXPECT_EQ(r.status, c.status) << r.body;
        // operator[] on the header map inserts an empty string when the header is absent, so the
        // comparison fails cleanly.
        EXPECT_EQ(r.headers["access-control-allow-origin"], "*");
        // Every refusal is JSON with an error field, so a foreign page can read the reason.
        if (c.status >= 400) {
            EXPECT_EQ(r.headers["content-type"], "application/json");
            EXPECT_TRUE(jsonField(r.body, "error").has_value()) << r.body;
        }
    }
    const Response page = request(server.port(), "GET", "/index.html", "", fromPage);
    EXPECT_EQ(page.status, 200);
    // A page of the site gets no CORS header, even when the request names another origin.
    EXPECT_EQ(page.headers.count("access-control-allow-origin"), 0u);
}

// CORS is checked only on SQLite; the API suite below runs on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, BoardCors, ::testing::Values("sqlite"),
                         [](const auto& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Engines, BoardApi, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
