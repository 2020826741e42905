// SPDX-License-Identifier: MIT
#include "render/baked_glyphs.h"

#include <algorithm>

namespace {

// Shift-JIS lead bytes: 0x81 to 0x9F and 0xE0 to 0xFC. The range 0xA0 to 0xDF between them is left
// to single-byte katakana.
bool isLeadByte(unsigned c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool isTrailByte(unsigned c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

}  // namespace

// The table is checked in full before anything is unpacked. Any early return leaves valid_ false
// and every glyph list empty, so hasFont reports false and glyph() finds nothing.
BakedGlyphs::BakedGlyphs(const BakedGlyphTable& table) : table_(table) {
    std::size_t poolSize = 0;
    for (const BakedFont& font : table_.fonts) {
        for (uint32_t i = 0; i < font.glyphCount; ++i) {
            const BakedGlyph& g = font.glyphs[i];
            // Code points must rise strictly, with no duplicates, because glyph() binary-searches
            // them.
            if (g.width < 0 || g.height < 0 || g.width > 1024 || g.height > 1024 ||
                (i > 0 && font.glyphs[i - 1].codePoint >= g.codePoint)) {
                return;
            }
            const std::size_t rowBytes = (static_cast<std::size_t>(g.width) + 7) / 8;
            // The offset is tested on its own first so that bitsSize - bitsOffset cannot wrap.
            // Comparing against that remainder avoids overflow in offset plus length.
            if (g.bitsOffset > table_.bitsSize ||
                rowBytes * static_cast<std::size_t>(g.height) > table_.bitsSize - g.bitsOffset) {
                return;
            }
            // Unpacked masks take one byte per pixel, so this total lets the pool be reserved once
            // and never grow.
            poolSize += static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
        }
    }
    // The Shift-JIS keys must rise strictly too, because codePoints() looks them up with
    // lower_bound.
    for (uint32_t i = 1; i < table_.characterCount; ++i) {
        if (table_.characters[i - 1].sjis >= table_.characters[i].sjis) {
            return;
        }
    }
    pool_.reserve(poolSize);
    for (int f = 0; f < 3; ++f) {
        const BakedFont& font = table_.fonts[f];
        glyphs_[f].reserve(font.glyphCount);
        for (uint32_t i = 0; i < font.glyphCount; ++i) {
            const BakedGlyph& baked = font.glyphs[i];
            Glyph glyph;
            glyph.codePoint = baked.codePoint;
            glyph.left = baked.left;
            glyph.top = baked.top;
            glyph.width = baked.width;
            glyph.height = baked.height;
            glyph.advance = baked.advance;
            // The glyph stores its mask's start as an index into pool_, and mask() adds it to the
            // pool's base.
            glyph.offset = pool_.size();
            const std::size_t rowBytes = (static_cast<std::size_t>(baked.width) + 7) / 8;
            for (int32_t y = 0; y < baked.height; ++y) {
                const uint8_t* row = table_.bits + baked.bitsOffset + y * rowBytes;
                for (int32_t x = 0; x < baked.width; ++x) {
                    // Pixel x sits in byte x / 8, at bit 7 - x % 8. For example, x = 10 reads byte
                    // 1, bit 5.
                    const bool ink = (row[x / 8] >> (7 - x % 8)) & 1u;
                    pool_.push_back(ink ? 255 : 0);
                }
            }
            glyphs_[f].push_back(glyph);
        }
    }
    // Set only after every font is unpacked.
    valid_ = true;
}

std::size_t BakedGlyphs::codePoints(const char* text, std::size_t length, uint32_t* out,
                                    std::size_t capacity) {
    std::size_t count = 0;
    std::size_t i = 0;
    // Stops at whichever comes first, the end of the bytes or `capacity` code points. The return
    // value is how many were written.
    while (i < length && count < capacity) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out[count++] = c;
            ++i;
        } else if (c >= 0xA1 && c <= 0xDF) {
            // For example, 0xB1 gives U+FF71.
            out[count++] = 0xFF61u + (c - 0xA1u);  // half-width katakana
            ++i;
        } else if (isLeadByte(c) && i + 1 < length &&
                   isTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            // For example, bytes 0x82 0xA0 give the key 0x82A0.
            const auto sjis =
                static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(text[i + 1]));
            // An invalid table gives an empty range, so every double-byte character is skipped.
            const BakedCharacter* end = table_.characters + (valid_ ? table_.characterCount : 0);
            const BakedCharacter* found = std::lower_bound(
                table_.characters, end, sjis,
                [](const BakedCharacter& entry, uint16_t key) { return entry.sjis < key; });
            if (found != end && found->sjis == sjis) {
                out[count++] = found->codePoint;
            }
            // Both bytes are consumed even when the character is not in the table and nothing is
            // written.
            i += 2;
        } else {
            ++i;  // not a character: a stray trail byte, an undefined or cut-off lead byte
        }
    }
    return count;
}

bool BakedGlyphs::hasFont(FontId font) {
    return valid_ && !glyphs_[static_cast<int>(font)].empty();
}

int32_t BakedGlyphs::cellHeight(FontId font) {
    return table_.fonts[static_cast<int>(font)].cellHeight;
}

const Glyph* BakedGlyphs::glyph(FontId font, uint32_t codePoint) {
    const std::vector<Glyph>& glyphs = glyphs_[static_cast<int>(font)];
    // The code points are in ascending order, which the constructor checked.
    const auto found = std::lower_bound(
        glyphs.begin(), glyphs.end(), codePoint,
        [](const Glyph& entry, uint32_t key) { return entry.codePoint < key; });
    return found != glyphs.end() && found->codePoint == codePoint ? &*found : nullptr;
}

const uint8_t* BakedGlyphs::mask(FontId, const Glyph& glyph) {
    // Returns width * height bytes, row by row, each 0 or 255.
    return pool_.data() + glyph.offset;
}
