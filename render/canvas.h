// SPDX-License-Identifier: MIT
// The software canvas of the native builds: the frame canvas
// (render/frame_canvas.h) with the live fonts (SDL_ttf and fontconfig) as its
// glyph source, and PNG saving through SDL_image.
#pragma once

#include <string>

#include "render/fonts.h"
#include "render/frame_canvas.h"

class SoftwareCanvas : public FrameCanvas {
public:
    SoftwareCanvas();

    // Decodes the catalogue's pictures in `language` and opens the fonts.
    // Missing parts are described in `error` and leave the rest working (a
    // missing picture or font draws nothing); returns true when everything
    // loaded.
    bool init(std::string& error, velno::Language language = velno::Language::Japanese);
    // Only the fonts (for hosts and tests that supply their own pictures).
    bool initFonts(std::string& error);
    FontSet& fonts() { return fonts_; }

    bool savePng(const char* path) const;

private:
    FontSet fonts_;
};
