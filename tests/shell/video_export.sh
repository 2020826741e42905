#!/bin/sh
# SPDX-License-Identifier: MIT
# velno-sim --video, checked with Debian's ffmpeg and ffprobe: the lossless
# .mkv gives back exactly the screenshots' pixels at the ticks they are taken
# (at scale 1 and 2), lasts one 36 ms frame per picture with as much sound,
# and the sound is not silent; --from/--to cut it; .webm and .mp4 have their
# codecs; bad arguments, unwritable outputs and an interrupted export leave
# no file behind.
#
# video_export.sh VELNO_SIM VELNO.MID WORK_DIR
set -eu
sim=$1 midi=$2 work=$3
rm -rf "$work"
mkdir -p "$work/out"
cd "$work"
# The tune is looked for in the current folder first.
ln -s "$midi" VELNO.MID
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# 200 ticks of a game with no input: frames 0 to 200, 201 x 36 ms = 7.236 s.
"$sim" --course 3 --seed 104 --ticks 200 --record game.vrp >/dev/null
ticks=200
frames=$((ticks + 1))

probe() {  # FILE ENTRIES: one value per line
  ffprobe -v error -show_entries "$2" -of default=noprint_wrappers=1:nokey=1 "$1"
}
# The raw RGB bytes of frame N of a video.
frame_rgb() {  # VIDEO N OUT
  ffmpeg -v error -y -i "$1" -map 0:v -vf "select=eq(n\,$2)" -frames:v 1 -f rawvideo \
    -pix_fmt rgb24 "$3"
}
# The raw RGB bytes of a PNG, scaled up by nearest neighbour.
png_rgb() {  # PNG SCALE OUT
  ffmpeg -v error -y -i "$1" -vf "scale=iw*$2:ih*$2:flags=neighbor" -f rawvideo \
    -pix_fmt rgb24 "$3"
}
near() {  # A B TOLERANCE: |A - B| <= TOLERANCE
  awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'
}

# --- The lossless video against the screenshots, scale 1 and 2.
for scale in 1 2; do
  video=out/game$scale.mkv
  "$sim" --replay game.vrp --video "$video" --video-scale $scale >/dev/null 2>err.txt ||
    { cat err.txt >&2; fail "scale $scale: the export failed"; continue; }
  if grep -q . err.txt; then fail "scale $scale: unexpected messages: $(cat err.txt)"; fi
  streams=$(probe "$video" stream=codec_name,width,height,pix_fmt | tr '\n' ' ')
  want="ffv1 $((620 * scale)) $((440 * scale)) bgr0 flac "
  [ "$streams" = "$want" ] || fail "scale $scale: streams '$streams', not '$want'"
  count=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames \
    -of default=noprint_wrappers=1:nokey=1 "$video")
  [ "$count" = $frames ] || fail "scale $scale: $count frames, not $frames"
  duration=$(probe "$video" format=duration)
  near "$duration" "$(awk -v n=$frames 'BEGIN { print n * 0.036 }')" 0.036 ||
    fail "scale $scale: lasts $duration s, not $frames x 36 ms"
  # The sound: exactly as many 48 kHz samples as the pictures last.
  samples=$(($(ffmpeg -v error -i "$video" -map 0:a -f s16le -ac 2 - | wc -c) / 4))
  [ "$samples" = $((frames * 1728)) ] ||
    fail "scale $scale: $samples samples of sound, not $((frames * 1728))"
  for tick in 0 1 97 $ticks; do
    "$sim" --replay game.vrp --screenshot "$tick:shot.png" >/dev/null
    frame_rgb "$video" "$tick" frame.rgb
    png_rgb shot.png $scale shot.rgb
    cmp -s frame.rgb shot.rgb ||
      fail "scale $scale: frame $tick differs from the screenshot after tick $tick"
  done
done

# The sound is not silent (the tune plays under the effects).
mean=$(ffmpeg -hide_banner -i out/game1.mkv -map 0:a -af volumedetect -f null - 2>&1 |
  sed -n 's/.*mean_volume: \(-*[0-9.]*\) dB.*/\1/p')
echo "mean volume of the sound: $mean dB"
[ -n "$mean" ] && near "$mean" -25 20 || fail "the sound's mean volume is $mean dB"

# --- --from/--to: frames 50 to 119, 70 x 36 ms.
"$sim" --replay game.vrp --video out/cut.mkv --video-scale 1 --from 50 --to 120 >/dev/null
count=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames \
  -of default=noprint_wrappers=1:nokey=1 out/cut.mkv)
[ "$count" = 70 ] || fail "--from 50 --to 120: $count frames, not 70"
samples=$(($(ffmpeg -v error -i out/cut.mkv -map 0:a -f s16le -ac 2 - | wc -c) / 4))
[ "$samples" = $((70 * 1728)) ] || fail "--from 50 --to 120: $samples samples, not $((70 * 1728))"
start=$(probe out/cut.mkv format=start_time)
near "$start" 0 0.001 || fail "--from 50: the file starts at $start s, not 0"
for pair in 0:50 69:119; do
  "$sim" --replay game.vrp --screenshot "${pair#*:}:shot.png" >/dev/null
  frame_rgb out/cut.mkv "${pair%:*}" frame.rgb
  png_rgb shot.png 1 shot.rgb
  cmp -s frame.rgb shot.rgb || fail "--from 50: frame ${pair%:*} is not the picture after tick ${pair#*:}"
done
# The tune is at its place: the cut's sound is the whole video's from 50 x 36 ms on.
ffmpeg -v error -y -i out/game1.mkv -map 0:a -f s16le all.pcm
tail -c +$((50 * 1728 * 4 + 1)) all.pcm | head -c $((70 * 1728 * 4)) >whole.pcm
ffmpeg -v error -i out/cut.mkv -map 0:a -f s16le - >cut.pcm
cmp -s whole.pcm cut.pcm || fail "--from 50: the sound differs from the whole game's at 1.8 s"

# --- The lossy containers: their codecs and length.
for case in webm:vp9:opus mp4:h264:aac; do
  ext=${case%%:*} codecs=${case#*:}
  "$sim" --replay game.vrp --video "out/game.$ext" --video-scale 1 >/dev/null 2>err.txt ||
    { cat err.txt >&2; fail ".$ext: the export failed"; continue; }
  got=$(probe "out/game.$ext" stream=codec_name | tr '\n' ':')
  [ "$got" = "$codecs:" ] || fail ".$ext: codecs '$got', not '$codecs'"
  duration=$(probe "out/game.$ext" format=duration)
  near "$duration" 7.236 0.08 || fail ".$ext: lasts $duration s, not about 7.236 s"
done

# --- Without the tune: a line says so, and the video still has its sound track.
# (A copy of the program, away from the tune the build puts beside it.)
mkdir -p silent/bin
cp "$sim" silent/bin/velno-sim
(cd silent && bin/velno-sim --replay ../game.vrp --video quiet.mkv --video-scale 1 >/dev/null 2>err.txt) ||
  fail "without the tune: the export failed"
grep -q "no VELNO.MID found; the video has no music" silent/err.txt ||
  fail "without the tune: no message ($(cat silent/err.txt))"
[ "$(probe silent/quiet.mkv stream=codec_name | tr '\n' ' ')" = "ffv1 flac " ] ||
  fail "without the tune: not a video with a sound track"

# --- Refused: the message, a non-zero status, nothing written.
touch out/plain-file
chmod_dir=readonly
mkdir -p "$chmod_dir" && chmod 555 "$chmod_dir"
check_refused() {  # PATTERN ARGS...
  pattern=$1
  shift
  before=$(ls -A out . "$chmod_dir" | md5sum)
  status=0
  "$sim" "$@" >/dev/null 2>err.txt || status=$?
  if [ $status -eq 0 ]; then
    fail "accepted: $*"
  elif ! grep -q -- "$pattern" err.txt; then
    fail "$*: no '$pattern' in: $(head -3 err.txt)"
  fi
  [ "$before" = "$(ls -A out . "$chmod_dir" | md5sum)" ] || fail "$*: left a file behind"
}
check_refused "the extension names the format" --replay game.vrp --video out/x.avi
check_refused "the extension names the format" --replay game.vrp --video out/webm
check_refused "--video needs --replay" --course 3 --seed 1 --video out/x.webm
check_refused "--video needs a file" --replay game.vrp --video
check_refused "not a number from 1 to 8" --replay game.vrp --video out/x.webm --video-scale 0
check_refused "not a number from 0 to 8" --replay game.vrp --video out/x.webm --video-scale 9
check_refused "must come before --to" --replay game.vrp --video out/x.webm --from 10 --to 10
check_refused "must come before --to" --replay game.vrp --video out/x.webm --from 30 --to 20
check_refused "the replay has 200 ticks" --replay game.vrp --video out/x.webm --from 201
check_refused "the replay has 200 ticks" --replay game.vrp --video out/x.webm --to 202
check_refused "go with --video" --replay game.vrp --from 3
check_refused "go with --video" --replay game.vrp --video-scale 3
check_refused "cannot write 'out/none/x.webm'" --replay game.vrp --video out/none/x.webm
check_refused "cannot write 'out/plain-file/x.mkv'" --replay game.vrp --video out/plain-file/x.mkv
# (root writes into a read-only folder all the same)
if [ "$(id -u)" != 0 ]; then
  check_refused "cannot write '$chmod_dir/x.webm'" --replay game.vrp --video "$chmod_dir/x.webm"
fi
chmod 755 "$chmod_dir"

# --- Interrupted: SIGINT and SIGTERM remove the file being written.
"$sim" --course 2 --seed 7 --bot --ticks 3000 --record long.vrp >/dev/null
for signal in INT TERM; do
  rm -rf stop && mkdir stop
  "$sim" --replay long.vrp --video stop/long.mkv --video-scale 4 >/dev/null 2>&1 &
  pid=$!
  # Until the file being written is there (then well within the export).
  i=0
  while [ $i -lt 100 ] && [ -z "$(ls -A stop)" ]; do sleep 0.1; i=$((i + 1)); done
  sleep 0.3
  kill -$signal $pid
  status=0
  wait $pid || status=$?
  [ $status -ne 0 ] || fail "SIG$signal: the export did not stop"
  [ -z "$(ls -A stop)" ] || fail "SIG$signal: left $(ls -A stop)"
done

# --- On a terminal, a progress line, ending with the last tick and a newline
# (on a file there is none: the exports above wrote nothing to stderr).
if command -v script >/dev/null; then
  script -qec "'$sim' --replay game.vrp --video out/tty.webm --video-scale 1" /dev/null \
    >tty.txt 2>&1 || fail "on a terminal: the export failed"
  tr '\r' '\n' <tty.txt | grep -q "^velno-sim: out/tty.webm: tick $ticks/$ticks (100%)$" ||
    fail "on a terminal: no progress line to the end in: $(tr '\r' '|' <tty.txt)"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "all video checks passed"
