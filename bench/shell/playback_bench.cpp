// SPDX-License-Identifier: MIT
// How long a jump of a replay's playback takes: to the end of games of the
// built-in player of several lengths, from the start (the jump plays the game
// from its first tick, silently, and paints its last ticks as the window
// does), and the same jump back from the end, which starts the game again.
// A jump costs the ticks it plays, so the figures per tick give the jump to
// the end of a game of any length (a 20-minute game has 33,334 ticks): the
// silent play's cost per tick, times the ticks, and the painted end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/baked_glyphs.h"
#include "render/frame_canvas.h"
#include "shell/common/playback.h"
#include "shell/common/replay.h"
#include "shell/common/runner.h"
#include "shell/sim/simulation.h"

namespace {

FrameCanvas& canvas() {
    static BakedGlyphs glyphs(bakedGlyphTable());
    static FrameCanvas* made = [] {
        auto* c = new FrameCanvas;
        std::string error;
        c->loadPictures(error);  // solid stand-ins cost the same to copy
        c->setGlyphs(&glyphs);
        return c;
    }();
    return *made;
}

class CanvasScreen final : public velno::GameScreen {
public:
    void invalidate(const Rect& r) override { canvas().invalidate(r.left, r.top, r.right, r.bottom); }
    void invalidateAll() override { canvas().invalidateAll(); }
    void close() override {}
};

// The built-in player's game of the dial-up course with `seed`, as a replay.
Replay botGame(uint32_t seed) {
    SimOptions options;
    options.course = 0;
    options.seed = seed;
    options.bot = true;
    std::vector<InputRun> runs;
    const SimResult result = runSimulation(options, nullptr, nullptr, &runs);
    Replay replay;
    replay.course = options.course;
    replay.seed = seed;
    replay.runs = runs;
    replay.ticks = static_cast<uint64_t>(result.ticks);
    replay.score = result.score;
    replay.lives = result.lives;
    return replay;
}

void startPlayback(velno::PlaybackController& playback, const Replay& replay, CanvasScreen& screen) {
    velno::GameRunner& runner = velno::gameRunner();
    runner.setEffects(nullptr);
    runner.plan(velno::GamePlan::playback(replay));
    runner.beginBeforeWindow();
    runner.windowOpened(&screen);
    runner.beginAfterWindow(0, 0);
    playback.begin(&screen, nullptr, 0, [] { canvas().paint(); });
}

// Seeds of games of 5,416, 3,319 and 5,791 ticks (3.2, 2.0 and 3.5 minutes).
constexpr uint32_t SEEDS[] = {8, 1, 46};

void jumpToEnd(benchmark::State& state) {
    const Replay replay = botGame(SEEDS[state.range(0)]);
    CanvasScreen screen;
    for (auto _ : state) {
        state.PauseTiming();
        velno::PlaybackController playback(velno::gameRunner());
        startPlayback(playback, replay, screen);
        state.ResumeTiming();
        playback.seekToEnd(0);
        canvas().paint();
        benchmark::DoNotOptimize(canvas().pixels());
    }
    state.counters["ticks"] = static_cast<double>(replay.ticks);
    state.counters["ns_per_tick"] = benchmark::Counter(
        static_cast<double>(replay.ticks), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

void jumpToStartFromEnd(benchmark::State& state) {
    const Replay replay = botGame(SEEDS[state.range(0)]);
    CanvasScreen screen;
    velno::PlaybackController playback(velno::gameRunner());
    startPlayback(playback, replay, screen);
    for (auto _ : state) {
        state.PauseTiming();
        playback.seekToEnd(0);
        state.ResumeTiming();
        playback.seekToStart(0);
        canvas().paint();
        benchmark::DoNotOptimize(canvas().pixels());
    }
    state.counters["ticks"] = static_cast<double>(replay.ticks);
}

// The silent part of a jump on its own: the whole game played headless,
// nothing painted, no sound. Its cost per tick, times the ticks of a game,
// plus the painted end, is the jump to the end of that game.
void silentPlay(benchmark::State& state) {
    SimOptions options;
    options.replay = botGame(SEEDS[state.range(0)]);
    long long ticks = 0;
    for (auto _ : state) {
        ticks = runSimulation(options, nullptr, nullptr).ticks;
        benchmark::DoNotOptimize(ticks);
    }
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["ns_per_tick"] = benchmark::Counter(
        static_cast<double>(ticks),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(silentPlay)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(jumpToEnd)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(jumpToStartFromEnd)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
