// SPDX-License-Identifier: MIT
// Built into `velno` for the sanitizer build only. Two system libraries keep
// allocations for the life of the process on purpose: the D-Bus library,
// which SDL reaches for the desktop's services, and Mesa's software OpenGL
// driver, which SDL loads while it tries its OpenGL renderer. LeakSanitizer
// is told to pass over those, and only those, so that it still reports every
// leak of the game's own.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:swrast_dri.so\n";
}

// The game's stderr stays its own few lines.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace {

// SDL and Mesa unload both libraries again before the leak check at exit,
// which could then no longer tell that the allocations are theirs. Loaded
// here first and never unloaded, they stay nameable.
struct KeepLibrariesLoaded {
    KeepLibrariesLoaded() {
        dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NODELETE);
        dlopen(VELNO_DRI_DIR "/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    }
} keepLibrariesLoaded;

}  // namespace
