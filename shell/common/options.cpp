// SPDX-License-Identifier: MIT
#include "shell/common/options.h"

#include <cerrno>
#include <cstdlib>

#include "shell/common/board_settings.h"
#include "shell/common/language.h"

#include "velno_version.h"

namespace velno {
namespace {

// The usage: the command lines of the build, the game's options, then the
// board's and the language's where the build has them.
const char SYNOPSIS[] =
    "usage: velno [--scale N] [--seed N] [--demo [--course N]]\n"
    "       velno [--scale N] --replay FILE | FILE.vrp\n"
    "       velno --version | --help\n";

// Replaces SYNOPSIS as the first block of the usage when the build has a board, adding the lines
// for --daily, --board, --name and --submit.
const char BOARD_SYNOPSIS[] =
    "usage: velno [--scale N] [--daily | --seed N] [--board URL] [--name NAME]\n"
    "       velno [--scale N] [--seed N] [--board URL] --demo [--course N]\n"
    "       velno [--scale N] [--board URL] --replay FILE | FILE.vrp\n"
    "       velno --submit [--board URL] [--name NAME]\n"
    "       velno --version | --help\n";

// Always follows the synopsis; the ranges it names match the bounds parseOptions hands to
// parseNumber (course 0 to 3).
const char GAME_OPTIONS[] =
    "  --scale N    show the game N times its size (default: the largest that fits)\n"
    "  --demo       let the built-in player play one game; any other key ends it\n"
    "  --course N   the course of the demo: 0 dial-up, 1 ISDN, 2 ADSL, 3 hikari\n";

// Used instead of REPLAY_OPTION_WITH_CONTROLS when the playback takes no keys.
const char REPLAY_OPTION[] = "  --replay F   watch a recorded game again; Escape ends it\n";

// The keys of a playback, where the build has them (shell/common/playback.h).
const char REPLAY_OPTION_WITH_CONTROLS[] =
    "  --replay F   watch a recorded game again: Space pauses and resumes, Right\n"
    "               and Left (or . and ,) step a tick on and back, PageDown and\n"
    "               PageUp go 10 s on and back, Home and End to the start and the\n"
    "               end, + and - play faster and slower (1/4 to 8 times), and\n"
    "               Escape ends it\n";

// The range shown is exactly what parseSeed accepts: everything up to UINT32_MAX.
const char SEED_OPTION[] =
    "  --seed N     seed the game's random source with N (0 to 4294967295) instead\n"
    "               of the clock: the same game again\n";

const char BOARD_OPTIONS[] =
    "  --daily      play the day's challenge (UTC) on the course chosen: the day's\n"
    "               game, the same for every player\n"
    "  --board URL  send your finished games to the high-score board at URL\n"
    "               (http:// or https://); remembered as URL= in [BOARD] of VELNO.INI\n"
    "  --name NAME  your name on the board, 1 to 16 characters (default: your login\n"
    "               name); remembered as NAME= in [BOARD]\n"
    "  --submit     send the games waiting in the outbox now and print each answer\n";

// Appended last, after the language option, and only with a board.
const char BOARD_CLOSING[] =
    "With a board set, each finished game goes to the outbox folder beside the\n"
    "replays and is sent in the background; what could not be sent waits there.\n";

// The language option, where the build has it.
const char* const LANGUAGE_USAGE =
    "  --lang L     the texts in Japanese (ja, the original) or English (en), whatever\n"
#ifdef _WIN32
    "               the user's display language says\n";
#else
    "               the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) says\n";
#endif

// Accepts a whole decimal number from low to high and writes `out` only on success, so a failed
// parse leaves the default in the Options field. The text is refused when strtol overflows
// (errno), reads no digits (end still at the start), stops before the end ("3x" stops at 'x'), or
// yields a value outside the range.
bool parseNumber(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    // strtol sets errno only on failure, so a value left over from an earlier call would otherwise
    // reject a good number.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Requiring a digit first turns away a leading '-' or space, which strtoull would take: it would
// turn "-1" into a huge value. It also makes an end-equals-start check needless.
bool parseSeed(const std::string& text, uint32_t& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // strtoull reads values past 32 bits without error, so "4294967296" is refused here by the
    // comparison, not through errno.
    if (errno != 0 || *end != '\0' || value > UINT32_MAX) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& options, int& exitCode,
                  std::string& message, BoardOptions board, LanguageOptions languages,
                  ReplayControls controls) {
    const bool withBoard = board == BoardOptions::Available;
    const bool withLanguages = languages == LanguageOptions::Available;
    // The usage is assembled once, before the loop, so --help and every error show the same text.
    // The order is: synopsis, game options, replay, seed, then the board's options, the language's
    // and the board's closing lines.
    std::string usage = withBoard ? BOARD_SYNOPSIS : SYNOPSIS;
    usage += GAME_OPTIONS;
    usage += controls == ReplayControls::Available ? REPLAY_OPTION_WITH_CONTROLS : REPLAY_OPTION;
    usage += SEED_OPTION;
    if (withBoard) usage += BOARD_OPTIONS;
    if (withLanguages) usage += LANGUAGE_USAGE;
    if (withBoard) usage += BOARD_CLOSING;
    // Each error puts "velno: " before its line and the usage after it, and sets exit code 2. It
    // returns false so a branch can end the parse with `return bad(...)`.
    auto bad = [&](const std::string& line) {
        message = "velno: " + line + "\n" + usage;
        exitCode = 2;
        return false;
    };
    // Tracked apart from options.course, whose default is 0, because "--course 0" could not
    // otherwise be told from no --course at all.
    bool courseGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--course" || arg == "--scale") {
            // Checked before `++i`, so an option given last never reads past the end of `args`.
            if (i + 1 >= args.size()) return bad(arg + " needs a number");
            const bool course = arg == "--course";
            courseGiven = courseGiven || course;
            // Taking the value with `++i` skips it, so the loop never reads a number as an option.
            const std::string& value = args[++i];
            const bool ok = course ? parseNumber(value, 0, 3, options.course)
                                   : parseNumber(value, 1, 16, options.scale);
            if (!ok) return bad("bad value for " + arg + ": " + value);
        } else if (arg == "--seed") {
            if (i + 1 >= args.size()) return bad("--seed needs a number");
            const std::string& value = args[++i];
            uint32_t seed = 0;
            if (!parseSeed(value, seed)) return bad("bad value for --seed: " + value);
            options.seed = seed;
        } else if (arg == "--replay") {
            if (i + 1 >= args.size()) return bad("--replay needs a file");
            // A second replay is refused whether the first came from --replay or from a bare file
            // name.
            if (!options.replay.empty()) return bad("one replay at a time");
            options.replay = args[++i];
        } else if (arg == "--daily" || arg == "--submit" || arg == "--board" ||
                   arg == "--name") {
            // Refused before the value is consumed, so "--board URL" in a build without a board
            // names --board as the fault.
            if (!withBoard) return bad(arg + " is not available in this build");
            if (arg == "--daily") {
                options.daily = true;
            } else if (arg == "--submit") {
                options.submit = true;
            } else {
                if (i + 1 >= args.size()) return bad(arg + (arg == "--board" ? " needs a URL" : " needs a name"));
                const std::string& value = args[++i];
                std::string reason;
                if (arg == "--board") {
                    if (!isBoardUrl(value, reason)) return bad("bad board address " + value + ": " + reason);
                    options.board = value;
                } else {
                    if (!isBoardName(value, reason)) return bad("bad name " + value + ": " + reason);
                    options.name = value;
                }
            }
        } else if (arg == "--lang") {
            if (!withLanguages) return bad("--lang is not available in this build");
            if (i + 1 >= args.size()) return bad("--lang needs a language: ja or en");
            const std::string& value = args[++i];
            options.language = languageFromName(value);
            if (!options.language) return bad("bad value for --lang: " + value + " (ja or en)");
        } else if (arg == "--version") {
            // Ends at once: arguments after --version (or --help) are not read, and the
            // cross-checks below do not run.
            message = "velno " VELNO_VERSION "\n";
            exitCode = 0;
            return false;
        } else if (arg == "--help" || arg == "-h") {
            message = usage;
            exitCode = 0;
            return false;
        } else if (!arg.empty() && arg[0] != '-') {
            if (!options.replay.empty()) return bad("one replay at a time");
            options.replay = arg;
        } else {
            return bad("unknown option " + arg);
        }
    }
    // These checks run after the loop, so the order in which options are given does not matter.
    if (options.demo && !options.replay.empty()) {
        return bad("--demo and --replay exclude each other");
    }
    // `seed` is an optional, so "--seed 0" still counts as given here.
    if (options.seed && !options.replay.empty()) {
        return bad("--seed and --replay exclude each other (a replay has its own seed)");
    }
    if (options.seed && options.daily) {
        return bad("--seed and --daily exclude each other (the day's challenge has its own seed)");
    }
    if (options.daily && (options.demo || !options.replay.empty())) {
        return bad("--daily is a game of the player's, not with --demo or --replay");
    }
    // A scale that was given is never 0, because parseNumber only accepts 1 to 16 for it. A
    // nonzero scale therefore means --scale was on the command line.
    if (options.submit && (options.demo || options.daily || !options.replay.empty() ||
                           options.scale != 0 || options.seed)) {
        return bad("--submit goes with --board and --name only");
    }
    if (courseGiven && !options.demo) {
        // Outside the demo the course is chosen in the course dialog.
        return bad("--course goes with --demo");
    }
    return true;
}

}  // namespace velno
