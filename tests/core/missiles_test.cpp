// SPDX-License-Identifier: MIT
// The viruses' fire timers and their missiles.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_state.h"
#include "tests/core/test_host.h"

namespace {

class MissilesTest : public ::testing::Test {
protected:
    // Every test starts from resetAll on the dial-up course with five lives in the play phase, so
    // a missile hit shows as lives going from 5 to 4.
    void SetUp() override {
        resetAll();
        gameState.course = COURSE_DIALUP;
        gameState.lives = 5;
        gameState.phase = PHASE_PLAY;
    }
};

// The first shot comes when the virus's fire timer of 50 runs out. Each reload then takes one
// random draw and waits draw % 30 + 90 - 20 * course ticks. For example, on course 2 a draw that
// leaves 7 gives 7 + 90 - 40 = 57 ticks.
TEST_F(MissilesTest, VirusFiresOnItsFiftiethCountedTickThenOnTheCourseRate) {
    for (int32_t course = 0; course < COURSE_COUNT; ++course) {
        SCOPED_TRACE(course);
        // gtest ran SetUp once before the body, so each course calls it again to start from a
        // fresh state.
        SetUp();
        gameState.course = course;
        randomSeed(9);
        Mail& virus = gameState.mails[0];
        virus = Mail{MAIL_VIRUS, 100, 80, 0, TURN_NONE, 50};  // speed 0: stays put
        std::vector<int> fired;
        for (int n = 1; n <= 400; ++n) {
            // Clearing the calls first makes effectsPlayed show only this tick's sounds.
            testHost.calls.clear();
            updateMails();
            if (!effectsPlayed().empty()) {
                EXPECT_EQ(effectsPlayed(), std::vector<int>{SFX_VIRUS_FIRE});
                fired.push_back(n);
            }
        }
        ASSERT_GE(fired.size(), 3u);
        EXPECT_EQ(fired[0], 50);
        const std::vector<int32_t> draws = referenceRandom(9, 2);
        EXPECT_EQ(fired[1] - fired[0], draws[0] % 30 - 20 * course + 90);
        EXPECT_EQ(fired[2] - fired[1], draws[1] % 30 - 20 * course + 90);
    }
}

TEST_F(MissilesTest, MissileIsAimedAtTheCentreOfTheCraft) {
    gameState.playerX = 294;
    fireMissile(310, 100);  // straight above the centre (294 + 16)
    const Missile& m = gameState.missiles[0];
    EXPECT_EQ(m.state, MISSILE_FLYING);
    EXPECT_EQ(m.speed, 3.0);
    // With the target straight below, the y difference is positive and the x difference zero, so
    // atan2 gives exactly pi / 2 and the angle can be compared without a tolerance.
    EXPECT_EQ(m.angle, std::atan2(1.0, 0.0));
    gameState.course = COURSE_HIKARI;
    fireMissile(100, 386);  // level with the centre, to the left
    // Slot 0 is still flying, so this missile lands in slot 1. A target level with it and to the
    // right gives an angle of exactly 0.
    EXPECT_EQ(gameState.missiles[1].angle, 0.0);
    EXPECT_EQ(gameState.missiles[1].speed, 9.0);
}

// Every slot is busy, so the virus finds no room for a missile. The reload still takes its draw
// and the sound still plays. On the dial-up course the reload is plain draw % 30 + 90.
TEST_F(MissilesTest, FullMissileTableStillReloadsAndSounds) {
    for (Missile& m : gameState.missiles) {
        m.state = MISSILE_BURST + 1;
    }
    // A fire timer of 1 makes this single call the one that fires.
    gameState.mails[0] = Mail{MAIL_VIRUS, 100, 80, 0, TURN_NONE, 1};
    randomSeed(4);
    updateVirusFire(gameState.mails[0]);
    EXPECT_EQ(gameState.mails[0].fireTimer, referenceRandom(4, 1)[0] % 30 + 90);
    EXPECT_EQ(effectsPlayed(), std::vector<int>{SFX_VIRUS_FIRE});
    for (const Missile& m : gameState.missiles) {
        EXPECT_EQ(m.state, MISSILE_BURST + 1);
    }
}

TEST_F(MissilesTest, HitBoxBoundsAreInclusive) {
    struct Case {
        double x, y;
        bool hit;
    };
    // With playerX 294 the box runs from x 297 to 323 and y 373 to 399. Each case sits on an edge
    // or 0.01 past it.
    const Case cases[] = {{297.0, 373.0, true},  {323.0, 399.0, true},
                          {296.99, 380.0, false}, {323.01, 380.0, false},
                          {310.0, 372.99, false}, {310.0, 399.01, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        SetUp();
        gameState.playerX = 294;
        // A step of length 0 leaves the missile exactly where it is put.
        gameState.missiles[0] = Missile{MISSILE_FLYING, c.x, c.y, 0.0, 0.0};
        updateMissiles();
        EXPECT_EQ(gameState.missiles[0].state, c.hit ? MISSILE_BURST : MISSILE_FLYING);
        EXPECT_EQ(gameState.lives, c.hit ? 4 : 5);
        if (c.hit) {
            EXPECT_EQ(effectsPlayed(), std::vector<int>{SFX_BLAST});
            // The lost life ends with a redraw of the HUD as the last host call.
            EXPECT_EQ(testHost.calls.back(), inval(HUD_RECT));
        }
    }
}

TEST_F(MissilesTest, FieldBoundsUseTruncatedPositions) {
    struct Case {
        double x, y;
        bool inField;
    };
    // Positions are truncated before the check, so -0.5 becomes 0 and stays while -1.0 leaves.
    // Likewise 620 and 440 are the last values kept on the right and at the bottom.
    const Case cases[] = {{-0.5, 100.0, true}, {-1.0, 100.0, false}, {100.0, -0.99, true},
                          {100.0, -1.0, false}, {620.9, 100.0, true}, {621.0, 100.0, false},
                          {100.0, 440.5, true}, {100.0, 441.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        SetUp();
        gameState.missiles[0] = Missile{MISSILE_FLYING, c.x, c.y, 0.0, 0.0};
        updateMissiles();
        // A missile that leaves the field is freed at once, without a burst.
        EXPECT_EQ(gameState.missiles[0].state, c.inField ? MISSILE_FLYING : MISSILE_NONE);
    }
}

TEST_F(MissilesTest, FlightStepInvalidatesOldAndNewAndBurstPlaysOut) {
    gameState.missiles[0] = Missile{MISSILE_FLYING, 100.7, 50.2, 3.0, std::atan2(1.0, 0.0)};
    updateMissiles();
    // Each rectangle spans 8 either side of the truncated position. x 100 gives 92 to 108, y 50
    // gives 42 to 58 before the step, and y 53 gives 45 to 61 after it.
    EXPECT_EQ(testHost.calls, (std::vector<HostCall>{inval(92, 42, 108, 58), inval(92, 45, 108, 61)}));
    EXPECT_DOUBLE_EQ(gameState.missiles[0].y, 53.2);

    // With no lives left a hit still bursts, but lives stay at 0.
    gameState.lives = 0;
    gameState.missiles[1] = Missile{MISSILE_FLYING, 310.0, 386.0, 0.0, 0.0};
    testHost.calls.clear();
    updateMissiles();
    EXPECT_EQ(gameState.missiles[1].state, MISSILE_BURST);
    EXPECT_EQ(gameState.lives, 0);
    for (int n = 1; n <= 5; ++n) {
        testHost.calls.clear();
        // Freeing slot 0 each round keeps its flight redraws out of the recorded calls.
        gameState.missiles[0].state = MISSILE_NONE;
        updateMissiles();
        // The burst redraws a 64 by 64 box around its point 310, 386 (310 - 32 = 278, 386 - 32 =
        // 354). It advances one state per update and frees the slot on the fifth.
        EXPECT_EQ(testHost.calls, std::vector<HostCall>{inval(278, 354, 342, 418)});
        EXPECT_EQ(gameState.missiles[1].state, n < 5 ? MISSILE_BURST + n : MISSILE_NONE);
    }
}

}  // namespace
