// SPDX-License-Identifier: MIT
#include "shell/common/tick_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velno {

// Only the exact value "1" turns timing on; "10" or "true" leave it off. The reserve keeps the
// first 65536 ticks from reallocating mid-game.
void TickTimes::start() {
    const char* value = std::getenv("VELNO_TIMING");
    on_ = value != nullptr && value[0] == '1' && value[1] == '\0';
    if (on_) times_.reserve(std::size_t{1} << 16);
}

std::string TickTimes::report() const {
    if (!on_) return {};
    std::string text = "velno: tick times";
    for (const uint32_t time : times_) {
        text += ' ';
        text += std::to_string(time);
    }
    text += "\n";
    const std::string summary = describeTickPeriods(times_.data(), times_.size());
    // describeTickPeriods returns empty only for fewer than two ticks, so the second line is never
    // missing.
    text += summary.empty() ? "velno: fewer than two ticks processed\n" : summary + "\n";
    return text;
}

std::string describeTickPeriods(const uint32_t* tickTimes, std::size_t count) {
    if (count < 2) return {};
    std::vector<uint32_t> periods;
    periods.reserve(count - 1);
    // Unsigned subtraction gives the right period across the clock's wrap: 2 after 4294967295
    // yields 3.
    for (std::size_t i = 1; i < count; ++i) periods.push_back(tickTimes[i] - tickTimes[i - 1]);
    std::sort(periods.begin(), periods.end());
    // Counts periods strictly above 38 ms: upper_bound finds the first period greater than 38.
    const auto over = static_cast<unsigned long>(
        periods.end() - std::upper_bound(periods.begin(), periods.end(), 38u));
    // The span from the first tick to the last, across the clock's wrap.
    const double mean = static_cast<double>(tickTimes[count - 1] - tickTimes[0]) /
                        static_cast<double>(periods.size());
    char line[160];
    // p99 is the nearest-rank value at index ceil(0.99·n)−1: 100 periods give index 98, one period
    // gives index 0.
    std::snprintf(line, sizeof line,
                  "velno: %lu ticks processed, mean period %.2f ms, p99 %u ms, max %u ms, "
                  "%lu periods over 38 ms",
                  static_cast<unsigned long>(count), mean,
                  static_cast<unsigned>(periods[(periods.size() * 99 + 99) / 100 - 1]),
                  static_cast<unsigned>(periods.back()), over);
    return line;
}

}  // namespace velno
