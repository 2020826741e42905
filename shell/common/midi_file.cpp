// SPDX-License-Identifier: MIT
#include "shell/common/midi_file.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace velno {
namespace {

// Bytes [at, end) of the file, read front to back; no read passes `end`.
class Cursor {
public:
    // Expects at <= end <= bytes.size(), because left() subtracts without a check.
    Cursor(std::string_view bytes, std::size_t at, std::size_t end) : bytes_(bytes), at_(at), end_(end) {}

    std::size_t left() const { return end_ - at_; }
    std::size_t at() const { return at_; }

    bool byte(std::uint8_t& out) {
        if (at_ == end_) return false;
        out = static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }
    // Fails without moving when fewer than count bytes remain.
    bool skip(std::size_t count) {
        if (count > left()) return false;
        at_ += count;
        return true;
    }
    // A big-endian number of `count` bytes (at most 4).
    bool number(int count, std::uint32_t& out) {
        // The first byte is the most significant, so 07 A1 20 read as 3 bytes gives 500000.
        if (left() < static_cast<std::size_t>(count)) return false;
        out = 0;
        for (int i = 0; i < count; ++i) {
            out = out << 8 | static_cast<std::uint8_t>(bytes_[at_++]);
        }
        return true;
    }
    // Compares exactly four bytes with the tag's characters. When fewer than four bytes are left
    // it never matches.
    bool tagIs(const char (&tag)[5]) const { return left() >= 4 && bytes_.compare(at_, 4, tag) == 0; }
    // Whether the next 4 bytes (as many as there are) are printable ASCII,
    // as every chunk type is.
    bool tagIsText() const {
        // Only the bytes that exist are checked. A printable tail shorter than four bytes passes
        // here, and the skip(4) after it fails instead.
        for (std::size_t i = at_; i < at_ + 4 && i < end_; ++i) {
            const auto c = static_cast<std::uint8_t>(bytes_[i]);
            if (c < 0x20 || c > 0x7E) return false;
        }
        return true;
    }

    enum class Vlq { Ok, Cut, TooLong };
    // A variable-length quantity: seven bits a byte, the top bit set on every
    // byte but the last, four bytes at most.
    Vlq vlq(std::uint32_t& out) {
        // For example, 81 48 gives (1 << 7) | 0x48 = 200. If the fourth byte still has its top bit
        // set, the result is TooLong and nothing more is read.
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t c;
            if (!byte(c)) return Vlq::Cut;
            out = out << 7 | (c & 0x7Fu);
            if ((c & 0x80u) == 0) return Vlq::Ok;
        }
        return Vlq::TooLong;
    }

private:
    std::string_view bytes_;
    std::size_t at_;
    std::size_t end_;
};

// The absolute tick at which a tempo event takes effect, and its microseconds per quarter note.
struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microsPerQuarter;
};

constexpr std::uint32_t DEFAULT_TEMPO = 500000;  // 120 quarter notes a minute

// Prints the low byte as two upper-case hex digits, such as 0xF4.
std::string hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

// Seconds from tick 0 to `tick` at the tempos of [first, last), which are in
// the order they take effect.
double secondsAt(std::uint64_t tick, const TempoChange* first, const TempoChange* last,
                 const MidiHeader& header) {
    // The high byte is the frame rate as a negative signed byte, and the low byte is ticks per
    // frame. For example, 0xE728 gives 256 - 231 = 25 frames and 40 ticks, which is 1000 ticks a
    // second. A rate of 29 counts as 29.97. Tempo changes play no part here.
    if (header.smpte()) {
        const unsigned frames = 256 - (header.division >> 8);
        const double perSecond = frames == 29 ? 30000.0 / 1001.0 : frames;
        return static_cast<double>(tick) / (perSecond * (header.division & 0xFFu));
    }
    // Accumulates ticks times microseconds per quarter note. For example, 960 ticks at the default
    // tempo with division 480 give 960 * 500000 / 1e6 / 480 = 1 second.
    double micros = 0;  // times ticks per quarter note
    std::uint64_t from = 0;
    std::uint32_t tempo = DEFAULT_TEMPO;
    // Each change closes the stretch since the previous change at the old tempo. Changes at or
    // after tick are not used.
    for (const TempoChange* change = first; change != last && change->tick < tick; ++change) {
        micros += static_cast<double>(change->tick - from) * tempo;
        from = change->tick;
        tempo = change->microsPerQuarter;
    }
    micros += static_cast<double>(tick - from) * tempo;
    return micros / 1e6 / header.division;
}

// Reads the events of one track chunk up to its end-of-track event: counts
// its notes, adds its tempo changes and sets the tick of its end. Returns
// what is wrong, or an empty string.
std::string readTrack(Cursor track, unsigned number, std::vector<TempoChange>& tempos, std::uint64_t& notes,
                      std::uint64_t& endTick) {
    // Both messages are built once per track and reused by every check below.
    const std::string where = " in track " + std::to_string(number);
    const std::string cut = "track " + std::to_string(number) + " ends inside an event";
    // Turns the cursor's result into this track's message, where an empty string means success.
    auto vlq = [&](std::uint32_t& out) -> std::string {
        switch (track.vlq(out)) {
            case Cursor::Vlq::Ok:
                return "";
            case Cursor::Vlq::Cut:
                return cut;
            case Cursor::Vlq::TooLong:
                break;
        }
        return "a variable-length number of more than 4 bytes" + where;
    };
    std::uint64_t tick = 0;
    std::uint8_t running = 0;  // the status a data byte continues, 0 for none
    for (;;) {
        if (track.left() == 0) return "no end-of-track event" + where;
        std::uint32_t delta;
        if (std::string fault = vlq(delta); !fault.empty()) return fault;
        // Capping at half the uint64 range keeps tick + delta from wrapping, because a four-byte
        // delta is below 2^28.
        tick = std::min(tick + delta, std::numeric_limits<std::uint64_t>::max() / 2);
        std::uint8_t status;
        if (!track.byte(status)) return cut;
        if (status < 0xF0) {
            // A channel message: its status, or the running one, and one or
            // two data bytes.
            std::uint8_t data[2] = {0, 0};
            int have = 0;
            // A byte below 0x80 is the first data byte of a message that reuses the last channel
            // status. For example, 90 3C 40 followed by 3E 40 is two note-on messages.
            if (status < 0x80) {
                if (running == 0) return "a data byte with no running status" + where;
                data[have++] = status;
                status = running;
            }
            running = status;
            // Program change (Cx) and channel pressure (Dx) carry one data byte. The other channel
            // messages carry two.
            const int wanted = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            for (; have < wanted; ++have) {
                if (!track.byte(data[have])) return cut;
            }
            for (int i = 0; i < wanted; ++i) {
                if (data[i] >= 0x80) {
                    return "status byte " + hex(data[i]) + " inside a channel message" + where;
                }
            }
            // Only a note-on with non-zero velocity counts, since a note-on with velocity 0 acts
            // as a note-off.
            if ((status & 0xF0) == 0x90 && data[1] != 0) ++notes;
            continue;
        }
        // System exclusive and meta events end any running status.
        running = 0;
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length;
            if (std::string fault = vlq(length); !fault.empty()) return fault;
            if (!track.skip(length)) return cut;
            continue;
        }
        // After F0 and F7 are handled, only FF meta events are valid in a file.
        if (status != 0xFF) return "status byte " + hex(status) + ", which no file holds," + where;
        std::uint8_t type;
        std::uint32_t length;
        if (!track.byte(type)) return cut;
        if (std::string fault = vlq(length); !fault.empty()) return fault;
        // The declared length must fit in the chunk before any meta type is handled, including
        // end-of-track.
        if (length > track.left()) return cut;
        // Any bytes after end-of-track in the chunk are ignored.
        if (type == 0x2F) {
            endTick = tick;
            return "";
        }
        if (type == 0x51) {
            std::uint32_t micros = 0;
            if (length != 3 || !track.number(3, micros)) {
                return "a tempo event of " + std::to_string(length) + " bytes, not 3," + where;
            }
            if (micros == 0) return "a tempo of 0 microseconds per quarter note" + where;
            tempos.push_back({tick, micros});
            continue;
        }
        // This skip cannot fail, because the length was checked against left() above.
        track.skip(length);
    }
}

// Stores the length, format, track count and division into header even when a later check fails.
// It returns the first fault, or an empty string.
std::string headerFault(Cursor& file, MidiHeader& header) {
    if (!file.tagIs("MThd")) return "no MThd header";
    // This skip cannot fail, because tagIs has already seen four bytes.
    file.skip(4);
    std::uint32_t format = 0, tracks = 0, division = 0;
    if (!file.number(4, header.length)) return "an MThd header cut short";
    if (header.length < 6) return "an MThd header of " + std::to_string(header.length) + " bytes, not 6";
    if (header.length > file.left()) return "an MThd header cut short";
    // These reads and the skip cannot fail, because the length is at least 6 and fits in what is
    // left.
    file.number(2, format);
    file.number(2, tracks);
    file.number(2, division);
    file.skip(header.length - 6);
    header.format = format;
    header.tracks = tracks;
    header.division = division;
    if (format > 2) return "format " + std::to_string(format) + ", not 0, 1 or 2";
    if (header.smpte()) {
        const unsigned frames = 256 - (division >> 8);
        // Only the four standard SMPTE rates are accepted.
        if (frames != 24 && frames != 25 && frames != 29 && frames != 30) {
            return "an SMPTE division of " + std::to_string(frames) + " frames a second";
        }
        if ((division & 0xFF) == 0) return "an SMPTE division of 0 ticks a frame";
    } else if (division == 0) {
        return "a time division of 0 ticks per quarter note";
    }
    return "";
}

}  // namespace

// Reads the header, then MTrk chunks in order until header.tracks of them have been read, skipping
// other chunk types and counting notes. A fault returns at once, with the counts gathered so far.
// In format 2 each track's own length is added up. Otherwise the longest track is timed with the
// merged tempo map.
MidiSummary readMidiFile(std::string_view bytes) {
    MidiSummary summary;
    Cursor file(bytes, 0, bytes.size());
    summary.reason = headerFault(file, summary.header);
    if (!summary.reason.empty()) {
        summary.fault = MidiFault::Header;
        return summary;
    }
    const MidiHeader& header = summary.header;
    std::vector<TempoChange> tempos;
    std::uint64_t lastTick = 0;
    // Chunks of other types do not count toward header.tracks. Bytes after the last expected track
    // are never read.
    while (summary.tracksFound < header.tracks) {
        if (file.left() == 0) {
            summary.fault = MidiFault::Tracks;
            summary.reason = "tracks missing (" + std::to_string(summary.tracksFound) + " of " +
                             std::to_string(header.tracks) + " present)";
            return summary;
        }
        // Every chunk type is printable ASCII, so other bytes mean a wrong track count or a wrong
        // chunk length.
        if (!file.tagIsText()) {
            summary.fault = MidiFault::Tracks;
            summary.reason =
                "no chunk where track " + std::to_string(summary.tracksFound + 1) + " should begin";
            return summary;
        }
        const bool isTrack = file.tagIs("MTrk");
        std::uint32_t length;
        if (!file.skip(4) || !file.number(4, length) || length > file.left()) {
            summary.fault = MidiFault::Tracks;
            summary.reason = "malformed chunk; truncated file?";
            return summary;
        }
        const std::size_t start = file.at();
        // The file cursor jumps over the whole chunk. The track gets its own Cursor bounded to the
        // chunk, so events cannot read into the next chunk.
        file.skip(length);
        if (!isTrack) continue;
        // Marks where this track's tempo changes begin, so that a format 2 track is timed by its
        // own changes only.
        const std::size_t firstTempo = tempos.size();
        std::uint64_t endTick = 0;
        summary.reason = readTrack(Cursor(bytes, start, start + length), summary.tracksFound + 1, tempos,
                                   summary.notes, endTick);
        if (!summary.reason.empty()) {
            summary.fault = MidiFault::Tracks;
            return summary;
        }
        ++summary.tracksFound;
        // Format 2 tracks are independent sequences, so their lengths add up.
        if (header.format == 2) {
            summary.seconds +=
                secondsAt(endTick, tempos.data() + firstTempo, tempos.data() + tempos.size(), header);
        } else {
            // Tracks of formats 0 and 1 play together, so the latest end tick decides the length.
            lastTick = std::max(lastTick, endTick);
        }
    }
    if (header.format != 2) {
        // One tempo map for all tracks; of the changes at one tick, the one
        // read last holds.
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        summary.seconds = secondsAt(lastTick, tempos.data(), tempos.data() + tempos.size(), header);
    }
    return summary;
}

}  // namespace velno
