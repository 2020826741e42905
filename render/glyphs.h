// SPDX-License-Identifier: MIT
// Where the canvas gets its text from: the glyphs of the three fonts of a
// frame, and the conversion of the game's Shift-JIS texts into the code
// points that name them. Two sources implement it: the live fonts of the
// native build (render/fonts.h, SDL_ttf and fontconfig) and the glyphs baked
// from them at build time (render/baked_glyphs.h, no platform library).
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/surface.h"

// One rendered glyph: a coverage mask (0 = paper, 255 = ink) placed relative
// to the pen position on the top edge of the character cell.
struct Glyph {
    uint32_t codePoint = 0;
    int32_t left = 0;     // mask column 0 relative to the pen x
    int32_t top = 0;      // mask row 0 relative to the cell top
    int32_t width = 0;
    int32_t height = 0;
    int32_t advance = 0;  // pen movement to the next character
    std::size_t offset = 0;  // of the mask in the font's coverage pool
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;

    // Converts Shift-JIS (code page 932) bytes into at most `capacity` code
    // points; bytes that are not a character are skipped. Returns the count.
    virtual std::size_t codePoints(const char* text, std::size_t length, uint32_t* out,
                                   std::size_t capacity) = 0;
    // Whether the font can draw at all (a font that failed to load draws nothing).
    virtual bool hasFont(FontId font) = 0;
    // The height of the font's character cell, which opaque text fills.
    virtual int32_t cellHeight(FontId font) = 0;
    // The glyph of a code point, or null when the font has none for it.
    virtual const Glyph* glyph(FontId font, uint32_t codePoint) = 0;
    // The glyph's mask: width x height coverage values, row after row.
    virtual const uint8_t* mask(FontId font, const Glyph& glyph) = 0;
};
