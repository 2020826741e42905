#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time and CPU use of the game window under a virtual X server.
#   - time from process start to the first painted frame of the game window
#     (the demo skips the dialogs; the game reports the wall-clock time of its
#     first present when VELNO_TIMING=1), median of RUNS starts;
#   - CPU time used over PLAY_SECONDS (default 60) of play (the built-in
#     player on the dial-up course, picture and sound to the dummy audio
#     device), as a share of one core, and the periods between the processed
#     game ticks: mean, 99th percentile, maximum and how many exceed 38 ms.
#
# Usage: [PLAY_SECONDS=N] bench/shell/game_timing.sh [VELNO] [RUNS]
set -euo pipefail
VELNO=$(realpath "${1:-build/shell/sdl/velno}")
RUNS=${2:-5}
RESOURCES=$(realpath "$(dirname "$0")/../../resources")

if [ -z "${VELNO_TIMING_INNER:-}" ]; then
    exec env VELNO_TIMING_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$VELNO" "$RUNS"
fi

cd "$RESOURCES"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_DATA_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_DATA_HOME"' EXIT

times=()
for _ in $(seq "$RUNS"); do
    log=$(mktemp)
    start=$(date +%s%3N)
    VELNO_TIMING=1 "$VELNO" --demo 2>"$log" &
    pid=$!
    for _ in $(seq 100); do grep -q 'first frame at' "$log" && break; sleep 0.05; done
    frame=$(sed -n 's/.*first frame at \([0-9]*\),.*/\1/p' "$log")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -f "$log"
    [ -n "$frame" ] || { echo "no first frame reported" >&2; exit 1; }
    times+=($((frame - start)))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(sed -n "$(( (RUNS + 1) / 2 ))p" <<<"$sorted")
echo "first painted frame after start: median ${median} ms (runs: ${times[*]} ms)"

playlog=$(mktemp)
PLAY_SECONDS=${PLAY_SECONDS:-60}
VELNO_TIMING=1 "$VELNO" --demo --course 0 2>"$playlog" &
pid=$!
sleep 3  # past start-up: measure play only
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu); t0=$(date +%s%3N)
sleep "$PLAY_SECONDS"
kill -0 "$pid" 2>/dev/null || { echo "the demo ended before $PLAY_SECONDS s of play" >&2; exit 1; }
after=$(cpu); t1=$(date +%s%3N)
kill "$pid"; wait "$pid" 2>/dev/null || true
awk -v c=$((after - before)) -v hz="$ticks" -v ms=$((t1 - t0)) \
    'BEGIN { printf "CPU over %.1f s of play: %.1f%% of one core\n", ms / 1000, 100 * c / hz / (ms / 1000) }'
sed -n 's/^velno: \(.*ticks processed.*\)/game timer: \1 (36 ms wanted)/p' "$playlog"
rm -f "$playlog"
