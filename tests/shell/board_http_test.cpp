// SPDX-License-Identifier: MIT
// The game's HTTP client for the board: the board's answers read, the
// request's address, and a board that never answers left at the deadline.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "shell/sdl/board_http.h"

namespace {

struct ReplyCase {
    const char* name;
    long status;
    const char* body;
    velno::OutboxFate fate;
    std::optional<int64_t> rank;
    std::optional<int64_t> score;
    const char* course;
    std::optional<int64_t> dailyRank;
    const char* error;
};

class BoardAnswers : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(BoardAnswers, AreRead) {
    const ReplyCase& c = GetParam();
    // boardReplyFrom reads only the status and the body it is given, so every row expects answered
    // to be true, even the rows whose body is not JSON at all.
    const velno::BoardReply reply = velno::boardReplyFrom(c.status, c.body);
    EXPECT_TRUE(reply.answered);
    EXPECT_EQ(reply.status, c.status);
    // fateOf decides from the reply alone; the table below gives 201 as Accepted, 400, 409 and 422
    // as Refused, and 502 and 503 as Kept.
    EXPECT_EQ(velno::fateOf(reply), c.fate);
    EXPECT_EQ(reply.rank, c.rank);
    EXPECT_EQ(reply.score, c.score);
    EXPECT_EQ(reply.course, c.course);
    EXPECT_EQ(reply.dailyRank, c.dailyRank);
    EXPECT_EQ(reply.error, c.error);
}

// A string error comes back with its newline read as a space ("the name\nis taken" gives "the name
// is taken"); a body without a string error gives "the answer gave no reason (HTTP n)" instead; a
// 201 stays Accepted with every field empty when its body is not JSON; the lambda names each test
// after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, BoardAnswers,
    ::testing::Values(
        ReplyCase{"run", 201,
                  R"({"id": 17, "course": "isdn", "score": 3000, "ticks": 2701, "rank": 4, "daily": null})",
                  velno::OutboxFate::Accepted, 4, 3000, "isdn", std::nullopt, ""},
        ReplyCase{"daily_run", 201,
                  R"({"id": 18, "course": "adsl", "score": 90, "ticks": 700, "rank": 12, "daily": {"date": "2026-12-13", "rank": 1}})",
                  velno::OutboxFate::Accepted, 12, 90, "adsl", 1, ""},
        // Taken is taken, however the answer reads.
        ReplyCase{"run_without_json", 201, "created", velno::OutboxFate::Accepted, std::nullopt,
                  std::nullopt, "", std::nullopt, ""},
        ReplyCase{"refused", 422, R"({"error": "the game is not over"})",
                  velno::OutboxFate::Refused, std::nullopt, std::nullopt, "", std::nullopt,
                  "the game is not over"},
        ReplyCase{"refused_in_lines", 409, "{\"error\": \"the name\\nis taken\"}",
                  velno::OutboxFate::Refused, std::nullopt, std::nullopt, "", std::nullopt,
                  "the name is taken"},
        ReplyCase{"busy", 503, R"({"error": "too many runs waiting"})", velno::OutboxFate::Kept,
                  std::nullopt, std::nullopt, "", std::nullopt, "too many runs waiting"},
        ReplyCase{"proxy_page", 502, "<html>Bad Gateway</html>", velno::OutboxFate::Kept,
                  std::nullopt, std::nullopt, "", std::nullopt,
                  "the answer gave no reason (HTTP 502)"},
        ReplyCase{"error_not_text", 400, R"({"error": 7})", velno::OutboxFate::Refused,
                  std::nullopt, std::nullopt, "", std::nullopt,
                  "the answer gave no reason (HTTP 400)"}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// Trailing slashes of the base are dropped before "/api/v1/runs" is added. The name is
// percent-encoded by its UTF-8 bytes (Å as %C3%85, space %20, & %26, = %3D). The daily part is
// added only when the date is not empty.
TEST(BoardAddress, NameIsEncodedAndTheDayAdded) {
    EXPECT_EQ(velno::runsAddress("http://127.0.0.1:8080", "Alice", ""),
              "http://127.0.0.1:8080/api/v1/runs?name=Alice");
    EXPECT_EQ(velno::runsAddress("https://b.example/velno//", "Å b&c=d", "2026-12-13"),
              "https://b.example/velno/api/v1/runs?name=%C3%85%20b%26c%3Dd&daily=2026-12-13");
}

// A board that takes the connection and never answers: the request ends when
// the deadline passes, without an answer, also when the deadline is set (the
// window closed) while the request waits.
TEST(BoardClient, ABoardThatNeverAnswersIsLeftAtTheDeadline) {
    // The value-initialised address has port 0, so bind gets a free loopback port from the kernel,
    // and getsockname reads it back. Nothing ever accepts or writes, so a connection can complete
    // in the backlog but never gets an answer.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    const auto sender = velno::makeHttpBoardSender();
    // With setBefore true the deadline is set before send starts. With false, send starts with no
    // deadline and the thread sets it 100 ms later, checking that a request already waiting sees a
    // deadline set while it waits. Both rounds use the same point, 300 ms after the round began.
    for (const bool setBefore : {true, false}) {
        velno::SendDeadline deadline;
        const auto at = velno::SendDeadline::Clock::now() + std::chrono::milliseconds(300);
        if (setBefore) deadline.set(at);
        // The thread holds deadline by reference; it is joined before the round ends, so it never
        // outlives it.
        std::thread closer([&] {
            if (setBefore) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            deadline.set(at);
        });
        const velno::BoardReply reply =
            sender->send(url, std::string(100, 'x'), "Alice", "abcdefghijklmnopqrstuvwxyz012345",
                         "", deadline);
        closer.join();
        EXPECT_FALSE(reply.answered);
        EXPECT_EQ(velno::fateOf(reply), velno::OutboxFate::Kept);
        // The error names the URL that was asked, so the message tells the player which board did
        // not answer.
        EXPECT_EQ(reply.error, "no answer from " + url + " in the time left");
    }
    ::close(listener);
}

}  // namespace
