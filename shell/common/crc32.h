// SPDX-License-Identifier: MIT
// CRC-32 as in zlib, PNG and Ethernet (reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF): the checksum of the replay files,
// computed the same way on every platform the game builds for.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of `length` bytes at `data`; `crc32Of("123456789", 9)` is
// 0xCBF43926.
uint32_t crc32Of(const void* data, std::size_t length);
