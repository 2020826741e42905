#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The playback controls of velno --replay under a virtual X server (run
# through xvfb-run): paused at once, 10 s on and three ticks stepped, the
# window shows the tick its title names, pixel for pixel the picture
# velno-sim saves for that tick, and holds it while paused; the end, reached
# by End, shows the last tick's frame; Home goes back to the start; Escape
# ends the playback. Resumed at the end, the playback ends as recorded.
#
# Usage: replay_controls.sh VELNO VELNO_SIM
set -euo pipefail

VELNO=$1
VELNO_SIM=$2
WORK=$(mktemp -d /tmp/velno-replay-controls-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$WORK"' EXIT
cd "$WORK"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_DATA_HOME=$WORK/data

trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with status $?" >&2' ERR

source "$(dirname "$0")/window_helpers.sh"

CAPTION='模造MassPoster - 光 - '

# A game with no input on the optical-fibre course: lost in about 500 ticks.
"$VELNO_SIM" --seed 104 --course 3 --record game.vrp >sim.log 2>sim.err || fail "velno-sim --record"
total=$(sed -n 's/^end ticks \([0-9]*\) .*/\1/p' sim.log)
[ -n "$total" ] || fail "no end line from velno-sim"

title() { xdotool getwindowname "$1"; }
# The tick a title shows: "CAPTION - TICK/TOTAL ...".
tick_of() { sed -n 's|.* - \([0-9]*\)/[0-9]* .*|\1|p' <<<"$1"; }
# Starts velno --replay of the game at scale 1; sets pid and id (its window).
start_replay() {
    "$VELNO" --replay game.vrp --scale 1 2>"$WORK/velno.log" &
    pid=$!
    id=$(window_titled "$CAPTION") || fail "no replay window"
}

# The window's picture against velno-sim's for tick $2, pixel for pixel.
same_as_sim() {
    local id=$1 tick=$2 name=$3 differ
    import -window "$id" "$WORK/$name-window.png" || fail "import -window failed"
    "$VELNO_SIM" --replay game.vrp --screenshot "$tick:$WORK/$name-sim.png" >/dev/null 2>"$WORK/shot.err" ||
        fail "velno-sim --screenshot $tick"
    differ=$(compare -metric AE "$WORK/$name-window.png" "$WORK/$name-sim.png" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$name: the window at tick $tick is not velno-sim's picture ($differ pixels differ)"
}

echo "== paused at once, 10 s on, three ticks on"
start_replay
press space
paused=$(title "$id")
echo "$paused"
[[ "$paused" == *" paused" ]] || fail "Space did not pause: $paused"
start=$(tick_of "$paused")
[ -n "$start" ] || fail "no tick in the title: $paused"
press Next
press Right Right period
shown=$(title "$id")
echo "$shown"
tick=$(tick_of "$shown")
[ "$tick" = $((start + 278 + 3)) ] || fail "from tick $start, PageDown and three steps showed tick $tick"
[[ "$shown" == *"/$total "*" x1 paused" ]] || fail "unexpected title: $shown"
same_as_sim "$id" "$tick" stepped

echo "== paused, the window holds its tick and picture"
sleep 0.5
[ "$(title "$id")" = "$shown" ] || fail "the title changed while paused: $(title "$id")"
import -window "$id" "$WORK/held.png"
[ "$(compare -metric AE "$WORK/stepped-window.png" "$WORK/held.png" null: 2>&1 || true)" = 0 ] ||
    fail "the picture changed while paused"

echo "== End shows the last tick, Home the start, Escape ends"
press End
shown=$(title "$id")
echo "$shown"
[ "$(tick_of "$shown")" = "$total" ] || fail "End showed: $shown"
same_as_sim "$id" "$total" end
press Home
shown=$(title "$id")
[ "$(tick_of "$shown")" = 0 ] || fail "Home showed: $shown"
press Escape
wait_exit $pid
[ "$RC" = 0 ] || fail "Escape: exit status $RC"

echo "== resumed at the end, the playback ends as recorded"
start_replay
press End
press space
wait_exit $pid
[ "$RC" = 0 ] || fail "resumed at the end: exit status $RC"
if grep -q differs "$WORK/velno.log"; then fail "$(cat "$WORK/velno.log")"; fi
echo "PASS"
