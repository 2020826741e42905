// SPDX-License-Identifier: MIT
// The glyphs baked at build time against the live fonts they were made from:
// whole frames, every baked character in every font and mode, the Shift-JIS
// reading, and a damaged table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/baked_glyphs.h"
#include "render/canvas.h"
#include "render/frame.h"
#include "render/pixel_surface.h"
#include "render/texts.h"
#include "scenes.h"

namespace {

// The damaged-table test fills its surface with this colour, so any other value there was inked.
constexpr uint32_t WHITE = 0xFFFFFF;

// Compares a canvas drawing with the live fonts against one drawing from the baked table, pixel
// for pixel.
class BakedGlyphsTest : public ::testing::Test {
protected:
    // The canvases are built once for the whole suite, since loading fonts and pictures is shared
    // by every test. loadPictures sits left of && so it runs even when the live init failed, and
    // both write into the same error string. The test is ready only if both succeeded.
    static void SetUpTestSuite() {
        live = new SoftwareCanvas;
        baked = new FrameCanvas;
        glyphs = new BakedGlyphs(bakedGlyphTable());
        std::string error;
        ready = live->init(error);
        ready = baked->loadPictures(error) && ready;
        baked->setGlyphs(glyphs);
        initError = error;
    }
    // The baked canvas holds a pointer to glyphs, so glyphs is deleted after it.
    static void TearDownTestSuite() {
        delete live;
        delete baked;
        delete glyphs;
    }
    // A missing font or picture skips each test rather than failing it. A loaded table that fails
    // its own check is a failure.
    void SetUp() override {
        if (!ready) {
            GTEST_SKIP() << "pictures or fonts missing: " << initError;
        }
        ASSERT_TRUE(glyphs->valid());
    }
    // Scenes write the global game state, so it is reset for the next test.
    void TearDown() override { gameState = GameState{}; }

    // Paints the current game state on both canvases; "" when they agree,
    // else where they first differ and how many pixels do.
    static std::string paintBoth() { return paintBoth(*live, *baked); }
    // The same global state is painted twice, once per canvas, and is restored between the two
    // paints.
    static std::string paintBoth(FrameCanvas& live, FrameCanvas& baked) {
        const GameState state = gameState;
        live.invalidateAll();
        live.paint();
        gameState = state;  // the paint raises hiScore; both start alike
        baked.invalidateAll();
        baked.paint();
        int differences = 0;
        std::string first;
        for (int32_t y = 0; y < FrameCanvas::HEIGHT; ++y) {
            for (int32_t x = 0; x < FrameCanvas::WIDTH; ++x) {
                // The post-increment compares the old count, so only the first mismatch in row
                // order is recorded, while every mismatch is counted.
                if (live.pixel(x, y) != baked.pixel(x, y) && differences++ == 0) {
                    // Appended rather than `"(" + std::to_string(x) + ...`, which
                    // GCC 12 at -O3 takes for an overlapping copy (-Wrestrict).
                    first = '(';
                    first += std::to_string(x) + ", " + std::to_string(y) + ')';
                }
            }
        }
        return differences == 0 ? "" : std::to_string(differences) + " pixels, first at " + first;
    }

    // Static members, so that the suite-level setup and the static paintBoth can reach them.
    static SoftwareCanvas* live;
    static FrameCanvas* baked;
    static BakedGlyphs* glyphs;
    static bool ready;
    static std::string initError;
};
SoftwareCanvas* BakedGlyphsTest::live = nullptr;
FrameCanvas* BakedGlyphsTest::baked = nullptr;
BakedGlyphs* BakedGlyphsTest::glyphs = nullptr;
bool BakedGlyphsTest::ready = false;
std::string BakedGlyphsTest::initError;

// Capture-free lambdas convert to the plain function pointer that Scene holds.
TEST_F(BakedGlyphsTest, FramesEqualTheLiveFontsFrames) {
    struct Scene {
        const char* name;
        void (*setUp)();
    };
    const Scene scenes[] = {
        {"ready", scenes::ready},
        {"play", scenes::play},
        {"misfire", scenes::misfire},
        {"game over", scenes::gameOver},
        {"every table full", scenes::everyTableFull},
        {"go",
         [] {
             scenes::play();
             gameState.phase = PHASE_GO;
         }},
        {"every digit, ten-digit scores, no lives",
         [] {
             scenes::play();
             // 4294967295 is the largest uint32_t, ten digits wide, and 1234567890 contains every
             // digit.
             gameState.hiScore = 4294967295u;
             gameState.score = 1234567890u;
             gameState.lives = 0;
         }},
        {"small score over the high score, a life over five",
         [] {
             scenes::play();
             gameState.hiScore = 250;
             gameState.score = 360;
             gameState.lives = 7;
         }},
    };
    for (const Scene& scene : scenes) {
        scene.setUp();
        EXPECT_EQ(paintBoth(), "") << scene.name;
    }
}

// Separate English canvases share the suite's glyph table. Each of the three misfire pictures is
// painted, then the game-over frame.
TEST_F(BakedGlyphsTest, EnglishFramesEqualTheLiveFontsFrames) {
    SoftwareCanvas liveEnglish;
    FrameCanvas bakedEnglish;
    bakedEnglish.setGlyphs(glyphs);
    std::string error;
    ASSERT_TRUE(liveEnglish.init(error, velno::Language::English)) << error;
    ASSERT_TRUE(bakedEnglish.loadPictures(error, velno::Language::English)) << error;
    for (int32_t picture = 0; picture < 3; ++picture) {
        scenes::misfire();
        gameState.misfirePicture = picture;
        EXPECT_EQ(paintBoth(liveEnglish, bakedEnglish), "") << "misfire picture " << picture;
    }
    scenes::gameOver();
    EXPECT_EQ(paintBoth(liveEnglish, bakedEnglish), "") << "game over";
}

// Printable ASCII 0x20 to 0x7E plus every frame text covers every character the baked table must
// hold. It is drawn in all three fonts, both opaque and transparent.
TEST_F(BakedGlyphsTest, EveryBakedCharacterDrawsAsTheLiveFontDrawsIt) {
    // Every character of the table, one text per font, opaque and transparent.
    std::string text;
    for (int c = 0x20; c < 0x7F; ++c) {
        text += static_cast<char>(c);
    }
    for (const char* own : FRAME_TEXTS) {
        text += own;
    }
    // 2600 pixels is wide enough for the whole line drawn from x = 10, which the check against W -
    // 20 confirms.
    constexpr int32_t W = 2600;
    constexpr int32_t H = 60;
    for (FontId font : {FontId::Banner, FontId::Message, FontId::Hud}) {
        for (bool transparent : {false, true}) {
            // A grey fill that differs from the text colour, so an opaque background and the ink
            // each leave visible pixels to compare.
            std::vector<uint32_t> fromLive(static_cast<std::size_t>(W) * H, 0x808080);
            std::vector<uint32_t> fromBaked = fromLive;
            PixelSurface liveSurface(fromLive.data(), W, H, nullptr, &live->fonts());
            PixelSurface bakedSurface(fromBaked.data(), W, H, nullptr, glyphs);
            // Both surfaces get the same font, colour and mode before drawing, so any difference
            // comes from the glyph source.
            for (PixelSurface* surface : {&liveSurface, &bakedSurface}) {
                surface->selectFont(font);
                surface->setTextColor(0x00AA3300);
                if (transparent) {
                    surface->setTransparentBackground();
                }
                surface->drawText(10, 20, text.data(), static_cast<int>(text.size()));
            }
            EXPECT_EQ(bakedSurface.textWidth(text.data(), static_cast<int>(text.size())),
                      liveSurface.textWidth(text.data(), static_cast<int>(text.size())));
            EXPECT_LT(liveSurface.textWidth(text.data(), static_cast<int>(text.size())), W - 20);
            EXPECT_TRUE(fromLive == fromBaked)
                << "font " << static_cast<int>(font) << (transparent ? " transparent" : " opaque");
            // Equal cell heights keep lines and rectangles laid out alike on both canvases.
            EXPECT_EQ(glyphs->cellHeight(font), live->fonts().cellHeight(font));
        }
    }
}

// Each case must decode to the same code points, in the same number, from both decoders. The
// game's own texts come first, then malformed and edge-case byte sequences.
TEST_F(BakedGlyphsTest, ReadsShiftJisAsTheLiveDecoderDoes) {
    const std::string cases[] = {
        TEXT_READY, TEXT_GO, TEXT_MISFIRE, TEXT_GAMEOVER, TEXT_DELIVERED, TEXT_LIFE_ON,
        TEXT_LIFE_OFF,
        "A\x81",             // a lead byte cut off at the end
        "\xA0Z\x80",         // bytes that are no character
        "\xB1\xDF",          // half-width katakana
        "\x82q\x40",         // a lead byte with a trail byte ...
        "\x82\x7F\x82q",     // ... and one without: only the lead byte goes
        "~\\",               // ASCII as it is
    };
    for (const std::string& text : cases) {
        uint32_t fromLive[64];
        uint32_t fromBaked[64];
        // 64 slots is the cap passed to both decoders, so both stop at the same point.
        const std::size_t liveCount = live->fonts().codePoints(text.data(), text.size(), fromLive, 64);
        const std::size_t bakedCount = glyphs->codePoints(text.data(), text.size(), fromBaked, 64);
        ASSERT_EQ(bakedCount, liveCount) << text;
        EXPECT_TRUE(std::equal(fromLive, fromLive + liveCount, fromBaked)) << text;
    }
    // A double-byte character that no text of the game has: skipped whole,
    // where the live fonts would draw it.
    uint32_t out[4];
    EXPECT_EQ(glyphs->codePoints("\x88\x9F!", 3, out, 4), 1u);
    EXPECT_EQ(out[0], static_cast<uint32_t>('!'));
    EXPECT_EQ(glyphs->codePoints(TEXT_GAMEOVER, std::strlen(TEXT_GAMEOVER), out, 4), 4u);
}

// A one-glyph table for the first font. Width 8 takes one byte per row, so two rows use exactly
// the two bytes of bits, and three rows would need a byte that is not there.
TEST(BakedGlyphs, ADamagedTableDrawsNothing) {
    const uint8_t bits[] = {0xFF, 0x81};
    const BakedGlyph inside[] = {{'A', 0, 0, 8, 2, 9, 0}};
    const BakedGlyph outside[] = {{'A', 0, 0, 8, 3, 9, 0}};              // a row past the bits
    const BakedGlyph unordered[] = {{'B', 0, 0, 1, 1, 2, 0}, {'A', 0, 0, 1, 1, 2, 0}};
    const BakedGlyph negative[] = {{'A', 0, 0, -8, 2, 9, 0}};
    struct Case {
        const char* name;
        const BakedGlyph* glyphs;
        uint32_t count;
        bool valid;
    };
    const Case cases[] = {
        {"sound", inside, 1, true},
        {"mask past the bits", outside, 1, false},
        {"code points out of order", unordered, 2, false},
        {"negative width", negative, 1, false},
    };
    for (const Case& c : cases) {
        // Only the first font has glyphs, and the other two have none, so Hud is never available.
        const BakedGlyphTable table = {
            {{10, c.glyphs, c.count}, {10, nullptr, 0}, {10, nullptr, 0}}, bits, sizeof bits,
            nullptr, 0};
        BakedGlyphs source(table);
        EXPECT_EQ(source.valid(), c.valid) << c.name;
        EXPECT_EQ(source.hasFont(FontId::Banner), c.valid) << c.name;
        EXPECT_FALSE(source.hasFont(FontId::Hud)) << c.name;
        // A 20 by 10 white surface. Drawing "A" at (1, 1) puts the glyph's top-left bit on pixel
        // (1, 1), and a table that fails validation inks nothing at all.
        std::vector<uint32_t> pixels(20 * 10, WHITE);
        PixelSurface surface(pixels.data(), 20, 10, nullptr, &source);
        surface.selectFont(FontId::Banner);
        surface.drawText(1, 1, "A", 1);
        const bool inked = pixels[1 * 20 + 1] != WHITE;
        EXPECT_EQ(inked, c.valid) << c.name;
        if (c.valid) {
            // Row 0 is full, row 1 only at both ends; the cell below stays white.
            EXPECT_NE(pixels[1 * 20 + 4], WHITE);
            EXPECT_EQ(pixels[2 * 20 + 4], WHITE);
            EXPECT_NE(pixels[2 * 20 + 8], WHITE);
        }
    }
}

}  // namespace
