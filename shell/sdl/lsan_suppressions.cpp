// Built into `velno` for the sanitizer build only. The D-Bus library, which
// SDL reaches for the desktop's services, keeps allocations for the life of
// the process on purpose; LeakSanitizer is told to pass over those, and only
// those, so that it still reports every leak of the game's own.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
