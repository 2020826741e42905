// SPDX-License-Identifier: MIT
#include "render/pictures.h"

#include <utility>

#include "render/catalogue.h"
#include "render/dib.h"

namespace {

// The pictures loadCatalogue decodes, in the order their numbers are listed in `missing`; every
// one lies within 130..159.
constexpr int PICTURE_NUMBERS[] = {
    BMP_MISSILE,   BMP_MISFIRE_0, BMP_MISFIRE_1,   BMP_MISFIRE_2,   BMP_PLAYER,   BMP_MAIL_YELLOW,
    BMP_MAIL_RED,  BMP_MAIL_PURPLE, BMP_MAIL_CYAN, BMP_MAILBOX_2,   BMP_MAILBOX_3, BMP_MAILBOX_4,
    BMP_MAILBOX_5, BMP_MAILBOX_1, BMP_SHOT,        BMP_VIRUS,       BMP_BANNER,   BMP_BURST_64,
    BMP_BURST_60,  BMP_BURST_48,  BMP_BURST_32,    BMP_BURST_16,    BMP_MAILBOX_DESTROYED,
};

}  // namespace

// Appends to `missing` without clearing it, space-separated: if 130 and 145 fail, an empty string
// becomes "130 145".
int PictureSet::loadCatalogue(std::string& missing, velno::Language language) {
    int loaded = 0;
    for (int number : PICTURE_NUMBERS) {
        ResourceData resource{nullptr, 0};
        // For English the English variant is tried first and the plain picture only when the
        // catalogue lacks one; a found English variant that fails to decode is reported missing,
        // not replaced.
        const bool found =
            (language == velno::Language::English &&
             findResource(ResourceType::EnglishPicture, number, resource)) ||
            findResource(ResourceType::Picture, number, resource);
        if (found && load(number, resource.data, resource.size)) {
            ++loaded;
        } else {
            if (!missing.empty()) {
                missing += ' ';
            }
            missing += std::to_string(number);
        }
    }
    return loaded;
}

bool PictureSet::load(int number, const unsigned char* data, std::size_t size) {
    // Slots cover 130..159, so 160 or 129 is rejected.
    if (number < FIRST_NUMBER || number >= FIRST_NUMBER + SLOT_COUNT) {
        return false;
    }
    DibImage decoded;
    if (!decodeDib(data, size, decoded)) {
        return false;
    }
    // The slot is touched only after decoding succeeds; number 145 maps to slot 15.
    Picture& picture = slots_[number - FIRST_NUMBER];
    picture.width = decoded.width;
    picture.height = decoded.height;
    picture.pixels = std::move(decoded.pixels);
    return true;
}

void PictureSet::set(int number, int32_t width, int32_t height, const uint32_t* pixels) {
    if (number < FIRST_NUMBER || number >= FIRST_NUMBER + SLOT_COUNT || width <= 0 ||
        height <= 0) {
        return;
    }
    Picture& picture = slots_[number - FIRST_NUMBER];
    picture.width = width;
    picture.height = height;
    // The product is taken in size_t, so a large width times height does not overflow int32_t.
    picture.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
}

void PictureSet::clear(int number) {
    if (number >= FIRST_NUMBER && number < FIRST_NUMBER + SLOT_COUNT) {
        slots_[number - FIRST_NUMBER] = Picture{};
    }
}

const Picture* PictureSet::find(int number) const {
    if (number < FIRST_NUMBER || number >= FIRST_NUMBER + SLOT_COUNT) {
        return nullptr;
    }
    const Picture& picture = slots_[number - FIRST_NUMBER];
    // An empty pixel vector means no picture, which is what clear() leaves behind.
    return picture.pixels.empty() ? nullptr : &picture;
}

void PictureSet::reorder(PixelOrder order) {
    for (Picture& picture : slots_) {
        for (uint32_t& p : picture.pixels) {
            // pixelIn reads each pixel as 0x00RRGGBB, so this expects pictures still in that
            // order; empty slots have no pixels and are passed over.
            p = pixelIn(order, p);
        }
    }
}
