// SPDX-License-Identifier: MIT
// The command line of the game (`velno` on Linux, VELNO.EXE on Windows).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/language.h"

namespace velno {

struct Options {
    bool demo = false;  // --demo: the built-in player plays, no dialogs, no file
    int course = 0;     // --course N (0..3), with --demo only
    int scale = 0;      // --scale N (1..16); 0: the largest that fits
    // --replay FILE, or the file alone (as a file manager or Windows passes
    // a replay opened with, or dropped on, the game): play a recorded game
    // back, no dialogs, no file
    std::string replay;
    // --seed N: the player's game or the demo seeded with N instead of the
    // clock, so the same game can be played again (or tested)
    std::optional<uint32_t> seed;
    // The high-score board (where the build has it):
    bool daily = false;  // --daily: the day's challenge on the course chosen
    bool submit = false;  // --submit: send the outbox now, print each answer, no window
    std::string board;    // --board URL: the board, for this start and the next
    std::string name;     // --name NAME: the name on the board, remembered
    // --lang ja|en: the language of the texts, whatever the locale says
    std::optional<Language> language;
};

// Whether the build can send games to a board: without it the board's
// options are refused as "not available in this build".
enum class BoardOptions { Unavailable, Available };

// Fills `options` from the arguments (without the program's name). Returns
// false when the program should end at once with `exitCode`: 0 after --help
// (the usage in `message`) or --version ("velno X.Y.Z"), 2 after a bad
// argument (a line saying what is wrong and the usage). The platform shows
// `message`: a successful one on standard output, a mistake on standard
// error (or in a message box).
// Whether the build chooses the language of its texts: without it --lang is
// refused as "not available in this build".
enum class LanguageOptions { Unavailable, Available };

// Whether a replay's playback takes its keys (pause, steps, jumps, speeds):
// the usage lists them where it does.
enum class ReplayControls { Unavailable, Available };

bool parseOptions(const std::vector<std::string>& args, Options& options, int& exitCode,
                  std::string& message, BoardOptions board = BoardOptions::Unavailable,
                  LanguageOptions languages = LanguageOptions::Unavailable,
                  ReplayControls controls = ReplayControls::Unavailable);

}  // namespace velno
