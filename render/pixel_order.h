// SPDX-License-Identifier: MIT
// The two byte orders a frame's 32-bit pixels come in: 0x00RRGGBB, the
// order of the game's pictures and of the desktop canvases; and R, G, B, A
// bytes in memory (0xFFBBGGRR read as a little-endian word), the order of a
// browser's ImageData, so that the page shows the frame without converting it.
#pragma once

#include <cstdint>

enum class PixelOrder { Xrgb, Rgba };

// The pixel of `order` for the colour 0x00RRGGBB.
constexpr uint32_t pixelIn(PixelOrder order, uint32_t xrgb) {
    if (order == PixelOrder::Xrgb) {
        return xrgb;
    }
    return 0xFF000000u | ((xrgb & 0xFFu) << 16) | (xrgb & 0xFF00u) | ((xrgb >> 16) & 0xFFu);
}

// The colour 0x00RRGGBB of a pixel of `order`.
constexpr uint32_t xrgbOf(PixelOrder order, uint32_t pixel) {
    if (order == PixelOrder::Xrgb) {
        return pixel;
    }
    return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}
