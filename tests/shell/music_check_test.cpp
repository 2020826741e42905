// SPDX-License-Identifier: MIT
// The tune check before the synthesizer: the game's reader of standard MIDI
// files, and the check built on it. Whatever the bytes (every cut of the
// shipped tune, damaged tunes, random changes to it), the check gives a
// playable tune or one line on what is wrong, and never stops the process.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "shell/common/midi_file.h"
#include "shell/sdl/music_file.h"
#include "tests/shell/temp_folder.h"

namespace {

using velno::checkMusicBytes;
using velno::MidiFault;
using velno::MusicStatus;
using velno::readMidiFile;

// Each int is narrowed to a char, so values from 128 to 255 such as 0xFF or 0x90 land in the
// string as those raw bytes.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// Writes the low `count` bytes of `value`, most significant first; bigEndian(6, 4) gives 00 00 00
// 06 and bigEndian(250000, 3) gives 03 D0 90, and any bits above the top byte written are dropped.
std::string bigEndian(std::uint32_t value, int count) {
    std::string out;
    for (int i = count - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
    return out;
}

// An MThd chunk announcing `length` bytes, then format, track count and division, two bytes each;
// a length over 6 is padded with zero bytes so the announced data is there, while a length under 6
// still writes all six bytes, so such a header holds more than it claims.
std::string header(unsigned format, unsigned tracks, unsigned division = 48, std::uint32_t length = 6) {
    std::string out =
        "MThd" + bigEndian(length, 4) + bigEndian(format, 2) + bigEndian(tracks, 2) + bigEndian(division, 2);
    return out + std::string(length > 6 ? length - 6 : 0, '\0');
}

// The tag is read as a C string, so it must be four bytes with no zero among them; the size is
// that of `data`, so the chunk is always exactly as long as it announces.
std::string chunk(const char* tag, const std::string& data) {
    return tag + bigEndian(static_cast<std::uint32_t>(data.size()), 4) + data;
}

// Wraps the given events in an MTrk chunk of the right length.
std::string track(const std::string& events) { return chunk("MTrk", events); }

// A tempo event after `delta` ticks.
std::string tempo(int delta, std::uint32_t microsPerQuarter) {
    // The delta goes in as a single byte, so it reads as one variable-length number only below
    // 128; tempo(48, 250000) gives 30 FF 51 03 03 D0 90.
    return bytes({delta, 0xFF, 0x51, 3}) + bigEndian(microsPerQuarter, 3);
}

// Middle C for 96 ticks (two quarter notes at 48 ticks each).
const std::string NOTE = bytes({0, 0x90, 60, 64, 96, 0x80, 60, 0});
// The end-of-track meta event after no ticks; a track without it is refused.
const std::string END = bytes({0, 0xFF, 0x2F, 0});
// Format 0, one track, division 48: the 96-tick note is two quarter notes, which at the default
// 500000 microseconds a quarter plays for 1.0 s.
const std::string TUNE = header(0, 1) + track(NOTE + END);

// Reads the whole shipped tune from the resources folder into a string of bytes.
std::string shippedTune() { return velno_test::slurp(VELNO_RESOURCES_DIR "/VELNO.MID"); }

// The check's promise for any bytes: a playable tune with the bytes given,
// or no bytes and a reason of one line. The check's answer goes to `out`.
::testing::AssertionResult checked(const std::string& input, velno::MusicFile* out = nullptr) {
    // The check itself must return either Playable with the input unchanged and no reason, or
    // Unplayable with no bytes and a reason without a line break.
    velno::MusicFile music = checkMusicBytes(input);
    if (music.status == MusicStatus::Playable) {
        // A playable tune is handed on as given, byte for byte, so any difference or stray reason
        // breaks the promise.
        if (music.bytes != input || !music.reason.empty()) {
            return ::testing::AssertionFailure() << "a playable tune with other bytes or a reason";
        }
    } else if (music.status != MusicStatus::Unplayable || music.reason.empty() ||
               music.reason.find('\n') != std::string::npos || !music.bytes.empty()) {
        // Covers a status other than the two, an empty reason, a reason of several lines, and
        // bytes left behind on a refusal.
        return ::testing::AssertionFailure()
               << "refused without one line of reason: '" << music.reason << "'";
    }
    // The reader is run on the same input so its own summary is held to a rule: a fault exactly
    // when there is a reason.
    const velno::MidiSummary midi = readMidiFile(input);
    if ((midi.fault == MidiFault::None) != midi.reason.empty()) {
        return ::testing::AssertionFailure() << "a fault without a reason, or the other way round";
    }
    // A read without a fault must have found every track the header announces.
    if (midi.fault == MidiFault::None && midi.tracksFound != midi.header.tracks) {
        return ::testing::AssertionFailure()
               << midi.tracksFound << " of " << midi.header.tracks << " tracks read, and no fault";
    }
    // The answer is moved out only on success, so on a failure `out` stays as the caller left it.
    if (out != nullptr) *out = std::move(music);
    return ::testing::AssertionSuccess();
}

// The shipped tune is format 1 with seven tracks, all read, and it must carry notes.
TEST(MusicCheck, ShippedTunePlaysFor51Point2Seconds) {
    const std::string tune = shippedTune();
    const velno::MidiSummary midi = readMidiFile(tune);
    EXPECT_EQ(midi.fault, MidiFault::None) << midi.reason;
    EXPECT_EQ(midi.header.format, 1u);
    EXPECT_EQ(midi.header.tracks, 7u);
    EXPECT_EQ(midi.tracksFound, 7u);
    EXPECT_GT(midi.notes, 0u);
    // What libsmf made of the same bytes, when the check went through it.
    EXPECT_DOUBLE_EQ(midi.seconds, 51.2);
    // The check passes the shipped bytes on untouched.
    const velno::MusicFile music = checkMusicBytes(tune);
    EXPECT_EQ(music.status, MusicStatus::Playable) << music.reason;
    EXPECT_EQ(music.bytes, tune);
}

// Every cut of the tune loses a track or part of one: the header alone or
// less is no MIDI file; a cut at a chunk's start leaves tracks missing, and
// one inside a chunk leaves that chunk short of the length it announces.
TEST(MusicCheck, EveryCutOfTheShippedTuneIsRefusedWithAReason) {
    // The size is pinned because the expected reasons below depend on where this file's chunks
    // begin.
    const std::string tune = shippedTune();
    ASSERT_EQ(tune.size(), 12588u) << "the chunk starts below are those of the shipped tune";
    std::vector<std::size_t> chunkStarts;
    // The first chunk begins at byte 14, after the eight bytes of MThd tag and length and its six
    // bytes of data; each chunk then spans 8 bytes of tag and length plus the big-endian length in
    // bytes at+4 to at+7, and the walk stops once fewer than 8 bytes remain.
    for (std::size_t at = 14; at + 8 <= tune.size();) {
        chunkStarts.push_back(at);
        at += 8 + (static_cast<std::uint8_t>(tune[at + 4]) << 24 |
                   static_cast<std::uint8_t>(tune[at + 5]) << 16 |
                   static_cast<std::uint8_t>(tune[at + 6]) << 8 | static_cast<std::uint8_t>(tune[at + 7]));
    }
    // Seven chunks found, one for each announced track.
    ASSERT_EQ(chunkStarts.size(), 7u);
    // Every proper prefix, from one byte up to one byte short of the whole file.
    for (std::size_t length = 1; length < tune.size(); ++length) {
        velno::MusicFile music;
        ASSERT_TRUE(checked(tune.substr(0, length), &music)) << "the first " << length << " bytes";
        ASSERT_EQ(music.status, MusicStatus::Unplayable) << "the first " << length << " bytes";
        std::string expected = "not a playable MIDI file (malformed chunk; truncated file?)";
        // Under 4 bytes the MThd tag itself is incomplete; from 4 to 13 bytes the tag is there but
        // the header's length or fields are cut.
        if (length < 14) {
            expected = length < 4 ? "not a standard MIDI file (no MThd header)"
                                  : "not a standard MIDI file (an MThd header cut short)";
        }
        // A cut exactly at chunk k's start leaves k whole tracks, so a cut at 14 bytes gives "0 of
        // 7 present"; any other cut from byte 14 on lands inside a chunk and keeps the
        // malformed-chunk reason.
        for (std::size_t k = 0; k < chunkStarts.size(); ++k) {
            if (length == chunkStarts[k]) {
                expected =
                    "not a playable MIDI file (tracks missing (" + std::to_string(k) + " of 7 present))";
            }
        }
        ASSERT_EQ(music.reason, expected) << "the first " << length << " bytes";
    }
    // The uncut tune passes the same promise.
    EXPECT_TRUE(checked(tune));
}

// Sound cases include FF FF FF 7F, the largest four-byte variable-length number, while a fifth
// byte is refused; the last case plays 24 ticks at 48 a quarter and 500000 microseconds a quarter,
// 0.25 s, which is refused as too short.
TEST(MusicCheck, DamagedTunesGetTheirReasonAndSoundOnesPlay) {
    const struct {
        const char* name;
        std::string bytes;
        // An empty reason marks a case the check must accept.
        const char* reason;  // empty: playable
    } cases[] = {
        {"a plain tune", TUNE, ""},
        {"running status",
         header(0, 1) + track(bytes({0, 0x90, 60, 64, 0, 64, 64, 96, 0x80, 60, 0, 0, 64, 0}) + END), ""},
        {"both forms of system exclusive",
         header(0, 1) + track(bytes({0, 0xF0, 3, 0x7E, 0x7F, 0xF7, 0, 0xF7, 2, 0xF3, 1}) + NOTE + END), ""},
        {"other meta events",
         header(0, 1) + track(bytes({0, 0xFF, 3, 2, 'h', 'i', 0, 0xFF, 0x58, 4, 4, 2, 24, 8}) + NOTE + END),
         ""},
        {"a chunk of another type", header(0, 1) + chunk("XFIR", "whatever") + track(NOTE + END), ""},
        {"bytes after the last track", TUNE + "trailing", ""},
        {"the longest variable-length number",
         header(0, 1) + track(bytes({0, 0x90, 60, 64, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0}) + END), ""},
        {"a track longer than the file", header(0, 1) + "MTrk" + bigEndian(100, 4) + NOTE + END,
         "not a playable MIDI file (malformed chunk; truncated file?)"},
        {"a chunk header cut short", header(0, 1) + std::string("MTrk\0\0", 6),
         "not a playable MIDI file (malformed chunk; truncated file?)"},
        {"a chunk of another type longer than the file",
         header(0, 1) + "XFIR" + bigEndian(0xFFFFFFFF, 4) + "x",
         "not a playable MIDI file (malformed chunk; truncated file?)"},
        {"a chunk of no type where the second track should begin",
         header(1, 2) + track(NOTE + END) + chunk("\x01\x02\x03\x04", NOTE + END),
         "not a playable MIDI file (no chunk where track 2 should begin)"},
        {"a track shorter than its events", header(0, 1) + track(NOTE.substr(0, 6)),
         "not a playable MIDI file (track 1 ends inside an event)"},
        {"a second track missing", header(1, 2) + track(NOTE + END),
         "not a playable MIDI file (tracks missing (1 of 2 present))"},
        {"a fault in the second track", header(1, 2) + track(NOTE + END) + track(bytes({0, 60, 64}) + END),
         "not a playable MIDI file (a data byte with no running status in track 2)"},
        {"a delta time of 5 bytes", header(0, 1) + track(bytes({0x80, 0x80, 0x80, 0x80, 0}) + NOTE + END),
         "not a playable MIDI file (a variable-length number of more than 4 bytes in track 1)"},
        {"a meta length of 5 bytes",
         header(0, 1) + track(bytes({0, 0xFF, 1, 0x81, 0x80, 0x80, 0x80, 0}) + END),
         "not a playable MIDI file (a variable-length number of more than 4 bytes in track 1)"},
        {"a huge meta length",
         header(0, 1) + track(bytes({0, 0xFF, 1, 0xFF, 0xFF, 0xFF, 0x7F}) + "text" + END),
         "not a playable MIDI file (track 1 ends inside an event)"},
        {"a meta event without its length", header(0, 1) + track(bytes({0, 0xFF, 3})),
         "not a playable MIDI file (track 1 ends inside an event)"},
        {"a system exclusive cut short", header(0, 1) + track(bytes({0, 0xF0, 5, 1, 2})),
         "not a playable MIDI file (track 1 ends inside an event)"},
        {"a system exclusive length cut short", header(0, 1) + track(bytes({0, 0xF7, 0x81})),
         "not a playable MIDI file (track 1 ends inside an event)"},
        {"a channel message cut short", header(0, 1) + track(bytes({0, 0x90, 60})),
         "not a playable MIDI file (track 1 ends inside an event)"},
        {"a delta time cut short", header(0, 1) + track(NOTE + bytes({0x81})),
         "not a playable MIDI file (track 1 ends inside an event)"},
        {"running status with no status", header(0, 1) + track(bytes({0, 60, 64}) + END),
         "not a playable MIDI file (a data byte with no running status in track 1)"},
        {"running status after a meta event",
         header(0, 1) + track(bytes({0, 0x90, 60, 64, 0, 0xFF, 1, 0, 96, 60, 0}) + END),
         "not a playable MIDI file (a data byte with no running status in track 1)"},
        {"running status after a system exclusive",
         header(0, 1) + track(bytes({0, 0x90, 60, 64, 0, 0xF0, 1, 0xF7, 96, 60, 0}) + END),
         "not a playable MIDI file (a data byte with no running status in track 1)"},
        {"a status byte inside a channel message", header(0, 1) + track(bytes({0, 0x90, 60, 0x80, 0}) + END),
         "not a playable MIDI file (status byte 0x80 inside a channel message in track 1)"},
        {"a status byte no file holds", header(0, 1) + track(NOTE + bytes({0, 0xF4}) + END),
         "not a playable MIDI file (status byte 0xF4, which no file holds, in track 1)"},
        {"no end of track", header(0, 1) + track(NOTE),
         "not a playable MIDI file (no end-of-track event in track 1)"},
        {"a tempo of 0", header(0, 1) + track(tempo(0, 0) + NOTE + END),
         "not a playable MIDI file (a tempo of 0 microseconds per quarter note in track 1)"},
        {"a tempo of 2 bytes", header(0, 1) + track(bytes({0, 0xFF, 0x51, 2, 7, 0xA1}) + NOTE + END),
         "not a playable MIDI file (a tempo event of 2 bytes, not 3, in track 1)"},
        {"a header cut short", std::string("MThd\0\0\0\6\0\0", 10),
         "not a standard MIDI file (an MThd header cut short)"},
        {"a header length cut short", std::string("MThd\0\0", 6),
         "not a standard MIDI file (an MThd header cut short)"},
        {"a header longer than the file",
         "MThd" + bigEndian(0x7FFFFFFF, 4) + bigEndian(0, 2) + bigEndian(1, 2),
         "not a standard MIDI file (an MThd header cut short)"},
        {"a header of 4 bytes",
         "MThd" + bigEndian(4, 4) + bigEndian(0, 2) + bigEndian(1, 2) + track(NOTE + END),
         "not a standard MIDI file (an MThd header of 4 bytes, not 6)"},
        {"a header of 8 bytes", header(0, 1, 48, 8) + track(NOTE + END),
         "not a standard MIDI file (an MThd header of 8 bytes, not 6)"},
        {"format 3", header(3, 1) + track(NOTE + END), "not a standard MIDI file (format 3, not 0, 1 or 2)"},
        {"format 2", header(2, 1) + track(NOTE + END), "not a standard MIDI file (format 2, not 0 or 1)"},
        {"no tracks", header(1, 0), "not a standard MIDI file (0 tracks in a format 1 file)"},
        {"two tracks in format 0", header(0, 2) + track(NOTE + END) + track(END),
         "not a standard MIDI file (2 tracks in a format 0 file)"},
        {"a division of 0 ticks", header(0, 1, 0) + track(NOTE + END),
         "not a standard MIDI file (a time division of 0 ticks per quarter note)"},
        {"an SMPTE division", header(0, 1, 0xE728) + track(NOTE + END),
         "not a standard MIDI file (a time division in SMPTE frames)"},
        {"an SMPTE division of 23 frames", header(0, 1, 0xE928) + track(NOTE + END),
         "not a standard MIDI file (an SMPTE division of 23 frames a second)"},
        {"an SMPTE division of 0 ticks", header(0, 1, 0xE700) + track(NOTE + END),
         "not a standard MIDI file (an SMPTE division of 0 ticks a frame)"},
        {"only silent notes", header(0, 1) + track(bytes({0, 0x90, 60, 0, 96, 0x80, 60, 0}) + END),
         "the tune holds no notes"},
        {"a quarter of a second", header(0, 1) + track(bytes({0, 0x90, 60, 64, 24, 0x80, 60, 0}) + END),
         "the tune plays for only 0.25 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velno::MusicFile music;
        EXPECT_TRUE(checked(c.bytes, &music));
        EXPECT_EQ(music.reason, c.reason);
        // The expected status follows from the reason alone: empty means Playable, anything else
        // Unplayable.
        EXPECT_EQ(music.status, *c.reason == '\0' ? MusicStatus::Playable : MusicStatus::Unplayable);
    }
}

// The playing time follows the tempo map: format 0 and 1 tracks share one,
// made of the tempo events of every track; format 2 tracks play one after
// another, each at its own tempos; SMPTE ticks are parts of frames.
TEST(MidiFile, PlayingTimeFollowsTheTempoMap) {
    // The delta 0x87 0x68 is 7 x 128 + 104 = 1000 ticks, so the note lasts 1000 ticks before the
    // end of track.
    const std::string thousandTicks = bytes({0, 0x90, 60, 64, 0x87, 0x68, 0x80, 60, 0}) + END;
    // Worked times at 48 ticks a quarter: 48 ticks at 1000000 then 48 at 250000 give 1.25 s; 48 at
    // the default 500000 then 48 at 250000 give 0.75 s; in format 2, 96 ticks at 1 s a quarter
    // then 96 at the default follow each other, 2 + 1 = 3.0 s; division 0xE728 is 25 frames of 40
    // ticks, so 1000 ticks are one second.
    const struct {
        const char* name;
        std::string bytes;
        double seconds;
    } cases[] = {
        {"120 quarter notes a minute when no tempo is given", TUNE, 1.0},
        {"changes in the first track",
         header(1, 2) + track(tempo(0, 1000000) + tempo(48, 250000) + END) + track(NOTE + END), 1.25},
        {"a change in a later track", header(1, 2) + track(NOTE + END) + track(tempo(48, 250000) + END),
         0.75},
        {"of two changes at one tick, the later track's",
         header(1, 2) + track(tempo(0, 1000000) + END) + track(tempo(0, 250000) + NOTE + END), 0.5},
        {"a change at the end", header(0, 1) + track(NOTE + tempo(0, 100) + END), 1.0},
        {"the latest end of any track",
         header(1, 2) + track(NOTE + END) + track(bytes({0x81, 0x40, 0xFF, 0x2F, 0})), 2.0},
        {"format 2, one track after another",
         header(2, 2) + track(tempo(0, 1000000) + NOTE + END) + track(NOTE + END), 3.0},
        {"25 frames of 40 ticks", header(0, 1, 0xE728) + track(thousandTicks), 1.0},
        {"25 frames of 40 ticks, whatever the tempo",
         header(0, 1, 0xE728) + track(tempo(0, 100) + thousandTicks), 1.0},
        {"29.97 frames of 40 ticks", header(0, 1, 0xE328) + track(thousandTicks),
         1000 / (40 * 30000.0 / 1001)},
    };
    // Each case must read without a fault, hold at least one note and come to exactly the expected
    // time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const velno::MidiSummary midi = readMidiFile(c.bytes);
        EXPECT_EQ(midi.fault, MidiFault::None) << midi.reason;
        EXPECT_GT(midi.notes, 0u);
        EXPECT_DOUBLE_EQ(midi.seconds, c.seconds);
    }
}

// Random changes to the shipped tune (bytes changed, put in or taken out),
// the same ones on every run: each gets a tune or a reason.
TEST(MusicCheck, ChangedTunesGetATuneOrAReason) {
    const std::string tune = shippedTune();
    // A fixed seed gives the same 2000 changed tunes on every run, so a failure names a change
    // that can be replayed.
    std::mt19937 random(20240517);
    int playable = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string changed = tune;
        // One to four changes to each copy.
        const int changes = 1 + static_cast<int>(random() % 4);
        // Erasures can empty the string, after which no position could be drawn, so the changes
        // stop there.
        for (int k = 0; k < changes && !changed.empty(); ++k) {
            // The position lies inside the string, so insertions go before an existing byte and
            // never after the last one; the value is any of the 256 bytes.
            const std::size_t at = random() % changed.size();
            const char value = static_cast<char>(random() % 256);
            // Replace, insert or erase, drawn with equal chance.
            switch (random() % 3) {
                case 0:
                    changed[at] = value;
                    break;
                case 1:
                    changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(at), value);
                    break;
                default:
                    changed.erase(at, 1);
                    break;
            }
        }
        velno::MusicFile music;
        // ASSERT stops at the first change that breaks the promise and reports its number.
        ASSERT_TRUE(checked(changed, &music)) << "change " << i;
        // Counts the changed tunes that still play, for the check below.
        playable += music.status == MusicStatus::Playable;
    }
    // Some changes leave a tune: a note's pitch or velocity changed, say.
    EXPECT_GT(playable, 0);
}

}  // namespace
