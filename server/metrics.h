// SPDX-License-Identifier: MIT
// The server's counters and histograms, written out in Prometheus' text
// format (GET /metrics).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace velno::board {

class Histogram {
public:
    static constexpr std::array<double, 14> BOUNDS = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1,    2.5,
                                                      5,      10};
    void observe(double seconds);
    // The lines of one histogram named `name` with `labels` ("" or `a="b"`).
    std::string text(const std::string& name, const std::string& labels) const;

private:
    std::array<std::atomic<uint64_t>, BOUNDS.size() + 1> buckets_{};
    std::atomic<uint64_t> count_{0};
    std::atomic<uint64_t> sumMicros_{0};
};

class Metrics {
public:
    void accepted() { ++accepted_; }
    // Runs taken and not yet answered (waiting for or in verification, or
    // being stored).
    void runBegins() { ++inProgress_; }
    void runEnds() { --inProgress_; }
    // `reason`: a short identifier (bad_replay, too_large, ...).
    void refused(const std::string& reason);
    void verification(double seconds) { verification_.observe(seconds); }
    // `route`: submit, board, daily_board, daily, replay, health, metrics, site, other.
    void request(const std::string& route, double seconds);
    std::string text() const;

private:
    std::atomic<uint64_t> accepted_{0};
    std::atomic<int64_t> inProgress_{0};
    mutable std::mutex mutex_;
    std::map<std::string, uint64_t> refused_;
    std::map<std::string, Histogram> requests_;
    Histogram verification_;
};

}  // namespace velno::board
