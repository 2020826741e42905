// SPDX-License-Identifier: MIT
#include "render/dib.h"

#include <utility>

namespace {

constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr uint32_t CORE_HEADER_SIZE = 12;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t BI_RGB = 0;

uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Records the reason only when the caller asked for one. Returning false lets callers write
// `return fail(...)`.
bool fail(const char** why, const char* reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

}  // namespace

// `out` is assigned only at the very end, so every failure path leaves it unchanged.
bool decodeDib(const unsigned char* data, std::size_t size, DibImage& out, const char** why) {
    if (data == nullptr || size == 0) {
        return fail(why, "no data");
    }
    // Where the information header starts, and the pixel offset the file
    // header gives (relative to `data`), if there is one.
    std::size_t base = 0;
    bool hasFileHeader = false;
    std::size_t fileOffset = 0;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        // Needs the 14-byte file header plus the four bytes that hold the information header's
        // size.
        if (size < FILE_HEADER_SIZE + 4) {
            return fail(why, "cut short in the file header");
        }
        hasFileHeader = true;
        // The file header keeps the pixel offset at byte 10.
        fileOffset = le32(data + 10);
        base = FILE_HEADER_SIZE;
    }
    const unsigned char* dib = data + base;
    const std::size_t dibSize = size - base;
    if (dibSize < 4) {
        return fail(why, "cut short in the information header");
    }
    const uint32_t headerSize = le32(dib);
    // Only 12 or at least 40 is accepted. Sizes 13 to 39 are refused.
    if (headerSize != CORE_HEADER_SIZE && headerSize < INFO_HEADER_SIZE) {
        return fail(why, "unknown header size");
    }
    // Checked before any field is read. Every field read later lies within the first 36 bytes, so
    // a header of at least 12 or 40 bytes covers the fields of its kind.
    if (headerSize > dibSize) {
        return fail(why, "cut short in the information header");
    }

    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t colours = 0;
    std::size_t entrySize = 4;
    if (headerSize == CORE_HEADER_SIZE) {
        // Core fields are unsigned 16-bit, so they are never negative. The core header also has no
        // compression field.
        width = le16(dib + 4);
        height = le16(dib + 6);
        bitCount = le16(dib + 10);
        entrySize = 3;
    } else {
        // Read as signed, so a negative height marks top-down rows.
        width = static_cast<int32_t>(le32(dib + 4));
        height = static_cast<int32_t>(le32(dib + 8));
        bitCount = le16(dib + 14);
        if (le32(dib + 16) != BI_RGB) {
            return fail(why, "compressed or bit-field bitmaps are not supported");
        }
        colours = le32(dib + 32);
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) {
        return fail(why, "unsupported bits per pixel");
    }
    const bool topDown = height < 0;
    if (topDown) {
        height = -height;
    }
    if (width <= 0 || height <= 0) {
        return fail(why, "empty picture");
    }
    if (width > DIB_MAX_SIDE || height > DIB_MAX_SIDE) {
        return fail(why, "picture too large");
    }
    if (bitCount <= 8) {
        // For example, 4 bits allows 16 colours.
        const uint32_t most = 1u << bitCount;
        // A core header has no colour count, so its palette is always full length.
        if (colours == 0 || headerSize == CORE_HEADER_SIZE) {
            colours = most;
        } else if (colours > most) {
            return fail(why, "palette longer than the depth allows");
        }
    } else if (colours > 256) {
        // A true-colour bitmap may carry a palette for display; it is skipped.
        return fail(why, "palette too long");
    }
    const std::size_t paletteBytes = entrySize * colours;
    // Cannot wrap, since headerSize <= dibSize was checked above.
    if (paletteBytes > dibSize - headerSize) {
        return fail(why, "cut short in the palette");
    }
    const unsigned char* palette = dib + headerSize;

    std::size_t pixelOffset = base + headerSize + paletteBytes;
    if (hasFileHeader) {
        // The offset may not point into the headers or past the end.
        if (fileOffset < base + headerSize || fileOffset > size) {
            return fail(why, "pixel offset outside the file");
        }
        pixelOffset = fileOffset;
    }
    // Rows pad to four bytes. For example, width 10 at 4 bits needs 40 bits, which rounds up to 8
    // bytes.
    const std::size_t rowBytes =
        ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::size_t rows = static_cast<std::size_t>(height);
    // Dividing instead of multiplying avoids overflow. rowBytes is at least 4, because width is at
    // least 1.
    if (pixelOffset > size || (size - pixelOffset) / rowBytes < rows) {
        return fail(why, "cut short in the pixels");
    }

    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * rows);
    const std::size_t w = static_cast<std::size_t>(width);
    for (std::size_t row = 0; row < rows; ++row) {
        const unsigned char* src = data + pixelOffset + row * rowBytes;
        // In a bottom-up bitmap, the first stored row is the picture's last.
        const std::size_t y = topDown ? row : rows - 1 - row;
        uint32_t* dst = pixels.data() + y * w;
        if (bitCount == 24) {
            for (std::size_t x = 0; x < w; ++x) {
                const unsigned char* p = src + 3 * x;
                // Stored as blue, green, red.
                dst[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) |
                         p[0];
            }
            continue;
        }
        const uint32_t perByte = 8 / bitCount;
        const uint32_t mask = (1u << bitCount) - 1;
        for (std::size_t x = 0; x < w; ++x) {
            const uint32_t byte = src[x / perByte];
            // The leftmost pixel sits in the byte's highest bits.
            const uint32_t shift = 8 - bitCount * (static_cast<uint32_t>(x % perByte) + 1);
            const uint32_t index = (byte >> shift) & mask;
            // Possible when the palette is shorter than the depth allows. Failing here discards
            // only the local pixel vector.
            if (index >= colours) {
                return fail(why, "a pixel's colour lies beyond the palette");
            }
            const unsigned char* entry = palette + entrySize * index;  // blue, green, red
            dst[x] = (static_cast<uint32_t>(entry[2]) << 16) |
                     (static_cast<uint32_t>(entry[1]) << 8) | entry[0];
        }
    }
    // Both fit in int32_t, since each is at most DIB_MAX_SIDE.
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.pixels = std::move(pixels);
    return true;
}
