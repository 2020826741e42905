// SPDX-License-Identifier: MIT
#include "tests/server/board_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/common/runner.h"
#include "shell/sim/simulation.h"

// Handed to posix_spawnp, so each child runs with the test's environment.
extern char** environ;

namespace boardtest {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// Runs the simulation with the bot playing. The replay is read from
// velno::gameRunner().recording() afterwards, and SimResult is not used. The bytes are that replay
// encoded as a client would send it.
Game botGame(int32_t course, uint32_t seed) {
    SimOptions options;
    options.course = course;
    options.seed = seed;
    options.bot = true;
    std::vector<InputRun> runs;
    const SimResult result = runSimulation(options, nullptr, nullptr, &runs);
    Game game;
    game.replay = velno::gameRunner().recording();
    game.bytes = encodeReplay(game.replay);
    (void)result;
    return game;
}

// Like botGame, but maxTicks stops the simulation early. For example, 1000 ticks gives a replay
// that ends before its game over.
Game cutGame(int32_t course, uint32_t seed, long long ticks) {
    SimOptions options;
    options.course = course;
    options.seed = seed;
    options.bot = true;
    options.maxTicks = ticks;
    std::vector<InputRun> runs;
    runSimulation(options, nullptr, nullptr, &runs);
    Game game;
    game.replay = velno::gameRunner().recording();
    game.bytes = encodeReplay(game.replay);
    return game;
}

std::string encode(const Replay& replay) { return encodeReplay(replay); }

// Leaves only ASCII letters, digits and -_.~ as they are; every other byte becomes %XX. A space
// becomes %20, and each byte of a multi-byte UTF-8 character is escaped separately.
std::string urlEncode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            // Four bytes: '%', two hex digits and the terminating NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// One HTTP/1.1 exchange on a fresh connection to 127.0.0.1. timeoutMs bounds the connect, write
// and read together. Any exception, such as a refused connection, a timeout or a bad answer,
// leaves status 0, which tests read as a server not answering.
Response request(uint16_t port, const std::string& method, const std::string& target,
                 const std::string& body, const std::map<std::string, std::string>& headers,
                 int timeoutMs) {
    Response out;
    try {
        net::io_context ioc;
        beast::tcp_stream stream(ioc);
        stream.expires_after(std::chrono::milliseconds(timeoutMs));
        stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        http::request<http::string_body> req{http::string_to_verb(method), target, 11};
        req.set(http::field::host, "127.0.0.1");
        for (const auto& [k, v] : headers) req.set(k, v);
        // A POST always gets a body, even an empty one, so Content-Length: 0 is sent.
        if (!body.empty() || method == "POST") {
            req.body() = body;
            req.prepare_payload();
        }
        // Connection: close, so no state carries over between calls.
        req.keep_alive(false);
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        // Raises the body limit to 64 MiB so large replays can be read back whole.
        parser.body_limit(64u << 20);
        http::read(stream, buffer, parser);
        const auto& res = parser.get();
        out.status = static_cast<int>(res.result_int());
        out.body = res.body();
        for (const auto& field : res) {
            std::string name(field.name_string());
            // Header names are lowercased, so tests look them up in lowercase whatever case the
            // server used.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.headers[name] = std::string(field.value());
        }
    } catch (const std::exception&) {
        // When the failure came before a status was read, the result is status 0 with an empty
        // body.
        if (out.status == 0) out.body.clear();
    }
    return out;
}

Response submit(uint16_t port, const std::string& name, const std::string& token,
                const std::string& bytes, const std::string& extraQuery) {
    std::map<std::string, std::string> headers{{"Content-Type", "application/octet-stream"}};
    // With an empty token no Authorization header is sent at all, which is the server's 401 "no
    // token" case.
    if (!token.empty()) headers["Authorization"] = "Bearer " + token;
    // extraQuery is appended unencoded, so callers start it with '&'.
    return request(port, "POST", "/api/v1/runs?name=" + urlEncode(name) + extraQuery, bytes, headers);
}

TempDir::TempDir() {
    char pattern[] = "/tmp/velno-board-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {

// Opens the log as the child's stdout in append mode and duplicates it onto stderr, so both
// streams land in one file. argv points into a copy because posix_spawnp takes non-const char*.
// Returns the pid, or -1 if spawning fails.
int spawn(const std::vector<std::string>& args, const std::string& logPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Polls every 10 ms without blocking. Returns the exit code, or 128 + the signal number when a
// signal ended the process (SIGKILL gives 137). Returns -1 once ms have passed and -2 if waitpid
// fails.
int waitFor(pid_t pid, int ms) {
    for (int waited = 0;; waited += 10) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -2;
        if (waited >= ms) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a helper program to completion, waiting at most 120 s.
int run(const std::vector<std::string>& args, const std::string& logPath) {
    const int pid = spawn(args, logPath);
    if (pid < 0) return -1;
    return waitFor(pid, 120000);
}

}  // namespace

// The server is told to listen on port 0, and the port it got is read from its log. The log is
// polled up to 1000 times, 10 ms apart, about 10 s in all.
ServerProcess::ServerProcess(const std::string& database, std::vector<std::string> args) {
    static int counter = 0;
    // The test program's pid and a counter keep log names apart, across servers and across test
    // programs.
    log_ = "/tmp/velno-board-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".log";
    std::vector<std::string> all = {VELNO_BOARD_PROGRAM, "--listen", "127.0.0.1:0", "--db", database};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = spawn(all, log_);
    if (pid_ < 0) return;
    for (int i = 0; i < 1000 && port_ == 0; ++i) {
        const std::string text = readFile(log_);
        const std::size_t at = text.find("listening on http://127.0.0.1:");
        if (at != std::string::npos) {
            port_ = static_cast<uint16_t>(std::atoi(text.c_str() + at + 30));
            break;
        }
        int status = 0;
        // A server that exits before listening is reaped here, and port_ stays 0.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServerProcess::~ServerProcess() {
    // Still running: force the process down and reap it, so no server outlives its test.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitFor(pid_, 10000);
    }
    std::remove(log_.c_str());
}

// pid_ is cleared only when the process was reaped, so after a timeout (-1) the destructor still
// kills it.
int ServerProcess::terminate(int ms) {
    if (pid_ <= 0) return -2;
    ::kill(pid_, SIGTERM);
    const int status = waitFor(pid_, ms);
    if (status != -1) pid_ = -1;
    return status;
}

void ServerProcess::kill9() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitFor(pid_, 10000);
    // Cleared after the wait, so the destructor does not signal the pid again.
    pid_ = -1;
}

std::string ServerProcess::output() const { return readFile(log_); }

PgCluster::PgCluster() {
    // Looks for initdb in these install folders and keeps the first that is executable.
    for (const char* candidate : {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin",
                                  "/usr/lib/postgresql/17/bin"}) {
        if (::access((std::string(candidate) + "/initdb").c_str(), X_OK) == 0) {
            bin_ = candidate;
            break;
        }
    }
    if (bin_.empty()) {
        skip_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb): `make deps-board`";
        return;
    }
    char pattern[] = "/tmp/velno-board-pg-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) {
        failure_ = "cannot make a temporary folder";
        return;
    }
    dir_ = made;
    std::vector<std::string>& prefix = prefix_;
    // When running as root, the cluster's folder is given to nobody and every PostgreSQL command
    // is prefixed with runuser.
    if (::geteuid() == 0) {
        // PostgreSQL refuses to run as root: the cluster belongs to nobody.
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr || ::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            failure_ = "running as root and cannot give the cluster's folder to 'nobody'";
            return;
        }
        prefix = {"runuser", "-u", "nobody", "--"};
    }
    // Puts the runuser prefix, if any, before a command.
    auto with = [&](std::vector<std::string> args) {
        std::vector<std::string> all = prefix;
        all.insert(all.end(), args.begin(), args.end());
        return all;
    };
    // The log goes where the cluster's user may write.
    if (run(with({bin_ + "/initdb", "-D", dir_ + "/data", "-A", "trust", "-U", "postgres",
                  "--no-sync", "-E", "UTF8", "--locale=C.UTF-8"}),
            "/dev/null") != 0) {
        failure_ = "initdb failed in " + dir_;
        return;
    }
    // An empty listen_addresses means the cluster is reached only through its Unix socket in dir_,
    // as port 5432. -w waits until the cluster accepts connections.
    if (run(with({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-w", "-l", dir_ + "/data/server.log", "-o",
                  "-k " + dir_ + " -c listen_addresses= -p 5432 -c fsync=off -c max_connections=200",
                  "start"}),
            "/dev/null") != 0) {
        failure_ = "pg_ctl start failed in " + dir_;
        return;
    }
    running_ = true;
    // With host set to a folder, the connection goes through the socket there.
    url_ = "postgresql:///postgres?host=" + dir_ + "&port=5432&user=postgres";
}

PgCluster::~PgCluster() {
    if (running_) {
        std::vector<std::string> all = prefix_;
        for (const std::string& a : {bin_ + "/pg_ctl", std::string("-D"), dir_ + "/data", std::string("-m"),
                                     std::string("immediate"), std::string("-w"), std::string("stop")}) {
            all.push_back(a);
        }
        run(all, "/dev/null");
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

// Creates the database over the cluster's socket and returns its URL, or "" when createdb fails.
std::string PgCluster::newDatabase(const std::string& name) {
    std::vector<std::string> all = prefix_;
    for (const std::string& a : {bin_ + "/createdb", std::string("-h"), dir_, std::string("-p"),
                                 std::string("5432"), std::string("-U"), std::string("postgres"), name}) {
        all.push_back(a);
    }
    if (run(all, "/dev/null") != 0) return "";
    return "postgresql:///" + name + "?host=" + dir_ + "&port=5432&user=postgres";
}

std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code ec;
    // Each thread's children file lists the direct child pids started from that thread, so all
    // tasks are read.
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child = 0; in >> child;) children.push_back(child);
    }
    return children;
}

// Parses without throwing and returns nullopt for text that is not a JSON object or lacks the key.
// A non-string value comes back as its JSON text, so an id 42 becomes "42".
std::optional<std::string> jsonField(const std::string& text, const std::string& key) {
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object() || !value.contains(key)) return std::nullopt;
    const auto& field = value[key];
    return field.is_string() ? field.get<std::string>() : field.dump();
}

}  // namespace boardtest
