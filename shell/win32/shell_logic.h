// The Windows shell's decisions that need no Windows call: folding the
// keyboard and joystick readings into one tick's input, deriving the
// high-score file's path from the executable's path, the moment of the next
// timer message and the timing report. Kept apart from the Win32 code so that
// they build and are tested on any host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_state.h"
#include "shell/common/stick_rules.h"

// The first size tried for a path buffer, the system's MAX_PATH; a longer
// path gets a larger buffer, up to the longest path the system has.
constexpr std::size_t SHELL_PATH_SIZE = 260;
constexpr std::size_t SHELL_LONGEST_PATH = 32768;

// Virtual-key codes of the game's keys.
constexpr int KEY_SHIFT = 0x10;
constexpr int KEY_CONTROL = 0x11;
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_LEFT = 0x25;
constexpr int KEY_RIGHT = 0x27;
constexpr int KEY_X = 0x58;
constexpr int KEY_Z = 0x5A;

// One joystick read: `ok` is false when the read failed, and then the other
// fields are not looked at.
struct JoyReading {
    bool ok;
    uint32_t x;
    uint32_t buttons;
};

// Folds the 256-byte key-down table (bit 7 set means held) and the readings
// of joysticks 0 and 1 into the input of one tick. Left wins over right on
// the sticks, as it does in player movement.
InputState foldInput(const uint8_t keys[256], const JoyReading& joy0, const JoyReading& joy1);

// Reads a path whole through `fetch(buffer, size)`, which behaves as the
// system's GetModuleFileNameW: it returns the length written, and returns
// `size` when the path did not fit (with or without a terminator). The buffer
// grows until the path fits; empty if the path is longer than the system's
// longest, or if `fetch` fails (returns 0).
template <typename Char, typename Fetch>
std::basic_string<Char> fetchWholePath(Fetch fetch) {
    std::basic_string<Char> path;
    for (std::size_t size = SHELL_PATH_SIZE;; size *= 2) {
        if (size > SHELL_LONGEST_PATH) {
            size = SHELL_LONGEST_PATH;
        }
        path.assign(size, Char{});
        const std::size_t length = fetch(path.data(), size);
        if (length < size) {
            path.resize(length);
            return path;
        }
        if (size == SHELL_LONGEST_PATH) {
            return {};
        }
    }
}

// The high-score file's path from the executable's path: the last three
// characters (UTF-16 code units on Windows) become "INI"; a path of three
// characters or fewer becomes ".\VELNO.INI".
template <typename Char>
std::basic_string<Char> hiScorePathFor(std::basic_string<Char> path) {
    if (path.size() > 3) {
        const Char ini[] = {Char('I'), Char('N'), Char('I')};
        path.replace(path.size() - 3, 3, ini, 3);
        return path;
    }
    const char fallback[] = ".\\VELNO.INI";
    return std::basic_string<Char>(fallback, fallback + sizeof fallback - 1);
}

// When the game timer's next message is due. The message loop sends it at
// the very moment the game's 36 ms gate opens after the last processed tick,
// so that no tick waits for the system timer's coarse granularity; while the
// game ignores the messages (its window is not in front) they come every
// 36 ms. Times are readings of the wrapping millisecond clock.
class TimerSchedule {
public:
    // The first message comes one period after `now`, as from SetTimer.
    explicit TimerSchedule(uint32_t now) : due_(now + TICK_PERIOD_MS) {}
    // True when the message is due at `now`; otherwise `wait` receives the
    // milliseconds left.
    bool isDue(uint32_t now, uint32_t& wait) const;
    // After a timer message delivered at `now`: `processed` says whether the
    // game took it as a tick, `lastTickTime` is the game's time of its last
    // processed tick. A tick processed through another timer message counts
    // the same (call with `processed` true).
    void delivered(uint32_t now, bool processed, uint32_t lastTickTime);
    uint32_t due() const { return due_; }

private:
    uint32_t due_;
};

// The timing report of the periods between processed ticks, one line:
// "velno: N ticks processed, mean period M ms, p99 P ms, max X ms, K periods
// over 38 ms"; empty for fewer than two ticks. `tickTimes` are the clock
// readings of the processed ticks, in order.
std::string describeTickPeriods(const uint32_t* tickTimes, std::size_t count);
