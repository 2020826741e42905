// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the tune check and the MIDI file reader under it.
// Neither may stop the process; the check gives a tune (the bytes given, with
// notes, playing long enough, every track read) or one line on what is wrong.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/common/midi_file.h"
#include "shell/sdl/music_file.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool oneLine(const std::string& text) { return !text.empty() && text.find('\n') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const velno::MidiSummary midi = velno::readMidiFile(bytes);
    if (midi.fault == velno::MidiFault::None) {
        if (!midi.reason.empty()) fail("a reason without a fault");
        if (midi.tracksFound != midi.header.tracks) fail("tracks missing without a fault");
        if (!std::isfinite(midi.seconds) || midi.seconds < 0) fail("a playing time out of range");
    } else if (!oneLine(midi.reason)) {
        fail("a fault without one line of reason");
    }
    const velno::MusicFile music = velno::checkMusicBytes(bytes);
    if (music.status == velno::MusicStatus::Playable) {
        if (music.bytes != bytes || !music.reason.empty()) fail("a tune that is not the bytes given");
        if (midi.fault != velno::MidiFault::None || midi.notes == 0 ||
            midi.seconds < velno::MUSIC_SHORTEST_SECONDS) {
            fail("a tune passed that the reader refuses");
        }
    } else if (music.status != velno::MusicStatus::Unplayable || !oneLine(music.reason) ||
               !music.bytes.empty()) {
        fail("refused without one line of reason");
    }
    return 0;
}
