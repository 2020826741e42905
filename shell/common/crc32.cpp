// SPDX-License-Identifier: MIT
#include "shell/common/crc32.h"

#include <array>

namespace {

// One entry per byte value: the register after shifting that byte through.
constexpr std::array<uint32_t, 256> makeTable() {
    // The register starts as the byte itself and is shifted right eight times; each time a 1 falls
    // out of the low bit, the polynomial is XORed in.
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> TABLE = makeTable();

}  // namespace

uint32_t crc32Of(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The register starts with all bits set, so leading zero bytes still change the result.
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        // One table lookup per byte: the low eight bits of the register, XORed with the input
        // byte, pick the entry.
        c = TABLE[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}
