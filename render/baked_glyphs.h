// SPDX-License-Identifier: MIT
// Glyphs baked at build time: the native build renders, with its live fonts
// (render/fonts.h), every character the frame can draw in each of the three
// fonts (printable ASCII and the characters of render/texts.h) and writes
// them as a C++ table (velno-glyph-baker, library velno_baked_glyphs). A
// build without SDL_ttf or fontconfig, such as the WebAssembly one, draws its
// text from that table and paints the same frames, pixel for pixel.
//
// A host paints with the baked glyphs like this (libraries velno_render_core
// and velno_baked_glyphs, no platform headers):
//
//     static BakedGlyphs glyphs(bakedGlyphTable());
//     static FrameCanvas canvas;
//     std::string error;
//     canvas.loadPictures(error);       // the catalogue's pictures
//     canvas.setGlyphs(&glyphs);
//     ...
//     canvas.invalidate(l, t, r, b);    // from the core's host calls
//     canvas.paint();                   // then show canvas.pixels()
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/glyphs.h"

// One glyph of the table; its mask is `height` rows of ceil(width / 8)
// bytes, ink in set bits, the leftmost pixel in a byte's highest bit.
struct BakedGlyph {
    uint32_t codePoint;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t advance;
    uint32_t bitsOffset;  // of the mask's first byte in BakedGlyphTable::bits
};

// A font of the table: glyphs ordered by code point. A font that could not
// be opened when the table was made has no glyphs and draws nothing.
struct BakedFont {
    int32_t cellHeight;
    const BakedGlyph* glyphs;
    uint32_t glyphCount;
};

// A double-byte Shift-JIS character of the game's texts and its code point.
struct BakedCharacter {
    uint16_t sjis;  // lead byte << 8 | trail byte
    uint32_t codePoint;
};

struct BakedGlyphTable {
    BakedFont fonts[3];  // by FontId
    const uint8_t* bits;
    std::size_t bitsSize;
    const BakedCharacter* characters;  // ordered by `sjis`
    uint32_t characterCount;
};

// The table made by the build (defined in velno_baked_glyphs).
const BakedGlyphTable& bakedGlyphTable();

// A glyph source over a baked table. Unpacks the masks once, on
// construction; drawing afterwards allocates nothing. Text is read as
// Shift-JIS: single bytes 0x00 to 0x7F are ASCII, 0xA1 to 0xDF half-width
// katakana, and a double-byte character has the code point the table gives
// it (one that is not in the table is skipped; so are bytes that are not part
// of any character).
class BakedGlyphs final : public GlyphSource {
public:
    explicit BakedGlyphs(const BakedGlyphTable& table);

    // False when the table is damaged (a mask outside the bits, code points
    // out of order); the source then draws nothing.
    bool valid() const { return valid_; }

    std::size_t codePoints(const char* text, std::size_t length, uint32_t* out,
                           std::size_t capacity) override;
    bool hasFont(FontId font) override;
    int32_t cellHeight(FontId font) override;
    const Glyph* glyph(FontId font, uint32_t codePoint) override;
    const uint8_t* mask(FontId font, const Glyph& glyph) override;

private:
    const BakedGlyphTable& table_;
    bool valid_ = false;
    std::vector<Glyph> glyphs_[3];  // by FontId, ordered by code point
    std::vector<uint8_t> pool_;     // every mask unpacked to 0 and 255
};
