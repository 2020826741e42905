// SPDX-License-Identifier: MIT
// The one-channel rule for sound effects, against a fake channel that plays
// each sound for its real length.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/game_state.h"
#include "shell/common/effect_channel.h"

namespace {

// Stands in for the one effect channel without audio or a clock: time is the field now, moved by
// hand. A sound counts as playing from its start until now reaches its start plus its length in
// lengths.
class FakeChannel : public velno::EffectOutput {
public:
    int now = 0;  // ms
    int playing = 0;
    // When the current sound ends. For example, SFX_SHOT started at 0 ends at 63, so isPlaying is
    // true at now=36 and false at now=72.
    int endsAt = 0;
    std::vector<int> started;
    // Sounds that start replaced while they were still playing. It tells a cut-off from a sound
    // that had already ended.
    std::vector<int> cutOff;

    bool isPlaying() override { return playing != 0 && now < endsAt; }
    bool start(int number) override {
        // A number absent from lengths is refused before any field changes, so started stays
        // empty.
        auto it = lengths.find(number);
        if (it == lengths.end()) return false;
        if (isPlaying()) cutOff.push_back(playing);
        playing = number;
        endsAt = now + it->second;
        started.push_back(number);
        return true;
    }
    // Leaves endsAt as it is; playing set to 0 is enough to make isPlaying false.
    void stop() override { playing = 0; }

    std::map<int, int> lengths{{SFX_MISFIRE, 2100}, {SFX_BLAST, 364}, {SFX_SHOT, 63},
                               {SFX_VIRUS_FIRE, 129}, {SFX_DELIVERED, 1097}};
};

// The misfire lasts 2100 ms, so every shot tried at 36 ms steps from 36 to 2088 falls inside it.
TEST(EffectChannel, ShotsAreDroppedWhileALongEffectPlays) {
    FakeChannel ch;
    ASSERT_TRUE(velno::playOnEffectChannel(ch, SFX_MISFIRE, false));
    // Rapid fire every tick during the misfire sound: all dropped, nothing cut.
    for (ch.now = 36; ch.now < 2100; ch.now += 36) {
        EXPECT_FALSE(velno::playOnEffectChannel(ch, SFX_SHOT, true)) << ch.now;
    }
    EXPECT_TRUE(ch.cutOff.empty());
    // Once it has ended the shot plays.
    ch.now = 2100;
    EXPECT_TRUE(velno::playOnEffectChannel(ch, SFX_SHOT, true));
}

// A shot lasts 63 ms: at 36 the first still plays and the second is refused, at 72 it has ended,
// giving exactly two starts.
TEST(EffectChannel, ShotDoesNotRestartItself) {
    FakeChannel ch;
    EXPECT_TRUE(velno::playOnEffectChannel(ch, SFX_SHOT, true));
    ch.now = 36;
    EXPECT_FALSE(velno::playOnEffectChannel(ch, SFX_SHOT, true));
    ch.now = 72;
    EXPECT_TRUE(velno::playOnEffectChannel(ch, SFX_SHOT, true));
    EXPECT_EQ(ch.started.size(), 2u);
}

// Delivered (1097 ms) still plays at 100, and the blast (364 ms) still plays at 136, so each later
// effect replaces one that had not finished.
TEST(EffectChannel, OtherEffectsCutOffWhatPlays) {
    FakeChannel ch;
    velno::playOnEffectChannel(ch, SFX_DELIVERED, false);
    ch.now = 100;
    EXPECT_TRUE(velno::playOnEffectChannel(ch, SFX_BLAST, false));
    ch.now = 136;
    EXPECT_TRUE(velno::playOnEffectChannel(ch, SFX_VIRUS_FIRE, false));
    EXPECT_EQ(ch.cutOff, (std::vector<int>{SFX_DELIVERED, SFX_BLAST}));
    EXPECT_EQ(ch.playing, SFX_VIRUS_FIRE);
}

TEST(EffectChannel, MissingSoundIsNotStarted) {
    FakeChannel ch;
    EXPECT_FALSE(velno::playOnEffectChannel(ch, 9999, false));
    EXPECT_TRUE(ch.started.empty());
}

}  // namespace
