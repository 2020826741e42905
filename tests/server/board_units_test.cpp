// SPDX-License-Identifier: MIT
// The board's parts that need no server: the daily seed and its dates, and
// the playback of a submitted replay.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "server/verify.h"
#include "shell/common/crc32.h"
#include "shell/common/daily_seed.h"
#include "tests/server/board_harness.h"

namespace {

TEST(DailySeed, IsTheCrcOfTheDayAndTheCourseAsPublished) {
    const velno::CivilDate date{2026, 12, 13};
    const std::string text = "velno daily 2026-12-13 hikari";
    EXPECT_EQ(velno::dailySeed(date, COURSE_HIKARI), crc32Of(text.data(), text.size()));
    EXPECT_NE(velno::dailySeed(date, COURSE_HIKARI), velno::dailySeed(date, COURSE_ADSL));
    EXPECT_NE(velno::dailySeed(date, COURSE_HIKARI), velno::dailySeed({2026, 12, 14}, COURSE_HIKARI));
}

TEST(DailySeed, DatesRoundTripAndOnlyRealDaysParse) {
    for (int64_t day : {0ll, 59ll, 60ll, 20000ll, 20800ll, 2932896ll}) {
        const velno::CivilDate date = velno::civilFromDays(day);
        EXPECT_EQ(velno::daysFromCivil(date), day);
        EXPECT_EQ(velno::parseDate(velno::formatDate(date)), date);
    }
    EXPECT_EQ(velno::utcDateOf(86399), (velno::CivilDate{1970, 1, 1}));
    EXPECT_EQ(velno::utcDateOf(86400), (velno::CivilDate{1970, 1, 2}));
    EXPECT_TRUE(velno::parseDate("2024-02-29").has_value());
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-1-01", "2026-01-01x", "1969-12-31",
                            "2026/01/01", "", "2026-00-10"}) {
        EXPECT_FALSE(velno::parseDate(bad).has_value()) << bad;
    }
    EXPECT_EQ(velno::courseFromSlug("adsl"), COURSE_ADSL);
    EXPECT_FALSE(velno::courseFromSlug("ADSL").has_value());
}

TEST(Verify, TakesOnlyAFinishedGameThatPlaysBackToItsFooter) {
    const boardtest::Game game = boardtest::botGame(COURSE_ISDN, 11);
    velno::board::Verification v = velno::board::verifyReplay(game.bytes, 1000000);
    EXPECT_EQ(v.verdict, velno::board::Verdict::Accepted) << v.reason;
    EXPECT_EQ(v.score, game.replay.score);
    EXPECT_EQ(v.ticks, game.replay.ticks);
    EXPECT_EQ(v.course, COURSE_ISDN);
    EXPECT_EQ(v.seed, 11u);
    // Longer than the limit: refused before it is played.
    v = velno::board::verifyReplay(game.bytes, game.replay.ticks - 1);
    EXPECT_EQ(v.verdict, velno::board::Verdict::Refused);
    EXPECT_NE(v.reason.find("limit"), std::string::npos);
    // Recorded with the platform's arithmetic (an old version): not comparable.
    Replay old = game.replay;
    old.arithmetic = REPLAY_ARITHMETIC_C_LIBRARY;
    v = velno::board::verifyReplay(boardtest::encode(old), 1000000);
    EXPECT_EQ(v.verdict, velno::board::Verdict::Refused);
    // Ticks beyond the game over: the game closes first, the footer differs.
    Replay longer = game.replay;
    longer.runs.push_back(InputRun{500, InputState{false, false, true}});
    longer.ticks += 500;
    v = velno::board::verifyReplay(boardtest::encode(longer), 1000000);
    EXPECT_EQ(v.verdict, velno::board::Verdict::Refused) << v.reason;
}

}  // namespace
