// SPDX-License-Identifier: MIT
// The synthesizer's own messages: FluidSynth prints its warnings and errors
// to stderr, and a tune it chokes on can make it print one per audio buffer
// for as long as the game runs. They go through the game instead, a few at
// most.
#pragma once

namespace velno {

// The most synthesizer messages the game passes on; one more line says that
// the rest are not shown.
constexpr int SYNTHESIZER_MESSAGES_SHOWN = 3;

// Routes FluidSynth's warnings and errors (and its panics) to stderr as
// "velno: synthesizer: ..." lines, at most SYNTHESIZER_MESSAGES_SHOWN of them
// over the whole run; its informational and debugging messages are dropped.
// Call before the music is loaded.
void boundSynthesizerMessages();

// How many messages the synthesizer has sent so far (shown or not).
int synthesizerMessageCount();

}  // namespace velno
