#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game and the high-score board under a virtual X server (run through
# xvfb-run): a player's game on the optical-fibre course, left alone until
# its game over closes the window, goes to the board set in VELNO.INI, and
# the process ends within its 5 s for the board; with the board down the
# next game's run waits in the outbox (the high score and replay saved all
# the same) until `velno --submit` sends it.
#
# Usage: board_end_to_end.sh VELNO VELNO_BOARD VELNO_SIM
set -euo pipefail

VELNO=$1
VELNO_BOARD=$2
VELNO_SIM=$3
WORK=$(mktemp -d /tmp/velno-board-e2e-XXXXXX)
board_pid=
trap '[ -z "$board_pid" ] || kill "$board_pid" 2>/dev/null || true; kill $(jobs -p) 2>/dev/null || true; rm -rf "$WORK"' EXIT
cd "$WORK"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The board is on this machine, whatever proxy the environment names.
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1

trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with status $?" >&2' ERR

source "$(dirname "$0")/window_helpers.sh"

# Starts the board on port $1 (0: any free one); sets PORT and board_pid.
start_board() {
    "$VELNO_BOARD" --listen "127.0.0.1:$1" --db "sqlite:$WORK/b.db" --runs-per-minute 0 \
        >"$WORK/board.log" 2>&1 &
    board_pid=$!
    PORT=
    for _ in $(seq 100); do
        PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$WORK/board.log")
        [ -n "$PORT" ] && return 0
        kill -0 "$board_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "the board did not start"
}

stop_board() {
    kill "$board_pid"
    wait "$board_pid" || true
    board_pid=
}

board_json() { python3 -c "import json,sys,urllib.request
print(json.dumps(json.load(urllib.request.urlopen('http://127.0.0.1:$PORT/api/v1/boards/hikari'))))"; }

# The score a replay file records (its footer, played back by velno-sim).
replay_score() {
    "$VELNO_SIM" --replay "$1" >"$WORK/sim.out" 2>"$WORK/sim.err" || fail "velno-sim --replay $1"
    sed -n 's/^end ticks [0-9]* score \([0-9]*\) .*/\1/p' "$WORK/sim.out"
}

TITLE_INTRO='模造MassPoster'
TITLE_COURSE='コース選択'

# Plays one game on the optical-fibre course with seed $2 without touching
# it; waits for its game over to close the window and for the process to
# end, which must come soon after (the board has 5 s of it). $1 names the
# stderr file. The seeds are short games: over in 18 to 20 s by themselves.
play_alone() {
    "$VELNO" --seed "$2" 2>"$WORK/$1.err" &
    local pid=$!
    window_named "$TITLE_INTRO" >/dev/null || fail "$1: no intro dialog"
    press Return
    window_named "$TITLE_COURSE" >/dev/null || fail "$1: no course dialog"
    press Tab Tab Down Down Down Return
    local game
    game=$(window_named "$TITLE_INTRO - 光") || fail "$1: no game window with the hikari caption"
    # No input: the game is over by itself, and closes its window.
    local deadline=$((SECONDS + 60))
    while xdotool getwindowname "$game" >/dev/null 2>&1 &&
          xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$game"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$1: the game window stayed open"
        sleep 0.2
    done
    local closed
    closed=$(date +%s%N)
    # 5 s for the board, and a margin for a loaded machine; more is a hang.
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && fail "$1: the process did not end within 10 s of the window closing"
    echo "$1: the process ended about $(( ($(date +%s%N) - closed) / 1000000 )) ms after its window closed"
    RC=0
    wait $pid || RC=$?
    [ "$RC" = 0 ] || fail "$1: exit status $RC"
}

start_board 0
export XDG_DATA_HOME=$WORK/data
mkdir -p "$XDG_DATA_HOME/velno"
printf '[HISCORE]\nDIALUP=360\n\n[BOARD]\nURL=http://127.0.0.1:%s\nNAME=Tester\n' "$PORT" \
    >"$XDG_DATA_HOME/velno/VELNO.INI"
ini=$XDG_DATA_HOME/velno/VELNO.INI
replay=$XDG_DATA_HOME/velno/replays/HIKARI-latest.vrp
outbox=$XDG_DATA_HOME/velno/outbox

echo "== a game goes to the board as it ends"
play_alone first 104
cat "$WORK/first.err"
score=$(replay_score "$replay")
[ -n "$score" ] || fail "no score in the kept replay"
# The player's game with a seed is that seed's game, as velno-sim plays it.
"$VELNO_SIM" --course 3 --seed 104 >"$WORK/seed.out" || fail "velno-sim --seed 104"
grep -q "^end ticks [0-9]* score $score " "$WORK/seed.out" ||
    fail "the game of seed 104 did not score $score"
grep -q "^HIKARI=$score\$" "$ini" || fail "the high score $score was not saved: $(cat "$ini")"
grep -q '^DIALUP=360$' "$ini" || fail "the DIALUP line was lost"
grep -q '^TOKEN=[A-Za-z0-9_-]\{43\}$' "$ini" || fail "no token kept: $(cat "$ini")"
token=$(sed -n 's/^TOKEN=//p' "$ini")
grep -q "the board: rank 1 on hikari (score $score)" "$WORK/first.err" || fail "no rank said"
json=$(board_json)
echo "$json"
grep -q "\"name\": \"Tester\", \"rank\": 1, \"score\": $score," <<<"$json" || fail "not on the board"
[ -z "$(ls -A "$outbox" 2>/dev/null)" ] || fail "the outbox kept $(ls "$outbox")"

echo "== the board down: the game is saved, its run waits in the outbox"
stop_board
sed -i 's/^HIKARI=.*/HIKARI=0/' "$ini"
play_alone second 556
cat "$WORK/second.err"
score2=$(replay_score "$replay")
grep -q "^HIKARI=$score2\$" "$ini" || fail "the high score $score2 was not saved with the board down"
waiting=$(ls "$outbox"/*-hikari-*.vrp)
[ "$(wc -l <<<"$waiting")" = 1 ] || fail "not one game in the outbox: $waiting"
cmp -s "$waiting" "$replay" || fail "the outbox's game is not the kept replay"
grep -q "^velno: 1 game waits in $outbox (cannot reach http://127.0.0.1:$PORT: " "$WORK/second.err" ||
    fail "no word of the waiting game"
[ "$(sed -n 's/^TOKEN=//p' "$ini")" = "$token" ] || fail "the token changed"

echo "== velno --submit with the board down keeps it, with the board up sends it"
rc=0
"$VELNO" --submit >"$WORK/submit-down.out" 2>"$WORK/submit-down.err" || rc=$?
cat "$WORK/submit-down.out"
[ $rc = 1 ] || fail "--submit with the board down: status $rc"
grep -q "not sent: cannot reach .*; it stays in the outbox" "$WORK/submit-down.out" ||
    fail "--submit said: $(cat "$WORK/submit-down.out")"
[ -f "$waiting" ] || fail "--submit lost the waiting game"
start_board "$PORT"
"$VELNO" --submit >"$WORK/submit.out" 2>"$WORK/submit.err" ||
    fail "--submit with the board up: $(cat "$WORK/submit.out")"
cat "$WORK/submit.out"
grep -q "^$(basename "$waiting"): rank [12] on hikari (score $score2)\$" "$WORK/submit.out" ||
    fail "--submit said: $(cat "$WORK/submit.out")"
[ -z "$(ls -A "$outbox")" ] || fail "the outbox kept $(ls "$outbox")"
json=$(board_json)
echo "$json"
# One name: its best run of the two is listed.
best=$((score > score2 ? score : score2))
grep -q "\"name\": \"Tester\", \"rank\": 1, \"score\": $best," <<<"$json" || fail "not on the board"
# Nothing waits now: --submit says so and succeeds.
"$VELNO" --submit >"$WORK/submit-empty.out" || fail "--submit with nothing to send failed"
grep -q "no game waits" "$WORK/submit-empty.out" || fail "--submit said: $(cat "$WORK/submit-empty.out")"

echo "all board end-to-end checks passed"
