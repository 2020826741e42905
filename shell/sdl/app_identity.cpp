// SPDX-License-Identifier: MIT
#include "shell/sdl/app_identity.h"

#include <SDL.h>

#include <cstdlib>

namespace velno {

void nameApplication() {
    // SDL 2 takes the window class from these variables only.
    ::setenv("SDL_VIDEO_X11_WMCLASS", APP_ID, 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", APP_ID, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, APP_ID);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, APP_ID);
}

}  // namespace velno
