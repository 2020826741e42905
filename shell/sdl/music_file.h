// SPDX-License-Identifier: MIT
// Whether a file is a tune the synthesizer can play and loop. The synthesizer
// spins on a tune that holds nothing to play (it restarts it for ever inside
// the audio callback, holding the audio lock), and the mixer crashes on a
// folder, so the game hands it only files that pass these checks.
#pragma once

#include <cstddef>
#include <string>

namespace velno {

// No standard MIDI file of a game's music comes near this.
constexpr std::size_t MUSIC_FILE_LIMIT = std::size_t{4} << 20;
// A tune shorter than this is not worth looping.
constexpr double MUSIC_SHORTEST_SECONDS = 0.5;

enum class MusicStatus { Playable, Missing, Unplayable };

struct MusicFile {
    MusicStatus status = MusicStatus::Missing;
    std::string bytes;   // the whole file, when playable
    std::string reason;  // why not, when unplayable ("the file is empty", ...)
};

// Reads `path` and checks it: a regular file of at most MUSIC_FILE_LIMIT
// bytes, then as checkMusicBytes does. Prints nothing.
MusicFile readMusicFile(const std::string& path);

// Checks the bytes of a tune: a standard MIDI file of format 0 or 1 in ticks
// per quarter note that reads whole (shell/common/midi_file.h), every track
// it announces present, at least one note, and a playing time of at least
// MUSIC_SHORTEST_SECONDS. Whatever the bytes, it gives a tune or a reason.
MusicFile checkMusicBytes(std::string bytes);

}  // namespace velno
