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

// On X11 (call after SDL has opened the display): an X protocol error no
// longer ends the process, and a window of ours destroyed by another program
// (or any X error about it) becomes an SDL_QUIT event, as a close box would.
// When the connection to the X server breaks, `saveGame` (if set) runs, one
// line goes to stderr and the process ends with exit status 1.
void guardX11();
void setDisplayLostAction(void (*saveGame)());

}  // namespace velno
