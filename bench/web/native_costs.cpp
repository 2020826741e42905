// SPDX-License-Identifier: MIT
// Times, natively, what bench/web/web_bench.mjs times in chromium: the ticks
// of games played by the built-in player (no painting), and full-frame
// paints of the canvas with the baked glyphs. Prints one JSON line:
//   {"tickUs": <microseconds per tick>, "paintUs": <microseconds per paint>}
// each the best of five rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/game_state.h"
#include "core/host.h"
#include "render/baked_glyphs.h"
#include "render/frame_canvas.h"
#include "shell/common/bot.h"

namespace {
uint32_t clockMs = 0;
FrameCanvas* canvas = nullptr;
bool open = true;
}  // namespace

void invalidateArea(int32_t l, int32_t t, int32_t r, int32_t b) {
    if (canvas != nullptr) canvas->invalidate(l, t, r, b);
}
void invalidateAll() {
    if (canvas != nullptr) canvas->invalidateAll();
}
void playEffect(int, bool) {}
void closeMainWindow() { open = false; }
bool isMainWindowForeground() { return open; }
uint32_t currentTimeMs() { return clockMs; }
InputState sampleInput() { return botInput(gameState); }

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds per tick over whole bot games on the fastest course, as the
// page's loop does.
double tickCost() {
    long long ticks = 0;
    const auto t0 = Clock::now();
    for (uint32_t seed = 1; ticks < 200000; ++seed) {
        gameState = GameState{};
        open = true;
        newGame(3, seed, 0);
        for (uint32_t t = 1; open; ++t) {
            clockMs = 36 * t;
            tickGame(GAME_TIMER_ID);
            ++ticks;
        }
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
           static_cast<double>(ticks);
}

// Microseconds per full-frame paint of a game in play.
double paintCost() {
    static FrameCanvas frame;
    static BakedGlyphs glyphs(bakedGlyphTable());
    std::string error;
    frame.loadPictures(error);
    frame.setGlyphs(&glyphs);
    canvas = &frame;
    gameState = GameState{};
    open = true;
    newGame(3, 1, 0);
    for (uint32_t t = 1; t <= 600 && open; ++t) {
        clockMs = 36 * t;
        tickGame(GAME_TIMER_ID);
    }
    const int paints = 2000;
    const auto p0 = Clock::now();
    for (int i = 0; i < paints; ++i) {
        frame.invalidateAll();
        frame.paint();
    }
    canvas = nullptr;
    return std::chrono::duration<double, std::micro>(Clock::now() - p0).count() / paints;
}

}  // namespace

// The best of five rounds of each, the machine being shared.
int main() {
    double tickUs = 1e9, paintUs = 1e9;
    for (int round = 0; round < 5; ++round) {
        tickUs = std::min(tickUs, tickCost());
        paintUs = std::min(paintUs, paintCost());
    }
    std::printf("{\"tickUs\": %.3f, \"paintUs\": %.3f}\n", tickUs, paintUs);
    return 0;
}
