# SPDX-License-Identifier: MIT
# What the game's tests under a virtual X server share: sourced by them after
# they set WORK, the folder whose *.err and *.log files a failure shows.

fail() {
    echo "FAIL: $*" >&2
    for f in "$WORK"/*.err "$WORK"/*.log; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
    exit 1
}

# Waits up to 30 s (by the clock, however slow each search is on a loaded
# machine) for a visible window whose title is exactly $1; prints its id.
window_named() { find_window exact "$1"; }

# As window_named, for a window whose title starts with $1 (a replay's window
# adds its position to the caption).
window_titled() { find_window prefix "$1"; }

# find_window exact|prefix TITLE
find_window() {
    # (xdotool's own name search does not match non-ASCII titles.)
    local id name deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ]; do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
            name=$(xdotool getwindowname "$id" 2>/dev/null || true)
            if [ "$name" = "$2" ] || { [ "$1" = prefix ] && [ "${name#"$2"}" != "$name" ]; }; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# Waits up to 10 s for process $1 to end; sets RC to its exit status.
wait_exit() {
    RC=timeout
    for _ in $(seq 100); do
        if ! kill -0 "$1" 2>/dev/null; then
            RC=0
            wait "$1" || RC=$?
            return 0
        fi
        sleep 0.1
    done
}

# Keys go to the window under the pointer (there is no window manager); the
# pointer rests in the middle of the screen, where every window is centred.
press() { xdotool key --delay 80 "$@"; sleep 0.3; }
