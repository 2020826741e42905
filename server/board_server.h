// SPDX-License-Identifier: MIT
// velno-board's HTTP server: the API of the high-score board (version 1),
// its limits, and optionally the web page's static files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velno::board {

struct ServerConfig {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;  // 0: any free port (printed)
    std::string database;  // sqlite:PATH or postgresql://...
    std::string site;      // folder of the web page, or empty
    std::string program;   // this executable, started again as a verifier
    int runsPerMinute = 30;        // per address; 0: no limit
    int verifiers = 0;             // 0: one per core
    int ioThreads = 2;
    std::size_t maxBody = 1u << 20;     // bytes of a replay
    std::size_t maxHeader = 8192;       // bytes of a request's header
    uint64_t maxTicks = 500000;         // ticks of one verified game (5 hours of play)
    int verifyTimeoutMs = 10000;        // wall time of one verification
    int headerTimeoutMs = 10000;        // to receive a header (and between requests)
    int bodyTimeoutMs = 30000;          // to receive a body
    int queueLimit = 256;               // runs waiting for a verifier
    int boardCacheMs = 1000;            // how long a board's answer is kept (0: never)
};

// Runs the server until SIGTERM or SIGINT; then it takes no new connection,
// finishes and answers the requests it has (runs in verification are
// committed), and returns 0. Returns 1 with a message on standard error if
// it cannot start.
int runServer(const ServerConfig& config);

}  // namespace velno::board
