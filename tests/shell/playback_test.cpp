// SPDX-License-Identifier: MIT
// The playback controls of a replay: every jump lands on the state and the
// frame a headless play of the replay (velno-sim's) has at that tick, and the
// game then plays on to the recorded end; pause, the speeds against the real
// clock, one tick on and back, when the effects sound, the held end, the
// window title and the keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "render/baked_glyphs.h"
#include "render/frame_canvas.h"
#include "shell/common/playback.h"
#include "shell/common/replay.h"
#include "shell/common/runner.h"
#include "shell/sim/simulation.h"
#include "tests/render/frame_hash.h"

namespace {

using velno::PlaybackAction;
using velno::PlaybackController;
using velno::PlaybackPosition;
using velno::PlaybackStep;

// The whole game state as velno-sim's dump prints it.
std::string stateText() {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    if (out == nullptr) return "";
    dumpState(out, gameState);
    std::fprintf(out, "last tick %u\n", gameState.lastTickTime);
    std::fclose(out);
    std::string copy(text, size);
    std::free(text);
    return copy;
}

// What a tick shows: the game state and the painted frame, and the frame of
// that state painted whole.
struct Snapshot {
    std::string state;
    uint64_t frame = 0;
    uint64_t whole = 0;
};

// The frames of the tests, painted by the platform-free renderer.
BakedGlyphs& glyphs() {
    static BakedGlyphs table(bakedGlyphTable());
    return table;
}

void prepare(FrameCanvas& canvas) {
    std::string error;
    ASSERT_TRUE(glyphs().valid());
    ASSERT_TRUE(canvas.loadPictures(error)) << error;
    canvas.setGlyphs(&glyphs());
}

// Paints after every tick as the window does, keeping the ticks asked for.
class Recorder final : public SimObserver {
public:
    Recorder(FrameCanvas& canvas, FrameCanvas& whole, std::set<long long> wanted)
        : canvas_(canvas), whole_(whole), wanted_(std::move(wanted)) {}
    void invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        canvas_.invalidate(left, top, right, bottom);
    }
    void invalidateAll() override { canvas_.invalidateAll(); }
    void afterTick(long long tick) override {
        canvas_.paint();
        if (wanted_.count(tick) == 0 && !everyTick) return;
        whole_.invalidateAll();
        whole_.paint();
        const uint64_t frame = frameHash(canvas_), whole = frameHash(whole_);
        if (wanted_.count(tick) != 0) snapshots[tick] = Snapshot{stateText(), frame, whole};
        if (frame != whole && gameState.phase == PHASE_PLAY) stalePlay.push_back(tick);
    }
    bool everyTick = false;
    // The ticks of the play whose frames are not their states' whole frames.
    std::vector<long long> stalePlay;
    std::map<long long, Snapshot> snapshots;

private:
    FrameCanvas& canvas_;
    FrameCanvas& whole_;
    std::set<long long> wanted_;
};

// A game of the optical-fibre course that moves and fires by turns until it
// is lost, recorded as a replay.
const Replay& recordedGame() {
    static const Replay replay = [] {
        SimOptions options;
        options.course = 3;
        options.seed = 104;
        const InputState moves[] = {{false, true, true}, {false, false, false},
                                    {true, false, true}, {false, false, true},
                                    {true, false, false}, {false, true, false}};
        for (int i = 0; i < 400; ++i) options.script.push_back({17 + 7 * (i % 5), moves[i % 6]});
        std::vector<InputRun> runs;
        const SimResult result = runSimulation(options, nullptr, nullptr, &runs);
        Replay r;
        r.course = options.course;
        r.seed = options.seed;
        r.runs = runs;
        r.ticks = static_cast<uint64_t>(result.ticks);
        r.score = result.score;
        r.lives = result.lives;
        return r;
    }();
    return replay;
}

// The ticks of a headless play of the replay, as velno-sim shows them.
// `stalePlay`, when given, receives the ticks of the play whose frames keep
// something the game did not invalidate.
std::map<long long, Snapshot> headless(const std::set<long long>& ticks,
                                       std::vector<long long>* stalePlay = nullptr) {
    static FrameCanvas canvas, whole;
    static bool ready = false;
    if (!ready) {
        prepare(canvas);
        prepare(whole);
        ready = true;
    }
    Recorder recorder(canvas, whole, ticks);
    recorder.everyTick = stalePlay != nullptr;
    SimOptions options;
    options.replay = recordedGame();
    runSimulation(options, nullptr, &recorder);
    if (stalePlay != nullptr) *stalePlay = recorder.stalePlay;
    return recorder.snapshots;
}

// The platform's window: a canvas that paints what the game invalidates.
class CanvasScreen final : public velno::GameScreen {
public:
    explicit CanvasScreen(FrameCanvas& canvas) : canvas_(canvas) {}
    void invalidate(const Rect& r) override { canvas_.invalidate(r.left, r.top, r.right, r.bottom); }
    void invalidateAll() override { canvas_.invalidateAll(); }
    void close() override { ++closes; }
    int closes = 0;

private:
    FrameCanvas& canvas_;
};

class CountingEffects final : public velno::GameEffects {
public:
    void play(int number, bool) override { played.push_back(number); }
    std::vector<int> played;
};

class Playback : public ::testing::Test {
protected:
    static void SetUpTestSuite() { prepare(canvas); }

    void SetUp() override { total = static_cast<long long>(recordedGame().ticks); }
    void TearDown() override { runner.setEffects(nullptr); }

    // Starts the playback as velno --replay does, at `nowMs` on the real clock.
    void start(uint32_t nowMs = 5000) {
        screen.closes = 0;
        effects.played.clear();
        runner.setEffects(nullptr);
        runner.plan(velno::GamePlan::playback(recordedGame()));
        runner.beginBeforeWindow();
        canvas.invalidateAll();  // the first paint: the banner only
        canvas.paint();
        runner.windowOpened(&screen);
        runner.beginAfterWindow(777, 0);
        playback.begin(&screen, &effects, nowMs, [] { canvas.paint(); });
        now = nowMs;
        canvas.paint();
    }

    // A timer message `ms` after the last one, then the paint.
    PlaybackStep after(uint32_t ms) {
        now += ms;
        const PlaybackStep step = playback.timer(now, true);
        canvas.paint();
        return step;
    }

    void act(PlaybackAction action) {
        playback.apply(action, now);
        canvas.paint();
    }

    // Plays at the speed set, each timer message when the last said, until
    // the window closes (or a generous limit).
    void playToEnd() {
        for (int i = 0; i < 400000 && playback.windowOpen(); ++i) {
            const PlaybackStep step = playback.timer(now, true);
            canvas.paint();
            now = step.nextDueMs;
        }
    }

    uint64_t tick() const { return playback.position().tick; }

    void expectAt(long long expected, const Snapshot& snapshot) {
        EXPECT_EQ(tick(), static_cast<uint64_t>(expected));
        EXPECT_EQ(stateText(), snapshot.state) << "tick " << expected;
        EXPECT_EQ(frameHash(canvas), snapshot.frame) << "tick " << expected;
    }

    static FrameCanvas canvas;
    velno::GameRunner& runner = velno::gameRunner();
    CanvasScreen screen{canvas};
    CountingEffects effects;
    PlaybackController playback{runner};
    uint32_t now = 0;
    long long total = 0;
};

FrameCanvas Playback::canvas;

TEST_F(Playback, TheRecordedGameIsLongEnoughForTheJumps) {
    EXPECT_GT(total, 3 * static_cast<long long>(velno::PLAYBACK_JUMP_TICKS));
}

// Each jump, back or forward from where the playback is, lands on the tick's
// state and frame, and the game then plays on to its recorded end. Among the
// frames: one of the play and the last one (of the game over), which keep
// what the game changed without invalidating it.
TEST_F(Playback, JumpsLandOnTheHeadlessTick) {
    const long long middle = total / 2;
    std::vector<long long> stalePlay;
    headless({}, &stalePlay);
    ASSERT_FALSE(stalePlay.empty());
    const long long stale = stalePlay.back();
    const struct {
        const char* name;
        long long from;    // played to at speed 1 first
        long long target;  // asked for
        long long lands;   // where it lands
    } cases[] = {
        {"start, from the start", 0, 0, 0},
        {"start, from later", 100, 0, 0},
        {"tick 1", 100, 1, 1},
        {"middle, forward", 100, middle, middle},
        {"middle, back", middle + 200, middle, middle},
        {"the last tick", 100, total, total},
        {"beyond the last", 100, total + 1000, total},
        {"negative", 100, -5, 0},
        {"a frame that keeps a change", 100, stale, stale},
    };
    std::set<long long> ticks;
    for (const auto& c : cases) ticks.insert(c.lands);
    const std::map<long long, Snapshot> expected = headless(ticks);
    ASSERT_EQ(expected.size(), ticks.size());
    EXPECT_NE(expected.at(stale).frame, expected.at(stale).whole);
    EXPECT_NE(expected.at(total).frame, expected.at(total).whole);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        while (static_cast<long long>(tick()) < c.from) after(36);
        ASSERT_EQ(tick(), static_cast<uint64_t>(c.from));
        effects.played.clear();
        playback.seekTo(c.target, now);
        canvas.paint();
        expectAt(c.lands, expected.at(c.lands));
        EXPECT_TRUE(effects.played.empty()) << "a jump sounded";
        EXPECT_TRUE(playback.windowOpen());
        EXPECT_EQ(screen.closes, 0);
        // The end is shown paused; elsewhere the playback goes on as it was.
        EXPECT_EQ(playback.heldAtEnd(), c.lands == total);
        EXPECT_EQ(playback.paused(), c.lands == total);
        if (playback.paused()) act(PlaybackAction::TogglePause);
        playToEnd();
        EXPECT_FALSE(playback.windowOpen());
        EXPECT_EQ(screen.closes, 1);
        const velno::GameEnd end = runner.finish();
        EXPECT_EQ(end.playbackDifference, "");
        EXPECT_EQ(end.exitStatus, 0);
        EXPECT_EQ(tick(), static_cast<uint64_t>(total));
    }
}

// The keys' jumps: 10 s on and back, the start, the end, one tick on and
// back, each on the headless tick.
TEST_F(Playback, KeysStepAndJumpToTheHeadlessTicks) {
    const long long jump = static_cast<long long>(velno::PLAYBACK_JUMP_TICKS);
    const std::map<long long, Snapshot> expected =
        headless({0, 50, 50 + jump, 50 + 2 * jump, 51 + 2 * jump, 52 + 2 * jump, total - 1, total});
    start();
    while (tick() < 50) after(36);
    const struct {
        PlaybackAction action;
        long long lands;
    } steps[] = {
        {PlaybackAction::JumpForward, 50 + jump},
        {PlaybackAction::JumpForward, 50 + 2 * jump},
        {PlaybackAction::StepForward, 51 + 2 * jump},
        {PlaybackAction::StepForward, 52 + 2 * jump},
        {PlaybackAction::StepBack, 51 + 2 * jump},
        {PlaybackAction::JumpBack, 51 + jump},
        {PlaybackAction::ToStart, 0},
        {PlaybackAction::ToEnd, total},
        {PlaybackAction::StepForward, total},
        {PlaybackAction::StepBack, total - 1},
        {PlaybackAction::StepForward, total},
    };
    for (const auto& s : steps) {
        act(s.action);
        const auto found = expected.find(s.lands);
        if (found != expected.end()) {
            expectAt(s.lands, found->second);
        } else {
            EXPECT_EQ(tick(), static_cast<uint64_t>(s.lands));
        }
    }
    // Stepped onto the last tick: held there, paused, until resumed.
    EXPECT_TRUE(playback.heldAtEnd());
    for (int i = 0; i < 10; ++i) after(36);
    EXPECT_TRUE(playback.windowOpen());
    EXPECT_EQ(screen.closes, 0);
    act(PlaybackAction::TogglePause);
    EXPECT_FALSE(playback.windowOpen());
    EXPECT_EQ(screen.closes, 1);
    EXPECT_EQ(runner.finish().playbackDifference, "");
}

TEST_F(Playback, PauseHoldsAcrossTimerMessages) {
    start();
    while (tick() < 40) after(36);
    act(PlaybackAction::TogglePause);
    const std::string state = stateText();
    const uint64_t frame = frameHash(canvas);
    for (int i = 0; i < 200; ++i) {
        const PlaybackStep step = after(36);
        EXPECT_EQ(step.ticks, 0);
        EXPECT_FALSE(step.damaged);
    }
    EXPECT_EQ(tick(), 40u);
    EXPECT_EQ(stateText(), state);
    EXPECT_EQ(frameHash(canvas), frame);
    // Resumed, it takes up 36 ms later, not with the paused time to make up.
    act(PlaybackAction::TogglePause);
    EXPECT_EQ(after(35).ticks, 0);
    EXPECT_EQ(after(1).ticks, 1);
    EXPECT_EQ(tick(), 41u);
}

// One tick on pauses first and then advances exactly one, as often as asked.
TEST_F(Playback, StepAdvancesExactlyOne) {
    start();
    while (tick() < 10) after(36);
    playback.stepForward();
    EXPECT_TRUE(playback.paused());
    EXPECT_EQ(tick(), 11u);
    for (int i = 0; i < 5; ++i) {
        playback.stepForward();
        EXPECT_EQ(after(36).ticks, 0);
    }
    EXPECT_EQ(tick(), 16u);
}

// Timer messages every 36 ms of the real clock: each speed processes its
// ticks, several in one message when faster than the game.
TEST_F(Playback, SpeedsAgainstTheRealClock) {
    const struct {
        int index;
        const char* shown;
        std::vector<int> perMessage;  // ticks of 8 messages 36 ms apart
    } cases[] = {
        {0, "x1/4", {0, 0, 0, 1, 0, 0, 0, 1}},
        {1, "x1/2", {0, 1, 0, 1, 0, 1, 0, 1}},
        {2, "x1", {1, 1, 1, 1, 1, 1, 1, 1}},
        {3, "x2", {2, 2, 2, 2, 2, 2, 2, 2}},
        {4, "x4", {4, 4, 4, 4, 4, 4, 4, 4}},
        {5, "x8", {8, 8, 8, 8, 8, 8, 8, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        start();
        playback.setSpeed(c.index, now);
        EXPECT_EQ(velno::formatPlaybackSpeed(playback.speedIndex()), c.shown);
        std::vector<int> perMessage;
        for (std::size_t i = 0; i < c.perMessage.size(); ++i) perMessage.push_back(after(36).ticks);
        EXPECT_EQ(perMessage, c.perMessage);
    }
    // The next tick is due when the speed says: 1/4, 144 ms after the last.
    start();
    playback.setSpeed(0, now);
    const uint32_t set = now;
    EXPECT_EQ(after(10).nextDueMs, set + 144);
    now = set + 143;
    EXPECT_EQ(playback.timer(now, true).ticks, 0);
    now = set + 144;
    const PlaybackStep step = playback.timer(now, true);
    EXPECT_EQ(step.ticks, 1);
    EXPECT_EQ(step.nextDueMs, set + 288);
    // At speed 8 the message comes when its one tick is due: 4.5 ms apart.
    start();
    playback.setSpeed(5, now);
    const uint32_t fast = now;
    std::vector<uint32_t> due;
    for (int i = 0; i < 4; ++i) {
        const PlaybackStep s = playback.timer(now, true);
        due.push_back(s.nextDueMs - fast);
        now = s.nextDueMs;
    }
    EXPECT_EQ(due, (std::vector<uint32_t>{5, 9, 14, 18}));
    EXPECT_EQ(tick(), 3u);
    // Faster and slower go through the speeds and stop at either end.
    for (int i = 0; i < 3; ++i) act(PlaybackAction::Faster);
    EXPECT_EQ(playback.speedIndex(), 5);
    for (int i = 0; i < 8; ++i) act(PlaybackAction::Slower);
    EXPECT_EQ(playback.speedIndex(), 0);
}

// A platform held up for seconds does not make them up in one burst; in the
// background the game holds.
TEST_F(Playback, NoBurstAfterAStallAndNoTicksInTheBackground) {
    start();
    EXPECT_EQ(after(10000).ticks, 2);
    EXPECT_EQ(after(36).ticks, 1);
    playback.setSpeed(4, now);
    EXPECT_EQ(after(10000).ticks, 8);
    const uint64_t held = tick();
    for (int i = 0; i < 20; ++i) {
        now += 36;
        EXPECT_EQ(playback.timer(now, false).ticks, 0);
    }
    EXPECT_EQ(tick(), held);
    EXPECT_EQ(after(36).ticks, 4);
}

// The effects sound up to speed 2, never above it, never in a jump.
TEST_F(Playback, EffectsUpToSpeedTwoOnly) {
    const long long span = 400;
    const struct {
        int speed;
        bool heard;
    } cases[] = {{2, true}, {3, true}, {4, false}, {5, false}};
    std::size_t atNormalSpeed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        start();
        playback.setSpeed(c.speed, now);
        while (static_cast<long long>(tick()) < span) after(36);
        EXPECT_EQ(playback.effectsAudible(), c.heard);
        if (c.speed == 2) atNormalSpeed = effects.played.size();
        if (c.heard) {
            EXPECT_GT(effects.played.size(), 0u);
            EXPECT_EQ(effects.played.size(), atNormalSpeed);
        } else {
            EXPECT_TRUE(effects.played.empty());
        }
    }
}

TEST_F(Playback, StopEndsUncompared) {
    start();
    while (tick() < 30) after(36);
    act(PlaybackAction::Stop);
    EXPECT_FALSE(playback.windowOpen());
    EXPECT_EQ(screen.closes, 1);
    EXPECT_TRUE(runner.endedFromOutside());
    EXPECT_EQ(runner.finish().playbackDifference, "");
    // Held at the end, it ends as the end does: compared, and equal.
    start();
    act(PlaybackAction::ToEnd);
    act(PlaybackAction::Stop);
    EXPECT_FALSE(playback.windowOpen());
    EXPECT_EQ(screen.closes, 1);
    EXPECT_FALSE(runner.endedFromOutside());
    EXPECT_EQ(runner.finish().playbackDifference, "");
}

// Without a key the playback is the one it always was: every tick at its
// 36 ms, to the recorded end, the window closed by the runner.
TEST_F(Playback, UntouchedPlaysAsRecorded) {
    const std::map<long long, Snapshot> expected = headless({total});
    start();
    playToEnd();
    EXPECT_EQ(screen.closes, 1);
    expectAt(total, expected.at(total));
    EXPECT_EQ(runner.finish().playbackDifference, "");
}

TEST(PlaybackTitle, Formats) {
    const struct {
        PlaybackPosition position;
        const char* text;
    } cases[] = {
        {{1234, 5678, 3, false}, "1234/5678 0:44.4/3:24.4 x2"},
        {{0, 5678, 0, true}, "0/5678 0:00.0/3:24.4 x1/4 paused"},
        {{1, 2, 2, false}, "1/2 0:00.0/0:00.0 x1"},
        {{99999, 100000, 5, false}, "99999/100000 59:59.9/1:00:00.0 x8"},
        {{3, 3, 1, true}, "3/3 0:00.1/0:00.1 x1/2 paused"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velno::formatPlaybackPosition(c.position), c.text);
    }
    EXPECT_EQ(velno::playbackTitle("ADSL", cases[0].position), "ADSL - 1234/5678 0:44.4/3:24.4 x2");
}

// The title follows a control at once, and the ticks at most every 250 ms.
TEST_F(Playback, TitleDueAtOnceOnControlsAndThrottledWhilePlaying) {
    start();
    EXPECT_TRUE(playback.titleDue(now));
    EXPECT_FALSE(playback.titleDue(now));
    int shown = 0;
    for (int i = 0; i < 28; ++i) {  // about a second of play
        after(36);
        if (playback.titleDue(now)) ++shown;
    }
    EXPECT_GE(shown, 3);
    EXPECT_LE(shown, 4);
    act(PlaybackAction::TogglePause);
    EXPECT_TRUE(playback.titleDue(now));
    act(PlaybackAction::JumpForward);
    EXPECT_TRUE(playback.titleDue(now));
    act(PlaybackAction::Faster);
    EXPECT_TRUE(playback.titleDue(now));
    for (int i = 0; i < 20; ++i) {
        after(36);
        EXPECT_FALSE(playback.titleDue(now)) << "paused, nothing changes";
    }
}

TEST(PlaybackKeys, BrowserAndSdlNames) {
    const struct {
        const char* name;
        PlaybackAction action;
    } cases[] = {
        {" ", PlaybackAction::TogglePause},      {"Space", PlaybackAction::TogglePause},
        {"ArrowRight", PlaybackAction::StepForward}, {"Right", PlaybackAction::StepForward},
        {".", PlaybackAction::StepForward},      {"ArrowLeft", PlaybackAction::StepBack},
        {"Left", PlaybackAction::StepBack},      {",", PlaybackAction::StepBack},
        {"PageUp", PlaybackAction::JumpBack},    {"PageDown", PlaybackAction::JumpForward},
        {"Home", PlaybackAction::ToStart},       {"End", PlaybackAction::ToEnd},
        {"+", PlaybackAction::Faster},           {"=", PlaybackAction::Faster},
        {"Keypad +", PlaybackAction::Faster},    {"-", PlaybackAction::Slower},
        {"Keypad -", PlaybackAction::Slower},    {"Escape", PlaybackAction::Stop},
        {"q", PlaybackAction::None},             {"", PlaybackAction::None},
        {"space", PlaybackAction::None},         {"Return", PlaybackAction::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velno::playbackActionForKey(c.name), c.action) << '"' << c.name << '"';
    }
}

}  // namespace
