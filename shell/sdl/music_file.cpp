// SPDX-License-Identifier: MIT
#include "shell/sdl/music_file.h"

#include <cstdio>

#include "shell/common/atomic_file.h"
#include "shell/common/midi_file.h"

namespace velno {
namespace {

// What the synthesizer cannot take in a header the reader has read, or an
// empty string: only a 6-byte header, format 0 (one track) or 1, and ticks
// per quarter note.
std::string headerProblem(const MidiHeader& header) {
    // The header must be exactly 6 bytes long; a longer one is refused even if the reader could
    // skip the extra bytes.
    if (header.length != 6) return "an MThd header of " + std::to_string(header.length) + " bytes, not 6";
    if (header.format > 1) return "format " + std::to_string(header.format) + ", not 0 or 1";
    // Zero tracks are refused in both formats, and format 0 needs exactly one; format 0 with 2
    // tracks gives "2 tracks in a format 0 file".
    if (header.tracks == 0 || (header.format == 0 && header.tracks != 1)) {
        return std::to_string(header.tracks) + " tracks in a format " + std::to_string(header.format) +
               " file";
    }
    if (header.smpte()) return "a time division in SMPTE frames";
    return "";
}

}  // namespace

MusicFile checkMusicBytes(std::string bytes) {
    MusicFile result;
    // Starting as Unplayable means each rejecting branch only sets a reason; only the last branch
    // makes the tune Playable.
    result.status = MusicStatus::Unplayable;
    if (bytes.empty()) {
        result.reason = "the file is empty";
        return result;
    }
    const MidiSummary midi = readMidiFile(bytes);
    // A header fault keeps the reader's own reason; any other fault still has its header checked
    // first, so header problems win over later faults.
    const std::string header = midi.fault == MidiFault::Header ? midi.reason : headerProblem(midi.header);
    if (!header.empty()) {
        result.reason = "not a standard MIDI file (" + header + ")";
    } else if (midi.fault != MidiFault::None) {
        result.reason = "not a playable MIDI file (" + midi.reason + ")";
    } else if (midi.notes == 0) {
        result.reason = "the tune holds no notes";
    } else if (midi.seconds < MUSIC_SHORTEST_SECONDS) {
        // 64 bytes holds the sentence with any likely duration; 0.25 s of music reads "only 0.25
        // s".
        char text[64];
        std::snprintf(text, sizeof text, "the tune plays for only %.2f s", midi.seconds);
        result.reason = text;
    } else {
        result.status = MusicStatus::Playable;
        // The bytes are kept only for a playable tune; every other result leaves them empty.
        result.bytes = std::move(bytes);
    }
    return result;
}

MusicFile readMusicFile(const std::string& path) {
    MusicFile result;
    std::string bytes;
    std::string reason;
    // A missing file gives Missing with no reason, while a read failure passes on
    // readRegularFile's reason as Unplayable.
    switch (readRegularFile(path, MUSIC_FILE_LIMIT, bytes, reason)) {
        case ReadStatus::Missing:
            result.status = MusicStatus::Missing;
            return result;
        case ReadStatus::Failed:
            result.status = MusicStatus::Unplayable;
            result.reason = reason;
            return result;
        case ReadStatus::Ok:
            break;
    }
    return checkMusicBytes(std::move(bytes));
}

}  // namespace velno
