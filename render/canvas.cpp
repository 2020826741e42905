// SPDX-License-Identifier: MIT
#include "render/canvas.h"

#include <SDL.h>
#include <SDL_image.h>

SoftwareCanvas::SoftwareCanvas() {
    // Text is drawn through the member FontSet, which lives as long as the canvas.
    setGlyphs(&fonts_);
}

bool SoftwareCanvas::init(std::string& error, velno::Language language) {
    // Pictures are loaded before the fonts and outside the &&, so a font failure cannot skip them,
    // and both are always attempted.
    const bool pictures = loadPictures(error, language);
    return initFonts(error) && pictures;
}

bool SoftwareCanvas::initFonts(std::string& error) {
    return fonts_.open(error);
}

bool SoftwareCanvas::savePng(const char* path) const {
    // SDL wraps the pixel buffer without copying it, with a pitch of four bytes per pixel. The
    // const_cast only satisfies SDL's non-const parameter.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels()), WIDTH, HEIGHT, 32, WIDTH * 4,
        SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return false;
    }
    const bool saved = IMG_SavePNG(surface, path) == 0;
    // Frees only the surface; the pixels stay with the canvas.
    SDL_FreeSurface(surface);
    return saved;
}
