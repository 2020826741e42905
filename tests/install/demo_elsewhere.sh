#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts an installed velno's demo from a folder without VELNO.MID, the way a
# player starts it from a menu (the current folder is $HOME), under a virtual
# X server, and checks: the window is there with the class the desktop entry
# names (velno), the picture shows the game, the tune is the installed one,
# and any key ends it with status 0. Run through xvfb-run.
#
# usage: demo_elsewhere.sh VELNO EXPECTED_MUSIC_FILE SCREENSHOT.png
set -u
velno=$1 music=$2 shot=$3
home=$(mktemp -d /tmp/velno-home-XXXXXX)
trap 'kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
fail() { echo "FAIL $*"; [ -s "$home/err" ] && sed 's/^/  stderr: /' "$home/err"; exit 1; }

cd "$home" || exit 1
HOME=$home XDG_DATA_HOME= SDL_AUDIODRIVER=dummy VELNO_VERBOSE=1 \
    "$velno" --demo --course 3 --scale 1 2>"$home/err" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --class '^velno$' 2>/dev/null | head -1)
[ -n "$window" ] || fail "no visible window of class velno"
xdotool search --classname '^velno$' | grep -qx "$window" || fail "the window's instance name is not velno"
sleep 2
import -window root "$shot" 2>/dev/null || fail "no screenshot"
colours=$(convert "$shot" -format %k info:)
[ "$colours" -ge 8 ] || fail "the screen shows $colours colours, not the game"
xdotool key q
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"; rc=$?
[ $rc = 0 ] || fail "the demo ended with status $rc"
grep -qxF "velno: music from $music" "$home/err" || fail "the music played is not $music"
[ -z "$(ls -A "$home" | grep -v '^err$')" ] || fail "the demo wrote into \$HOME: $(ls -A "$home")"
echo "ok   demo from $home: window class velno, $colours colours, music from $music"
