// SPDX-License-Identifier: MIT
// Counts heap allocations while bot games run through the runner: once a
// game has started, neither the game nor its runner allocates (the runner's
// recording, which grows with the game, is left off here).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/game_state.h"
#include "shell/common/runner.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(Allocation, HundredThousandTicksOfPlayAllocateNothing) {
    long ticks = 0;
    long during = 0;
    velno::GameRunner& runner = velno::gameRunner();
    for (uint32_t seed = 1; ticks < 100000; ++seed) {
        velno::GamePlan plan = velno::GamePlan::bot(static_cast<int32_t>(seed % 4));
        plan.seed = seed;
        plan.record = false;
        runner.plan(plan);
        runner.beginBeforeWindow();
        runner.windowOpened(nullptr);
        runner.beginAfterWindow(0, 0);
        const long before = allocations.load();
        velno::StepInput input;
        for (uint32_t n = 1; runner.windowOpen(); ++n, ++ticks) {
            input.nowMs = 36 * n;
            runner.step(input);
        }
        during += allocations.load() - before;
    }
    EXPECT_GE(ticks, 100000);
    EXPECT_EQ(during, 0);
}

}  // namespace
