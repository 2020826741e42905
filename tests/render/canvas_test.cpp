// SPDX-License-Identifier: MIT
// Pixels of the software canvas: pictures, lines, clipping, the damaged region.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "core/game_state.h"
#include "render/baked_glyphs.h"
#include "render/canvas.h"
#include "render/frame_canvas.h"
#include "render/pixel_order.h"
#include "render/catalogue.h"
#include "render/pixel_surface.h"
#include "render_fixture.h"
#include "scenes.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;

// A canvas with solid stand-in pictures and no fonts: every pixel it shows
// tells which picture (or line, or erase) put it there.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetToPlay();
        loadStandIns(canvas.pictures());
    }
    void TearDown() override { gameState = GameState{}; }

    uint32_t at(int32_t x, int32_t y) const { return canvas.pixel(x, y); }
    void paintAll() {
        canvas.invalidateAll();
        canvas.paint();
    }

    SoftwareCanvas canvas;
};

TEST_F(CanvasTest, StartsWhiteAndIdleShowsTheBannerOnWhite) {
    EXPECT_EQ(at(0, 0), WHITE);
    EXPECT_EQ(at(619, 439), WHITE);
    gameState.phase = PHASE_IDLE;
    paintAll();
    EXPECT_EQ(at(0, 0), standInColour(BMP_BANNER));
    EXPECT_EQ(at(619, 77), standInColour(BMP_BANNER));
    EXPECT_EQ(at(100, 78), WHITE);   // no lane
    EXPECT_EQ(at(84, 340), WHITE);   // no mailbox
    EXPECT_EQ(at(294, 370), WHITE);  // no player
}

TEST_F(CanvasTest, LaneLinesRunFromRow78ToRow339) {
    canvas.pictures().clear(BMP_BANNER);
    for (int number : {BMP_MAILBOX_1, BMP_MAILBOX_2, BMP_MAILBOX_3, BMP_MAILBOX_4, BMP_MAILBOX_5}) {
        canvas.pictures().clear(number);
    }
    paintAll();
    for (int32_t x = 100; x <= 500; x += 100) {
        EXPECT_EQ(at(x, 77), WHITE) << x;
        EXPECT_EQ(at(x, 78), BLACK) << x;
        EXPECT_EQ(at(x, 339), BLACK) << x;
        EXPECT_EQ(at(x, 340), WHITE) << x;  // the end point is left out
        EXPECT_EQ(at(x + 1, 200), WHITE) << x;
        EXPECT_EQ(at(x - 1, 200), WHITE) << x;
    }
}

TEST_F(CanvasTest, RungsCoverTheirLaneAndStopBeforeTheNext) {
    gameState.rungs[0] = Rung{2, 150};
    paintAll();
    EXPECT_EQ(at(200, 150), BLACK);
    EXPECT_EQ(at(299, 150), BLACK);
    EXPECT_EQ(at(300, 150), BLACK);  // the next lane's own line
    EXPECT_EQ(at(301, 150), WHITE);
    EXPECT_EQ(at(250, 149), WHITE);
}

TEST_F(CanvasTest, DestroyedMailboxReplacesTheLanesOwn) {
    gameState.mailboxDestroyed[2] = 1;
    paintAll();
    const uint32_t wreck = standInColour(BMP_MAILBOX_DESTROYED);
    EXPECT_EQ(at(284, 340), wreck);
    EXPECT_EQ(at(307, 363), wreck);
    EXPECT_EQ(at(283, 340), WHITE);
    EXPECT_EQ(at(308, 363), WHITE);
    EXPECT_EQ(at(284, 364), WHITE);
    EXPECT_EQ(at(184, 340), standInColour(BMP_MAILBOX_2));
    EXPECT_EQ(at(384, 340), standInColour(BMP_MAILBOX_4));
}

TEST_F(CanvasTest, PicturesAreOpaqueAndHideTheLinesBeneath) {
    gameState.mails[0] = Mail{8, 300, 200, 0, 0, 0};  // a 48 x 48 burst over lane 3
    paintAll();
    const uint32_t burst = standInColour(BMP_BURST_48);
    EXPECT_EQ(at(300, 200), burst);
    EXPECT_EQ(at(276, 176), burst);
    EXPECT_EQ(at(323, 223), burst);
    EXPECT_EQ(at(300, 175), BLACK);
    EXPECT_EQ(at(300, 224), BLACK);
}

TEST_F(CanvasTest, RepaintIsConfinedToTheDamagedRectangles) {
    gameState.missiles[0] = Missile{MISSILE_FLYING, 200.0, 300.0, 4, 0};
    paintAll();
    // The missile bursts: the first frame is 64 x 64, but only two 16 x 16
    // rectangles are marked.
    gameState.missiles[0].state = MISSILE_BURST;
    canvas.invalidate(192, 292, 208, 308);
    canvas.invalidate(216, 272, 232, 288);
    canvas.paint();
    const uint32_t burst = standInColour(BMP_BURST_64);
    for (int32_t y = 260; y < 340; ++y) {
        for (int32_t x = 160; x < 240; ++x) {
            const bool inFirst = x >= 192 && x < 208 && y >= 292 && y < 308;
            const bool inSecond = x >= 216 && x < 232 && y >= 272 && y < 288;
            if (inFirst || inSecond) {
                ASSERT_EQ(at(x, y), burst) << x << "," << y;
            } else {
                ASSERT_NE(at(x, y), burst) << x << "," << y;
            }
        }
    }
    // Outside the rectangles the old frame stays, the missile included.
    EXPECT_EQ(at(196, 296), burst);
    EXPECT_EQ(at(201, 291), WHITE);
    EXPECT_EQ(at(200, 260), BLACK);  // lane 2
    EXPECT_FALSE(canvas.hasDamage());
}

TEST_F(CanvasTest, DamagedRegionIsErasedToWhite) {
    gameState.mails[0] = Mail{MAIL_RED, 250, 200, 1, 0, 0};
    paintAll();
    EXPECT_EQ(at(250, 200), standInColour(BMP_MAIL_RED));
    gameState.mails[0].kind = MAIL_NONE;
    canvas.invalidate(238, 192, 262, 208);
    canvas.paint();
    for (int32_t y = 192; y < 208; ++y) {
        for (int32_t x = 238; x < 262; ++x) {
            ASSERT_EQ(at(x, y), WHITE) << x << "," << y;
        }
    }
}

TEST_F(CanvasTest, PaintWithoutDamageChangesNothing) {
    paintAll();
    gameState.mails[0] = Mail{MAIL_RED, 250, 200, 1, 0, 0};
    canvas.paint();
    EXPECT_EQ(at(250, 200), WHITE);
    canvas.invalidate(-50, -50, 0, 440);  // wholly outside: no damage
    canvas.invalidate(300, 300, 300, 310);
    EXPECT_FALSE(canvas.hasDamage());
}

TEST_F(CanvasTest, DamagedRegionIsClippedAndFallsBackToTheUnionWhenFull) {
    canvas.invalidate(-10, -20, 30, 40);
    canvas.invalidate(600, 430, 700, 500);
    canvas.invalidate(0, 0, 10, 10);  // inside the first: nothing new
    ASSERT_EQ(canvas.damageCount(), 2);
    EXPECT_EQ(canvas.damage(0).left, 0);
    EXPECT_EQ(canvas.damage(0).top, 0);
    EXPECT_EQ(canvas.damage(1).right, 620);
    EXPECT_EQ(canvas.damage(1).bottom, 440);
    for (int i = 2; i < SoftwareCanvas::MAX_DAMAGE_RECTS; ++i) {
        canvas.invalidate(100 + i, 100, 101 + i, 101);
    }
    ASSERT_EQ(canvas.damageCount(), SoftwareCanvas::MAX_DAMAGE_RECTS);
    canvas.invalidate(200, 300, 210, 310);
    ASSERT_EQ(canvas.damageCount(), 1);
    const Rect all = canvas.damage(0);
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.top, 0);
    EXPECT_EQ(all.right, 620);
    EXPECT_EQ(all.bottom, 440);
    canvas.invalidateAll();
    EXPECT_EQ(canvas.damageCount(), 1);
}

TEST_F(CanvasTest, TheMisfirePictureIsClippedAtNegativePositions) {
    gameState.phase = PHASE_MISFIRE;
    gameState.misfirePicture = 1;
    gameState.phaseTimer = 118;  // top-left corner at (116, -57)
    paintAll();
    const uint32_t page = standInColour(BMP_MISFIRE_1);
    EXPECT_EQ(at(116, 0), page);
    EXPECT_EQ(at(619, 422), page);  // the picture's row 479
    EXPECT_EQ(at(115, 0), standInColour(BMP_BANNER));
    EXPECT_EQ(at(116, 423), WHITE);
    EXPECT_EQ(at(115, 200), WHITE);
}

TEST_F(CanvasTest, TheScoreLineStaysOverABurstAtTheTopOfALane) {
    std::string error;
    ASSERT_TRUE(canvas.initFonts(error)) << error;
    gameState.mails[0] = Mail{MAIL_BURST, 300, 80, 0, 0, 0};  // covers rows 48 to 111
    paintAll();
    const uint32_t burst = standInColour(BMP_BURST_64);
    EXPECT_EQ(at(300, 51), burst);  // below the score line's cells
    EXPECT_EQ(at(331, 111), burst);
    // The line's cells (rows 39 to 50) are filled white in the paint's
    // default opaque mode, and inked in the score line's colour.
    int ink = 0;
    for (int32_t y = 48; y <= 50; ++y) {
        for (int32_t x = 300; x < 332; ++x) {
            ASSERT_NE(at(x, y), burst) << x << "," << y;
            ink += at(x, y) == 0x0000EE;
        }
    }
    EXPECT_GT(ink, 0);
}

// The primitives straight on a small buffer, at the edges.
class PixelSurfaceTest : public ::testing::Test {
protected:
    static constexpr int32_t W = 8;
    static constexpr int32_t H = 6;
    void SetUp() override {
        pixels.assign(W * H, WHITE);
        setSolidPicture(pictures, BMP_MISSILE, 3, 2, 0x123456);
    }
    std::string show() const {
        std::string out;
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const uint32_t p = pixels[y * W + x];
                out += p == WHITE ? '.' : p == BLACK ? '#' : 'P';
            }
            out += '\n';
        }
        return out;
    }
    std::vector<uint32_t> pixels;
    PictureSet pictures;
};

TEST_F(PixelSurfaceTest, PicturesClipAtEveryEdge) {
    PixelSurface surface(pixels.data(), W, H, &pictures, nullptr);
    surface.copyPicture(BMP_MISSILE, -2, -1);
    surface.copyPicture(BMP_MISSILE, 6, 5);
    surface.copyPicture(BMP_MISSILE, 3, 2);
    surface.copyPicture(BMP_MISSILE, -3, 0);           // just outside to the left
    surface.copyPicture(BMP_MISSILE, INT32_MAX, 0);    // far away, no wrap-around
    surface.copyPicture(BMP_MISSILE, INT32_MIN, INT32_MIN);
    surface.copyPicture(BMP_PLAYER, 0, 0);             // not loaded: nothing
    EXPECT_EQ(show(),
              "P.......\n"
              "........\n"
              "...PPP..\n"
              "...PPP..\n"
              "........\n"
              "......PP\n");
}

TEST_F(PixelSurfaceTest, LinesLeaveOutTheirEndPointAndClip) {
    PixelSurface surface(pixels.data(), W, H, &pictures, nullptr);
    surface.line(1, 0, 4, 0);        // right
    surface.line(7, 5, 7, 2);        // up
    surface.line(-5, 5, 3, 5);       // from outside
    surface.line(2, 4, 2, 4);        // a lone end point: nothing
    surface.line(0, 1, 4, 3);        // a general slope
    surface.line(-100, 3, -100, 9);  // wholly outside
    surface.line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);  // far ends, corner to corner
    EXPECT_EQ(show(),
              "####....\n"
              "##......\n"
              ".##.....\n"
              "...#...#\n"
              "....#..#\n"
              "###..#.#\n");
}

// Every pixel of a line is where the rounding of the ideal line puts it:
// the steps along the longer axis, the other coordinate of step i the start's
// plus i * minor / steps rounded halves away from zero, computed directly (in
// 128 bits) for each step, the end point left out. Compared on a 64 x 48
// surface for short lines of every slope, lines from far outside, and ends at
// the far corners of the coordinate range.
TEST(PixelSurfaceLines, EveryPixelIsTheRoundedIdealLine) {
    constexpr int32_t w = 64;
    constexpr int32_t h = 48;
    const auto reference = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        std::vector<uint32_t> out(w * h, WHITE);
        const int64_t dx = int64_t{x1} - x0;
        const int64_t dy = int64_t{y1} - y0;
        const bool alongX = std::llabs(dx) >= std::llabs(dy);
        const int64_t major = alongX ? dx : dy;
        const int64_t minor = alongX ? dy : dx;
        const int64_t steps = std::llabs(major);
        // Only the steps that can land on the surface, as the surface is small.
        const int64_t start = alongX ? x0 : y0;
        const int64_t extent = alongX ? w : h;
        for (int64_t i = 0; i < steps; ++i) {
            const int64_t a = start + (major < 0 ? -i : i);
            if (a < 0 || a >= extent) {
                if ((major > 0 && a >= extent) || (major < 0 && a < 0)) break;
                i = major > 0 ? -start - 1 : start - extent;  // jump to the surface
                continue;
            }
            const __int128 num = static_cast<__int128>(i) * minor;
            const __int128 q = num >= 0 ? (2 * num + steps) / (2 * steps)
                                        : -((-2 * num + steps) / (2 * steps));
            const int64_t b = (alongX ? y0 : x0) + static_cast<int64_t>(q);
            const int64_t x = alongX ? a : b;
            const int64_t y = alongX ? b : a;
            if (x >= 0 && x < w && y >= 0 && y < h) out[y * w + x] = BLACK;
        }
        return out;
    };
    std::vector<std::array<int32_t, 4>> lines;
    for (int32_t dx = -9; dx <= 9; ++dx) {
        for (int32_t dy = -9; dy <= 9; ++dy) lines.push_back({30, 20, 30 + dx * 3, 20 + dy * 2});
    }
    lines.push_back({-1000, -333, 1000, 700});
    lines.push_back({2000000000, 25, -2000000000, 1});
    lines.push_back({5, -1999999999, 60, 2000000001});
    lines.push_back({INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN});
    lines.push_back({INT32_MAX, 0, INT32_MIN, 47});
    lines.push_back({-7, 3, 70, 44});
    for (const auto& [x0, y0, x1, y1] : lines) {
        std::vector<uint32_t> drawn(w * h, WHITE);
        PixelSurface surface(drawn.data(), w, h, nullptr, nullptr);
        surface.line(x0, y0, x1, y1);
        EXPECT_EQ(drawn, reference(x0, y0, x1, y1))
            << "line (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    }
}

TEST_F(PixelSurfaceTest, ClipRectangleLimitsEveryPrimitive) {
    PixelSurface surface(pixels.data(), W, H, &pictures, nullptr);
    surface.setClip(Rect{2, 1, 5, 4});
    surface.fill(Rect{0, 0, W, H}, 0x123456);
    surface.line(0, 2, 8, 2);
    EXPECT_EQ(show(),
              "........\n"
              "..PPP...\n"
              "..###...\n"
              "..PPP...\n"
              "........\n"
              "........\n");
}

}  // namespace

namespace {

// A canvas painting in the browser's byte order shows, pixel for pixel, the
// colours of one painting in 0x00RRGGBB with the real pictures and glyphs:
// whole frames of each scene, then a part repainted over another scene (the
// part's pixels from the new scene, the rest kept), every alpha 255.
TEST(PixelOrders, TheBrowsersOrderPaintsTheSameColours) {
    FrameCanvas xrgb;
    FrameCanvas rgba(PixelOrder::Rgba);
    BakedGlyphs glyphs(bakedGlyphTable());
    std::string error;
    for (FrameCanvas* canvas : {&xrgb, &rgba}) {
        canvas->setGlyphs(&glyphs);
        canvas->loadPictures(error);
    }
    const auto expectSame = [&](const char* what) {
        int differences = 0;
        for (int32_t y = 0; y < FrameCanvas::HEIGHT; ++y) {
            for (int32_t x = 0; x < FrameCanvas::WIDTH; ++x) {
                const uint32_t want = pixelIn(PixelOrder::Rgba, xrgb.pixel(x, y));
                if (rgba.pixel(x, y) != want && differences++ < 3) {
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                                  << rgba.pixel(x, y) << ", not " << want;
                }
            }
        }
        EXPECT_EQ(differences, 0) << what;
    };
    const std::pair<const char*, void (*)()> scenes[] = {
        {"ready", scenes::ready},
        {"play", scenes::play},
        {"misfire", scenes::misfire},
        {"game over", scenes::gameOver},
    };
    for (const auto& [name, setUp] : scenes) {
        setUp();
        for (FrameCanvas* canvas : {&xrgb, &rgba}) {
            canvas->invalidateAll();
            canvas->paint();
        }
        expectSame(name);
    }
    scenes::play();
    for (FrameCanvas* canvas : {&xrgb, &rgba}) {
        canvas->invalidate(100, 80, 340, 260);
        canvas->invalidate(400, 300, 620, 440);
        canvas->paint();
    }
    expectSame("play repainted in part over game over");
    gameState = GameState{};
}

// Text edges blend the three colour bytes alike in both orders and stay
// opaque in the browser's: one glyph of every coverage from 0 to 255 over a
// coloured fill, in a coloured text.
TEST(PixelOrders, BlendedTextEdgesAreTheSameColoursAndOpaque) {
    struct Ramp final : GlyphSource {
        uint8_t coverage[256];
        Glyph ramp{'A', 0, 0, 256, 1, 256, 0};
        Ramp() {
            for (int i = 0; i < 256; ++i) coverage[i] = static_cast<uint8_t>(i);
        }
        std::size_t codePoints(const char*, std::size_t, uint32_t* out, std::size_t) override {
            out[0] = 'A';
            return 1;
        }
        bool hasFont(FontId) override { return true; }
        int32_t cellHeight(FontId) override { return 1; }
        const Glyph* glyph(FontId, uint32_t) override { return &ramp; }
        const uint8_t* mask(FontId, const Glyph&) override { return coverage; }
    } glyphs;
    const auto draw = [&](PixelOrder order) {
        std::vector<uint32_t> pixels(256);
        PixelSurface surface(pixels.data(), 256, 1, nullptr, &glyphs, order);
        surface.fill(Rect{0, 0, 256, 1}, pixelIn(order, 0x2080C0));
        surface.setTransparentBackground();
        surface.setTextColor(0x0040E0F0);  // 0x00BBGGRR
        surface.drawText(0, 0, "A", 1);
        return pixels;
    };
    const std::vector<uint32_t> xrgb = draw(PixelOrder::Xrgb);
    const std::vector<uint32_t> rgba = draw(PixelOrder::Rgba);
    EXPECT_EQ(xrgb[0], 0x2080C0u);
    EXPECT_EQ(xrgb[255], 0xF0E040u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(rgba[i], pixelIn(PixelOrder::Rgba, xrgb[i])) << "coverage " << i;
    }
}

}  // namespace
