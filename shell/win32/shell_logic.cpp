#include "shell/win32/shell_logic.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool held(const uint8_t keys[256], int key) {
    return (keys[key] & 0x80) != 0;
}

// A failed read adds nothing: centred, no button.
JoyReading usable(const JoyReading& joy) {
    return joy.ok ? joy : JoyReading{false, JOY_CENTRE_X, 0};
}

}  // namespace

InputState foldInput(const uint8_t keys[256], const JoyReading& joy0, const JoyReading& joy1) {
    const JoyReading j0 = usable(joy0);
    const JoyReading j1 = usable(joy1);

    const StickDirection sticks = sticksDirection(j0.x, j1.x);
    InputState input{};
    input.left = held(keys, KEY_LEFT) || sticks.left;
    input.right = held(keys, KEY_RIGHT) || sticks.right;
    input.fire = held(keys, KEY_SPACE) || held(keys, KEY_X) || held(keys, KEY_Z) ||
                 held(keys, KEY_SHIFT) || held(keys, KEY_CONTROL) || j0.buttons != 0 ||
                 j1.buttons != 0;
    return input;
}

bool TimerSchedule::isDue(uint32_t now, uint32_t& wait) const {
    // Differences of the wrapping clock: a moment less than half the clock's
    // range ahead is still to come.
    const uint32_t ahead = due_ - now;
    if (ahead == 0 || ahead > 0x7FFFFFFFu) {
        wait = 0;
        return true;
    }
    wait = ahead;
    return false;
}

void TimerSchedule::delivered(uint32_t now, bool processed, uint32_t lastTickTime) {
    due_ = processed ? lastTickTime + TICK_PERIOD_MS : now + TICK_PERIOD_MS;
}

std::string describeTickPeriods(const uint32_t* tickTimes, std::size_t count) {
    if (count < 2) {
        return {};
    }
    std::vector<uint32_t> periods;
    periods.reserve(count - 1);
    for (std::size_t i = 1; i < count; ++i) {
        periods.push_back(tickTimes[i] - tickTimes[i - 1]);
    }
    std::sort(periods.begin(), periods.end());
    const auto over = static_cast<unsigned long>(
        periods.end() - std::upper_bound(periods.begin(), periods.end(), 38u));
    const double mean =
        static_cast<double>(tickTimes[count - 1] - tickTimes[0]) / static_cast<double>(periods.size());
    char line[160];
    std::snprintf(line, sizeof line,
                  "velno: %lu ticks processed, mean period %.2f ms, p99 %u ms, max %u ms, "
                  "%lu periods over 38 ms",
                  static_cast<unsigned long>(count), mean,
                  static_cast<unsigned>(periods[(periods.size() * 99 + 99) / 100 - 1]),
                  static_cast<unsigned>(periods.back()), over);
    return line;
}
