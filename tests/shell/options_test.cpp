// SPDX-License-Identifier: MIT
// The command line of the game.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/common/options.h"
#include "velno_version.h"

namespace {

// One command line and what parsing it must give, filled by position in the list below: args,
// proceed, exitCode, demo, course, scale, then replay and seed, which default to no replay and no
// seed.
struct OptionCase {
    std::vector<const char*> args;
    bool proceed;
    int exitCode;  // when not proceeding
    bool demo;
    int course;
    int scale;
    const char* replay = "";
    int64_t seed = -1;  // -1: none given
};

// Parameterised over the OptionCase list in the CommandLines instantiation; each entry becomes one
// Parse test named by caseName.
class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, Parse) {
    const OptionCase& c = GetParam();
    // parseOptions takes a vector of std::string, so the literal arguments are copied into one
    // before the call.
    const std::vector<std::string> args(c.args.begin(), c.args.end());
    velno::Options options;
    // Starts at -1, a value no case expects, so a refusal that sets no exit code fails the check
    // below.
    int exitCode = -1;
    std::string message;
    const bool proceed = velno::parseOptions(args, options, exitCode, message);
    // ASSERT, not EXPECT, because the remaining checks depend on whether parsing went on; the
    // message is printed to show why it did or did not.
    ASSERT_EQ(proceed, c.proceed) << message;
    if (!proceed) {
        EXPECT_EQ(exitCode, c.exitCode);
        // Help and a mistake both show the usage; a mistake says what is wrong first.
        EXPECT_NE(message.find("usage: velno"), std::string::npos);
        // rfind(..., 0) == 0 tests for a prefix: a mistake (exit 2) must begin with "velno: ", and
        // help (exit 0) must not.
        EXPECT_EQ(message.rfind("velno: ", 0) == 0, c.exitCode != 0) << message;
        return;
    }
    // A command line that lets the game go on produces no message at all.
    EXPECT_EQ(message, "");
    EXPECT_EQ(options.demo, c.demo);
    EXPECT_EQ(options.course, c.course);
    EXPECT_EQ(options.scale, c.scale);
    EXPECT_EQ(options.replay, c.replay);
    // An absent seed maps to -1, the case's default; the value goes through int64_t braced
    // initialisation, so 4294967295 is compared whole.
    EXPECT_EQ(options.seed ? int64_t{*options.seed} : -1, c.seed);
}

// A case's name: its command line, "--" dropped from options and other
// characters that are no letter or digit made '_' ("--scale 2x": scale_2x).
std::string caseName(const ::testing::TestParamInfo<OptionCase>& info) {
    std::string name;
    for (std::string_view arg : info.param.args) {
        // Only a leading "--" is stripped, so "-x" keeps its dash and becomes "_x".
        if (arg.substr(0, 2) == "--") arg.remove_prefix(2);
        if (!name.empty()) name += '_';
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127, such as those
        // of "ありす"; in the default C locale each such byte becomes '_'.
        for (char ch : arg) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    // An empty command line would give an empty test name, so it is named "none"; every case's
    // name must stay distinct because gtest rejects duplicate parameter names.
    return name.empty() ? "none" : name;
}

// --version prints the name and version alone on stdout and ends at once.
TEST(OptionsVersion, PrintsNameAndVersion) {
    velno::Options options;
    int exitCode = -1;
    std::string message;
    // --version ends parsing even after another valid option, and parseOptions returns false so
    // the game does not start.
    EXPECT_FALSE(velno::parseOptions({"--demo", "--version"}, options, exitCode, message));
    // VELNO_VERSION is pasted by literal concatenation, so the message must be exactly the name, a
    // space, the version and one newline.
    EXPECT_EQ(message, "velno " VELNO_VERSION "\n");
    EXPECT_EQ(exitCode, 0);
}

// The usage lists a playback's keys only where the build's playback takes them.
TEST(OptionsUsage, ReplayKeysWhereThePlaybackTakesThem) {
    // The same help is asked for twice, with playback controls unavailable and then available, to
    // compare the two usages.
    for (const bool controls : {false, true}) {
        velno::Options options;
        int exitCode = -1;
        std::string help;
        // The trailing arguments choose what the build offers: no board, no language, and playback
        // controls only when `controls` is true.
        velno::parseOptions({"--help"}, options, exitCode, help, velno::BoardOptions::Unavailable,
                            velno::LanguageOptions::Unavailable,
                            controls ? velno::ReplayControls::Available
                                     : velno::ReplayControls::Unavailable);
        EXPECT_EQ(exitCode, 0);
        EXPECT_NE(help.find("--replay F   watch a recorded game again"), std::string::npos) << help;
        EXPECT_NE(help.find("Escape ends it"), std::string::npos) << help;
        // PageDown, one of the playback keys, appears in the usage exactly when the controls are
        // available.
        EXPECT_EQ(help.find("PageDown") != std::string::npos, controls) << help;
        EXPECT_LT(help.find("  --replay F"), help.find("  --seed N")) << help;
        // Walks the usage line by line and checks that each line, without its newline, is at most
        // 80 characters.
        std::size_t start = 0;
        while (start < help.size()) {
            const std::size_t end = help.find('\n', start);
            EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
            start = end + 1;
        }
    }
}

// From these cases: --course is taken only with --demo, and only from 0 to 3; --scale needs a
// whole number of at least 1, up to at least 16; --seed takes unsigned decimal values from 0 to
// 4294967295, without a sign; a bare path is one replay, and it cannot be combined with another
// path, --demo, --course or --seed.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Options,
    ::testing::Values(OptionCase{{}, true, 0, false, 0, 0},
                      OptionCase{{"--demo"}, true, 0, true, 0, 0},
                      OptionCase{{"--demo", "--course", "3", "--scale", "2"}, true, 0, true, 3, 2},
                      OptionCase{{"--course", "1", "--demo"}, true, 0, true, 1, 0},
                      OptionCase{{"--scale", "16"}, true, 0, false, 0, 16},
                      OptionCase{{"--help"}, false, 0, false, 0, 0},
                      OptionCase{{"--course", "2"}, false, 2, false, 0, 0},
                      OptionCase{{"--demo", "--course", "4"}, false, 2, false, 0, 0},
                      OptionCase{{"--demo", "--course", "-1"}, false, 2, false, 0, 0},
                      OptionCase{{"--scale", "0"}, false, 2, false, 0, 0},
                      OptionCase{{"--scale", "2x"}, false, 2, false, 0, 0},
                      OptionCase{{"--scale"}, false, 2, false, 0, 0},
                      OptionCase{{"--fullscreen"}, false, 2, false, 0, 0},
                      OptionCase{{"--replay", "best.vrp", "--scale", "2"}, true, 0, false, 0, 2,
                                 "best.vrp"},
                      OptionCase{{"--replay"}, false, 2, false, 0, 0},
                      OptionCase{{"--demo", "--replay", "best.vrp"}, false, 2, false, 0, 0},
                      OptionCase{{"--replay", "best.vrp", "--course", "1"}, false, 2, false, 0,
                                 0},
                      // A replay opened with the game, or dropped on it, comes alone.
                      OptionCase{{"C:\\Games\\replays\\HIKARI-best.vrp"}, true, 0, false, 0, 0,
                                 "C:\\Games\\replays\\HIKARI-best.vrp"},
                      OptionCase{{"a.vrp", "b.vrp"}, false, 2, false, 0, 0},
                      OptionCase{{"--replay", "a.vrp", "b.vrp"}, false, 2, false, 0, 0},
                      OptionCase{{"--demo", "a.vrp"}, false, 2, false, 0, 0},
                      OptionCase{{"-x"}, false, 2, false, 0, 0},
                      // A seed of the player's game or the demo, never of a replay.
                      OptionCase{{"--seed", "0"}, true, 0, false, 0, 0, "", 0},
                      OptionCase{{"--seed", "4294967295"}, true, 0, false, 0, 0, "", 4294967295},
                      OptionCase{{"--demo", "--seed", "17", "--course", "3"}, true, 0, true, 3, 0,
                                 "", 17},
                      OptionCase{{"--seed", "4294967296"}, false, 2, false, 0, 0},
                      OptionCase{{"--seed", "-1"}, false, 2, false, 0, 0},
                      OptionCase{{"--seed", "+5"}, false, 2, false, 0, 0},
                      OptionCase{{"--seed", "5x"}, false, 2, false, 0, 0},
                      OptionCase{{"--seed"}, false, 2, false, 0, 0},
                      OptionCase{{"--seed", "5", "best.vrp"}, false, 2, false, 0, 0}),
    caseName);

// The board's options, in a build that has the board (the Linux game), and
// refused as not available where it has not (the Windows game).
struct BoardCase {
    std::vector<const char*> args;
    bool proceed;
    // Fields left out of a case keep these defaults, so a refused case only needs args, proceed
    // and the start of its mistake.
    bool daily = false;
    bool submit = false;
    const char* board = "";
    const char* name = "";
    const char* mistake = "";  // part of the line that says what is wrong
};

// Runs the board cases with the board available, then checks that the same lines are refused in a
// build without it.
class BoardOptions : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BoardOptions, Parse) {
    const BoardCase& c = GetParam();
    const std::vector<std::string> args(c.args.begin(), c.args.end());
    velno::Options options;
    int exitCode = -1;
    std::string message;
    // BoardOptions::Available is passed where the Options cases use the default, under which board
    // options are refused.
    const bool proceed = velno::parseOptions(args, options, exitCode, message,
                                             velno::BoardOptions::Available);
    ASSERT_EQ(proceed, c.proceed) << message;
    if (!proceed) {
        EXPECT_EQ(exitCode, 2);
        // The refusal's first line must begin with "velno: " followed by the case's mistake text;
        // the exit code is always 2 here.
        EXPECT_EQ(message.rfind(std::string("velno: ") + c.mistake, 0), 0u) << message;
        // In a build with the board, the usage shown after a mistake lists --submit.
        EXPECT_NE(message.find("--submit"), std::string::npos) << message;  // the usage
        return;
    }
    EXPECT_EQ(options.daily, c.daily);
    EXPECT_EQ(options.submit, c.submit);
    EXPECT_EQ(options.board, c.board);
    EXPECT_EQ(options.name, c.name);

    // Without the board, the same command line is refused, never ignored.
    if (c.daily || c.submit || c.board[0] != '\0' || c.name[0] != '\0') {
        velno::Options without;
        EXPECT_FALSE(velno::parseOptions(args, without, exitCode, message));
        EXPECT_EQ(exitCode, 2);
        EXPECT_NE(message.find("is not available in this build"), std::string::npos) << message;
        // The search starts after the first newline, that is in the usage, which must not list
        // --submit where the board is unavailable.
        EXPECT_EQ(message.find("--submit", message.find('\n')), std::string::npos) << message;
    }
}

// Board addresses are taken with http or https and refused with ftp; a name is refused with a
// leading space or at 17 characters ("seventeen letters"); --daily and --submit exclude each
// other, a demo and a replay, and --submit also excludes --scale and --seed.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BoardOptions,
    ::testing::Values(
        BoardCase{{"--daily"}, true, true},
        BoardCase{{"--daily", "--scale", "2", "--board", "https://b.example/velno"}, true, true,
                  false, "https://b.example/velno"},
        BoardCase{{"--submit"}, true, false, true},
        BoardCase{{"--submit", "--board", "http://127.0.0.1:8080", "--name", "ありす"}, true,
                  false, true, "http://127.0.0.1:8080", "ありす"},
        BoardCase{{"--board", "http://b.example", "--demo"}, true, false, false,
                  "http://b.example"},
        BoardCase{{"--name", "Alice"}, true, false, false, "", "Alice"},
        BoardCase{{"--board", "ftp://b.example"}, false, false, false, "", "",
                  "bad board address ftp://b.example"},
        BoardCase{{"--board"}, false, false, false, "", "", "--board needs a URL"},
        BoardCase{{"--name", " Alice"}, false, false, false, "", "", "bad name"},
        BoardCase{{"--name", "seventeen letters"}, false, false, false, "", "", "bad name"},
        BoardCase{{"--name"}, false, false, false, "", "", "--name needs a name"},
        BoardCase{{"--daily", "--demo"}, false, false, false, "", "", "--daily"},
        BoardCase{{"--daily", "best.vrp"}, false, false, false, "", "", "--daily"},
        BoardCase{{"--submit", "--daily"}, false, false, false, "", "", "--submit"},
        BoardCase{{"--submit", "--replay", "a.vrp"}, false, false, false, "", "", "--submit"},
        BoardCase{{"--submit", "--scale", "2"}, false, false, false, "", "", "--submit"},
        BoardCase{{"--submit", "--seed", "2"}, false, false, false, "", "", "--submit"},
        BoardCase{{"--daily", "--seed", "2"}, false, false, false, "", "", "--seed"}),
    [](const ::testing::TestParamInfo<BoardCase>& info) {
        // Reuses caseName by wrapping the board case's args in an OptionCase whose other fields
        // are placeholders, and keeps the case's index.
        return caseName(::testing::TestParamInfo<OptionCase>(
            OptionCase{info.param.args, false, 0, false, 0, 0}, info.index));
    });

}  // namespace
