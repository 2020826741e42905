// SPDX-License-Identifier: MIT
#include "server/metrics.h"

#include <cstdio>

namespace velno::board {

// Walks BOUNDS to the first bound not below seconds, so a value above every bound lands in the
// extra last bucket, index BOUNDS.size(). The sum is kept in whole microseconds, truncated
// (0.0000015 s adds 1). Bucket, count and sum are updated one after another, so a concurrent
// text() may see them briefly out of step.
void Histogram::observe(double seconds) {
    std::size_t i = 0;
    while (i < BOUNDS.size() && seconds > BOUNDS[i]) ++i;
    ++buckets_[i];
    ++count_;
    sumMicros_ += static_cast<uint64_t>(seconds * 1e6);
}

// Buckets hold counts per interval; this prints running totals, so stored counts 2, 3, 1 print as
// 2, 5, 6, and the "+Inf" line equals every observation.
std::string Histogram::text(const std::string& name, const std::string& labels) const {
    std::string out;
    // A comma goes between the caller's labels and le only when there are labels.
    const std::string sep = labels.empty() ? "" : ",";
    uint64_t cumulative = 0;
    char line[256];
    for (std::size_t i = 0; i <= BOUNDS.size(); ++i) {
        cumulative += buckets_[i].load();
        char le[32];
        if (i < BOUNDS.size()) {
            std::snprintf(le, sizeof le, "%g", BOUNDS[i]);
        } else {
            std::snprintf(le, sizeof le, "+Inf");
        }
        std::snprintf(line, sizeof line, "%s_bucket{%s%sle=\"%s\"} %llu\n", name.c_str(),
                      labels.c_str(), sep.c_str(), le, static_cast<unsigned long long>(cumulative));
        out += line;
    }
    // The sum and count lines carry the labels in braces only when there are any.
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    std::snprintf(line, sizeof line, "%s_sum%s %.6f\n%s_count%s %llu\n", name.c_str(),
                  braces.c_str(), static_cast<double>(sumMicros_.load()) / 1e6, name.c_str(),
                  braces.c_str(), static_cast<unsigned long long>(count_.load()));
    out += line;
    return out;
}

void Metrics::refused(const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unseen reason is created at zero by operator[] and then counted.
    ++refused_[reason];
}

void Metrics::request(const std::string& route, double seconds) {
    Histogram* h = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        h = &requests_[route];  // std::map keeps its nodes where they are
    }
    // Recorded outside the lock; the pointer stays valid because no entry of requests_ is ever
    // removed here.
    h->observe(seconds);
}

std::string Metrics::text() const {
    std::string out;
    out += "# HELP velno_board_runs_accepted_total Runs verified and stored.\n";
    out += "# TYPE velno_board_runs_accepted_total counter\n";
    out += "velno_board_runs_accepted_total " + std::to_string(accepted_.load()) + "\n";
    out += "# HELP velno_board_runs_in_progress Runs taken and not yet answered.\n";
    out += "# TYPE velno_board_runs_in_progress gauge\n";
    out += "velno_board_runs_in_progress " + std::to_string(inProgress_.load()) + "\n";
    out += "# HELP velno_board_runs_refused_total Runs refused, by reason.\n";
    out += "# TYPE velno_board_runs_refused_total counter\n";
    // Held until the end, so request() cannot insert into requests_ while it is walked below;
    // reasons and routes come out in the maps' sorted key order.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [reason, count] : refused_) {
        out += "velno_board_runs_refused_total{reason=\"" + reason + "\"} " +
               std::to_string(count) + "\n";
    }
    out += "# HELP velno_board_verification_seconds Time to play a submitted replay back.\n";
    out += "# TYPE velno_board_verification_seconds histogram\n";
    out += verification_.text("velno_board_verification_seconds", "");
    out += "# HELP velno_board_request_seconds Time from a request's header to its answer.\n";
    out += "# TYPE velno_board_request_seconds histogram\n";
    for (const auto& [route, histogram] : requests_) {
        out += histogram.text("velno_board_request_seconds", "route=\"" + route + "\"");
    }
    return out;
}

}  // namespace velno::board
