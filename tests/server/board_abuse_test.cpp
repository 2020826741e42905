// SPDX-License-Identifier: MIT
// Hostile clients: slow ones, huge headers, malformed requests, and many
// runs from one address. Each gets a clear 4xx (or is cut off), and the
// server goes on serving everyone else.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/game_state.h"
#include "tests/server/board_harness.h"

using namespace boardtest;

namespace {

// A raw connection to the server.
class RawClient {
public:
    explicit RawClient(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything the server sends until it closes or `ms` pass; `closed`
    // says which.
    std::string receive(int ms, bool& closed) {
        std::string out;
        closed = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(1, left.count()))) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed = true;
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    int fd_ = -1;
};

class BoardAbuse : public ::testing::Test {
protected:
    TempDir dir;
    std::string database() const { return "sqlite:" + dir.path() + "/board.db"; }
};

TEST_F(BoardAbuse, SlowClientsHoldNoWorkerAndAreCutOff) {
    ServerProcess server(database(), {"--runs-per-minute", "0", "--verifiers", "1", "--header-timeout-ms",
                                      "1500", "--body-timeout-ms", "1500"});
    ASSERT_TRUE(server.started()) << server.output();
    const Game game = botGame(COURSE_ISDN, 5);
    // Forty clients that stop in the middle of a header, forty in the middle of a body.
    std::vector<std::unique_ptr<RawClient>> slowHeaders;
    std::vector<std::unique_ptr<RawClient>> slowBodies;
    for (int i = 0; i < 40; ++i) {
        slowHeaders.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(slowHeaders.back()->send("POST /api/v1/runs?name=slow HTTP/1.1\r\nHost: a\r\n"));
        slowBodies.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(slowBodies.back()->send(
            "POST /api/v1/runs?name=slow HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer "
            "slow-token-xxxxxxxxxx\r\nContent-Length: 4000\r\n\r\n" + game.bytes.substr(0, 100)));
    }
    // Meanwhile everyone else is served, runs verified and stored.
    const Response run = submit(server.port(), "Quick", "quick-token-xxxxxxxx", game.bytes);
    EXPECT_EQ(run.status, 201) << run.body;
    EXPECT_EQ(request(server.port(), "GET", "/api/v1/boards/isdn").status, 200);
    // The slow ones are cut off: a half header silently, a half body with 408.
    bool closed = false;
    slowHeaders[0]->receive(5000, closed);
    EXPECT_TRUE(closed);
    const std::string answer = slowBodies[0]->receive(5000, closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    // A client that sends a byte at a time is cut off when its header's time is up.
    RawClient dribbler(server.port());
    const auto began = std::chrono::steady_clock::now();
    const std::string header = "GET /api/v1/daily HTTP/1.1\r\nHost: a\r\nX-Slow: ";
    bool cut = false;
    for (int i = 0; i < 100 && !cut; ++i) {
        cut = !dribbler.send(i < static_cast<int>(header.size()) ? header.substr(static_cast<std::size_t>(i), 1) : "x");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::chrono::steady_clock::now() - began > std::chrono::seconds(3)) break;
    }
    dribbler.receive(3000, closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(request(server.port(), "GET", "/api/v1/boards/isdn").status, 200);
}

TEST_F(BoardAbuse, AClientThatAsksBeforeSendingItsRunIsToldToGoOn) {
    ServerProcess server(database(), {"--runs-per-minute", "0"});
    ASSERT_TRUE(server.started()) << server.output();
    const Game game = botGame(COURSE_DIALUP, 12);
    RawClient client(server.port());
    ASSERT_TRUE(client.send("POST /api/v1/runs?name=Asker HTTP/1.1\r\nHost: a\r\nConnection: close\r\n"
                            "Authorization: Bearer asker-token-xxxxxxxx\r\nExpect: 100-continue\r\n"
                            "Content-Length: " + std::to_string(game.bytes.size()) + "\r\n\r\n"));
    bool closed = false;
    const std::string go = client.receive(500, closed);
    EXPECT_EQ(go.rfind("HTTP/1.1 100 Continue\r\n", 0), 0u) << go;
    ASSERT_TRUE(client.send(game.bytes));
    const std::string answer = client.receive(5000, closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 201", 0), 0u) << answer;
}

TEST_F(BoardAbuse, MalformedRequestsGetAClearRefusal) {
    ServerProcess server(database(), {"--runs-per-minute", "0"});
    ASSERT_TRUE(server.started()) << server.output();
    struct Case {
        const char* label;
        std::string bytes;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"huge header", "GET /api/v1/daily HTTP/1.1\r\nHost: a\r\nCookie: " + std::string(20000, 'c') +
                            "\r\n\r\n",
         "431"},
        {"not HTTP", "HELLO THERE\r\n\r\n", "400"},
        {"a bad length", "POST /api/v1/runs?name=a HTTP/1.1\r\nHost: a\r\nContent-Length: 12x\r\n\r\n",
         "400"},
        {"a bad chunk", "POST /api/v1/runs?name=a HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "zz\r\nabc\r\n0\r\n\r\n",
         "400"},
        {"a body larger than its chunks say", "POST /api/v1/runs?name=a HTTP/1.1\r\nHost: a\r\n"
                                              "Transfer-Encoding: chunked\r\n\r\n"
                                              "200000\r\nabc",
         "413"},
        {"a bad escape", "GET /api/v1/boards/%zz HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "400"},
        {"a path out of the site", "GET /../../etc/passwd HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n",
         "404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RawClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.send(c.bytes);
        bool closed = false;
        const std::string answer = client.receive(3000, closed);
        EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << answer.substr(0, 200);
        EXPECT_NE(answer.find("{\"error\":"), std::string::npos) << answer.substr(0, 300);
    }
    // A malformed replay in a well-formed request.
    const Response r = submit(server.port(), "Mal", "mal-token-xxxxxxxxxx", std::string(300, '\x7f'));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(request(server.port(), "GET", "/healthz").status, 200);
}

TEST_F(BoardAbuse, ManyRunsFromOneAddressAreRefusedWith429) {
    ServerProcess server(database(), {"--runs-per-minute", "5"});
    ASSERT_TRUE(server.started()) << server.output();
    const Game game = botGame(COURSE_HIKARI, 9);
    std::vector<int> statuses;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "many-" + std::to_string(i);
        statuses.push_back(submit(server.port(), name, "many-token-" + name + "-xxxx", game.bytes).status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{201, 201, 201, 201, 201, 429, 429, 429}));
    const Response refused = submit(server.port(), "many-9", "many-token-many-9-xxxx", game.bytes);
    EXPECT_NE(jsonField(refused.body, "error").value_or("").find("too many runs"), std::string::npos);
    const auto board = nlohmann::json::parse(request(server.port(), "GET", "/api/v1/boards/hikari").body);
    EXPECT_EQ(board["runs"].size(), 5u);
    // Reading the boards is not limited.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(request(server.port(), "GET", "/api/v1/boards/hikari").status, 200);
    EXPECT_NE(request(server.port(), "GET", "/metrics").body.find("reason=\"rate_limited\"} 4"),
              std::string::npos);
}

TEST_F(BoardAbuse, TheSiteIsServedWithItsTypesAndOnlyFromItsFolder) {
    TempDir site;
    {
        std::FILE* f = std::fopen((site.path() + "/index.html").c_str(), "w");
        std::fputs("<!doctype html><title>velno</title>", f);
        std::fclose(f);
        f = std::fopen((site.path() + "/velno.wasm").c_str(), "w");
        std::fputs("\0asm", f);
        std::fclose(f);
        f = std::fopen((site.path() + "/.hidden").c_str(), "w");
        std::fclose(f);
    }
    ServerProcess server(database(), {"--site", site.path()});
    ASSERT_TRUE(server.started()) << server.output();
    Response r = request(server.port(), "GET", "/");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_EQ(r.body, "<!doctype html><title>velno</title>");
    r = request(server.port(), "GET", "/velno.wasm");
    EXPECT_EQ(r.headers["content-type"], "application/wasm");
    for (const char* path : {"/.hidden", "/%2e%2e/%2e%2e/etc/passwd", "/missing.js", "/..%2f..%2fetc%2fpasswd"}) {
        EXPECT_EQ(request(server.port(), "GET", path).status, 404) << path;
    }
}

}  // namespace

namespace {

TEST(BoardLimits, AVerificationOverItsTimeIsRefusedAndItsVerifierReplaced) {
    TempDir dir;
    ServerProcess server("sqlite:" + dir.path() + "/board.db",
                         {"--runs-per-minute", "0", "--verifiers", "1", "--verify-timeout-ms", "300"});
    ASSERT_TRUE(server.started()) << server.output();
    // The one verifier hangs (stopped), as in a game that never ends.
    const std::vector<pid_t> workers = childrenOf(server.pid());
    ASSERT_EQ(workers.size(), 1u);
    ASSERT_EQ(::kill(workers[0], SIGSTOP), 0);
    const Game game = botGame(COURSE_DIALUP, 6);
    const Response late = submit(server.port(), "Slowpoke", "slowpoke-token-xxxxxx", game.bytes);
    EXPECT_EQ(late.status, 422) << late.body;
    EXPECT_NE(jsonField(late.body, "error").value_or("").find("longer than the board's limit of 300 ms"),
              std::string::npos)
        << late.body;
    // It was ended and replaced: the same run is verified now.
    const std::vector<pid_t> now = childrenOf(server.pid());
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], workers[0]);
    EXPECT_EQ(submit(server.port(), "Slowpoke", "slowpoke-token-xxxxxx", game.bytes).status, 201);
    EXPECT_NE(request(server.port(), "GET", "/metrics").body.find("reason=\"unverifiable\"} 1"),
              std::string::npos);
}

TEST(BoardLimits, AGameLongerThanTheTickLimitIsRefusedUnplayed) {
    TempDir dir;
    ServerProcess server("sqlite:" + dir.path() + "/board.db", {"--runs-per-minute", "0", "--max-ticks", "1000"});
    ASSERT_TRUE(server.started()) << server.output();
    const Game game = botGame(COURSE_ADSL, 4);
    ASSERT_GT(game.replay.ticks, 1000u);
    const Response r = submit(server.port(), "Long", "long-token-xxxxxxxxxx", game.bytes);
    EXPECT_EQ(r.status, 422);
    EXPECT_NE(jsonField(r.body, "error").value_or("").find("limit of 1000 ticks"), std::string::npos) << r.body;
}

}  // namespace
