// SPDX-License-Identifier: MIT
#include "render/frame_canvas.h"

#include <algorithm>
#include <cstring>

#include "render/frame.h"
#include "render/pixel_surface.h"

namespace {

// Background of both buffers and of each erased region, turned into the canvas's pixel order by
// pixelIn.
constexpr uint32_t WHITE = 0xFFFFFF;

// Edges that coincide count as inside, so a rectangle equal to one already listed is dropped.
bool contains(const Rect& outer, const Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// The smallest rectangle covering both, which may take in undamaged pixels between them.
Rect unite(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

FrameCanvas::FrameCanvas(PixelOrder order)
    : order_(order),
      framebuffer_(static_cast<std::size_t>(WIDTH) * HEIGHT, pixelIn(order, WHITE)),
      scratch_(static_cast<std::size_t>(WIDTH) * HEIGHT, pixelIn(order, WHITE)) {}

// The pictures are reordered even when some are missing; the language is kept for paintFrame.
bool FrameCanvas::loadPictures(std::string& error, velno::Language language) {
    language_ = language;
    std::string missing;
    pictures_.loadCatalogue(missing, language);
    if (order_ != PixelOrder::Xrgb) {
        pictures_.reorder(order_);
    }
    if (!missing.empty()) {
        error += "pictures missing: " + missing + "; ";
        return false;
    }
    return true;
}

// Right and bottom are exclusive and the rectangle is clamped to the canvas first; for example
// (-5, 10, 3, 10) becomes (0, 10, 3, 10), which is empty and ignored.
void FrameCanvas::invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const Rect rect{std::max(left, 0), std::max(top, 0), std::min(right, WIDTH),
                    std::min(bottom, HEIGHT)};
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        return;
    }
    // Only a rectangle already covering the new one absorbs it; a larger new rectangle is added
    // beside the smaller ones.
    for (int i = 0; i < damageCount_; ++i) {
        if (contains(damage_[i], rect)) {
            return;
        }
    }
    if (damageCount_ == MAX_DAMAGE_RECTS) {
        // Full: the region becomes the union of everything, one rectangle.
        Rect all = rect;
        for (int i = 0; i < damageCount_; ++i) {
            all = unite(all, damage_[i]);
        }
        damage_[0] = all;
        damageCount_ = 1;
        return;
    }
    damage_[damageCount_++] = rect;
}

void FrameCanvas::invalidateAll() {
    damage_[0] = Rect{0, 0, WIDTH, HEIGHT};
    damageCount_ = 1;
}

void FrameCanvas::paint() {
    if (damageCount_ == 0) {
        return;
    }
    // Erasing the region to white and drawing the frame clipped to it equals
    // drawing the frame on white and copying the region: the scratch buffer
    // gets the frame within the bounds of the region, the framebuffer only
    // the damaged rectangles.
    Rect bounds = damage_[0];
    for (int i = 1; i < damageCount_; ++i) {
        bounds = unite(bounds, damage_[i]);
    }
    // Scratch pixels outside `bounds` keep the previous frame; they are never copied, because
    // every damaged rectangle lies within `bounds`.
    PixelSurface surface(scratch_.data(), WIDTH, HEIGHT, &pictures_, glyphs_, order_);
    surface.setClip(bounds);
    surface.fill(bounds, pixelIn(order_, WHITE));
    surface.resetState();
    paintFrame(surface, language_);
    // Each rectangle is copied row by row, since its rows are not contiguous in the buffer.
    for (int i = 0; i < damageCount_; ++i) {
        const Rect& r = damage_[i];
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * WIDTH + r.left;
            std::memcpy(framebuffer_.data() + at, scratch_.data() + at,
                        static_cast<std::size_t>(r.right - r.left) * sizeof(uint32_t));
        }
    }
    // The region is spent, so the next paint does nothing until something is invalidated.
    damageCount_ = 0;
}

