#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game in English under a virtual X server (run through xvfb-run): chosen
# by --lang en and by the locale, its dialogs and message boxes with their
# English captions and keys, the game window's English caption; --lang ja
# over an English locale; and without its catalogue the game stays Japanese
# and says why. Each English dialog, and the game window with its English
# pictures, is kept as a screenshot in SHOTS.
#
# Usage: english_dialogs.sh VELNO X11_CLOSE SHOTS INSTALLED_LOCALE_DIR
set -euo pipefail

VELNO=$1
X11_CLOSE=$2
SHOTS=$3
INSTALLED_LOCALE=$4
WORK=$(mktemp -d /tmp/velno-english-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$WORK"' EXIT
mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png
cd "$WORK"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with status $?" >&2' ERR

source "$(dirname "$0")/window_helpers.sh"

# shot TITLE NAME: the window of that title, once drawn, into SHOTS/NAME.png.
shot() {
    local id
    id=$(window_named "$1") || fail "no window \"$1\""
    sleep 0.3
    import -window "$id" "$SHOTS/$2.png"
}

echo "== --lang en: the intro, the three questions and the answer"
export XDG_DATA_HOME=$WORK/refuse
"$VELNO" --lang en 2>"$WORK/refuse.err" &
pid=$!
shot "Knockoff MassPoster" intro
press Tab Tab End     # the story's end
shot "Knockoff MassPoster" intro-story-end
press alt+n           # "No Thanks"
shot "Question" question-1
press alt+y
sleep 0.3
shot "Question" question-2
press Return
sleep 0.3
shot "Question" question-3
press Return
shot "Answer" answer
press Return
wait_exit $pid
[ "$RC" = 0 ] || fail "refusal exit status $RC"
[ ! -e "$XDG_DATA_HOME" ] || fail "refusing wrote a file"
[ ! -s "$WORK/refuse.err" ] || fail "messages on stderr"

echo "== a locale of a language the game lacks: English; the course dialog and the game's caption"
export XDG_DATA_HOME=$WORK/play
LANGUAGE=fr:de LANG=fr_FR.UTF-8 "$VELNO" --scale 1 2>"$WORK/play.err" &
pid=$!
window_named "Knockoff MassPoster" >/dev/null || fail "no English intro under LANGUAGE=fr:de"
press alt+a           # "I Agree"
shot "Choose a Course" course
press Tab Tab Down Down Return
game=$(window_named "Knockoff MassPoster - ADSL") || fail "no game window with the English ADSL caption"
sleep 1
import -window "$game" "$SHOTS/game.png"   # the English pictures
"$X11_CLOSE" "$game"
wait_exit $pid
[ "$RC" = 0 ] || fail "play exit status $RC"

echo "== --lang ja over an English locale; LANGUAGE=en over a Japanese one"
export XDG_DATA_HOME=$WORK/ja
LANG=en_US.UTF-8 "$VELNO" --lang ja 2>"$WORK/ja.err" &
pid=$!
window_named "模造MassPoster" >/dev/null || fail "no Japanese intro with --lang ja"
press Escape
window_named "質問" >/dev/null || fail "no Japanese question with --lang ja"
kill -TERM $pid
wait_exit $pid
LANGUAGE=en LANG=ja_JP.UTF-8 "$VELNO" 2>"$WORK/language.err" &
pid=$!
window_named "Knockoff MassPoster" >/dev/null || fail "no English intro under LANGUAGE=en"
press Escape
kill -TERM $pid
wait_exit $pid

echo "== without the catalogue: Japanese, and a line saying so"
if [ -e "$INSTALLED_LOCALE/en/LC_MESSAGES/velno.mo" ]; then
    echo "(skipped: a catalogue is installed in $INSTALLED_LOCALE)"
else
    mkdir -p "$WORK/alone"
    cp "$VELNO" "$WORK/alone/velno"
    "$WORK/alone/velno" --lang en 2>"$WORK/alone.err" &
    pid=$!
    window_named "模造MassPoster" >/dev/null || fail "no Japanese intro without the catalogue"
    press Escape
    kill -TERM $pid
    wait_exit $pid
    grep -q "^velno: no English catalogue (velno.mo) .*; the texts stay Japanese$" "$WORK/alone.err" ||
        fail "no word of the missing catalogue"
fi
echo "Screenshots in $SHOTS"
