// SPDX-License-Identifier: MIT
// velno-frame-hashes: paints frames with nothing but the platform-free
// renderer (the catalogue's pictures, the baked glyphs) and prints a hash of
// each: the scenes of the golden frames, then every tick of two games of the
// built-in player, painted as the window would (only the damaged region).
// The native and the WebAssembly builds must print the same lines.
#include <cstdint>
#include <cstdio>
#include <string>

#include "render/baked_glyphs.h"
#include "render/frame_canvas.h"
#include "scenes.h"
#include "shell/sim/simulation.h"
#include "tests/render/frame_hash.h"

namespace {

void printHash(const char* what, long long number, uint64_t hash) {
    std::printf("%s %lld %016llx\n", what, number, static_cast<unsigned long long>(hash));
}

class PaintingObserver final : public SimObserver {
public:
    explicit PaintingObserver(FrameCanvas& canvas) : canvas_(canvas) {}
    void invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        canvas_.invalidate(left, top, right, bottom);
    }
    void invalidateAll() override { canvas_.invalidateAll(); }
    void afterTick(long long tick) override {
        if (canvas_.hasDamage()) {  // else the frame stays as it was
            canvas_.paint();
            hash_ = frameHash(canvas_);
        }
        printHash("tick", tick, hash_);
    }

private:
    FrameCanvas& canvas_;
    uint64_t hash_ = 0;
};

}  // namespace

int main() {
    static BakedGlyphs glyphs(bakedGlyphTable());
    static FrameCanvas canvas;
    std::string error;
    if (!glyphs.valid() || !canvas.loadPictures(error)) {
        std::fprintf(stderr, "velno-frame-hashes: %s\n",
                     glyphs.valid() ? error.c_str() : "the baked glyph table is damaged");
        return 1;
    }
    canvas.setGlyphs(&glyphs);
    void (*const scenes[])() = {scenes::ready, scenes::play, scenes::misfire, scenes::gameOver,
                                scenes::everyTableFull};
    long long number = 0;
    for (void (*scene)() : scenes) {
        scene();
        canvas.invalidateAll();
        canvas.paint();
        printHash("scene", number++, frameHash(canvas));
    }
    const struct {
        int32_t course;
        uint32_t seed;
        long long ticks;
    } games[] = {{0, 7, 1500}, {3, 1, 3000}};
    for (const auto& game : games) {
        SimOptions options;
        options.course = game.course;
        options.seed = game.seed;
        options.bot = true;
        options.maxTicks = game.ticks;
        std::printf("game %d %u\n", static_cast<int>(game.course), static_cast<unsigned>(game.seed));
        PaintingObserver observer(canvas);
        canvas.invalidateAll();
        const SimResult result = runSimulation(options, nullptr, &observer);
        printEndLine(stdout, result);
    }
    return 0;
}
