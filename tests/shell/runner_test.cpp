// SPDX-License-Identifier: MIT
// The runner of one game as every shell runs it: the plans (the player, the
// built-in player, a replay, an input script) through to their end, what each
// end saves and keeps, the playback check, the foreground and time gates, and
// when the next tick is due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "shell/common/replay.h"
#include "shell/common/runner.h"

namespace {

using velno::GamePlan;
using velno::GameRunner;
using velno::HeldInput;
using velno::InputSource;
using velno::StepInput;
using velno::StepResult;

// The platform's window, counting what it is told.
class FakeScreen final : public velno::GameScreen {
public:
    void invalidate(const Rect& area) override { areas.push_back(area); }
    void invalidateAll() override { ++wholeWindow; }
    void close() override { ++closes; }
    std::vector<Rect> areas;
    int wholeWindow = 0;
    int closes = 0;
};

class FakeEffects final : public velno::GameEffects {
public:
    void play(int number, bool) override { played.push_back(number); }
    std::vector<int> played;
};

// What the player holds at tick `t`: arrows by turns, fire every third tick.
HeldInput sweep(long long t) {
    HeldInput held;
    held.keys.set(velno::GameKey::Left, (t / 40) % 2 == 0);
    held.keys.set(velno::GameKey::Right, (t / 40) % 2 == 1);
    held.keys.set(velno::GameKey::Space, t % 3 == 0);
    return held;
}

HeldInput holdLeft(long long) {
    HeldInput held;
    held.keys.set(velno::GameKey::Left, true);
    return held;
}

class Runner : public ::testing::Test {
protected:
    GameRunner& runner = velno::gameRunner();
    FakeScreen screen;
    FakeEffects effects;

    void start(GamePlan plan, uint32_t clockSeed, uint32_t storedHiScore) {
        screen = FakeScreen{};
        runner.plan(std::move(plan));
        runner.setEffects(&effects);
        runner.beginBeforeWindow();
        runner.windowOpened(&screen);
        runner.beginAfterWindow(clockSeed, storedHiScore);
    }

    // Steps the game as a platform does, each timer message when the last
    // step said it is due, until the window closes or `maxTicks`.
    template <typename Keys>
    void play(Keys keys, long long maxTicks = 100000) {
        uint32_t now = 1000;
        for (long long t = 1; t <= maxTicks && runner.windowOpen(); ++t) {
            StepInput input;
            input.nowMs = now;
            input.held = keys(t);
            const StepResult result = runner.step(input);
            ASSERT_TRUE(result.ticked);
            now = result.nextDueMs;
        }
    }

    template <typename Keys>
    velno::GameEnd playToEnd(GamePlan plan, uint32_t clockSeed, uint32_t stored, Keys keys,
                             long long maxTicks = 100000) {
        start(std::move(plan), clockSeed, stored);
        play(keys, maxTicks);
        return runner.finish();
    }
};

TEST_F(Runner, PlayerGameIsRecordedSavedAndPlaysBackToTheSameEnd) {
    const velno::GameEnd end = playToEnd(GamePlan::player(COURSE_ADSL), 12345, 70, sweep);
    ASSERT_EQ(gameState.phase, PHASE_GAMEOVER);
    EXPECT_EQ(screen.closes, 1);
    EXPECT_TRUE(end.savesHiScore);
    EXPECT_STREQ(end.hiScoreKey, "ADSL");
    EXPECT_EQ(end.hiScore, std::max<uint32_t>(70, gameState.score));
    ASSERT_TRUE(end.keepsReplay);
    const Replay& recorded = end.recording;
    EXPECT_EQ(recorded.course, COURSE_ADSL);
    EXPECT_EQ(recorded.seed, 12345u);
    EXPECT_EQ(recorded.hiScore, 70u);
    EXPECT_EQ(recorded.ticks, runner.ticks());
    EXPECT_EQ(recorded.score, gameState.score);
    EXPECT_EQ(recorded.lives, 0);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_FALSE(effects.played.empty());
    const uint32_t score = gameState.score;

    // Through the file format and back, with another clock and stored score.
    Replay decoded;
    std::string reason;
    ASSERT_TRUE(decodeReplay(encodeReplay(recorded), decoded, reason)) << reason;
    start(GamePlan::playback(decoded), 999, 5);
    EXPECT_EQ(runner.course(), COURSE_ADSL);
    play(holdLeft);
    const velno::GameEnd played = runner.finish();
    EXPECT_EQ(gameState.score, score);
    EXPECT_EQ(played.playbackDifference, "");
    EXPECT_EQ(played.exitStatus, 0);
    EXPECT_FALSE(played.savesHiScore);
    EXPECT_FALSE(played.keepsReplay);
    EXPECT_EQ(gameState.hiScore, std::max<uint32_t>(70, score));  // from the recorded stored score
}

// The day's challenge is a player's game with the day's seed, whatever the
// clock says, recorded with it (the board checks it against the date).
TEST_F(Runner, ADailyGamePlaysTheDaysSeed) {
    const velno::CivilDate day{2026, 12, 13};
    const velno::GameEnd end = playToEnd(GamePlan::daily(COURSE_ISDN, day), 777, 0, sweep, 50);
    EXPECT_EQ(runner.source(), InputSource::Player);
    EXPECT_EQ(runner.course(), COURSE_ISDN);
    EXPECT_EQ(end.recording.seed, 2510682019u);  // "velno daily 2026-12-13 isdn"
    EXPECT_EQ(end.recording.seed, velno::dailySeed(day, COURSE_ISDN));
    EXPECT_TRUE(end.savesHiScore);
    EXPECT_TRUE(end.keepsReplay);
    const velno::GameEnd other =
        playToEnd(GamePlan::daily(COURSE_ISDN, velno::CivilDate{2026, 12, 14}), 777, 0, sweep, 50);
    EXPECT_NE(other.recording.seed, end.recording.seed);
}

// Each plan through to its end: who gives the input, what is saved and kept.
TEST_F(Runner, EveryPlanEndsAsItsSourceSays) {
    Replay part;
    {
        const velno::GameEnd end = playToEnd(GamePlan::player(COURSE_DIALUP), 7, 0, sweep, 300);
        part = runner.recording();
        ASSERT_EQ(part.ticks, 300u);
        EXPECT_TRUE(end.savesHiScore);
    }
    GamePlan scripted = GamePlan::scripted(COURSE_ISDN, {{50, InputState{false, true, false}}});
    scripted.seed = 77;
    scripted.hiScore = 900;
    GamePlan bot = GamePlan::bot(COURSE_HIKARI);
    bot.seed = 3;
    const struct {
        const char* name;
        GamePlan plan;
        long long maxTicks;
        bool saves;
        uint32_t seed;
        uint32_t shownHiScore;  // at the start
        uint64_t ticks;         // 0: played to the game over
    } cases[] = {
        {"player", GamePlan::player(COURSE_ADSL), 200, true, 4321, 5000, 200},
        {"built-in player", bot, 400, false, 3, 0, 400},
        {"replay", GamePlan::playback(part), 100000, false, 7, 0, 300},
        {"script", scripted, 120, false, 77, 900, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.plan, 4321, 5000);
        EXPECT_EQ(gameState.hiScore, c.shownHiScore);
        play(holdLeft, c.maxTicks);
        EXPECT_EQ(runner.ticks(), c.ticks);
        const velno::GameEnd end = runner.finish();
        EXPECT_EQ(end.savesHiScore, c.saves);
        EXPECT_EQ(end.keepsReplay, c.saves);
        EXPECT_EQ(end.recording.runs.empty(), !c.saves);
        EXPECT_EQ(end.playbackDifference, "");
        const Replay recording = runner.recording();
        EXPECT_EQ(recording.seed, c.seed);
        EXPECT_EQ(recording.ticks, c.ticks);
    }
}

TEST_F(Runner, InputComesFromThePlannedSource) {
    // The built-in player does not hug the left bound the keys steer to.
    start(GamePlan::bot(COURSE_HIKARI), 3, 0);
    play(holdLeft, 400);
    EXPECT_NE(gameState.playerX, 0);
    // A script runs out into no input: the craft stops where the script left it.
    start(GamePlan::scripted(COURSE_HIKARI, {{3, {true, false, false}}, {2, {false, true, true}}}),
          5, 0);
    play(holdLeft, 7);
    EXPECT_EQ(gameState.playerX, 294 - 18 + 12);
    const Replay seen = runner.recording();
    ASSERT_EQ(seen.runs.size(), 3u);
    EXPECT_EQ(seen.runs[2].count, 2);
    EXPECT_FALSE(seen.runs[2].input.left || seen.runs[2].input.right || seen.runs[2].input.fire);
    // The player's keys are folded with the sticks: a stick pushed left steers.
    start(GamePlan::player(COURSE_HIKARI), 5, 0);
    play([](long long) {
        HeldInput held;
        held.sticks[1].x = 0;
        return held;
    }, 100);
    EXPECT_LT(gameState.playerX, 10);  // at the left bound
}

// Another tab's higher score is shown at once; the game and its recording
// keep the score stored when the game began.
TEST_F(Runner, AHigherStoredScoreIsShownNotRecorded) {
    start(GamePlan::player(COURSE_DIALUP), 5, 370);
    runner.step(StepInput{1000, true, {}});
    runner.raiseShownHiScore(999);
    EXPECT_EQ(gameState.hiScore, 999u);
    EXPECT_EQ(screen.areas.back().left, HUD_RECT.left);
    EXPECT_EQ(screen.areas.back().bottom, HUD_RECT.bottom);
    const StepResult next = runner.step(StepInput{1010, true, {}});
    EXPECT_TRUE(next.damaged);  // the score line, though no tick ran
    runner.raiseShownHiScore(500);  // lower: nothing
    EXPECT_EQ(gameState.hiScore, 999u);
    EXPECT_EQ(runner.recording().hiScore, 370u);
}

// A platform whose reading of the keys and sticks costs something gives how
// to read them: they are read once per processed tick, never on a refused step.
int heldReads = 0;
HeldInput readLeft() {
    ++heldReads;
    return holdLeft(0);
}

TEST_F(Runner, KeysGivenAsAReaderAreReadOnlyForATick) {
    start(GamePlan::player(COURSE_HIKARI), 5, 0);
    heldReads = 0;
    StepInput input;
    input.readHeld = readLeft;
    const struct {
        uint32_t now;
        bool foreground;
        int reads;
    } steps[] = {
        {1000, true, 1}, {1010, true, 1}, {1036, false, 1}, {1040, true, 2}, {1076, true, 3},
    };
    for (const auto& s : steps) {
        input.nowMs = s.now;
        input.foreground = s.foreground;
        runner.step(input);
        EXPECT_EQ(heldReads, s.reads) << s.now;
    }
    EXPECT_EQ(gameState.playerX, 294 - 18);  // three ticks of the reader's Left
}

TEST_F(Runner, ReplayEndsAfterItsRecordedTicksAndDifferencesAreFound) {
    playToEnd(GamePlan::player(COURSE_DIALUP), 7, 0, sweep, 300);
    const Replay part = runner.recording();
    start(GamePlan::playback(part), 1, 0);
    play(sweep);
    EXPECT_EQ(runner.ticks(), 300u);
    EXPECT_EQ(screen.closes, 1);
    EXPECT_EQ(runner.finish().playbackDifference, "");
    // A replay that claims another score is found out.
    Replay wrong = part;
    wrong.score += 10;
    start(GamePlan::playback(wrong), 1, 0);
    play(sweep);
    const velno::GameEnd end = runner.finish();
    EXPECT_EQ(end.playbackDifference, "score: recorded " + std::to_string(wrong.score) +
                                          ", played " + std::to_string(part.score));
    EXPECT_EQ(end.exitStatus, 1);
    // Stopped by the player, a playback is not compared.
    start(GamePlan::playback(wrong), 1, 0);
    play(sweep, 100);
    runner.endFromOutside();
    EXPECT_FALSE(runner.windowOpen());
    EXPECT_EQ(screen.closes, 1);
    EXPECT_EQ(runner.finish().playbackDifference, "");
}

TEST_F(Runner, NewGameStartsFromAFreshStateWithBannerThenReady) {
    playToEnd(GamePlan::player(COURSE_ISDN), 5, 0, sweep, 500);
    runner.plan(GamePlan::player(COURSE_DIALUP));
    screen = FakeScreen{};
    runner.beginBeforeWindow();
    EXPECT_EQ(gameState.phase, PHASE_IDLE);  // the window's first paint: banner only
    EXPECT_EQ(gameState.course, COURSE_DIALUP);
    EXPECT_EQ(gameState.lives, 5);
    EXPECT_EQ(gameState.score, 0u);
    for (const Mail& mail : gameState.mails) EXPECT_EQ(mail.kind, MAIL_NONE);
    runner.windowOpened(&screen);
    runner.beginAfterWindow(5, 42);
    EXPECT_EQ(gameState.phase, PHASE_READY);
    EXPECT_EQ(screen.wholeWindow, 1);
    EXPECT_EQ(gameState.hiScore, 42u);
    EXPECT_EQ(gameState.rungs[14].lane != 0, true);
    EXPECT_EQ(runner.ticks(), 0u);
    // The first step repaints the whole window READY asked for.
    const StepResult first = runner.step(StepInput{100, true, {}});
    EXPECT_TRUE(first.damaged);
    EXPECT_EQ(first.damage.right, CLIENT_WIDTH);
    EXPECT_EQ(first.damage.bottom, CLIENT_HEIGHT);
}

// The foreground and 36 ms gates are the game's; the step says when the next
// timer message is due.
TEST_F(Runner, StepsTickOnlyInFrontAndSayWhenTheNextTickIsDue) {
    start(GamePlan::player(COURSE_DIALUP), 1, 0);
    const struct {
        uint32_t now;
        bool foreground;
        bool ticked;
        uint32_t due;
        bool damaged;
    } steps[] = {
        {1000, true, true, 1036, true},     // the first tick (and READY's whole window)
        {1020, true, false, 1056, false},   // too soon: 36 ms from now
        {1036, false, false, 1072, false},  // due, but the window is behind another
        {1037, true, true, 1073, true},     // in front again: the READY text
        {1080, true, true, 1116, true},     // late: due 36 ms after this tick
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.now);
        const StepResult result = runner.step(StepInput{s.now, s.foreground, {}});
        EXPECT_EQ(result.ticked, s.ticked);
        EXPECT_EQ(result.nextDueMs, s.due);
        EXPECT_EQ(result.damaged, s.damaged);
        EXPECT_TRUE(result.windowOpen);
    }
    EXPECT_EQ(runner.ticks(), 3u);
    // The millisecond clock wraps.
    const StepResult wrapped = runner.step(StepInput{0xFFFFFFF0u, true, {}});
    EXPECT_TRUE(wrapped.ticked);
    EXPECT_EQ(wrapped.nextDueMs, 0xFFFFFFF0u + 36u);
    EXPECT_FALSE(runner.step(StepInput{0x10u, true, {}}).ticked);
    EXPECT_TRUE(runner.step(StepInput{0x14u, true, {}}).ticked);
}

// The high score shown follows the score after every tick, as the window's
// paint shows it, so the state is the same whether or not anything paints;
// the end settles it the same way, compared unsigned.
TEST_F(Runner, HighScoreRuleComparesUnsigned) {
    struct Case {
        uint32_t stored, score, saved;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{100, 50, 100}, Case{50, 100, 100},
                          Case{0x7FFFFFFFu, 0x80000000u, 0x80000000u}}) {
        start(GamePlan::player(COURSE_DIALUP), 1, c.stored);
        gameState.score = c.score;
        runner.step(StepInput{1000, true, {}});
        EXPECT_EQ(gameState.hiScore, c.saved);
        EXPECT_EQ(runner.finish().hiScore, c.saved);
    }
}

// Once closed, the window hears nothing more, and further steps do nothing.
TEST_F(Runner, ClosedWindowTakesNoMoreInvalidationsOrTicks) {
    start(GamePlan::player(COURSE_DIALUP), 1, 0);
    runner.step(StepInput{1000, true, {}});
    runner.endFromOutside();
    runner.endFromOutside();
    EXPECT_EQ(screen.closes, 1);
    const std::size_t heard = screen.areas.size();
    const StepResult after = runner.step(StepInput{2000, true, {}});
    EXPECT_FALSE(after.ticked);
    EXPECT_FALSE(after.windowOpen);
    EXPECT_FALSE(after.damaged);
    EXPECT_EQ(screen.areas.size(), heard);
    EXPECT_TRUE(runner.endedFromOutside());
}

}  // namespace
