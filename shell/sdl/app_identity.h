// SPDX-License-Identifier: MIT
// The name the desktop knows the game by.
#pragma once

namespace velno {

// The name of the window class, the desktop entry and the icon.
inline constexpr const char* APP_ID = "velno";

// Makes SDL name the game "velno" wherever the desktop shows it: the window's
// class on X11 and its application id on Wayland (which the desktop entry's
// StartupWMClass matches), and the application the sound mixer lists. Call
// before SDL_Init. Settings the user made in the environment are kept.
void nameApplication();

}  // namespace velno
