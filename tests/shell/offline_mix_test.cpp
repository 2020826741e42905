// SPDX-License-Identifier: MIT
// The offline sound mix of a video: effects placed at their tick's time
// (tick k at k x 1728 sample frames) under the one-channel rule, and the
// wave files decoded to the mix's rate.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/sim/offline_mix.h"

namespace {

using velno::TICK_FRAMES;

// A wave of `frames` frames at one constant level, both channels.
velno::MixWave constantWave(std::int64_t frames, float level) {
    velno::MixWave wave;
    wave.samples.assign(static_cast<std::size_t>(frames) * 2, level);
    return wave;
}

constexpr int LONG = 1;   // 3.5 ticks long, level 0.5
constexpr int SHORT = 2;  // half a tick, level 0.25
constexpr int SHOT = 3;   // 1.5 ticks, level 0.125; the game starts it with noStop

struct Ask {
    long long tick;
    int number;
    bool noStop;
};

struct Expect {
    std::int64_t frame;  // from the start of the game
    float level;         // the left channel there
};

struct MixCase {
    const char* name;
    std::vector<Ask> asks;
    std::vector<Expect> expects;
};

class OfflineMixRule : public testing::TestWithParam<MixCase> {};

TEST_P(OfflineMixRule, PlacesEffectsAtTheirTicksOnOneChannel) {
    velno::OfflineMix mix(nullptr);
    mix.channel().addSound(LONG, constantWave(TICK_FRAMES * 7 / 2, 0.5f));
    mix.channel().addSound(SHORT, constantWave(TICK_FRAMES / 2, 0.25f));
    mix.channel().addSound(SHOT, constantWave(TICK_FRAMES * 3 / 2, 0.125f));
    const MixCase& c = GetParam();
    std::vector<float> sound;
    std::size_t next = 0;
    std::vector<float> tick(static_cast<std::size_t>(TICK_FRAMES) * 2);
    for (long long t = 0; t < 12; ++t) {
        for (; next < c.asks.size() && c.asks[next].tick == t; ++next) {
            mix.effect(t, c.asks[next].number, c.asks[next].noStop);
        }
        mix.renderTick(t, tick.data());
        sound.insert(sound.end(), tick.begin(), tick.end());
    }
    for (const Expect& e : c.expects) {
        EXPECT_FLOAT_EQ(sound[static_cast<std::size_t>(e.frame) * 2], e.level)
            << "at frame " << e.frame << " (tick " << e.frame / TICK_FRAMES << ")";
        EXPECT_FLOAT_EQ(sound[static_cast<std::size_t>(e.frame) * 2 + 1], e.level);
    }
}

constexpr std::int64_t T = TICK_FRAMES;

INSTANTIATE_TEST_SUITE_P(
    Cases, OfflineMixRule,
    testing::Values(
        // Silence before the tick's time, the wave from its first frame on,
        // silence again after its last.
        MixCase{"StartsAtTheTicksTime",
                {{3, SHORT, false}},
                {{3 * T - 1, 0.0f}, {3 * T, 0.25f}, {3 * T + T / 2 - 1, 0.25f},
                 {3 * T + T / 2, 0.0f}}},
        // A shot while a long effect plays is dropped: the long one goes on.
        MixCase{"ShotDroppedWhileLongPlays",
                {{1, LONG, false}, {2, SHOT, true}, {4, SHOT, true}},
                {{2 * T, 0.5f}, {4 * T + T / 2 - 1, 0.5f}, {4 * T + T / 2, 0.0f}}},
        // A shot once the channel is quiet again plays.
        MixCase{"ShotPlaysWhenQuiet",
                {{1, SHORT, false}, {2, SHOT, true}},
                {{1 * T, 0.25f}, {2 * T - 1, 0.0f}, {2 * T, 0.125f}, {3 * T + T / 2, 0.0f}}},
        // Any other effect cuts off what plays, at its own tick's time.
        MixCase{"OtherEffectCutsOff",
                {{1, LONG, false}, {2, SHORT, false}},
                {{2 * T - 1, 0.5f}, {2 * T, 0.25f}, {2 * T + T / 2, 0.0f}, {4 * T, 0.0f}}},
        // ... a shot included.
        MixCase{"EffectCutsOffAShot",
                {{1, SHOT, true}, {2, LONG, false}},
                {{2 * T - 1, 0.125f}, {2 * T, 0.5f}, {5 * T + T / 2 - 1, 0.5f}}},
        // Two in one tick: the second cuts off the first at once.
        MixCase{"SecondInOneTickWins",
                {{5, SHORT, false}, {5, LONG, false}},
                {{5 * T, 0.5f}, {5 * T + T / 2, 0.5f}}},
        // A shot asked in the same tick as another effect, after it, is dropped.
        MixCase{"ShotAfterEffectInOneTickDropped",
                {{5, SHORT, false}, {5, SHOT, true}},
                {{5 * T, 0.25f}, {5 * T + T / 2, 0.0f}}},
        // An unknown sound leaves the channel as it was.
        MixCase{"UnknownSoundChangesNothing",
                {{1, LONG, false}, {2, 99, false}},
                {{2 * T, 0.5f}, {4 * T, 0.5f}}}),
    [](const testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

TEST(OfflineMix, ClipsTheSumToFullScale) {
    velno::OfflineMix mix(nullptr);
    mix.channel().addSound(LONG, constantWave(TICK_FRAMES, 1.5f));
    mix.effect(0, LONG, false);
    std::vector<float> tick(static_cast<std::size_t>(TICK_FRAMES) * 2);
    mix.renderTick(0, tick.data());
    EXPECT_FLOAT_EQ(tick[0], 1.0f);
}

// A RIFF WAVE file of PCM samples.
std::string waveFile(unsigned channels, unsigned rate, unsigned bits, const std::string& data) {
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    auto u16 = [](unsigned v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    };
    std::string fmt = u16(1) + u16(channels) + u32(rate) + u32(rate * channels * bits / 8) +
                      u16(channels * bits / 8) + u16(bits);
    std::string body = "WAVEfmt " + u32(16) + fmt + "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

bool decode(const std::string& file, velno::MixWave& wave, std::string& error) {
    return velno::decodeWave(reinterpret_cast<const unsigned char*>(file.data()), file.size(), wave,
                             error);
}

TEST(DecodeWave, ResamplesToTheMixRateKeepingTheLength) {
    // 8-bit mono at 12000 Hz, 0.25 s of a constant level: 0.25 s at 48000 Hz,
    // both channels.
    velno::MixWave wave;
    std::string error;
    ASSERT_TRUE(decode(waveFile(1, 12000, 8, std::string(3000, static_cast<char>(192))), wave, error))
        << error;
    EXPECT_EQ(wave.frames(), 12000);
    EXPECT_FLOAT_EQ(wave.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(wave.samples[1], 0.5f);
    EXPECT_FLOAT_EQ(wave.samples[wave.samples.size() - 1], 0.5f);
    // 16-bit stereo at 24000 Hz: the channels kept apart.
    std::string frames;
    for (int i = 0; i < 240; ++i) frames += std::string("\x00\x40\x00\xC0", 4);  // +0.5, -0.5
    ASSERT_TRUE(decode(waveFile(2, 24000, 16, frames), wave, error)) << error;
    EXPECT_EQ(wave.frames(), 480);
    EXPECT_FLOAT_EQ(wave.samples[10], 0.5f);
    EXPECT_FLOAT_EQ(wave.samples[11], -0.5f);
}

TEST(DecodeWave, RefusesWhatIsNotPcm) {
    const std::string good = waveFile(1, 22050, 16, std::string(100, '\0'));
    std::string compressed = good;
    compressed[20] = 2;  // format tag 2: not PCM
    std::string wide = waveFile(1, 22050, 24, std::string(99, '\0'));
    const std::string cases[] = {"", "RIFF", good.substr(0, 30), compressed, wide,
                                 std::string("RIFF\x04\0\0\0WAVE", 12)};
    for (const std::string& bytes : cases) {
        velno::MixWave wave;
        std::string error;
        EXPECT_FALSE(decode(bytes, wave, error)) << bytes.size() << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
