// SPDX-License-Identifier: MIT
// A reader of the Standard MIDI File structure: the MThd header, the track
// chunks and every event in them, checked against the bytes there are. It
// gives what a player needs to know before it takes a file (whether every
// track announced is there and whole, whether any note sounds, how long the
// tune plays) or one line on what is wrong. Whatever the bytes, it returns:
// every length is checked against the bytes left before it is used, every
// step moves forward, and what it keeps grows with the file, no faster.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velno {

// The header chunk's fields, as the file gives them.
struct MidiHeader {
    std::uint32_t length = 0;  // bytes of the MThd chunk's data: 6, or more (skipped)
    unsigned format = 0;       // 0: one track; 1: tracks played together; 2: one after another
    unsigned tracks = 0;       // the track chunks announced
    unsigned division = 0;     // ticks per quarter note, or SMPTE frames when bit 15 is set
    bool smpte() const { return (division & 0x8000u) != 0; }
};

// Where the file went wrong: nowhere, in the header chunk, or past it.
enum class MidiFault { None, Header, Tracks };

struct MidiSummary {
    MidiFault fault = MidiFault::None;
    std::string reason;        // what is wrong, one line, when `fault` is not None
    MidiHeader header;         // read unless the fault is in the header
    unsigned tracksFound = 0;  // whole track chunks read
    std::uint64_t notes = 0;   // note-ons with a velocity above 0
    double seconds = 0;        // the playing time, following the tempo map
};

// Reads the bytes of a standard MIDI file. Format 0 and 1 tracks play
// together on one tempo map (tempo events from any track); format 2 tracks
// play one after another, each on its own. An SMPTE division counts its
// ticks in frames, whatever the tempo. Chunks of other types are skipped by
// their length, as are meta events other than the tempo and the end of a
// track, and the bytes after the last track announced.
MidiSummary readMidiFile(std::string_view bytes);

}  // namespace velno
