// SPDX-License-Identifier: MIT
#include "shell/sdl/outside_events.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstring>

namespace velno {
namespace {

volatile std::sig_atomic_t quitSignal = 0;
void (*saveOnDisplayLoss)() = nullptr;

void onQuitSignal(int) { quitSignal = 1; }

// The SDL window whose X window is `xid`, if it still exists.
bool isOurWindow(::Window xid) {
    // SDL numbers its windows from 1; the game has at most a handful.
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window == nullptr) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
            info.info.x11.window == xid) {
            return true;
        }
    }
    return false;
}

void askToQuit() {
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// Errors about a window that another program destroyed come from SDL's own
// requests on it (the DestroyNotify seen by filterEvent is what ends the
// game); Xlib's default handler would end the process at once.
int onXError(Display*, XErrorEvent*) { return 0; }

int onXConnectionLost(Display*) {
    if (saveOnDisplayLoss != nullptr) saveOnDisplayLoss();
    std::fprintf(stderr, "velno: the connection to the X server was lost%s\n",
                 saveOnDisplayLoss != nullptr ? "; the game was saved" : "");
    std::fflush(stderr);
    ::_exit(1);
}

// Sees every X event before SDL queues it: a window of ours destroyed from
// outside ends the game like its close box. The raw X events are not queued.
int filterEvent(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
        message->msg.x11.event.type == DestroyNotify &&
        isOurWindow(message->msg.x11.event.xdestroywindow.window)) {
        askToQuit();
    }
    return 0;
}

}  // namespace

void catchQuitSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

bool quitSignalReceived() { return quitSignal != 0; }

void installX11ErrorHandlers() {
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXConnectionLost);
}

void guardX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    SDL_SetEventFilter(filterEvent, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void setDisplayLostAction(void (*saveGame)()) { saveOnDisplayLoss = saveGame; }

}  // namespace velno
