// SPDX-License-Identifier: MIT
// The bitmap decoder on arbitrary bytes: it either refuses them or returns a
// picture whose pixels fill its size, without reading outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    DibImage image;
    if (decodeDib(data, size, image)) {
        if (image.width <= 0 || image.height <= 0 || image.width > DIB_MAX_SIDE ||
            image.height > DIB_MAX_SIDE ||
            image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
            std::abort();
        }
        for (uint32_t pixel : image.pixels) {
            if (pixel > 0xFFFFFFu) {
                std::abort();
            }
        }
    }
    return 0;
}
