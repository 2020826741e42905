#!/bin/sh
# SPDX-License-Identifier: MIT
# render_music.sh MIDI SOUNDFONT LOOP_FRAMES OUTPUT.ogg
#
# The music for players without a MIDI synthesiser (the browser): renders the
# tune with fluidsynth at 44100 Hz and encodes exactly one loop of it,
# LOOP_FRAMES sample frames, as Ogg Vorbis. The tune is rendered twice in a
# row and the second pass is kept: it starts with the release and reverb of
# the notes that ring past the loop point, as a player looping the file hears
# them, so the file loops with neither gap nor click.
set -eu
midi=$1 soundfont=$2 frames=$3 output=$4
for tool in fluidsynth oggenc; do
  command -v "$tool" >/dev/null || { echo "render_music.sh: $tool is missing" >&2; exit 1; }
done
[ -r "$midi" ] || { echo "render_music.sh: cannot read $midi" >&2; exit 1; }
[ -r "$soundfont" ] || { echo "render_music.sh: cannot read the soundfont $soundfont" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Raw 16-bit little-endian stereo; the synthesiser keeps its state between the
# two passes, so the first pass's tails carry on into the second.
fluidsynth -n -i -q -o player.reset-synth=0 -r 44100 -g 0.8 \
  -T raw -O s16 -E little -F "$work/twice.raw" "$soundfont" "$midi" "$midi" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; exit 1; }
bytes=$((frames * 4))
size=$(wc -c <"$work/twice.raw")
if [ "$size" -lt $((2 * bytes)) ]; then
  echo "render_music.sh: the tune rendered shorter than two loops of $frames frames" >&2
  exit 1
fi
tail -c +$((bytes + 1)) "$work/twice.raw" | head -c "$bytes" >"$work/loop.raw"
oggenc -Q -r -B 16 -C 2 -R 44100 -q 4 -o "$work/loop.ogg" "$work/loop.raw"
# Written beside the output and renamed, so a failed run leaves no half file.
cp "$work/loop.ogg" "$output.part"
mv "$output.part" "$output"
