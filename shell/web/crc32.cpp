// The replay footer's CRC-32 for the WebAssembly build, which has no zlib:
// the reflected polynomial 0xEDB88320 with the usual all-ones start and final
// inversion, as zlib computes it. The tests decode replays written by one
// build with the other.
#include "shell/common/replay.h"

namespace {

struct Table {
    uint32_t entry[256];
    constexpr Table() : entry() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[n] = c;
        }
    }
};

constexpr Table TABLE;

}  // namespace

uint32_t replayChecksum(const unsigned char* bytes, std::size_t length) {
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) c = TABLE.entry[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
