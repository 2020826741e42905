// SPDX-License-Identifier: MIT
// Little- and big-endian field readers over a byte buffer, for checking file
// layouts by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/catalogue.h"

namespace assets_test {

// Bytes is a view that does not own its data. Callers keep `at` plus the field width within
// `size`, because the readers never check it.
struct Bytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    // Each byte is promoted to int before the shift. The bytes 0x34, 0x12 read as 0x1234.
    uint32_t le16(std::size_t at) const { return data[at] | data[at + 1] << 8; }
    uint32_t le32(std::size_t at) const { return le16(at) | le16(at + 2) << 16; }
    // The unsigned value is reinterpreted, so the bytes FF FF FF FF read as -1.
    int32_t sle32(std::size_t at) const { return static_cast<int32_t>(le32(at)); }
    uint32_t be16(std::size_t at) const { return data[at] << 8 | data[at + 1]; }
    uint32_t be32(std::size_t at) const { return be16(at) << 16 | be16(at + 2); }
    // Copies `n` raw bytes, with no terminator needed, for comparison with four-character tags.
    std::string tag(std::size_t at, std::size_t n = 4) const {
        return std::string(reinterpret_cast<const char*>(data + at), n);
    }
};

// When the lookup fails, this returns a null, zero-size Bytes.
inline Bytes embedded(ResourceType type, int number) {
    ResourceData found{nullptr, 0};
    if (!findResource(type, number, found)) return {};
    return {found.data, found.size};
}

inline std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Returns an empty vector when the file cannot be opened or is empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace assets_test
