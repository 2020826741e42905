// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/common/tick_report.h"

namespace {

TEST(TickReport, DescribesThePeriodsBetweenTicks) {
    // The gaps are 36, 36, 38 and 36, so 146 ms over 4 periods gives a mean of 36.50 and a maximum
    // of 38; none exceeds 38.
    const uint32_t steady[] = {0, 36, 72, 110, 146};
    EXPECT_EQ(velno::describeTickPeriods(steady, 5),
              "velno: 5 ticks processed, mean period 36.50 ms, p99 38 ms, max 38 ms, "
              "0 periods over 38 ms");
    // Across the clock's wrap.
    const uint32_t late[] = {0xFFFFFFF0u, 0x14u, 0x3Cu};
    EXPECT_EQ(velno::describeTickPeriods(late, 3),
              "velno: 3 ticks processed, mean period 38.00 ms, p99 40 ms, max 40 ms, "
              "1 periods over 38 ms");
    // With a count of one tick there is no period, so the description is empty.
    EXPECT_EQ(velno::describeTickPeriods(steady, 1), "");
}

TEST(TickReport, WrittenOnlyWhenAskedFor) {
    struct Case {
        const char* value;  // nullptr: not set
        const char* report;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"0", ""},
        {"10", ""},
        {"1",
         "velno: tick times 100 136 173\n"
         "velno: 3 ticks processed, mean period 36.50 ms, p99 37 ms, max 37 ms, "
         "0 periods over 38 ms\n"},
    };
    // Each case sets or clears VELNO_TIMING before start(), and only "1" gives a report. With
    // times 100, 136 and 173 the gaps are 36 and 37, which gives a mean of 36.50.
    for (const Case& c : cases) {
        if (c.value == nullptr) {
            unsetenv("VELNO_TIMING");
        } else {
            setenv("VELNO_TIMING", c.value, 1);
        }
        velno::TickTimes times;
        times.start();
        for (const uint32_t t : {100u, 136u, 173u}) times.note(t);
        EXPECT_EQ(times.report(), c.report) << (c.value ? c.value : "(unset)");
    }
    setenv("VELNO_TIMING", "1", 1);
    velno::TickTimes one;
    one.start();
    one.note(5);
    EXPECT_EQ(one.report(), "velno: tick times 5\nvelno: fewer than two ticks processed\n");
    // Cleared so that later tests in the same process see the variable unset.
    unsetenv("VELNO_TIMING");
}

}  // namespace
