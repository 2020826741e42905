// SPDX-License-Identifier: MIT
#include "shell/common/replay.h"

#include <cstring>

#include "shell/common/atomic_file.h"
#include "shell/common/crc32.h"

namespace {

constexpr char MAGIC[8] = {'V', 'E', 'L', 'N', 'O', 'R', 'E', 'P'};
constexpr char FOOTER_MAGIC[4] = {'V', 'E', 'N', 'D'};
// Eight magic bytes, a 2-byte version, 1-byte course, 1-byte arithmetic, 4-byte seed and 4-byte
// high score: 8 + 2 + 1 + 1 + 4 + 4 = 20.
constexpr std::size_t HEADER_SIZE = 20;
// Each run is a 4-byte tick count followed by one flags byte.
constexpr std::size_t RUN_SIZE = 5;
// Footer magic, 8-byte ticks, then score, lives and the CRC at 4 bytes each, 24 in all; the CRC is
// its last 4 bytes.
constexpr std::size_t FOOTER_SIZE = 4 + 8 + 4 + 4 + 4;
// The three flags share one byte per run; decoding rejects any other bit.
constexpr uint8_t FLAG_LEFT = 1;
constexpr uint8_t FLAG_RIGHT = 2;
constexpr uint8_t FLAG_FIRE = 4;

// Appends the low `bytes` bytes of `value`, lowest first, dropping higher bits; put(out, 0x0102,
// 2) appends 0x02 then 0x01.
void put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Reverses `put` by shifting bytes in from the highest one down, so bytes 0x02 0x01 give 0x0102.
// It does no bounds check: callers must know that at + bytes is within `in`.
uint64_t get(const std::string& in, std::size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(in[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Covers only the first `length` bytes, so encoding can checksum what it has written so far and
// decoding can leave the stored CRC out.
uint32_t checksum(const std::string& bytes, std::size_t length) {
    return crc32Of(bytes.data(), length);
}

bool sameInput(const InputState& a, const InputState& b) {
    return a.left == b.left && a.right == b.right && a.fire == b.fire;
}

}  // namespace

void appendInput(std::vector<InputRun>& runs, const InputState& input) {
    // A run stays below the 4-byte maximum that encoding can store; an input that would pass it
    // starts a new run with the same input. Inputs A, A, B give the runs {2, A} and {1, B}.
    if (!runs.empty() && sameInput(runs.back().input, input) && runs.back().count < 0xFFFFFFFF) {
        ++runs.back().count;
    } else {
        runs.push_back(InputRun{1, input});
    }
}

std::string encodeReplay(const Replay& replay) {
    std::string out(MAGIC, sizeof MAGIC);
    // Decoding accepts version 1 only with C-library arithmetic and the current version only with
    // portable arithmetic, so the version written follows the arithmetic.
    const bool old = replay.arithmetic == REPLAY_ARITHMETIC_C_LIBRARY;
    put(out, old ? 1 : REPLAY_VERSION, 2);
    put(out, static_cast<uint64_t>(replay.course), 1);
    put(out, replay.arithmetic, 1);
    put(out, replay.seed, 4);
    put(out, replay.hiScore, 4);
    // The run count is 4 bytes; each run below adds RUN_SIZE bytes.
    put(out, replay.runs.size(), 4);
    for (const InputRun& run : replay.runs) {
        put(out, static_cast<uint64_t>(run.count), 4);
        put(out,
            (run.input.left ? FLAG_LEFT : 0) | (run.input.right ? FLAG_RIGHT : 0) |
                (run.input.fire ? FLAG_FIRE : 0),
            1);
    }
    out.append(FOOTER_MAGIC, sizeof FOOTER_MAGIC);
    put(out, replay.ticks, 8);
    put(out, replay.score, 4);
    put(out, static_cast<uint32_t>(replay.lives), 4);
    // The CRC covers every byte before it, from the magic through the lives.
    put(out, checksum(out, out.size()), 4);
    return out;
}

// Fills a local Replay and moves it into `replay` only once every check passes, so on failure the
// caller's replay stays as it was. The checks run in the file's order, and the first that fails
// sets `reason`.
bool decodeReplay(const std::string& bytes, Replay& replay, std::string& reason) {
    const std::size_t size = bytes.size();
    if (size == 0) {
        reason = "the file is empty";
        return false;
    }
    // A file shorter than the magic is compared over its own length, so a 5-byte file holding the
    // magic's first five bytes reads as truncated, not as a wrong magic.
    const std::size_t magicLength = size < sizeof MAGIC ? size : sizeof MAGIC;
    if (std::memcmp(bytes.data(), MAGIC, magicLength) != 0) {
        reason = "not a velno replay (wrong magic)";
        return false;
    }
    if (size < HEADER_SIZE) {
        reason = "truncated in the header";
        return false;
    }
    const uint64_t version = get(bytes, 8, 2);
    if (version != 1 && version != REPLAY_VERSION) {
        reason = "format version " + std::to_string(version) +
                 " is not supported (this build reads version " +
                 std::to_string(REPLAY_VERSION) + ")";
        return false;
    }
    Replay result;
    result.course = static_cast<int32_t>(get(bytes, 10, 1));
    result.arithmetic = static_cast<uint8_t>(get(bytes, 11, 1));
    // Each version has exactly one valid arithmetic value; any other pairing is a bad header.
    const uint8_t expected =
        version == 1 ? REPLAY_ARITHMETIC_C_LIBRARY : REPLAY_ARITHMETIC_PORTABLE;
    // The course is read from one unsigned byte, so only its upper bound can fail.
    if (result.course > COURSE_HIKARI || result.arithmetic != expected) {
        reason = "bad header (course " + std::to_string(result.course) + ", arithmetic " +
                 std::to_string(result.arithmetic) + ")";
        return false;
    }
    result.seed = static_cast<uint32_t>(get(bytes, 12, 4));
    result.hiScore = static_cast<uint32_t>(get(bytes, 16, 4));
    if (size < HEADER_SIZE + 4) {
        reason = "truncated in the input";
        return false;
    }
    const uint64_t runCount = get(bytes, HEADER_SIZE, 4);
    std::size_t at = HEADER_SIZE + 4;
    // Dividing rather than multiplying cannot overflow. With size 100, 76 bytes follow the count,
    // so at most 15 runs fit and announcing 16 fails. This also bounds the reserve below.
    if (runCount > (size - at) / RUN_SIZE) {
        reason = "truncated in the input (" + std::to_string(runCount) + " runs announced)";
        return false;
    }
    result.runs.reserve(runCount);
    // The runs' total, checked against the footer's tick count at the very end.
    uint64_t ticks = 0;
    for (uint64_t i = 0; i < runCount; ++i, at += RUN_SIZE) {
        const uint64_t count = get(bytes, at, 4);
        const uint64_t flags = get(bytes, at + 4, 1);
        // A zero-length run, or a flags byte with an unknown bit, is rejected; runs are numbered
        // from 1 in the message.
        if (count == 0 || (flags & ~uint64_t{FLAG_LEFT | FLAG_RIGHT | FLAG_FIRE}) != 0) {
            reason = "input run " + std::to_string(i + 1) + " is malformed";
            return false;
        }
        ticks += count;
        result.runs.push_back(InputRun{static_cast<long long>(count),
                                       InputState{(flags & FLAG_LEFT) != 0,
                                                  (flags & FLAG_RIGHT) != 0,
                                                  (flags & FLAG_FIRE) != 0}});
    }
    // At least a whole footer must follow the runs before any footer field is read.
    if (size - at < FOOTER_SIZE) {
        reason = "truncated in the footer";
        return false;
    }
    if (std::memcmp(bytes.data() + at, FOOTER_MAGIC, sizeof FOOTER_MAGIC) != 0) {
        reason = "the footer is missing";
        return false;
    }
    result.ticks = get(bytes, at + 4, 8);
    result.score = static_cast<uint32_t>(get(bytes, at + 12, 4));
    result.lives = static_cast<int32_t>(static_cast<uint32_t>(get(bytes, at + 16, 4)));
    const uint32_t stored = static_cast<uint32_t>(get(bytes, at + 20, 4));
    // The file must end exactly at the footer; trailing bytes fail even when the CRC would match.
    if (size != at + FOOTER_SIZE) {
        reason = "unexpected data after the footer";
        return false;
    }
    // The CRC is recomputed over everything before the stored one, at + 20 bytes.
    if (stored != checksum(bytes, at + 20)) {
        reason = "checksum mismatch: the file is damaged";
        return false;
    }
    // Checked after the CRC, so a damaged file reports the damage rather than a tick mismatch.
    if (ticks != result.ticks) {
        reason = "the input covers " + std::to_string(ticks) + " ticks but the footer says " +
                 std::to_string(result.ticks);
        return false;
    }
    replay = std::move(result);
    return true;
}

// Decoding is skipped when reading fails; either way `reason` holds the failed step's message, and
// `error` puts the path in front of it.
bool readReplayFile(const std::string& path, Replay& replay, std::string& error) {
    std::string bytes;
    std::string reason;
    if (!readWholeFile(path, bytes, reason) || !decodeReplay(bytes, replay, reason)) {
        error = path + ": " + reason;
        return false;
    }
    return true;
}

bool writeReplayFile(const std::string& path, const Replay& replay, std::string& error) {
    return writeFileAtomically(path, encodeReplay(replay), error);
}

namespace {

// Checks ticks, then score, then lives, and reports only the first that differs; it returns an
// empty string when all three agree.
std::string firstDifference(const Replay& replay, uint64_t ticks, uint32_t score, int32_t lives) {
    if (ticks != replay.ticks) {
        return "ticks: recorded " + std::to_string(replay.ticks) + ", played " +
               std::to_string(ticks);
    }
    if (score != replay.score) {
        return "score: recorded " + std::to_string(replay.score) + ", played " +
               std::to_string(score);
    }
    if (lives != replay.lives) {
        return "lives: recorded " + std::to_string(replay.lives) + ", played " +
               std::to_string(lives);
    }
    return "";
}

}  // namespace

std::string compareWithFooter(const Replay& replay, uint64_t ticks, uint32_t score,
                              int32_t lives) {
    std::string difference = firstDifference(replay, ticks, score, lives);
    // The note about older arithmetic is added only to an actual mismatch and only for C-library
    // replays.
    if (!difference.empty() && replay.arithmetic == REPLAY_ARITHMETIC_C_LIBRARY) {
        difference += " (the replay comes from an older version of velno, whose missiles "
                      "followed the platform's maths library; this version computes them the "
                      "same way everywhere and may play such a game differently)";
    }
    return difference;
}

// The course indexes COURSES directly, with no range check here; keepGameReplays checks the range
// before it builds these names.
std::string latestReplayName(int32_t course) {
    return std::string(COURSES[course].hiScoreKey) + "-latest.vrp";
}

std::string bestReplayName(int32_t course) {
    return std::string(COURSES[course].hiScoreKey) + "-best.vrp";
}

bool keepGameReplays(const std::string& folder, const Replay& replay, uint32_t storedHiScore,
                     std::string& error) {
    // This range check comes before any use of the course as an index into COURSES.
    if (replay.course < COURSE_DIALUP || replay.course > COURSE_HIKARI) {
        error = "no course " + std::to_string(replay.course);
        return false;
    }
    if (!makeDirectories(folder)) {
        error = "cannot create the folder " + folder;
        return false;
    }
    // The latest replay is written first; if writing the best one then fails, the latest stays
    // written.
    if (!writeReplayFile(folder + "/" + latestReplayName(replay.course), replay, error)) {
        return false;
    }
    // Only a strictly higher score writes the best replay; a score equal to the stored high score
    // leaves the existing best file alone.
    if (replay.score > storedHiScore &&
        !writeReplayFile(folder + "/" + bestReplayName(replay.course), replay, error)) {
        return false;
    }
    return true;
}
