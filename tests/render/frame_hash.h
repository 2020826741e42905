// SPDX-License-Identifier: MIT
// A frame's fingerprint: FNV-1a over its pixels, a pixel at a time.
#pragma once

#include <cstdint>

#include "render/frame_canvas.h"

inline uint64_t frameHash(const FrameCanvas& canvas) {
    uint64_t hash = 1469598103934665603ull;
    const uint32_t* pixels = canvas.pixels();
    for (int32_t i = 0; i < FrameCanvas::WIDTH * FrameCanvas::HEIGHT; ++i) {
        hash ^= pixels[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
