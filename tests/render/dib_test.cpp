// SPDX-License-Identifier: MIT
// The bitmap decoder against SDL's: every catalogue picture, in file and in
// resource form, and made-up bitmaps of every layout it accepts; then the
// damaged and unsupported ones it must refuse without reading astray.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/catalogue.h"
#include "render/dib.h"
#include "render_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Appends the low byte first, the little-endian order of bitmap header fields; for example, 40
// becomes 28 00 00 00.
void put32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Only the low 16 bits are kept, so a height of -3 cast to uint32_t is written as FD FF, its
// 16-bit two's complement in a core header.
void put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

// Overwrites four bytes in place, little-endian; the caller must keep at + 4 within out, as
// operator[] neither grows the vector nor checks.
void set32(Bytes& out, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A made-up bitmap: its layout, and the pixels it must decode to.
struct Layout {
    // Printed with each failing expectation, to tell the layouts apart.
    const char* name;
    int32_t width;
    int32_t height;        // negative: rows stored top-down
    uint32_t bits;         // 1, 4, 8 or 24
    uint32_t coloursUsed;  // 0: as many as the depth allows
    uint32_t headerSize;   // 12 (core), 40, 108 or 124
    // True puts the 14-byte 'BM' file header in front; false leaves the bare form a resource
    // stores, starting at the information header.
    bool fileHeader;
};

// Each channel is a different linear function of the index, mod 256, so neighbouring entries
// differ and a wrong index shows as a wrong colour; i = 1 gives 0x305E3C.
uint32_t paletteColour(uint32_t i) {
    return ((i * 37 + 11) & 0xFFu) << 16 | ((i * 91 + 3) & 0xFFu) << 8 | ((i * 53 + 7) & 0xFFu);
}

// A 24-bit bitmap carries only the optional palette coloursUsed asks for. A core header has no
// colours-used field, so its palette is always full. For 4 bpp in a 40-byte header, coloursUsed 3
// gives 3 entries and 0 gives 16.
uint32_t paletteSize(const Layout& l) {
    if (l.bits == 24) {
        return l.coloursUsed;
    }
    return l.coloursUsed != 0 && l.headerSize != 12 ? l.coloursUsed : 1u << l.bits;
}

// The colour at (x, y), y counted from the top.
uint32_t expectedAt(const Layout& l, int32_t x, int32_t y) {
    // Channels are shifted without masking; build stores only the three low bytes, and
    // expectedPixels masks to the same 24 bits.
    if (l.bits == 24) {
        return static_cast<uint32_t>(x * 29 + y * 7) << 16 | static_cast<uint32_t>(x * 3 + y * 61) << 8 |
               static_cast<uint32_t>(x ^ (y * 17));
    }
    // The same index formula build packs into the rows, so the decoder passes only if it looks
    // each index up in the palette; (2, 1) with 16 colours is index 11.
    const uint32_t colours = paletteSize(l);
    return paletteColour(static_cast<uint32_t>(x * 3 + y * 5) % colours);
}

int32_t rowsOf(const Layout& l) {
    return l.height < 0 ? -l.height : l.height;
}

// Row-major with the top row first, whatever the stored order, as DibImage pixels are compared.
std::vector<uint32_t> expectedPixels(const Layout& l) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < rowsOf(l); ++y) {
        for (int32_t x = 0; x < l.width; ++x) {
            out.push_back(expectedAt(l, x, y) & 0xFFFFFFu);
        }
    }
    return out;
}

Bytes build(const Layout& l) {
    Bytes out;
    put32(out, l.headerSize);
    // The core header is 12 bytes in all: 16-bit width, height, planes and depth, with no
    // compression or colour count.
    if (l.headerSize == 12) {
        put16(out, static_cast<uint32_t>(l.width));
        put16(out, static_cast<uint32_t>(l.height));
        put16(out, 1);
        put16(out, l.bits);
    } else {
        put32(out, static_cast<uint32_t>(l.width));
        put32(out, static_cast<uint32_t>(l.height));
        put16(out, 1);
        put16(out, l.bits);
        put32(out, 0);  // uncompressed
        // Each row is padded to a whole number of 32-bit words: 13 pixels at 1 bpp give (13 + 31)
        // / 32 * 4 = 4 bytes, and 7 at 4 bpp give (28 + 31) / 32 * 4 = 4.
        const std::size_t rowBytes = (static_cast<std::size_t>(l.width) * l.bits + 31) / 32 * 4;
        put32(out, static_cast<uint32_t>(rowBytes * rowsOf(l)));
        put32(out, 2835);
        put32(out, 2835);
        put32(out, l.coloursUsed);
        put32(out, 0);
        // Zeros fill a 108- or 124-byte header past the 40 bytes written; a 40-byte header needs
        // none.
        while (out.size() < l.headerSize) {
            out.push_back(0);  // the later header versions' fields, unused
        }
    }
    // Entries are stored blue, green, red; core headers use 3-byte entries, the others 4.
    for (uint32_t i = 0; i < paletteSize(l); ++i) {
        const uint32_t c = paletteColour(i);
        out.push_back(static_cast<unsigned char>(c));
        out.push_back(static_cast<unsigned char>(c >> 8));
        out.push_back(static_cast<unsigned char>(c >> 16));
        if (l.headerSize != 12) {
            out.push_back(0x5A);  // reserved: not alpha, ignored
        }
    }
    // Kept so the file header's pixel offset points past header and palette.
    const std::size_t pixelStart = out.size();
    for (int32_t stored = 0; stored < rowsOf(l); ++stored) {
        // A positive height stores rows bottom-up, so stored row 0 is the picture's last row; a
        // negative height stores them top-down.
        const int32_t y = l.height < 0 ? stored : rowsOf(l) - 1 - stored;
        const std::size_t rowStart = out.size();
        if (l.bits == 24) {
            for (int32_t x = 0; x < l.width; ++x) {
                const uint32_t c = expectedAt(l, x, y);
                out.push_back(static_cast<unsigned char>(c));
                out.push_back(static_cast<unsigned char>(c >> 8));
                out.push_back(static_cast<unsigned char>(c >> 16));
            }
        } else {
            // 8 pixels to a byte at 1 bpp, 2 at 4 bpp, 1 at 8 bpp, with the leftmost pixel in the
            // highest bits.
            const uint32_t perByte = 8 / l.bits;
            for (int32_t x = 0; x < l.width; x += static_cast<int32_t>(perByte)) {
                uint32_t byte = 0;
                for (uint32_t k = 0; k < perByte; ++k) {
                    const int32_t at = x + static_cast<int32_t>(k);
                    // Slots past the width in the last byte get index 0, which every palette
                    // holds.
                    const uint32_t index =
                        at < l.width ? static_cast<uint32_t>(at * 3 + y * 5) % paletteSize(l) : 0;
                    // At 4 bpp, k = 0 shifts by 4 and k = 1 by 0.
                    byte |= index << (8 - l.bits * (k + 1));
                }
                out.push_back(static_cast<unsigned char>(byte));
            }
        }
        // Pads the row to a multiple of 4 bytes, the stride rowBytes records.
        while ((out.size() - rowStart) % 4 != 0) {
            out.push_back(0);
        }
    }
    if (!l.fileHeader) {
        return out;
    }
    // The 'BM' signature, the total size, four reserved zero bytes, and the offset of the pixels
    // from the file's start.
    Bytes file = {'B', 'M'};
    put32(file, static_cast<uint32_t>(14 + out.size()));
    put32(file, 0);
    put32(file, static_cast<uint32_t>(14 + pixelStart));
    file.insert(file.end(), out.begin(), out.end());
    return file;
}

// SDL reads only whole files: a resource gets a file header in front, with
// the pixels after the header and the palette.
Bytes asFile(const unsigned char* data, std::size_t size) {
    // Already a whole file: copied unchanged.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        return Bytes(data, data + size);
    }
    // The low two bytes of the little-endian size are enough for 12, 40, 108 and 124; data must
    // hold at least the header read below.
    const uint32_t headerSize = data[0] | data[1] << 8;
    uint32_t colours = 0;
    uint32_t entry = 4;
    if (headerSize == 12) {
        // Core depth sits at offset 10; its palette is full for 8 bits or fewer, with 3-byte
        // entries.
        const uint32_t bits = data[10] | data[11] << 8;
        colours = bits <= 8 ? 1u << bits : 0;
        entry = 3;
    } else {
        // Depth at offset 14, colours used at offset 32 (low 16 bits); zero means a full palette
        // for 8 bits or fewer, and none for 24.
        const uint32_t bits = data[14] | data[15] << 8;
        colours = static_cast<uint32_t>(data[32] | data[33] << 8);
        if (colours == 0 && bits <= 8) {
            colours = 1u << bits;
        }
    }
    Bytes file = {'B', 'M'};
    put32(file, static_cast<uint32_t>(14 + size));
    put32(file, 0);
    // For example, 4 bpp with a 40-byte header and a full palette: 14 + 40 + 4 * 16 = 118.
    put32(file, 14 + headerSize + entry * colours);
    file.insert(file.end(), data, data + size);
    return file;
}

// SDL's decoding as 0x00RRGGBB rows; false when SDL refuses.
bool decodeWithSdl(const Bytes& file, DibImage& out, std::string& error) {
    // The 1 makes SDL close the memory stream itself, whether loading succeeds or not.
    SDL_Surface* loaded =
        SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    if (loaded == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (rgb == nullptr) {
        error = SDL_GetError();
        return false;
    }
    out.width = rgb->w;
    out.height = rgb->h;
    out.pixels.clear();
    // Rows are stepped by pitch, which can exceed w * 4.
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(
                                                                rgb->pixels) +
                                                            static_cast<std::size_t>(y) * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) {
            out.pixels.push_back(row[x] & 0xFFFFFFu);
        }
    }
    SDL_FreeSurface(rgb);
    return true;
}

// The first differing pixel, as "(x, y) ours RRGGBB, theirs RRGGBB", or "".
std::string firstDifference(const DibImage& ours, const DibImage& theirs) {
    // Sizes are compared first, since the pixel loop below indexes both images by ours.
    if (ours.width != theirs.width || ours.height != theirs.height) {
        return "size " + std::to_string(ours.width) + "x" + std::to_string(ours.height) +
               " against " + std::to_string(theirs.width) + "x" + std::to_string(theirs.height);
    }
    // Index i maps to (i % width, i / width): width 7, i = 16 gives (2, 2).
    for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
        if (ours.pixels[i] != theirs.pixels[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "(%d, %d) %06X against %06X",
                          static_cast<int>(i % ours.width), static_cast<int>(i / ours.width),
                          ours.pixels[i], theirs.pixels[i]);
            return text;
        }
    }
    return "";
}

TEST(Dib, EveryCataloguePictureDecodesAsSdlDecodesIt) {
    int checked = 0;
    for (const PictureSize& size : PICTURE_SIZES) {
        ResourceData resource{nullptr, 0};
        // Pictures absent from the catalogue are skipped; if none is found, the whole test is
        // skipped.
        if (!findResource(ResourceType::Picture, size.number, resource)) {
            continue;
        }
        // SDL needs the file form, so a bare resource gets a header in front.
        const Bytes file = asFile(resource.data, resource.size);
        DibImage theirs;
        std::string error;
        ASSERT_TRUE(decodeWithSdl(file, theirs, error)) << size.number << ": " << error;
        DibImage ours;
        const char* why = "";
        ASSERT_TRUE(decodeDib(file.data(), file.size(), ours, &why)) << size.number << ": " << why;
        EXPECT_EQ(ours.width, size.width) << size.number;
        EXPECT_EQ(ours.height, size.height) << size.number;
        EXPECT_EQ(firstDifference(ours, theirs), "") << size.number;
        // The same bitmap as a resource stores it, without the file header.
        DibImage bare;
        // Skips the 14-byte file header so the decoder also meets the resource form of the same
        // bitmap.
        ASSERT_TRUE(decodeDib(file.data() + 14, file.size() - 14, bare, &why))
            << size.number << ": " << why;
        EXPECT_EQ(firstDifference(bare, theirs), "") << size.number << " without its file header";
        ++checked;
    }
    if (checked == 0) {
        GTEST_SKIP() << "no catalogue in this build";
    }
    // Every catalogue picture should be found once a catalogue is built in.
    EXPECT_EQ(checked, 23);
}

TEST(Dib, EveryAcceptedLayoutDecodesAsSdlDecodesIt) {
    const Layout layouts[] = {
        {"4 bpp resource, bottom-up", 7, 5, 4, 0, 40, false},
        {"4 bpp file", 7, 5, 4, 0, 40, true},
        {"8 bpp resource", 5, 3, 8, 0, 40, false},
        {"8 bpp, 6-colour palette", 9, 4, 8, 6, 40, false},
        {"4 bpp, 3-colour palette, file", 6, 6, 4, 3, 40, true},
        {"8 bpp top-down", 5, -4, 8, 0, 40, true},
        {"4 bpp top-down resource", 3, -7, 4, 0, 40, false},
        {"1 bpp, rows of odd width", 13, 3, 1, 0, 40, true},
        {"24 bpp", 5, 3, 24, 0, 40, true},
        {"24 bpp resource with a display palette", 3, 2, 24, 4, 40, false},
        {"core header, 8 bpp", 6, 3, 8, 0, 12, true},
        {"core header, 4 bpp resource", 5, 2, 4, 0, 12, false},
        {"version 4 header", 7, 3, 4, 0, 108, true},
        {"version 5 header, top-down", 4, -3, 8, 5, 124, false},
        {"one pixel", 1, 1, 8, 1, 40, false},
    };
    // Each layout is checked twice: against the pixels build encoded, and against SDL's decoding
    // of the same bytes.
    for (const Layout& layout : layouts) {
        const Bytes data = build(layout);
        DibImage ours;
        const char* why = "";
        ASSERT_TRUE(decodeDib(data.data(), data.size(), ours, &why)) << layout.name << ": " << why;
        EXPECT_EQ(ours.width, layout.width) << layout.name;
        // A top-down bitmap's negative height must decode to a positive row count.
        EXPECT_EQ(ours.height, rowsOf(layout)) << layout.name;
        EXPECT_EQ(ours.pixels, expectedPixels(layout)) << layout.name;
        DibImage theirs;
        std::string error;
        ASSERT_TRUE(decodeWithSdl(asFile(data.data(), data.size()), theirs, error))
            << layout.name << ": " << error;
        EXPECT_EQ(firstDifference(ours, theirs), "") << layout.name;
    }
}

TEST(Dib, RefusesDamagedAndUnsupportedBitmapsAndKeepsTheOutput) {
    // 5 x 4 at 4 bpp with a 40-byte header, in file form; each damage below changes one field of
    // it.
    const Layout base = {"", 5, 4, 4, 0, 40, true};
    const Bytes good = build(base);
    const std::size_t info = 14;  // the information header's offset in the file
    struct Damage {
        const char* name;
        std::size_t at;
        uint32_t value;
        bool word;  // 16 bits instead of 32
    };
    // Offsets within the information header: 0 size, 4 width, 8 height, 14 depth, 16 compression,
    // 32 colours used; offset 10 of the file is the pixel offset.
    const Damage damages[] = {
        {"header size 20", info, 20, false},
        {"header size beyond the data", info, 4000, false},
        {"2 bits per pixel", info + 14, 2, true},
        {"16 bits per pixel", info + 14, 16, true},
        {"32 bits per pixel", info + 14, 32, true},
        {"run-length compressed", info + 16, 2, false},
        {"bit fields", info + 16, 3, false},
        {"width 0", info + 4, 0, false},
        {"negative width", info + 4, static_cast<uint32_t>(-5), false},
        {"height 0", info + 8, 0, false},
        {"height of -2^31", info + 8, 0x80000000u, false},
        {"width beyond the limit", info + 4, DIB_MAX_SIDE + 1, false},
        {"height beyond the data", info + 8, 5000, false},
        {"17 colours at 4 bits", info + 32, 17, false},
        {"huge palette", info + 32, 0xFFFFFFF0u, false},
        {"pixel offset beyond the end", 10, static_cast<uint32_t>(good.size() + 1), false},
        {"pixel offset inside the file header", 10, 5, false},
        {"pixel offset near 2^32", 10, 0xFFFFFFFFu, false},
    };
    // A 1 x 1 marker image: a refusal that wrote to out would change it.
    DibImage out;
    out.width = 1;
    out.height = 1;
    out.pixels = {0x123456};
    auto unchanged = [&out] {
        return out.width == 1 && out.height == 1 && out.pixels == std::vector<uint32_t>{0x123456};
    };
    for (const Damage& damage : damages) {
        // A fresh copy each time, so exactly one field differs from the good bitmap.
        Bytes bad = good;
        if (damage.word) {
            bad[damage.at] = static_cast<unsigned char>(damage.value);
            bad[damage.at + 1] = static_cast<unsigned char>(damage.value >> 8);
        } else {
            set32(bad, damage.at, damage.value);
        }
        const char* why = nullptr;
        EXPECT_FALSE(decodeDib(bad.data(), bad.size(), out, &why)) << damage.name;
        // A refusal must also leave a reason in why.
        EXPECT_NE(why, nullptr) << damage.name;
        EXPECT_TRUE(unchanged()) << damage.name;
    }

    // A pixel whose index lies past a palette of 3 colours.
    Layout shortPalette = {"", 4, 2, 4, 3, 40, false};
    Bytes bad = build(shortPalette);
    // 40 header bytes plus 3 palette entries of 4 bytes put the pixels at 52; 0xF0 gives the first
    // pixel index 15, past the 3 colours.
    bad[40 + 3 * 4] = 0xF0;  // the first stored row's first pixel
    EXPECT_FALSE(decodeDib(bad.data(), bad.size(), out));
    EXPECT_TRUE(unchanged());

    // Cut short anywhere, in file and in resource form.
    for (std::size_t size = 0; size < good.size(); ++size) {
        // Every prefix shorter than the whole must be refused; prefixes over 14 bytes are also
        // tried without the file header.
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(decodeDib(cut.data(), cut.size(), out)) << "file cut to " << size;
        if (size > 14) {
            EXPECT_FALSE(decodeDib(cut.data() + 14, cut.size() - 14, out))
                << "resource cut to " << size - 14;
        }
    }
    // A null pointer with a nonzero size must be refused too.
    EXPECT_FALSE(decodeDib(nullptr, 100, out));
    EXPECT_TRUE(unchanged());
    // The intact bitmap still decodes, so the refusals above came from the damage and not from the
    // base layout.
    EXPECT_TRUE(decodeDib(good.data(), good.size(), out));
}

}  // namespace
