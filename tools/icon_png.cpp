// SPDX-License-Identifier: MIT
// Writes icon 107 (the 32 x 32 Windows icon the game carries) as a square
// PNG of another size for the desktop's icon theme, each pixel of the source
// repeated, never blended (nearest-neighbour sampling).
//
// usage: velno-icon-png ICON.ico SIZE OUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: velno-icon-png ICON.ico SIZE OUT.png\n", stderr);
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "velno-icon-png: bad size %s\n", argv[2]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* loaded = in != nullptr ? IMG_LoadICO_RW(in) : nullptr;
    if (in != nullptr) SDL_RWclose(in);
    if (loaded == nullptr) {
        std::fprintf(stderr, "velno-icon-png: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* source = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
    if (source == nullptr || scaled == nullptr) {
        std::fprintf(stderr, "velno-icon-png: %s\n", SDL_GetError());
        return 1;
    }
    // Pixel (x, y) of the result shows the source pixel it falls in.
    for (int y = 0; y < size; ++y) {
        const int sy = y * source->h / size;
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) +
                                                           sy * source->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(scaled->pixels) + y * scaled->pitch);
        for (int x = 0; x < size; ++x) to[x] = from[x * source->w / size];
    }
    const std::string out = argv[3];
    if (IMG_SavePNG(scaled, (out + ".tmp").c_str()) != 0 ||
        std::rename((out + ".tmp").c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "velno-icon-png: cannot write %s: %s\n", out.c_str(), IMG_GetError());
        return 1;
    }
    SDL_FreeSurface(source);
    SDL_FreeSurface(scaled);
    return 0;
}
