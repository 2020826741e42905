// SPDX-License-Identifier: MIT
// The frame canvas: the client area of the game window as a 620 x 440
// framebuffer of 0x00RRGGBB pixels, repainted like a window: invalidated
// rectangles collect into a damaged region, and a paint erases that region to
// white and draws the whole frame clipped to it. Pixels outside the region
// keep what they showed before. Platform-free: the pictures come from the
// catalogue through the bitmap decoder, the text from a GlyphSource that the
// host supplies (the live fonts of SoftwareCanvas, render/canvas.h, or the
// baked table of render/baked_glyphs.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "render/glyphs.h"
#include "render/pictures.h"

class FrameCanvas {
public:
    static constexpr int32_t WIDTH = CLIENT_WIDTH;
    static constexpr int32_t HEIGHT = CLIENT_HEIGHT;
    // Rectangles kept apart before the region falls back to their union.
    static constexpr int MAX_DAMAGE_RECTS = 64;

    FrameCanvas();
    FrameCanvas(const FrameCanvas&) = delete;
    FrameCanvas& operator=(const FrameCanvas&) = delete;

    // Decodes the catalogue's pictures. Missing ones are named in `error` and
    // draw nothing; returns true when all loaded.
    bool loadPictures(std::string& error);
    PictureSet& pictures() { return pictures_; }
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

    // Copies a row of `count` pixels of the frame just drawn into the
    // framebuffer, both at pixel index `at`. A host that keeps a frame of its
    // own in another pixel format (the page) fills it in the same pass.
    using RowCopy = void (*)(const uint32_t* drawn, uint32_t* framebuffer, std::size_t at,
                             int32_t count);

    // Repaints the damaged region with the frame of `gameState` and empties
    // the region, copying each damaged row with `copyRow` (a plain copy when
    // null). Does nothing when nothing is damaged. Allocates nothing.
    void paint(RowCopy copyRow = nullptr);

    // WIDTH x HEIGHT pixels, row after row.
    const uint32_t* pixels() const { return framebuffer_.data(); }
    uint32_t pixel(int32_t x, int32_t y) const { return framebuffer_[y * WIDTH + x]; }

private:
    PictureSet pictures_;
    GlyphSource* glyphs_ = nullptr;
    std::vector<uint32_t> framebuffer_;
    std::vector<uint32_t> scratch_;  // the whole frame is drawn here first
    Rect damage_[MAX_DAMAGE_RECTS];
    int damageCount_ = 0;
};
