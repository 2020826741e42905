// SPDX-License-Identifier: MIT
// Load on velno-board servers on 127.0.0.1: N clients, each on its own
// kept-alive connection, sending for a while either verified runs (games of
// the built-in player on every course) or board reads; prints requests a
// second, the latency's p50 and p99, and the answers by status.
//
//   board_load --ports 8080[,8081] --clients N --seconds S --mode submit|read
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "shell/common/replay.h"
#include "shell/common/runner.h"
#include "shell/sim/simulation.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    std::vector<uint16_t> ports;
    int clients = 1;
    double seconds = 5;
    std::string mode = "submit";
    std::string tag = "b";
    // Arguments are read in flag-value pairs, so a trailing flag without a value is ignored and an
    // unknown flag is skipped along with its value. A non-numeric value makes std::stoi or
    // std::stod throw, and main does not catch that.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--ports") {
            std::size_t start = 0;
            // Splits the list on commas. For "8080,8081", the first piece is substr(0, 4) = "8080"
            // and start moves to 5; find then returns npos, so the substr takes the rest, "8081",
            // and the loop breaks. An empty piece, as after a trailing comma, makes stoi throw.
            while (start <= value.size()) {
                const std::size_t comma = value.find(',', start);
                ports.push_back(static_cast<uint16_t>(std::stoi(value.substr(start, comma - start))));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (arg == "--clients") {
            clients = std::stoi(value);
        } else if (arg == "--seconds") {
            seconds = std::stod(value);
        } else if (arg == "--mode") {
            mode = value;
        } else if (arg == "--tag") {
            tag = value;
        }
    }
    // Exit code 2 covers three cases: no port, fewer than one client, or a mode other than the two
    // accepted.
    if (ports.empty() || clients < 1 || (mode != "submit" && mode != "read")) {
        std::fprintf(stderr, "usage: board_load --ports P[,P] --clients N --seconds S --mode submit|read [--tag T]\n");
        return 2;
    }
    // Typical games: the built-in player's, on every course.
    std::vector<std::string> games;
    uint64_t ticks = 0;
    // Sixteen games, with seed % COURSE_COUNT picking the course. Seed 1 gets course 1 and seed 4
    // gets course 0, so each of the four courses gets four seeds.
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        SimOptions options;
        options.course = static_cast<int32_t>(seed % COURSE_COUNT);
        options.seed = seed;
        options.bot = true;
        std::vector<InputRun> runs;
        runSimulation(options, nullptr, nullptr, &runs);
        // The replay is read from the process's runner after each simulation and encoded as the
        // body that submit requests post.
        const Replay replay = velno::gameRunner().recording();
        ticks += replay.ticks;
        games.push_back(encodeReplay(replay));
    }
    // Indexed by (k + c) % 4, so read requests cycle through these four boards.
    const char* courses[] = {"dialup", "isdn", "adsl", "hikari"};

    // These totals are shared by all threads, and each thread adds to them only once, under the
    // mutex, after its own loop ends.
    std::mutex mutex;
    std::vector<double> latencies;
    std::map<int, long> statuses;
    long failures = 0;
    // There is one deadline for every client. A request started before it still completes, so the
    // run can outlast it by one request per client.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            std::map<int, long> myStatuses;
            long myFailures = 0;
            net::io_context ioc;
            std::unique_ptr<beast::tcp_stream> stream;
            beast::flat_buffer buffer;
            // Clients are spread round-robin over the ports. With two ports, clients 0 and 2 use
            // the first and client 1 uses the second.
            const uint16_t port = ports[static_cast<std::size_t>(c) % ports.size()];
            const std::string token = "bench-token-" + tag + "-" + std::to_string(c) + "-xxxxxxxx";
            // k counts every attempt, failed ones included, and drives the name, game and board
            // choices below.
            for (long k = 0; Clock::now() < end; ++k) {
                try {
                    // Connects on first use and again after any reset. The buffer is cleared so
                    // that bytes left from the old connection are not parsed as the next response.
                    if (!stream) {
                        stream = std::make_unique<beast::tcp_stream>(ioc);
                        stream->connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
                        buffer.clear();
                    }
                    http::request<http::string_body> req;
                    req.version(11);
                    req.set(http::field::host, "127.0.0.1");
                    if (mode == "submit") {
                        req.method(http::verb::post);
                        // Each client cycles through five names. With tag b, client 3 at k = 7
                        // posts as "b-3-2".
                        req.target("/api/v1/runs?name=" + tag + "-" + std::to_string(c) + "-" + std::to_string(k % 5));
                        req.set(http::field::authorization, "Bearer " + token);
                        req.set(http::field::content_type, "application/octet-stream");
                        // Adding c staggers clients so they start on different games of the
                        // sixteen.
                        req.body() = games[static_cast<std::size_t>(k + c) % games.size()];
                    } else {
                        req.method(http::verb::get);
                        req.target(std::string("/api/v1/boards/") + courses[(k + c) % 4] + "?limit=20");
                    }
                    req.prepare_payload();
                    // Latency covers only writing the request and reading its response, not
                    // connecting.
                    const auto began = Clock::now();
                    http::write(*stream, req);
                    http::response<http::string_body> res;
                    http::read(*stream, buffer, res);
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                    // Every parsed response counts here by its status, including 4xx and 5xx,
                    // rather than as a failure.
                    ++myStatuses[static_cast<int>(res.result_int())];
                    if (!res.keep_alive()) stream.reset();
                } catch (const std::exception&) {
                    ++myFailures;
                    stream.reset();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            for (const auto& [s, n] : myStatuses) statuses[s] += n;
            failures += myFailures;
        });
    }
    for (auto& t : threads) t.join();
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        // Nearest-rank percentile: index floor(q × n), clamped to the last element. With 1000
        // samples, p99 is the element at index 990; with no samples, the result is 0.
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(q * latencies.size()))];
    };
    // The rate divides by the requested seconds, not by the measured run time.
    std::printf("%-6s clients %3d servers %zu: %8.0f requests/s  p50 %7.2f ms  p99 %7.2f ms  answers",
                mode.c_str(), clients, ports.size(), static_cast<double>(latencies.size()) / seconds,
                at(0.50), at(0.99));
    for (const auto& [s, n] : statuses) std::printf(" %d:%ld", s, n);
    if (failures) std::printf(" failed:%ld", failures);
    // Integer average over the sixteen games, so the divisor is never zero.
    std::printf("  (games of %llu ticks on average)\n", static_cast<unsigned long long>(ticks / games.size()));
    return 0;
}
