// SPDX-License-Identifier: MIT
// Prints a checksum of the native canvas after every tick of a game played
// by the built-in player, or by an input script, one line per tick:
// "<tick> <FNV-1a of the frame>". frames_test.mjs compares them with the
// frames velno.wasm paints.
//   frame_hashes COURSE SEED MAX_TICKS [SCRIPT]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "render/canvas.h"
#include "shell/sim/simulation.h"

namespace {

// FNV-1a over the 0x00RRGGBB words, 32 bits (the same in JavaScript).
uint32_t frameHash(const uint32_t* pixels, std::size_t count) {
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < count; ++i) {
        h ^= pixels[i];
        h *= 16777619u;
    }
    return h;
}

class HashObserver final : public SimObserver {
public:
    explicit HashObserver(SoftwareCanvas& canvas) : canvas_(canvas) {}
    void invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        canvas_.invalidate(left, top, right, bottom);
    }
    void invalidateAll() override { canvas_.invalidateAll(); }
    void afterTick(long long tick) override {
        canvas_.paint();
        std::printf("%lld %08x\n", tick,
                    frameHash(canvas_.pixels(),
                              static_cast<std::size_t>(SoftwareCanvas::WIDTH) * SoftwareCanvas::HEIGHT));
    }

private:
    SoftwareCanvas& canvas_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fputs("usage: frame_hashes COURSE SEED MAX_TICKS [SCRIPT]\n", stderr);
        return 2;
    }
    static SoftwareCanvas canvas;
    std::string error;
    if (!canvas.init(error)) {
        std::fprintf(stderr, "frame_hashes: %s\n", error.c_str());
        return 1;
    }
    SimOptions options;
    options.course = std::atoi(argv[1]);
    options.seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    options.bot = argc == 4;
    options.maxTicks = std::atoll(argv[3]);
    if (argc == 5) {
        std::ifstream in(argv[4], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in || !parseInputScript(text.str(), argv[4], options.script, error)) {
            std::fprintf(stderr, "frame_hashes: %s\n", error.empty() ? argv[4] : error.c_str());
            return 1;
        }
    }
    HashObserver observer(canvas);
    const SimResult result = runSimulation(options, nullptr, &observer);
    std::printf("end %lld %u %d\n", result.ticks, result.score, result.lives);
    return 0;
}
