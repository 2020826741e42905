// SPDX-License-Identifier: MIT
// The timing report every shell writes at the end of a game when the
// environment variable VELNO_TIMING is "1": the game's clock reading of every
// processed tick, and the periods between them (mean, 99th percentile,
// longest, how many over 38 ms). bench/shell/game_timing.sh and
// bench/win32/game_timing.sh read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velno {

class TickTimes {
public:
    // On when VELNO_TIMING is "1"; off, it notes nothing and reports nothing.
    void start();
    bool on() const { return on_; }
    // A processed tick at `time` on the game's millisecond clock.
    void note(uint32_t time) {
        if (on_) times_.push_back(time);
    }
    // Two lines, "velno: tick times T1 T2 ..." and the summary of
    // describeTickPeriods; empty when off.
    std::string report() const;

private:
    bool on_ = false;
    std::vector<uint32_t> times_;
};

// "velno: N ticks processed, mean period M ms, p99 P ms, max X ms, K periods
// over 38 ms"; empty for fewer than two ticks. `tickTimes` are
// readings of the wrapping millisecond clock, in order.
std::string describeTickPeriods(const uint32_t* tickTimes, std::size_t count);

}  // namespace velno
