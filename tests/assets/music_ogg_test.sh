#!/bin/sh
# SPDX-License-Identifier: MIT
# music_ogg_test.sh VELNO.ogg FRAMES: the browser's music decodes to exactly
# FRAMES stereo sample frames at 44100 Hz, and its end runs into its start as
# smoothly as the music runs anywhere else (no click where it loops): the
# step from the last frame to the first is below the 99th percentile of the
# steps between neighbouring frames.
set -eu
ogg=$1 frames=$2
info=$(ogginfo "$ogg")
echo "$info" | grep -q 'Rate: 44100' || { echo "not 44100 Hz"; exit 1; }
echo "$info" | grep -q 'Channels: 2' || { echo "not stereo"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
oggdec -Q -R -o "$work/music.raw" "$ogg"
size=$(wc -c <"$work/music.raw")
if [ "$size" -ne $((frames * 4)) ]; then
  echo "decodes to $((size / 4)) frames, not $frames"
  exit 1
fi
od -A n -v -t d2 -w4 "$work/music.raw" | awk -v n="$frames" '
  function abs(v) { return v < 0 ? -v : v }
  NR == 1 { firstL = $1; firstR = $2 }
  NR > 1 { step = abs($1 - lastL) + abs($2 - lastR); count[step > 4095 ? 4095 : step]++ }
  { lastL = $1; lastR = $2 }
  END {
    seam = abs(firstL - lastL) + abs(firstR - lastR)
    above = 0
    for (s = seam; s <= 4095; s++) above += count[s]
    printf "loop seam step %d; %d of %d steps are as large or larger\n", seam, above, n - 1
    exit (above * 100 >= n ? 0 : 1)
  }'
