// SPDX-License-Identifier: MIT
#include "shell/sdl/synth_log.h"

#include <fluidsynth.h>

#include <atomic>
#include <initializer_list>
#include <cstdio>

namespace velno {
namespace {

// Counts every message, shown or not; atomic since showFew may run on the audio thread while
// synthesizerMessageCount reads it.
std::atomic<int> messages{0};

// Runs on whichever thread the synthesizer runs, the audio thread mostly.
void showFew(int, const char* message, void*) {
    // fetch_add returns the old value, so counts start at 1: with 3 shown, messages 1 to 3 print,
    // the 4th prints the notice, later ones nothing.
    const int count = messages.fetch_add(1) + 1;
    if (count <= SYNTHESIZER_MESSAGES_SHOWN) {
        std::fprintf(stderr, "velno: synthesizer: %s\n", message != nullptr ? message : "");
    } else if (count == SYNTHESIZER_MESSAGES_SHOWN + 1) {
        std::fputs("velno: synthesizer: further messages are not shown\n", stderr);
    }
}

}  // namespace

void boundSynthesizerMessages() {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) {
        fluid_set_log_function(level, showFew, nullptr);
    }
    // A null function drops these levels.
    for (int level : {FLUID_INFO, FLUID_DBG}) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
}

int synthesizerMessageCount() { return messages.load(); }

}  // namespace velno
