// SPDX-License-Identifier: MIT
// Decoding device-independent bitmaps (the .bmp layout) into 0x00RRGGBB
// pixels with nothing but the standard library, so that every build (native,
// Windows, WebAssembly) reads the catalogue's pictures the same way.
//
// Accepted: an information header of 40 bytes or more (the later versions
// add fields that are not needed here) or the old 12-byte core header;
// uncompressed rows of 1, 4 or 8 bits per pixel with a palette (shorter than
// the depth allows, too) or of 24 bits per pixel; rows bottom-up (positive
// height) or top-down (negative height), each padded to four bytes. The data
// may start with the 14-byte file header ("BM"), whose pixel offset is then
// used, or directly with the information header, as a bitmap resource does,
// the pixels then following the palette.
//
// Refused, with a reason: anything cut short, compressed or bit-field
// bitmaps, other depths, empty or oversized pictures, palettes longer than
// the depth allows, and pixels whose index lies beyond the palette. Nothing
// is read outside the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Largest width and height accepted, far above any picture of the game.
constexpr int32_t DIB_MAX_SIDE = 16384;

struct DibImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // rows top to bottom, 0x00RRGGBB
};

// Decodes `size` bytes at `data` into `out`. On failure returns false, leaves
// `out` unchanged and points `why` (when given) at a short English reason.
bool decodeDib(const unsigned char* data, std::size_t size, DibImage& out,
               const char** why = nullptr);
