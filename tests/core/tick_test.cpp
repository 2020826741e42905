// SPDX-License-Identifier: MIT
// The random source, the new game, the tick's gates and the phase machine.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "tests/core/test_host.h"

namespace {

// Each test starts from the process-start state, because the game state and the host are globals
// shared by every test.
class TickTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    // newGame records one invalidate-all (as NewGameSetsEveryField... checks). Clearing the record
    // afterwards leaves only the ticks' calls for the later expectations.
    void start(int32_t course, uint32_t seed = 1, uint32_t hi = 0) {
        newGame(course, seed, hi);
        testHost.calls.clear();
    }
};

// Eight known values from seed 1, then 1000 values from the largest seed checked against the
// independent reference. The 32-bit state wraps on its first step there, so both generators must
// wrap alike.
TEST(RandomSource, FollowsTheLinearCongruentialSequence) {
    randomSeed(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int32_t value : expected) {
        EXPECT_EQ(randomNext(), value);
    }
    randomSeed(0xFFFFFFFFu);
    for (int32_t value : referenceRandom(0xFFFFFFFFu, 1000)) {
        ASSERT_EQ(randomNext(), value);
    }
}

TEST_F(TickTest, NewGameSetsEveryFieldAndLaysTheRungsFromTheSeed) {
    for (int32_t course = 0; course < COURSE_COUNT; ++course) {
        SCOPED_TRACE(course);
        resetAll();
        newGame(course, 12345, 777);
        const GameState& g = gameState;
        EXPECT_EQ(g.course, course);
        EXPECT_EQ(g.lives, 5);
        EXPECT_EQ(g.score, 0u);
        EXPECT_EQ(g.hiScore, 777u);
        EXPECT_EQ(g.spawnInterval, 100 - 10 * course);
        EXPECT_EQ(g.spawnCountdown, 120);
        EXPECT_EQ(g.phase, PHASE_READY);
        EXPECT_EQ(g.phaseTimer, 0);
        EXPECT_EQ(g.playerX, 294);
        EXPECT_EQ(g.playerY, 370);
        EXPECT_EQ(g.lastTickTime, 0u);
        EXPECT_EQ(testHost.calls, std::vector<HostCall>{invalAll()});

        // newGame takes two draws per rung: lane = draw%4+1 (1 to 4) and y = draw%210+100 (100 to
        // 309). Course 0 lays 15 rungs and course 3 lays 18, taking 36 draws, so draws[36] must be
        // the source's next value.
        const int count = 15 + course;
        const std::vector<int32_t> draws = referenceRandom(12345, 2 * count + 1);
        for (int i = 0; i < MAX_RUNGS; ++i) {
            if (i < count) {
                EXPECT_EQ(g.rungs[i].lane, draws[2 * i] % 4 + 1);
                EXPECT_EQ(g.rungs[i].y, draws[2 * i + 1] % 210 + 100);
            } else {
                // Slots past the course's count keep lane 0, which marks them as unused.
                EXPECT_EQ(g.rungs[i].lane, 0) << "slot " << i;
            }
        }
        // Nothing else drew from the source.
        EXPECT_EQ(randomNext(), draws[2 * count]);
    }
}

// The first tick passes because 1000 ms have gone by since lastTickTime 0. A gap of 35 ms is one
// short of the period, and a background tick is refused however late it is. Neither refused tick
// changes state, records a call or samples the input, so inputSamples stays at the one from the
// first tick.
TEST_F(TickTest, GatesRejectBackgroundAndEarlyTicks) {
    start(COURSE_DIALUP);
    testHost.timeMs = 1000;
    tickGame(GAME_TIMER_ID);
    ASSERT_EQ(gameState.lastTickTime, 1000u);
    ASSERT_EQ(gameState.phaseTimer, 1);

    const GameState before = gameState;
    testHost.calls.clear();
    testHost.timeMs = 1035;  // 35 ms later: not yet
    tickGame(GAME_TIMER_ID);
    testHost.foreground = false;
    testHost.timeMs = 5000;  // late, but in the background
    tickGame(GAME_TIMER_ID);
    EXPECT_EQ(gameState.lastTickTime, before.lastTickTime);
    EXPECT_EQ(gameState.phaseTimer, before.phaseTimer);
    EXPECT_EQ(gameState.spawnCountdown, before.spawnCountdown);
    EXPECT_TRUE(testHost.calls.empty());
    EXPECT_EQ(testHost.inputSamples, 1);

    // Back in the foreground the next message is processed at once.
    testHost.foreground = true;
    // The clock still reads 5000, which is 4000 ms after the last processed tick.
    tickGame(GAME_TIMER_ID);
    EXPECT_EQ(gameState.lastTickTime, 5000u);
    EXPECT_EQ(gameState.phaseTimer, 2);
}

// The elapsed time is an unsigned difference: 19 - 0xFFFFFFF0 wraps to 35, which is refused, and
// 20 gives 36, which is accepted. A plain comparison of the two times would refuse every tick
// after the wrap.
TEST_F(TickTest, ClockWrapDoesNotStopTheGame) {
    start(COURSE_DIALUP);
    gameState.lastTickTime = 0xFFFFFFF0u;  // 16 ms before the wrap
    testHost.timeMs = 19;                  // 35 ms later
    tickGame(GAME_TIMER_ID);
    EXPECT_EQ(gameState.phaseTimer, 0);
    testHost.timeMs = 20;  // 36 ms later
    tickGame(GAME_TIMER_ID);
    EXPECT_EQ(gameState.phaseTimer, 1);
    EXPECT_EQ(gameState.lastTickTime, 20u);
}

// Another timer ID still passes the time gate and advances the phase step, here one READY repaint.
// It neither counts down the spawn timer nor samples the input.
TEST_F(TickTest, ForeignTimerRunsOnlyThePhaseStep) {
    start(COURSE_DIALUP);
    testHost.timeMs = 36;
    tickGame(GAME_TIMER_ID + 1);
    EXPECT_EQ(gameState.lastTickTime, 36u);
    EXPECT_EQ(gameState.phaseTimer, 1);
    EXPECT_EQ(gameState.spawnCountdown, 120);
    EXPECT_EQ(testHost.inputSamples, 0);
    EXPECT_EQ(testHost.calls, std::vector<HostCall>{inval(READY_RECT)});
}

// The phase changes at the end of ticks 40 and 80, after that tick's repaint. So tick 40 still
// repaints READY_RECT, ticks 41 to 80 repaint GO_RECT, and tick 81, the first one in play,
// repaints nothing.
TEST_F(TickTest, ReadyAndGoLastFortyTicksEach) {
    start(COURSE_DIALUP);
    for (int n = 1; n <= 81; ++n) {
        testHost.calls.clear();
        tick();
        const int32_t expectedPhase = n < 40 ? PHASE_READY : n < 80 ? PHASE_GO : PHASE_PLAY;
        ASSERT_EQ(gameState.phase, expectedPhase) << "tick " << n;
        if (n <= 40) {
            EXPECT_EQ(testHost.calls, std::vector<HostCall>{inval(READY_RECT)}) << n;
        } else if (n <= 80) {
            EXPECT_EQ(testHost.calls, std::vector<HostCall>{inval(GO_RECT)}) << n;
        } else {
            EXPECT_TRUE(testHost.calls.empty()) << n;
        }
    }
}

// The test expects the phase timer to rise by 2 on each misfire tick, so after 59 ticks it reads
// 118. The 60th tick returns to play with the timer at 0, and every tick starts with a
// whole-window repaint.
TEST_F(TickTest, MisfireLastsSixtyTicksAndRepaintsEverything) {
    start(COURSE_DIALUP);
    ticks(80);
    gameState.phase = PHASE_MISFIRE;
    for (int n = 1; n <= 60; ++n) {
        testHost.calls.clear();
        tick();
        ASSERT_FALSE(testHost.calls.empty());
        EXPECT_EQ(testHost.calls.front(), invalAll());
        if (n < 60) {
            ASSERT_EQ(gameState.phase, PHASE_MISFIRE) << n;
            EXPECT_EQ(gameState.phaseTimer, 2 * n);
        }
    }
    EXPECT_EQ(gameState.phase, PHASE_PLAY);
    EXPECT_EQ(gameState.phaseTimer, 0);
}

// The order matters: on the tick that finds no lives, the game switches to game over silently. The
// next tick repaints everything and then the banner, ticks 2 to 159 repaint only the banner, and
// tick 160 asks to close before its banner repaint.
TEST_F(TickTest, GameOverFollowsTheLastLifeAndClosesAfter160Ticks) {
    start(COURSE_DIALUP);
    ticks(80);
    gameState.lives = 0;
    testHost.calls.clear();
    tick();  // T: play finds no lives left
    EXPECT_EQ(gameState.phase, PHASE_GAMEOVER);
    EXPECT_EQ(gameState.phaseTimer, 0);
    EXPECT_TRUE(testHost.calls.empty());
    tick();  // T + 1 repaints the whole window
    EXPECT_EQ(testHost.calls, (std::vector<HostCall>{invalAll(), inval(GAMEOVER_RECT)}));
    for (int n = 2; n < 160; ++n) {
        testHost.calls.clear();
        tick();
        ASSERT_EQ(testHost.calls, std::vector<HostCall>{inval(GAMEOVER_RECT)}) << n;
    }
    testHost.calls.clear();
    tick();  // T + 160
    EXPECT_EQ(testHost.calls, (std::vector<HostCall>{closeCall(), inval(GAMEOVER_RECT)}));
}

// The loop ends on the first tick whose last call is the banner repaint with the timer at 160 or
// more, that is the closing tick. The 100000-tick bound turns a game that never ends into a
// failure instead of a hang.
TEST_F(TickTest, WithoutInputTheGameEndsByItselfOnEveryCourse) {
    for (int32_t course = 0; course < COURSE_COUNT; ++course) {
        resetAll();
        start(course, 99);
        int n = 0;
        while (testHost.calls.empty() || testHost.calls.back() != inval(GAMEOVER_RECT) ||
               gameState.phaseTimer < 160) {
            tick();
            ASSERT_LT(++n, 100000) << "course " << course;
        }
        EXPECT_EQ(gameState.lives, 0);
    }
}

}  // namespace
