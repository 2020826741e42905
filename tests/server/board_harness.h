// SPDX-License-Identifier: MIT
// What the board's tests share: games made by the built-in player as
// replay files, a velno-board process on a free local port, a throwaway
// PostgreSQL cluster, and a small HTTP client.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/common/replay.h"

namespace boardtest {

// A whole game of the built-in player: the replay and its file's bytes.
struct Game {
    Replay replay;
    std::string bytes;
};
Game botGame(int32_t course, uint32_t seed);
// The same game cut after `ticks` ticks, its footer as it was there.
Game cutGame(int32_t course, uint32_t seed, long long ticks);
// Encodes `replay` (its CRC made right).
std::string encode(const Replay& replay);

struct Response {
    int status = 0;  // 0: no answer (connection closed or failed)
    std::string body;
    std::map<std::string, std::string> headers;  // lower-case names
};

// One request on a fresh connection to 127.0.0.1:port.
Response request(uint16_t port, const std::string& method, const std::string& target,
                 const std::string& body = "", const std::map<std::string, std::string>& headers = {},
                 int timeoutMs = 20000);
// A run: POST /api/v1/runs?name=NAME (URL-encoded here) with the token.
Response submit(uint16_t port, const std::string& name, const std::string& token,
                const std::string& bytes, const std::string& extraQuery = "");
std::string urlEncode(const std::string& text);

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// velno-board started with `args` (and --listen 127.0.0.1:0); the port is
// read from its first line.
class ServerProcess {
public:
    ServerProcess(const std::string& database, std::vector<std::string> args = {});
    ~ServerProcess();
    uint16_t port() const { return port_; }
    pid_t pid() const { return pid_; }
    bool started() const { return port_ != 0; }
    // SIGTERM and wait: the exit status (-1 if it did not end in `ms`).
    int terminate(int ms = 20000);
    void kill9();
    std::string output() const;

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string log_;
};

// A PostgreSQL cluster in a temporary folder, as an unprivileged user when
// run as root, listening only on a socket in that folder.
class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    // Empty when PostgreSQL could not be found (why in skipReason()).
    const std::string& url() const { return url_; }
    const std::string& skipReason() const { return skip_; }
    // Why a cluster of an installed PostgreSQL could not be made.
    const std::string& failure() const { return failure_; }
    // A fresh database in the cluster; its URL.
    std::string newDatabase(const std::string& name);

private:
    std::string bin_;
    std::string dir_;
    std::string url_;
    std::string skip_;
    std::string failure_;
    std::vector<std::string> prefix_;
    bool running_ = false;
};

// The processes `pid` started (from any of its threads): a server's verifiers.
std::vector<pid_t> childrenOf(pid_t pid);

std::optional<std::string> jsonField(const std::string& json, const std::string& key);

}  // namespace boardtest
