#!/bin/sh
# SPDX-License-Identifier: MIT
# How fast velno-sim --video writes a 3-minute game, as a multiple of real
# time (the video's length over the export's wall-clock time), for each
# container at scales 1 and 2, with the CPU time and the file's size.
#
# bench/video/video_export.sh [VELNO_SIM] [WORK_DIR]
#   VELNO_SIM  default build/shell/sim/velno-sim
#   WORK_DIR   default a temporary folder, removed at the end
# TICKS=N changes the game's length (default 5000 ticks, 3 minutes);
# SCALES="1 2" and CONTAINERS="webm mp4 mkv" choose the rows.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
sim=$(realpath "${1:-$here/build/shell/sim/velno-sim}")
work=${2:-}
ticks=${TICKS:-5000}
scales=${SCALES:-1 2}
containers=${CONTAINERS:-webm mp4 mkv}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
cd "$work"
# The tune, as the game finds it: in the current folder.
[ -e VELNO.MID ] || ln -s "$here/resources/VELNO.MID" VELNO.MID
# A bot game on the dial-up course that lasts the whole $ticks ticks (the bot
# survives them with this seed), or is over sooner with another TICKS.
"$sim" --bot --course 0 --seed 8 --ticks "$ticks" --record game.vrp >end.txt
played=$(sed -n 's/^end ticks \([0-9]*\).*/\1/p' end.txt)
seconds=$(awk -v t="$played" 'BEGIN { printf "%.1f", (t + 1) * 0.036 }')
echo "a game of $played ticks: a video of $seconds s; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %5s %9s %9s %10s %9s\n' format scale "wall s" "CPU s" "x realtime" "MB"
for container in $containers; do
  for scale in $scales; do
    out=game-$scale.$container
    start=$(date +%s.%N)
    # The CPU time of the export: the children's user + system from /proc.
    cpu0=$(awk '{ print $16 + $17 }' /proc/$$/stat)
    "$sim" --replay game.vrp --video "$out" --video-scale "$scale" >/dev/null
    end=$(date +%s.%N)
    cpu1=$(awk '{ print $16 + $17 }' /proc/$$/stat)
    ticks_per_s=$(getconf CLK_TCK)
    size=$(stat -c %s "$out")
    awk -v c="$container" -v s="$scale" -v a="$start" -v b="$end" -v v="$seconds" \
        -v u0="$cpu0" -v u1="$cpu1" -v hz="$ticks_per_s" -v n="$size" 'BEGIN {
      w = b - a
      printf "%-6s %5d %9.2f %9.2f %10.1f %9.1f\n", c, s, w, (u1 - u0) / hz, v / w, n / 1e6
    }'
    rm -f "$out"
  done
done
