/*
 * Computes the replay checksum as zlib's CRC-32 of the given bytes.
 */
#include <zlib.h>

#include "shell/common/replay.h"

// Starts from a zero CRC and passes the length as zlib's uInt, so a length beyond uInt's range is
// cut to its low bits.
uint32_t replayChecksum(const unsigned char* bytes, std::size_t length) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(length)));
}
