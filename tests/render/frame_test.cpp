// SPDX-License-Identifier: MIT
// The calls a frame makes, in order, for chosen game states.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/game_state.h"
#include "render/catalogue.h"
#include "render/frame.h"
#include "render/texts.h"
#include "render_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// The texts are byte strings exactly as the frame hands them to drawText, and they are compared
// byte for byte. A literal is split into adjacent pieces wherever a hex escape would otherwise
// swallow a following letter that is itself a hex digit, such as the d after an escape.
const std::string READY = "\x82q\x82" "d\x82`\x82" "c\x82x";       // ＲＥＡＤＹ
const std::string GO = "\x82" "f\x82n\x81I";                        // ＧＯ！
const std::string MISFIRE = "\x8C\xEB\x94\x9A!!";                   // 誤爆!!
const std::string GAMEOVER =
    "\x82" "f\x82`\x82l\x82" "d\x82n\x82u\x82" "d\x82q\x81I\x81I";  // ＧＡＭＥＯＶＥＲ！！
const std::string ON = "\x81\x9C";   // ●
const std::string OFF = "\x81\x9B";  // ○

// Each call paints the global gameState onto a fresh RecordingSurface, so the returned list holds
// the calls of that one frame only.
Calls paint() {
    RecordingSurface surface;
    paintFrame(surface);
    return surface.calls;
}

// The calls of a frame with nothing but the fixed parts, up to the score line.
Calls lanesAndPlayer(int32_t playerX) {
    // Five lane lines at x 100 to 500 from y 78 to 340, each followed by its mailbox copied 16
    // pixels left of the line at y 340. The player is copied last, at y 370. Callers that expect a
    // destroyed mailbox overwrite that entry.
    return {
        "line 100 78 100 340", "copy 143 84 340",
        "line 200 78 200 340", "copy 139 184 340",
        "line 300 78 300 340", "copy 140 284 340",
        "line 400 78 400 340", "copy 141 384 340",
        "line 500 78 500 340", "copy 142 484 340",
        "copy 134 " + std::to_string(playerX) + " 370",
    };
}

// Every test starts from resetToPlay's state. TearDown clears the global gameState so that nothing
// a test set leaks into other suites.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { resetToPlay(); }
    void TearDown() override { gameState = GameState{}; }
};

TEST_F(FrameTest, IdleDrawsTheBannerOnly) {
    gameState = GameState{};
    gameState.score = 500;  // no score line, so no raise either
    gameState.mails[0] = Mail{MAIL_RED, 300, 200, 1, 0, 0};
    EXPECT_EQ(paint(), (Calls{"copy 147 0 0"}));
    // hiScore stays 0 although the score is 500: it is raised only while the score line is drawn,
    // and this frame draws none.
    EXPECT_EQ(gameState.hiScore, 0u);
}

// The expected painting order is banner, lanes with mailboxes, player, rungs, shots by slot (slot
// 1 before slot 3), mails by slot (the slot 2 message before the slot 5 virus), missiles, score
// line, then the phase overlay.
TEST_F(FrameTest, DrawsAFullSceneInPaintingOrder) {
    gameState.phase = PHASE_READY;
    gameState.playerX = 200;
    gameState.score = 120;
    gameState.lives = 3;
    gameState.mailboxDestroyed[2] = 1;
    gameState.rungs[0] = Rung{1, 150};
    gameState.rungs[1] = Rung{4, 222};
    gameState.shots[3] = Shot{50, 60, 8};
    gameState.shots[1] = Shot{10, 20, 8};
    gameState.mails[5] = Mail{MAIL_VIRUS, 300, 100, 1, 0, 0};
    // Kind 12 at y 345 writes the message at y 349, following the y + 16 - kind rule of the mail
    // cases below.
    gameState.mails[2] = Mail{12, 300, 345, 0, 0, 0};
    // Drawn at (107, 218): each coordinate is truncated, then moved 4 back.
    gameState.missiles[4] = Missile{MISSILE_FLYING, 111.7, 222.2, 3, 0};
    Calls expected = {"copy 147 0 0"};
    for (const std::string& call : lanesAndPlayer(200)) {
        expected.push_back(call);
    }
    // The index is 6, not 5, because the banner copy takes index 0. A destroyed mailbox changes
    // only the picture number, not the position.
    expected[6] = "copy 157 284 340";  // lane 3's mailbox is destroyed
    const Calls rest = {
        "line 100 150 200 150", "line 400 222 500 222",
        "copy 144 10 20",       "copy 144 50 60",
        "font Message",         "transparent",
        "color 00AA3300",       "text 242 349 You've Got Mail!",
        "copy 145 288 88",      "copy 130 107 218",
        "font Hud",             "color 00EE0000",
        "text 300 39 HI-SCORE: 0000120  SCORE: 0000120  LIFE: " + ON + ON + ON + OFF + OFF,
        "font Banner",          "transparent",
        "color 00555500",       "text 240 200 " + READY,
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(paint(), expected);
    // hiScore started at 0 and was raised to the score, 120, during the paint.
    EXPECT_EQ(gameState.hiScore, 120u);
}

TEST_F(FrameTest, TheFirstRungWithoutALaneEndsTheRungs) {
    struct Case {
        std::vector<Rung> rungs;
        size_t drawn;
    };
    // A rung in lane L is a line from x 100·L to 100·(L+1), and drawing stops at the first rung
    // whose lane is 0 or below. {2, 0, 3} draws one rung and a leading -1 draws none. {4, 1, 3}
    // draws three, because the untouched slots after them stop the run. A full table draws every
    // slot.
    const Case cases[] = {
        {{{2, 100}, {0, 110}, {3, 120}}, 1},
        {{{-1, 100}, {3, 120}}, 0},
        {{{4, 100}, {1, 110}, {3, 120}}, 3},
        {std::vector<Rung>(MAX_RUNGS, Rung{2, 90}), MAX_RUNGS},
    };
    for (const Case& c : cases) {
        resetToPlay();
        std::copy(c.rungs.begin(), c.rungs.end(), gameState.rungs);
        RecordingSurface surface;
        paintFrame(surface);
        const Calls lines = surface.only("line");
        EXPECT_EQ(lines.size(), LANE_COUNT + c.drawn) << "first lane " << c.rungs[0].lane;
    }
    resetToPlay();
    gameState.rungs[0] = Rung{2, 100};
    gameState.rungs[1] = Rung{0, 110};
    gameState.rungs[2] = Rung{3, 120};
    RecordingSurface surface;
    paintFrame(surface);
    // The last line is the lane-2 rung from x 200 to 300 at its y of 100. The lane-3 rung behind
    // the lane-0 rung is never reached.
    EXPECT_EQ(surface.only("line").back(), "line 200 100 300 100");
}

TEST_F(FrameTest, ShotsAreDrawnInSlotOrderSkippingFreeSlots) {
    gameState.shots[0] = Shot{5, 6, 0};  // free slot with a stale position
    // Only a zero third field marks a slot free: the negative -3 is drawn just like the positive
    // 12.
    gameState.shots[2] = Shot{7, 8, -3};
    gameState.shots[MAX_SHOTS - 1] = Shot{9, 10, 12};
    RecordingSurface surface;
    paintFrame(surface);
    EXPECT_EQ(surface.only("copy 144"), (Calls{"copy 144 7 8", "copy 144 9 10"}));
}

TEST_F(FrameTest, EachMailKindDrawsItsPictureOrMessage) {
    struct Case {
        int32_t kind;
        Calls calls;  // between the player and the score line
    };
    const std::string message = "font Message|transparent|color 00AA3300|text ";
    // Offsets from the mail at (300, 345) are as follows. The 24 x 16 mails are copied at (-12,
    // -8) and the 24 x 24 virus at (-12, -12). The bursts of kinds 6 to 10 sit half their size
    // back, from -32 for kind 6 to -8 for kind 10. Kinds 11 and up write the message at x 242 and
    // y = 345 + 16 - kind, so 11 gives 350 and 20 gives 341. Kinds -3 and 21 draw nothing.
    const Case cases[] = {
        {MAIL_NONE, {}},
        {-3, {}},
        {21, {}},
        {MAIL_YELLOW, {"copy 135 288 337"}},
        {MAIL_CYAN, {"copy 138 288 337"}},
        {MAIL_RED, {"copy 136 288 337"}},
        {MAIL_PURPLE, {"copy 137 288 337"}},
        {MAIL_VIRUS, {"copy 145 288 333"}},
        {6, {"copy 152 268 313"}},
        {7, {"copy 153 270 315"}},
        {8, {"copy 154 276 321"}},
        {9, {"copy 155 284 329"}},
        {10, {"copy 156 292 337"}},
        {11, {"font Message", "transparent", "color 00AA3300", "text 242 350 You've Got Mail!"}},
        {20, {"font Message", "transparent", "color 00AA3300", "text 242 341 You've Got Mail!"}},
    };
    for (const Case& c : cases) {
        resetToPlay();
        gameState.mails[MAX_MAILS - 1] = Mail{c.kind, 300, 345, 2, 0, 0};
        const Calls calls = paint();
        // The mail's calls are the slice between the player copy and the score line's font call.
        // 294 is where the reset state's player is drawn.
        const auto player = std::find(calls.begin(), calls.end(), "copy 134 294 370");
        const auto hud = std::find(calls.begin(), calls.end(), "font Hud");
        ASSERT_NE(player, calls.end());
        ASSERT_NE(hud, calls.end());
        EXPECT_EQ(Calls(player + 1, hud), c.calls) << "kind " << c.kind;
    }
}

TEST_F(FrameTest, ALaterMailDrawsOverAnEarlierOne) {
    gameState.mails[0] = Mail{MAIL_RED, 300, 200, 1, 0, 0};
    gameState.mails[1] = Mail{MAIL_YELLOW, 305, 200, 1, 0, 0};
    RecordingSurface surface;
    paintFrame(surface);
    // The red mail in slot 0 is copied before the yellow one in slot 1, so the later slot lands on
    // top. The "copy 13" prefix also catches a mailbox copy and the player.
    EXPECT_EQ(surface.only("copy 13"),
              (Calls{"copy 139 184 340", "copy 134 294 370", "copy 136 288 192",
                     "copy 135 293 192"}));
}

TEST_F(FrameTest, MissilesTruncateTowardZeroAndDrawByState) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t state;
        double x;
        double y;
        Calls calls;
    };
    // A flying missile is truncated toward zero and then moved 4 back: 10.9 gives 6, -0.5 gives
    // -4, -10.9 gives -14 and 3.99 gives -1. Exploding states 6 to 10 centre a burst picture, from
    // (-32, -32) for state 6 to (-8, -8) for state 10. Other states, a NaN x and a y of 1e300 draw
    // nothing.
    const Case cases[] = {
        {MISSILE_FLYING, 10.9, -0.5, {"copy 130 6 -4"}},
        {MISSILE_FLYING, -10.9, 3.99, {"copy 130 -14 -1"}},
        {6, 100.5, 200.5, {"copy 152 68 168"}},
        {7, 100, 200, {"copy 153 70 170"}},
        {8, 100, 200, {"copy 154 76 176"}},
        {9, 100, 200, {"copy 155 84 184"}},
        {10, 100, 200, {"copy 156 92 192"}},
        {MISSILE_NONE, 100, 200, {}},
        {2, 100, 200, {}},
        {5, 100, 200, {}},
        {11, 100, 200, {}},
        {MISSILE_FLYING, nan, 200, {}},
        {MISSILE_FLYING, 100, 1e300, {}},
    };
    for (const Case& c : cases) {
        resetToPlay();
        gameState.missiles[MAX_MISSILES - 1] = Missile{c.state, c.x, c.y, 1, 0};
        const Calls calls = paint();
        const auto player = std::find(calls.begin(), calls.end(), "copy 134 294 370");
        const auto hud = std::find(calls.begin(), calls.end(), "font Hud");
        EXPECT_EQ(Calls(player + 1, hud), c.calls) << "state " << c.state << " at " << c.x;
    }
}

TEST_F(FrameTest, EachPhaseDrawsItsOverlayLast) {
    struct Case {
        int32_t phase;
        Calls overlay;
    };
    // The overlay follows the score line's three calls. PHASE_PLAY and the unknown phase 9 add
    // nothing after it.
    const Case cases[] = {
        {PHASE_READY, {"font Banner", "transparent", "color 00555500", "text 240 200 " + READY}},
        {PHASE_GO, {"font Banner", "transparent", "color 00555500", "text 280 200 " + GO}},
        {PHASE_GAMEOVER,
         {"font Banner", "transparent", "color 00FF0000", "text 220 200 " + GAMEOVER}},
        {PHASE_MISFIRE,
         {"copy 133 -120 120", "font Banner", "transparent", "color 000000FF",
          "text 270 200 " + MISFIRE}},
        {PHASE_PLAY, {}},
        {9, {}},
    };
    for (const Case& c : cases) {
        resetToPlay();
        gameState.phase = c.phase;
        // With phaseTimer 0 from the reset, the misfire picture chosen here is copied at (-120,
        // 120).
        gameState.misfirePicture = 2;
        const Calls calls = paint();
        auto afterHud = std::find(calls.begin(), calls.end(), "font Hud");
        ASSERT_NE(afterHud, calls.end());
        afterHud += 3;  // font, colour, text
        EXPECT_EQ(Calls(afterHud, calls.end()), c.overlay) << "phase " << c.phase;
    }
}

TEST_F(FrameTest, EnglishChangesOnlyTheMisfireText) {
    // The same calls in every phase, but for the misfire text: "MISFIRE!!",
    // centred where the Japanese text is.
    for (int32_t phase : {PHASE_IDLE, PHASE_READY, PHASE_GO, PHASE_PLAY, PHASE_MISFIRE,
                          PHASE_GAMEOVER}) {
        resetToPlay();
        gameState.phase = phase;
        gameState.phaseTimer = 40;
        gameState.misfirePicture = 1;
        // paintFrame can change gameState, since it raises hiScore. The state is therefore saved
        // and restored so that the English paint starts from the same values as the Japanese one.
        const GameState state = gameState;
        Calls japanese = paint();
        gameState = state;
        RecordingSurface surface;
        paintFrame(surface, velno::Language::English);
        Calls english = surface.calls;
        if (phase == PHASE_MISFIRE) {
            ASSERT_EQ(japanese.back(), "text 270 200 " + MISFIRE);
            // The English text keeps the font and colour and moves from x 270 to x 249.
            japanese.back() = "text 249 200 MISFIRE!!";
        }
        EXPECT_EQ(english, japanese) << "phase " << phase;
    }
}

TEST_F(FrameTest, TheMisfirePictureSlidesUpAndRight) {
    struct Case {
        int32_t timer;
        int32_t picture;
        std::string call;
    };
    // The positions fit x = -120 + 2·timer and y = 120 - 3·timer/2 in integer division: timer 60
    // gives (0, 30) and timer 3 gives (-114, 116). The picture number is 131 + misfirePicture.
    const Case cases[] = {
        {0, 0, "copy 131 -120 120"},  {2, 1, "copy 132 -116 117"},
        {60, 0, "copy 131 0 30"},     {118, 2, "copy 133 116 -57"},
        {-1, 0, "copy 131 -122 121"},  // odd and negative: the division truncates toward zero
        {3, 0, "copy 131 -114 116"},
    };
    for (const Case& c : cases) {
        resetToPlay();
        gameState.phase = PHASE_MISFIRE;
        gameState.phaseTimer = c.timer;
        gameState.misfirePicture = c.picture;
        RecordingSurface surface;
        paintFrame(surface);
        EXPECT_EQ(surface.only("copy 13").back(), c.call) << "timer " << c.timer;
    }
}

TEST_F(FrameTest, ScoreLineBytesAndHighScore) {
    struct Case {
        uint32_t hiScore;
        uint32_t score;
        int32_t lives;
        std::string line;
        uint32_t hiScoreAfter;
    };
    // The scores are zero-padded to seven digits, and longer ones such as 12345678 print in full.
    // The five life marks show one filled mark per life up to five, and none for 0 or a negative
    // count. hiScore becomes the larger of the two.
    const Case cases[] = {
        {250, 360, 3, "HI-SCORE: 0000360  SCORE: 0000360  LIFE: " + ON + ON + ON + OFF + OFF, 360},
        {900, 360, 5, "HI-SCORE: 0000900  SCORE: 0000360  LIFE: " + ON + ON + ON + ON + ON, 900},
        {0, 0, 0, "HI-SCORE: 0000000  SCORE: 0000000  LIFE: " + OFF + OFF + OFF + OFF + OFF, 0},
        {0, 0, -2, "HI-SCORE: 0000000  SCORE: 0000000  LIFE: " + OFF + OFF + OFF + OFF + OFF, 0},
        {0, 10, 7, "HI-SCORE: 0000010  SCORE: 0000010  LIFE: " + ON + ON + ON + ON + ON, 10},
        {0, 12345678, 1,
         "HI-SCORE: 12345678  SCORE: 12345678  LIFE: " + ON + OFF + OFF + OFF + OFF, 12345678},
        // The comparison is unsigned: the largest score still counts as higher.
        {4294967294u, 4294967295u, 4,
         "HI-SCORE: 4294967295  SCORE: 4294967295  LIFE: " + ON + ON + ON + ON + OFF,
         4294967295u},
    };
    for (const Case& c : cases) {
        resetToPlay();
        gameState.hiScore = c.hiScore;
        gameState.score = c.score;
        gameState.lives = c.lives;
        RecordingSurface surface;
        paintFrame(surface);
        const Calls texts = surface.only("text");
        // In play with no mail and no overlay text, the score line is the only text.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "text 300 39 " + c.line) << "score " << c.score;
        EXPECT_EQ(gameState.hiScore, c.hiScoreAfter);
    }
    // 41 ASCII bytes plus five marks of two bytes each make 51.
    EXPECT_EQ(("HI-SCORE: 0000360  SCORE: 0000360  LIFE: " + ON + ON + ON + OFF + OFF).size(), 51u);
}

TEST_F(FrameTest, TheScoreLineSetsNoBackgroundModeOfItsOwn) {
    // Without a message first, the line is drawn in the paint's default
    // (opaque) mode; after one, in the transparent mode the message left.
    RecordingSurface plain;
    paintFrame(plain);
    EXPECT_TRUE(plain.only("transparent").empty());
    // Kind 15 is a message kind (11 and up), so this frame brings exactly one transparent call
    // before the score line.
    gameState.mails[0] = Mail{15, 300, 200, 0, 0, 0};
    RecordingSurface afterMessage;
    paintFrame(afterMessage);
    EXPECT_EQ(afterMessage.only("transparent").size(), 1u);
}

}  // namespace
