// SPDX-License-Identifier: MIT
#include "shell/common/options.h"

#include <cerrno>
#include <cstdlib>

#include "velno_version.h"

namespace velno {
namespace {

const char USAGE[] =
    "usage: velno [--scale N] [--demo [--course N] | --replay FILE | FILE.vrp]\n"
    "       velno --version | --help\n"
    "  --scale N    show the game N times its size (default: the largest that fits)\n"
    "  --demo       let the built-in player play one game; any other key ends it\n"
    "  --course N   the course of the demo: 0 dial-up, 1 ISDN, 2 ADSL, 3 hikari\n"
    "  --replay F   watch a recorded game again; Escape ends it\n";

bool parseNumber(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& options, int& exitCode,
                  std::string& message) {
    auto bad = [&](const std::string& line) {
        message = "velno: " + line + "\n" + USAGE;
        exitCode = 2;
        return false;
    };
    bool courseGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--course" || arg == "--scale") {
            if (i + 1 >= args.size()) return bad(arg + " needs a number");
            const bool course = arg == "--course";
            courseGiven = courseGiven || course;
            const std::string& value = args[++i];
            const bool ok = course ? parseNumber(value, 0, 3, options.course)
                                   : parseNumber(value, 1, 16, options.scale);
            if (!ok) return bad("bad value for " + arg + ": " + value);
        } else if (arg == "--replay") {
            if (i + 1 >= args.size()) return bad("--replay needs a file");
            if (!options.replay.empty()) return bad("one replay at a time");
            options.replay = args[++i];
        } else if (arg == "--version") {
            message = "velno " VELNO_VERSION "\n";
            exitCode = 0;
            return false;
        } else if (arg == "--help" || arg == "-h") {
            message = USAGE;
            exitCode = 0;
            return false;
        } else if (!arg.empty() && arg[0] != '-') {
            if (!options.replay.empty()) return bad("one replay at a time");
            options.replay = arg;
        } else {
            return bad("unknown option " + arg);
        }
    }
    if (options.demo && !options.replay.empty()) {
        return bad("--demo and --replay exclude each other");
    }
    if (courseGiven && !options.demo) {
        // Outside the demo the course is chosen in the course dialog.
        return bad("--course goes with --demo");
    }
    return true;
}

}  // namespace velno
