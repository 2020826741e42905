// SPDX-License-Identifier: MIT
// The frame canvas: the client area of the game window as a 620 x 440
// framebuffer of 32-bit pixels (0x00RRGGBB, or in the browser's byte order), repainted like a window: invalidated
// rectangles collect into a damaged region, and a paint erases that region to
// white and draws the whole frame clipped to it. Pixels outside the region
// keep what they showed before. Platform-free: the pictures come from the
// catalogue through the bitmap decoder, the text from a GlyphSource that the
// host supplies (the live fonts of SoftwareCanvas, render/canvas.h, or the
// baked table of render/baked_glyphs.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "render/glyphs.h"
#include "render/language.h"
#include "render/pictures.h"
#include "render/pixel_order.h"

class FrameCanvas {
public:
    static constexpr int32_t WIDTH = CLIENT_WIDTH;
    static constexpr int32_t HEIGHT = CLIENT_HEIGHT;
    // Rectangles kept apart before the region falls back to their union.
    static constexpr int MAX_DAMAGE_RECTS = 64;

    // Pixels in `order`: the pictures are turned into it as they load.
    explicit FrameCanvas(PixelOrder order = PixelOrder::Xrgb);
    FrameCanvas(const FrameCanvas&) = delete;
    FrameCanvas& operator=(const FrameCanvas&) = delete;

    // Decodes the catalogue's pictures in `language` (the English variants of
    // the pictures with words, for English) and paints the frame's words in it
    // from then on. Missing ones are named in `error` and draw nothing;
    // returns true when all loaded.
    bool loadPictures(std::string& error, velno::Language language = velno::Language::Japanese);
    // The language of the pictures and the frame's words.
    velno::Language language() const { return language_; }
    // The pictures, whose pixels are in the canvas's order.
    PictureSet& pictures() { return pictures_; }
    PixelOrder order() const { return order_; }
    // The source of the text's glyphs, not owned; null (the start) draws no text.
    void setGlyphs(GlyphSource* glyphs) { glyphs_ = glyphs; }
    GlyphSource* glyphs() const { return glyphs_; }

    // Adds a rectangle (right and bottom exclusive, clipped to the client
    // area) or the whole client area to the damaged region.
    void invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void invalidateAll();
    bool hasDamage() const { return damageCount_ > 0; }
    int damageCount() const { return damageCount_; }
    const Rect& damage(int index) const { return damage_[index]; }

    // Repaints the damaged region with the frame of `gameState` and empties
    // the region. Does nothing when nothing is damaged. Allocates nothing.
    void paint();

    // WIDTH x HEIGHT pixels in the canvas's order, row after row.
    const uint32_t* pixels() const { return framebuffer_.data(); }
    uint32_t pixel(int32_t x, int32_t y) const { return framebuffer_[y * WIDTH + x]; }

private:
    PixelOrder order_;
    velno::Language language_ = velno::Language::Japanese;
    PictureSet pictures_;
    GlyphSource* glyphs_ = nullptr;
    std::vector<uint32_t> framebuffer_;
    std::vector<uint32_t> scratch_;  // the whole frame is drawn here first
    Rect damage_[MAX_DAMAGE_RECTS];
    int damageCount_ = 0;
};
