// SPDX-License-Identifier: MIT
// What the world outside the game can do to it: signals, and on X11 a window
// destroyed by another program or the X server going away. None of them may
// end the process before the game is saved.
#pragma once

namespace velno {

// SIGHUP (the terminal went away), SIGTERM and SIGINT only set a flag; the
// game loop and the dialogs look at it and end as if their window had been
// closed.
void catchQuitSignals();
bool quitSignalReceived();

// X11: installed before SDL opens the display (SDL puts back at its end the
// handlers it found at its start), an X protocol error no longer ends the
// process, and when the connection to the X server breaks, the action set
// with setDisplayLostAction (the game's save) runs, one line goes to stderr
// and the process ends with exit status 1.
void installX11ErrorHandlers();
void setDisplayLostAction(void (*saveGame)());

// On X11, after SDL has opened the display: a window of ours destroyed by
// another program becomes an SDL_QUIT event, as a close box would.
void guardX11();

}  // namespace velno
