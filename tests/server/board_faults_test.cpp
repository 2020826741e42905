// SPDX-License-Identifier: MIT
// The board under faults: two servers on one PostgreSQL database at once, a
// server killed during a load of runs, and a server told to stop with runs
// in flight. No run that was answered 201 may be missing afterwards.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/game_state.h"
#include "tests/server/board_engines.h"
#include "tests/server/board_harness.h"

using namespace boardtest;
using nlohmann::json;

namespace {

std::vector<Game> dialupGames(int count) {
    std::vector<Game> games;
    for (int i = 0; i < count; ++i) games.push_back(botGame(COURSE_DIALUP, 100 + static_cast<uint32_t>(i)));
    return games;
}

struct Acknowledged {
    int64_t id;
    std::string name;
    uint32_t score;
    const std::string* bytes;
};

// Sends runs from `threads` threads until `stop` (or `perThread` runs each),
// to the ports in turn; keeps every 201.
class Load {
public:
    Load(std::vector<uint16_t> ports, const std::vector<Game>& games, int threads, int perThread)
        : games_(games) {
        for (int t = 0; t < threads; ++t) {
            workers_.emplace_back([this, ports, t, perThread] {
                for (int i = 0; i < perThread && !stop_; ++i) {
                    const Game& game = games_[static_cast<std::size_t>(i + t) % games_.size()];
                    // (Appended, not added: GCC 12 warns wrongly on a + b + c.)
                    std::string name = "p";
                    name.append(std::to_string(t)).append("-").append(std::to_string(i % 7));
                    std::string token = "load-token-for-";
                    token.append(name);
                    const Response r = submit(ports[static_cast<std::size_t>(i + t) % ports.size()], name,
                                              token, game.bytes);
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++answers_[r.status];
                    if (r.status == 201) {
                        acknowledged_.push_back({json::parse(r.body)["id"].get<int64_t>(), name,
                                                 game.replay.score, &game.bytes});
                    }
                }
            });
        }
    }
    ~Load() { join(); }
    void stop() { stop_ = true; }
    void join() {
        for (auto& w : workers_) {
            if (w.joinable()) w.join();
        }
    }
    std::vector<Acknowledged> acknowledged() {
        std::lock_guard<std::mutex> lock(mutex_);
        return acknowledged_;
    }
    std::map<int, int> answers() {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_;
    }

private:
    const std::vector<Game>& games_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Acknowledged> acknowledged_;
    std::map<int, int> answers_;
};

// Every acknowledged run's replay is there, byte for byte, and each name is
// on the board once, in a consistent order, with its best acknowledged
// score (or, where the server died between storing a run and answering,
// `exact` false, perhaps a better one it stored).
void expectAllThere(uint16_t port, const std::vector<Acknowledged>& acknowledged, bool exact) {
    std::map<std::string, uint32_t> best;
    for (const Acknowledged& a : acknowledged) {
        const Response r = request(port, "GET", "/api/v1/runs/" + std::to_string(a.id) + "/replay");
        EXPECT_EQ(r.status, 200) << "run " << a.id << " was acknowledged and is gone";
        EXPECT_TRUE(r.body == *a.bytes) << "run " << a.id;
        best[a.name] = std::max(best[a.name], a.score);
    }
    const json board = json::parse(request(port, "GET", "/api/v1/boards/dialup?limit=1000").body);
    std::set<std::string> seen;
    int64_t rank = 0;
    uint32_t previous = UINT32_MAX;
    for (const auto& run : board["runs"]) {
        EXPECT_EQ(run["rank"], ++rank);
        const std::string name = run["name"];
        EXPECT_TRUE(seen.insert(name).second) << name << " listed twice";
        EXPECT_LE(run["score"].get<uint32_t>(), previous);
        previous = run["score"];
        if (best.count(name) && exact) {
            EXPECT_EQ(run["score"], best[name]) << name;
        } else if (best.count(name)) {
            EXPECT_GE(run["score"].get<uint32_t>(), best[name]) << name;
        }
    }
    for (const auto& [name, score] : best) EXPECT_TRUE(seen.count(name)) << name << " missing";
}

class BoardFaults : public EngineTest {};

TEST_P(BoardFaults, AKilledServerLosesNoAcknowledgedRun) {
    const std::vector<Game> games = dialupGames(5);
    std::vector<Acknowledged> acknowledged;
    {
        ServerProcess server(database(), {"--runs-per-minute", "0"});
        ASSERT_TRUE(server.started()) << server.output();
        Load load({server.port()}, games, 6, 100000);
        // Kill it in the middle of the load, once runs have been stored.
        for (int i = 0; i < 500 && load.acknowledged().size() < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        server.kill9();
        load.stop();
        load.join();
        acknowledged = load.acknowledged();
    }
    ASSERT_GE(acknowledged.size(), 40u);
    ServerProcess again(database(), {"--runs-per-minute", "0"});
    ASSERT_TRUE(again.started()) << again.output();
    expectAllThere(again.port(), acknowledged, false);
}

TEST_P(BoardFaults, SigtermFinishesTheRunsInFlight) {
    const std::vector<Game> games = dialupGames(3);
    std::vector<Acknowledged> acknowledged;
    std::map<int, int> answers;
    {
        ServerProcess server(database(), {"--runs-per-minute", "0", "--verifiers", "1"});
        ASSERT_TRUE(server.started()) << server.output();
        Load load({server.port()}, games, 8, 100000);
        for (int i = 0; i < 500 && load.acknowledged().size() < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(server.terminate(), 0) << server.output();
        load.stop();
        load.join();
        acknowledged = load.acknowledged();
        answers = load.answers();
    }
    // Every request answered was stored; the rest found the server gone.
    for (const auto& [status, count] : answers) {
        EXPECT_TRUE(status == 201 || status == 0) << count << " answered " << status;
    }
    ServerProcess again(database(), {"--runs-per-minute", "0"});
    ASSERT_TRUE(again.started()) << again.output();
    expectAllThere(again.port(), acknowledged, true);
}

TEST_P(BoardFaults, SigtermWaitsForARunInVerification) {
    const std::vector<Game> games = dialupGames(1);
    ServerProcess server(database(), {"--runs-per-minute", "0", "--verifiers", "1"});
    ASSERT_TRUE(server.started()) << server.output();
    // The one verifier is held (stopped) while a run waits on it.
    const std::vector<pid_t> workers = childrenOf(server.pid());
    ASSERT_EQ(workers.size(), 1u);
    ASSERT_EQ(::kill(workers[0], SIGSTOP), 0);
    Response answer;
    std::thread client([&] { answer = submit(server.port(), "Patient", "patient-token-xxxxxxx", games[0].bytes); });
    // Once the server has taken the run (its metrics say so), SIGTERM.
    bool taken = false;
    for (int i = 0; i < 500 && !taken; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        taken = request(server.port(), "GET", "/metrics").body.find("velno_board_runs_in_progress 1\n") !=
                std::string::npos;
    }
    if (!taken) {
        ::kill(workers[0], SIGCONT);
        client.join();
        FAIL() << "the run never reached the server";
    }
    ::kill(server.pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Stopping, the server takes no new connection...
    EXPECT_EQ(request(server.port(), "GET", "/healthz", "", {}, 2000).status, 0);
    // ...and the run it holds is verified, committed and answered.
    ::kill(workers[0], SIGCONT);
    client.join();
    EXPECT_EQ(answer.status, 201) << answer.body;
    EXPECT_EQ(server.terminate(), 0) << server.output();
    ServerProcess again(database(), {});
    ASSERT_TRUE(again.started()) << again.output();
    const Response stored = request(again.port(), "GET", "/api/v1/runs/" + jsonField(answer.body, "id").value_or("0") + "/replay");
    EXPECT_EQ(stored.status, 200);
    EXPECT_TRUE(stored.body == games[0].bytes);
}

INSTANTIATE_TEST_SUITE_P(Engines, BoardFaults, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

class TwoServers : public EngineTest {};

TEST_P(TwoServers, ShareOnePostgresqlDatabase) {
    const std::vector<Game> games = dialupGames(5);
    ServerProcess a(database(), {"--runs-per-minute", "0"});
    ServerProcess b(database(), {"--runs-per-minute", "0"});
    ASSERT_TRUE(a.started()) << a.output();
    ASSERT_TRUE(b.started()) << b.output();
    // One new name claimed through both servers at once by two players: one wins.
    std::atomic<int> created{0};
    std::atomic<int> conflicts{0};
    std::vector<std::thread> claims;
    for (int i = 0; i < 2; ++i) {
        claims.emplace_back([&, i] {
            const Response r = submit(i == 0 ? a.port() : b.port(), "Contested",
                                      "claim-token-" + std::to_string(i) + "-xxxxx", games[0].bytes);
            (r.status == 201 ? created : conflicts) += r.status == 201 || r.status == 409 ? 1 : 0;
        });
    }
    for (auto& t : claims) t.join();
    EXPECT_EQ(created.load(), 1);
    EXPECT_EQ(conflicts.load(), 1);
    Load load({a.port(), b.port()}, games, 6, 12);
    load.join();
    const auto acknowledged = load.acknowledged();
    EXPECT_EQ(acknowledged.size(), 72u);
    expectAllThere(a.port(), acknowledged, true);
    EXPECT_EQ(request(a.port(), "GET", "/api/v1/boards/dialup?limit=1000").body,
              request(b.port(), "GET", "/api/v1/boards/dialup?limit=1000").body);
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoServers, ::testing::Values("postgresql"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
