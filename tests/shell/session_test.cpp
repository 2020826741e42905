// One game as every shell runs it: the start-up steps, the input sources,
// the recording and its playback, and the high-score rule.
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/host.h"
#include "shell/common/bot.h"
#include "shell/common/replay.h"
#include "shell/common/session.h"

namespace {

GameSession session;
uint32_t clockMs = 0;
bool windowOpen = true;
InputState held{};  // what the player's keys say
int invalidateAllCalls = 0;

}  // namespace

void invalidateArea(int32_t, int32_t, int32_t, int32_t) {}
void invalidateAll() { ++invalidateAllCalls; }
void playEffect(int, bool) {}
void closeMainWindow() { windowOpen = false; }
bool isMainWindowForeground() { return windowOpen; }
uint32_t currentTimeMs() { return clockMs; }
InputState sampleInput() { return session.input(held); }

namespace {

// Starts the planned game as a shell does and plays it to its end (or
// `maxTicks`), the player's keys following `keys(tick)`.
template <typename Keys>
void play(uint32_t clockSeed, uint32_t storedHiScore, Keys keys, long long maxTicks = 100000) {
    session.beginBeforeWindow();
    windowOpen = true;
    clockMs = 0;
    session.beginAfterWindow(clockSeed, storedHiScore);
    for (long long t = 1; t <= maxTicks && windowOpen; ++t) {
        held = keys(t);
        clockMs = static_cast<uint32_t>(36 * t);
        tickGame(GAME_TIMER_ID);
        if (session.replayFinished()) closeMainWindow();
    }
}

InputState sweep(long long t) {
    return InputState{(t / 40) % 2 == 0, (t / 40) % 2 == 1, t % 3 == 0};
}

TEST(GameSession, PlayerGameIsRecordedAndPlaysBackToTheSameEnd) {
    session.plan(InputSource::Player, COURSE_ADSL);
    play(12345, 70, sweep);
    ASSERT_EQ(gameState.phase, PHASE_GAMEOVER);
    EXPECT_TRUE(session.keepsResult());
    const Replay recorded = session.recording();
    EXPECT_EQ(recorded.course, COURSE_ADSL);
    EXPECT_EQ(recorded.seed, 12345u);
    EXPECT_EQ(recorded.hiScore, 70u);
    EXPECT_EQ(recorded.ticks, session.ticks());
    EXPECT_EQ(recorded.score, gameState.score);
    EXPECT_EQ(recorded.lives, 0);
    const uint32_t score = gameState.score;

    // Through the file format and back, with another clock and stored score.
    Replay decoded;
    std::string reason;
    ASSERT_TRUE(decodeReplay(encodeReplay(recorded), decoded, reason)) << reason;
    session.planReplay(decoded);
    EXPECT_EQ(session.course(), COURSE_ADSL);
    play(999, 5, [](long long) { return InputState{true, false, false}; });
    EXPECT_EQ(gameState.score, score);
    EXPECT_EQ(session.playbackDifference(), "");
    EXPECT_FALSE(session.keepsResult());
    EXPECT_EQ(gameState.hiScore, 70u);  // the recorded stored score, not the one given
}

TEST(GameSession, ReplayEndsAfterItsRecordedTicks) {
    session.plan(InputSource::Player, COURSE_DIALUP);
    play(7, 0, sweep, 300);
    const Replay part = session.recording();
    ASSERT_EQ(part.ticks, 300u);
    session.planReplay(part);
    play(1, 0, sweep);
    EXPECT_EQ(session.ticks(), 300u);
    EXPECT_EQ(session.playbackDifference(), "");
    // A replay that claims another score is found out.
    Replay wrong = part;
    wrong.score += 10;
    session.planReplay(wrong);
    play(1, 0, sweep);
    EXPECT_EQ(session.playbackDifference(),
              "score: recorded " + std::to_string(wrong.score) + ", played " +
                  std::to_string(part.score));
}

TEST(GameSession, BuiltInPlayerIgnoresKeysAndStoredScore) {
    session.plan(InputSource::Bot, COURSE_HIKARI);
    int botTicks = 0;
    play(3, 5000, [&](long long) {
        ++botTicks;
        return InputState{true, false, false};  // the keys would steer left
    }, 400);
    EXPECT_EQ(gameState.hiScore, 0u);
    EXPECT_FALSE(session.keepsResult());
    EXPECT_TRUE(session.recording().runs.empty());
    EXPECT_NE(gameState.playerX, 0);  // the bot does not hug the left bound
}

TEST(GameSession, NewGameStartsFromAFreshStateWithBannerThenReady) {
    session.plan(InputSource::Player, COURSE_ISDN);
    play(5, 0, sweep, 500);
    session.plan(InputSource::Player, COURSE_DIALUP);
    invalidateAllCalls = 0;
    session.beginBeforeWindow();
    EXPECT_EQ(gameState.phase, PHASE_IDLE);  // the window's first paint: banner only
    EXPECT_EQ(gameState.course, COURSE_DIALUP);
    EXPECT_EQ(gameState.lives, 5);
    EXPECT_EQ(gameState.score, 0u);
    for (const Mail& mail : gameState.mails) EXPECT_EQ(mail.kind, MAIL_NONE);
    session.beginAfterWindow(5, 42);
    EXPECT_EQ(gameState.phase, PHASE_READY);
    EXPECT_EQ(invalidateAllCalls, 1);
    EXPECT_EQ(gameState.hiScore, 42u);
    EXPECT_EQ(gameState.rungs[14].lane != 0, true);
    EXPECT_EQ(session.ticks(), 0u);
}

TEST(GameSession, HighScoreRuleComparesUnsigned) {
    struct Case {
        uint32_t stored, score, saved;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{100, 50, 100}, Case{50, 100, 100},
                          Case{0x7FFFFFFFu, 0x80000000u, 0x80000000u}}) {
        gameState.hiScore = c.stored;
        gameState.score = c.score;
        EXPECT_EQ(session.settleHiScore(), c.saved);
        EXPECT_EQ(gameState.hiScore, c.saved);
    }
}

}  // namespace
