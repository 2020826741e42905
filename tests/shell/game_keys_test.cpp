// SPDX-License-Identifier: MIT
// The game's keys, and folding them and two joysticks into one tick's input.
#include <gtest/gtest.h>

#include <string>

#include "shell/common/game_keys.h"

namespace {

using velno::GameKey;
using velno::GameKeys;
using velno::JoystickReading;

// Builds a reading whose first field is the stick's axis on the 0..65535 scale and whose second is
// its button mask; the default of 0 means no button is held.
JoystickReading stick(uint32_t x, uint32_t buttons = 0) { return JoystickReading{x, buttons}; }

// One row of the fold table: the held keys, the two sticks' readings, and the left, right and fire
// flags foldInput must produce from them; name also becomes the test's suffix.
struct FoldCase {
    const char* name;
    GameKeys keys;
    JoystickReading stick0;
    JoystickReading stick1;
    bool left, right, fire;
};

// Starts from a default-constructed GameKeys, which the "nothing" row treats as all keys released,
// and holds just the given key.
GameKeys keysWith(GameKey key) {
    GameKeys keys;
    keys.set(key, true);
    return keys;
}

class Fold : public ::testing::TestWithParam<FoldCase> {};

// Each flag is compared on its own so a failure names both the flag and the row.
TEST_P(Fold, GivesTheFlags) {
    const FoldCase& c = GetParam();
    InputState in = velno::foldInput(velno::HeldInput{c.keys, {c.stick0, c.stick1}});
    EXPECT_EQ(in.left, c.left) << c.name;
    EXPECT_EQ(in.right, c.right) << c.name;
    EXPECT_EQ(in.fire, c.fire) << c.name;
}

// The idle reading used in every row; the "nothing" row requires that two of them fold to no flags
// at all.
const JoystickReading centred{};

// The stick rows pin the dead zone: 29999 reads left but 30000 does not, and 34000 does not read
// right but 34001 does. When stick 0 is hard right and stick 1 hard left, only left is set, yet
// the right arrow still adds right. A button bit on stick 1 sets fire.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fold,
    ::testing::Values(
        FoldCase{"nothing", {}, centred, centred, false, false, false},
        FoldCase{"left arrow", keysWith(GameKey::Left), centred, centred, true, false, false},
        FoldCase{"both arrows", [] { GameKeys k = keysWith(GameKey::Left); k.set(GameKey::Right, true); return k; }(), centred,
                 centred, true, true, false},
        FoldCase{"space", keysWith(GameKey::Space), centred, centred, false, false, true},
        FoldCase{"x", keysWith(GameKey::X), centred, centred, false, false, true},
        FoldCase{"z", keysWith(GameKey::Z), centred, centred, false, false, true},
        FoldCase{"right shift", keysWith(GameKey::RightShift), centred, centred, false, false,
                 true},
        FoldCase{"left ctrl", keysWith(GameKey::LeftCtrl), centred, centred, false, false, true},
        FoldCase{"stick at 30000 is centre", {}, stick(30000), centred, false, false, false},
        FoldCase{"stick at 29999 is left", {}, stick(29999), centred, true, false, false},
        FoldCase{"stick at 34000 is centre", {}, centred, stick(34000), false, false, false},
        FoldCase{"stick at 34001 is right", {}, centred, stick(34001), false, true, false},
        FoldCase{"stick 0 right, stick 1 left: left only", {}, stick(65535), stick(0), true, false,
                 false},
        FoldCase{"sticks disagree, right arrow still sets right", keysWith(GameKey::Right),
                 stick(65535), stick(0), true, true, false},
        FoldCase{"any button of stick 1 fires", {}, centred, stick(32767, 0x80), false, false, true}),
    [](const auto& info) {
        // Turns a row name into a valid test name by replacing every character that is not a
        // letter or digit with '_', e.g. "stick at 30000 is centre" becomes
        // "stick_at_30000_is_centre"; the cast to unsigned char keeps isalnum defined for bytes
        // above 127.
        std::string name = info.param.name;
        for (char& c : name) {
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(JoystickScale, SdlAxisMapsOntoTheClassicScale) {
    // The three points show the signed axis shifted up by 32768: -32768 gives 0, 0 gives 32768,
    // 32767 gives 65535.
    EXPECT_EQ(velno::joystickAxisToScale(-32768), 0u);
    EXPECT_EQ(velno::joystickAxisToScale(0), 32768u);
    EXPECT_EQ(velno::joystickAxisToScale(32767), 65535u);
    // SDL's resting value is near 0: it must fall between the thresholds.
    for (int16_t rest : {int16_t(-2000), int16_t(0), int16_t(1200)}) {
        // With that shift, -2000 becomes 30768 and 1200 becomes 33968, both inside 30000..34000,
        // so neither sets a direction.
        InputState in = velno::foldInput(
            velno::HeldInput{{}, {JoystickReading{velno::joystickAxisToScale(rest), 0}, {}}});
        EXPECT_FALSE(in.left || in.right) << rest;
    }
}

// Every game key has one name, and only those names are game keys.
TEST(GameKeyNames, NameEveryKeyOnce) {
    // Round trip for each index below GAME_KEY_COUNT; back starts as Left, so a parse that
    // succeeded without writing its output would be caught for every other key.
    for (int i = 0; i < velno::GAME_KEY_COUNT; ++i) {
        const auto key = static_cast<GameKey>(i);
        GameKey back = GameKey::Left;
        ASSERT_TRUE(velno::gameKeyFromName(velno::gameKeyName(key), back)) << i;
        EXPECT_EQ(back, key);
    }
    // A name in other case or with extra characters is rejected, so matching is exact, as
    // "arrowleft" and "ArrowLeftX" show.
    for (const char* other : {"", "KeyA", "arrowleft", "Enter", "AltLeft", "ArrowLeftX"}) {
        GameKey key;
        EXPECT_FALSE(velno::gameKeyFromName(other, key)) << other;
    }
    // Z is a sentinel: a null name must fail and leave the output as it was.
    GameKey untouched = GameKey::Z;
    EXPECT_FALSE(velno::gameKeyFromName(nullptr, untouched));
    EXPECT_EQ(untouched, GameKey::Z);
}

TEST(GameKeys, SetAndClearKeepTheOtherKeys) {
    // Built from all 32 bits set, the mask keeps only the low GAME_KEY_COUNT bits, so bits outside
    // the game's keys are dropped.
    GameKeys keys(0xFFFFFFFFu);
    EXPECT_EQ(keys.bits(), (1u << velno::GAME_KEY_COUNT) - 1);  // only the game's keys
    // Clearing and setting X must leave every other bit alone; after X is set back the mask is
    // full again.
    keys.set(GameKey::X, false);
    EXPECT_FALSE(keys.held(GameKey::X));
    EXPECT_TRUE(keys.held(GameKey::Z) && keys.held(GameKey::Left));
    keys.set(GameKey::X, true);
    EXPECT_EQ(keys.bits(), (1u << velno::GAME_KEY_COUNT) - 1);
}

}  // namespace
