#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the outside can do to a running game (run through xvfb-run, no window
# manager): damaged music files, signals, the window closed or destroyed by
# another program, the X server going away. Every ending must save a played
# game and exit 0 (1 when the display itself is gone), with a line or two of
# stderr at most.
#
# Also: a replay whose playback ends otherwise than recorded is reported.
#
# Usage: outside_events.sh VELNO X11_CLOSE RESOURCE_DIR VELNO_SIM [CLOSE_RUNS] [PART]
# PART "music" runs only the damaged music files, "others" everything else;
# both by default.
set -euo pipefail

VELNO=$1
X11_CLOSE=$2
RESOURCES=$3
VELNO_SIM=$4
CLOSE_RUNS=${5:-30}
PART=${6:-all}
WORK=$(mktemp -d /tmp/velno-outside-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$WORK"' EXIT
export SDL_AUDIODRIVER=dummy

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

TITLE_INTRO='模造MassPoster'
TITLE_COURSE='コース選択'

# Waits up to 20 s for a visible window whose title is exactly $1; prints its id.
window_named() {
    local id
    for _ in $(seq 400); do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
            if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# Waits up to 20 s for process $1 to end; sets RC to its exit status.
wait_exit() {
    RC=timeout
    for _ in $(seq 400); do
        if ! kill -0 "$1" 2>/dev/null; then
            RC=0
            wait "$1" || RC=$?
            return 0
        fi
        sleep 0.05
    done
    kill -9 "$1" 2>/dev/null || true
}

status_of() {
    kill -0 $PID 2>/dev/null && echo -n "running; " || echo -n "ended; "
    echo -n "windows:"
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
        echo -n " '$(xdotool getwindowname "$id" 2>/dev/null)'"
    done
    echo "; stderr: $(head -c 600 "$1/err")"
}

# Starts a played game on course 0 from folder $1 (its VELNO.MID, if any, is
# the music) with its files in $1/data; sets PID and GAME (the window).
start_game() {
    export XDG_DATA_HOME=$1/data
    (cd "$1" && exec "$VELNO" 2>"$1/err") &
    PID=$!
    window_named "$TITLE_INTRO" >/dev/null || fail "$1: no intro dialog: $(status_of "$1")"
    xdotool key Return
    window_named "$TITLE_COURSE" >/dev/null || fail "$1: no course dialog: $(status_of "$1")"
    xdotool key Return
    GAME=$(window_named "$TITLE_INTRO - ダイヤルアップ") || fail "$1: no game window: $(status_of "$1")"
}

# The game in $1 ended with status $2 and kept its high score and replay.
expect_saved() {
    [ "$RC" = "$2" ] || fail "$1: exit status $RC, not $2: $(cat "$1/err")"
    grep -q '^DIALUP=' "$1/data/velno/VELNO.INI" 2>/dev/null || fail "$1: no high score saved"
    [ -s "$1/data/velno/replays/DIALUP-latest.vrp" ] || fail "$1: no replay kept"
}

# At most $2 lines of stderr.
expect_quiet() {
    local lines
    lines=$(wc -l <"$1/err")
    [ "$lines" -le "$2" ] || fail "$1: $lines lines of stderr: $(head -c 600 "$1/err")"
}

midi_header() {  # one track of $1 bytes follows
    printf 'MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0'"$1"
}

if [ "$PART" != others ]; then
echo "== damaged music: the demo plays silently and ends on SIGTERM"
for kind in empty text random truncated cut-at-end folder no-notes too-short; do
    dir=$WORK/music-$kind
    mkdir -p "$dir"
    case $kind in
        empty) : >"$dir/VELNO.MID" ;;
        text) echo 'this is not music' >"$dir/VELNO.MID" ;;
        random) head -c 4096 /dev/urandom >"$dir/VELNO.MID" ;;
        truncated) head -c 3000 "$RESOURCES/VELNO.MID" >"$dir/VELNO.MID" ;;
        # Two bytes short: inside the last track's end-of-track event.
        cut-at-end) head -c "$(($(wc -c <"$RESOURCES/VELNO.MID") - 2))" "$RESOURCES/VELNO.MID" >"$dir/VELNO.MID" ;;
        folder) mkdir "$dir/VELNO.MID" ;;
        no-notes) { midi_header '\4'; printf '\0\xff\x2f\0'; } >"$dir/VELNO.MID" ;;
        too-short) { midi_header '\14'; printf '\0\x90\x3c\x40\0\x80\x3c\0\0\xff\x2f\0'; } >"$dir/VELNO.MID" ;;
    esac
    export XDG_DATA_HOME=$dir/data
    (cd "$dir" && exec "$VELNO" --demo 2>"$dir/err") &
    PID=$!
    window_named "$TITLE_INTRO - ダイヤルアップ" >/dev/null || fail "$kind: no demo window"
    sleep 1
    kill -TERM $PID
    wait_exit $PID
    [ "$RC" = 0 ] || fail "music $kind: exit status $RC: $(head -c 600 "$dir/err")"
    expect_quiet "$dir" 1
    grep -q 'VELNO.MID' "$dir/err" || fail "music $kind: the file is not named: $(cat "$dir/err")"
done
[ "$PART" != music ] || { echo "all checks of damaged music passed"; exit 0; }
fi

echo "== a played game with damaged music: SIGTERM saves it"
dir=$WORK/term
mkdir -p "$dir"
: >"$dir/VELNO.MID"
start_game "$dir"
sleep 1
kill -TERM $PID
wait_exit $PID
expect_saved "$dir" 0
expect_quiet "$dir" 1

for signal in HUP INT; do
    echo "== SIG$signal saves a played game"
    dir=$WORK/sig$signal
    mkdir -p "$dir"
    start_game "$dir"
    kill -$signal $PID
    wait_exit $PID
    expect_saved "$dir" 0
    expect_quiet "$dir" 0
done

echo "== SIGHUP and a destroyed window in a dialog: no game, no file, exit 0"
for how in hup destroy; do
    dir=$WORK/dialog-$how
    mkdir -p "$dir"
    export XDG_DATA_HOME=$dir/data
    (cd "$dir" && exec "$VELNO" 2>"$dir/err") &
    PID=$!
    intro=$(window_named "$TITLE_INTRO") || fail "no intro dialog"
    if [ $how = hup ]; then kill -HUP $PID; else xdotool windowclose "$intro"; fi
    wait_exit $PID
    [ "$RC" = 0 ] || fail "dialog $how: exit status $RC: $(cat "$dir/err")"
    [ ! -e "$dir/data" ] || fail "dialog $how: wrote $(find "$dir/data")"
    expect_quiet "$dir" 0
done

echo "== the game window asked to close (WM_DELETE_WINDOW) and destroyed, $CLOSE_RUNS times each"
for how in wm-delete destroy; do
    for run in $(seq "$CLOSE_RUNS"); do
        dir=$WORK/close-$how-$run
        mkdir -p "$dir"
        start_game "$dir"
        # At a different moment of the game's first second each time.
        sleep "0.$((run * 37 % 5))"
        if [ $how = wm-delete ]; then "$X11_CLOSE" "$GAME"; else xdotool windowclose "$GAME"; fi
        wait_exit $PID
        expect_saved "$dir" 0
        expect_quiet "$dir" 0
        rm -rf "$dir"
    done
done

echo "== a playback that differs from its recording is reported"
dir=$WORK/differs
mkdir -p "$dir"
"$VELNO_SIM" --bot --course 3 --seed 9 --ticks 40 --record "$dir/true.vrp" >/dev/null
# The same game with a footer claiming another score, under a correct CRC-32
# (gzip's trailer carries the CRC-32 of its input).
size=$(stat -c %s "$dir/true.vrp")
head -c $((size - 12)) "$dir/true.vrp" >"$dir/false.vrp"
printf '\xff\xff\xff\x7f' >>"$dir/false.vrp"
tail -c 8 "$dir/true.vrp" | head -c 4 >>"$dir/false.vrp"
gzip -c "$dir/false.vrp" | tail -c 8 | head -c 4 >"$dir/crc"
cat "$dir/crc" >>"$dir/false.vrp"
for file in true false; do
    rc=0
    XDG_DATA_HOME=$dir/data timeout 20 "$VELNO" --replay "$dir/$file.vrp" 2>"$dir/err" || rc=$?
    if [ $file = true ]; then
        [ $rc = 0 ] || fail "the true replay: status $rc: $(cat "$dir/err")"
        expect_quiet "$dir" 0
    else
        [ $rc = 1 ] || fail "the false replay: status $rc: $(cat "$dir/err")"
        expect_quiet "$dir" 1
        grep -q 'differs from the recording: score: recorded 2147483647' "$dir/err" ||
            fail "the false replay: $(cat "$dir/err")"
    fi
done

echo "== the X server goes away: saved, one line, exit 1"
dir=$WORK/server
mkdir -p "$dir"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$dir/display" 2>"$dir/xvfb.err" &
XVFB=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
number=$(head -n1 "$dir/display")
[ -n "$number" ] || fail "no X server of our own: $(cat "$dir/xvfb.err")"
(
    export DISPLAY=:$number
    start_game "$dir"
    sleep 0.5
    kill -TERM $XVFB
    wait_exit $PID
    expect_saved "$dir" 1
    expect_quiet "$dir" 1
    grep -q 'X server' "$dir/err" || fail "display gone: $(cat "$dir/err")"
)

echo "all checks of outside events passed"
