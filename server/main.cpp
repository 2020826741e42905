// SPDX-License-Identifier: MIT
// velno-board: the high-score board's server.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "server/board_server.h"
#include "server/verify.h"
#include "velno_version.h"

namespace {

// Printed after the message by usageError and on its own to standard output by --help;
// --verify-worker is not listed in it.
const char USAGE[] =
    "usage: velno-board --db sqlite:PATH | --db postgresql://... [--listen HOST:PORT]\n"
    "                   [--site DIR] [--runs-per-minute N] [--verifiers N]\n"
    "       velno-board --version\n"
    "\n"
    "  --listen HOST:PORT    where to take connections (default 127.0.0.1:8080; port 0:\n"
    "                        any free one, printed)\n"
    "  --db URL              sqlite:PATH (one file) or a PostgreSQL URL\n"
    "  --site DIR            also serve the web page's files from DIR\n"
    "  --runs-per-minute N   runs one address may send a minute (default 30; 0: no limit)\n"
    "  --verifiers N         games played back at once (default: one per core)\n"
    "  --max-body BYTES      the largest replay taken (default 1048576)\n"
    "  --max-ticks N         the longest game taken, in ticks (default 500000)\n"
    "  --header-timeout-ms N time to send a request's header, and to keep an idle\n"
    "                        connection (default 10000)\n"
    "  --body-timeout-ms N   time to send a request's body (default 30000)\n"
    "  --verify-timeout-ms N time to play one game back (default 10000)\n"
    "  --board-cache-ms N    how long a board's answer is reused (default 1000; a run\n"
    "                        this server takes renews it at once; 0: never reused)\n";

// Exits with status 2, which is kept apart from the 0 and 1 that runServer returns, so a caller
// can tell a bad command line from a server that failed to start.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "velno-board: %s\n%s", message.c_str(), USAGE);
    std::exit(2);
}

// Takes only plain decimal digits, with no sign or spaces, so lower bounds are left to the
// callers. The 18-digit cap keeps v below 10^18, so v * 10 cannot overflow long long. Leading
// zeros are accepted ("0080" gives 80). most is inclusive, and out is left untouched on failure.
bool parseNumber(const std::string& text, long long most, long long& out) {
    if (text.empty() || text.size() > 18) return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > most) return false;
    out = v;
    return true;
}

// readlink does not add a terminator, so the string is built from the returned length n; when the
// link cannot be read (n is -1), or yields nothing, argv0 is used as given.
std::string selfPath(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
    return argv0;
}

}  // namespace

// Options are handled left to right, so a repeated option's last value wins, and an invalid one
// exits at once through usageError.
int main(int argc, char** argv) {
    velno::board::ServerConfig config;
    bool worker = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        // Splits "--name=value" into a name and an inline value so both spellings compare the
        // same; arguments without a leading "--" (such as "-h") are never split.
        const std::size_t eq = arg.find('=');
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // An inline value wins; otherwise the next argument is taken and i is advanced so the loop
        // does not read it again as an option.
        auto next = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= argc) usageError(arg + " needs a value");
            return argv[++i];
        };
        long long n = 0;
        // --version and --help return before the later arguments are checked, and a value attached
        // to them ("--version=x") is ignored.
        if (arg == "--version") {
            std::printf("velno-board %s\n", VELNO_VERSION);
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--verify-worker") {
            // Parsing goes on after this flag so --max-ticks can still set the worker's limit.
            worker = true;
        } else if (arg == "--listen") {
            const std::string where = next();
            // The last colon splits host from port so an IPv6 host keeps its own colons:
            // "[::1]:9000" gives host "[::1]" and port 9000, then the brackets are removed below,
            // leaving "::1".
            const std::size_t colon = where.rfind(':');
            if (colon == std::string::npos || !parseNumber(where.substr(colon + 1), 65535, n)) {
                usageError("--listen takes HOST:PORT, e.g. 127.0.0.1:8080");
            }
            config.host = where.substr(0, colon);
            if (config.host.size() > 2 && config.host.front() == '[' && config.host.back() == ']') {
                config.host = config.host.substr(1, config.host.size() - 2);
            }
            config.port = static_cast<uint16_t>(n);
        } else if (arg == "--db") {
            config.database = next();
        } else if (arg == "--site") {
            config.site = next();
        } else if (arg == "--runs-per-minute") {
            if (!parseNumber(next(), 1000000, n)) usageError("--runs-per-minute takes a number");
            config.runsPerMinute = static_cast<int>(n);
        } else if (arg == "--verifiers") {
            // Zero is refused here, so the "one per core" default applies only when --verifiers is
            // absent.
            if (!parseNumber(next(), 256, n) || n < 1) usageError("--verifiers takes 1 to 256");
            config.verifiers = static_cast<int>(n);
        } else if (arg == "--max-body") {
            // 16ll << 20 is 16777216, the upper bound named in the message.
            if (!parseNumber(next(), 16ll << 20, n) || n < 64) {
                usageError("--max-body takes 64 to 16777216 bytes");
            }
            config.maxBody = static_cast<std::size_t>(n);
        } else if (arg == "--board-cache-ms") {
            if (!parseNumber(next(), 3600000, n)) usageError("--board-cache-ms takes 0 to 3600000");
            config.boardCacheMs = static_cast<int>(n);
        } else if (arg == "--header-timeout-ms" || arg == "--body-timeout-ms" ||
                   arg == "--verify-timeout-ms") {
            // The conditional expression below yields an lvalue, so one assignment stores n in
            // whichever of the three timeouts was named.
            if (!parseNumber(next(), 3600000, n) || n < 1) usageError(arg + " takes 1 to 3600000");
            (arg == "--header-timeout-ms"  ? config.headerTimeoutMs
             : arg == "--body-timeout-ms" ? config.bodyTimeoutMs
                                          : config.verifyTimeoutMs) = static_cast<int>(n);
        } else if (arg == "--max-ticks") {
            if (!parseNumber(next(), 100000000, n) || n < 1) usageError("--max-ticks takes 1 to 100000000");
            config.maxTicks = static_cast<uint64_t>(n);
        } else {
            usageError("unknown argument '" + arg + "'");
        }
    }
    // A verifier returns before the --db check and receives only the tick limit; the path in
    // config.program is filled in only for the server.
    if (worker) return velno::board::runVerifyWorker(config.maxTicks);
    if (config.database.empty()) usageError("--db is needed");
    config.program = selfPath(argv[0]);
    return velno::board::runServer(config);
}
