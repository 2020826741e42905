#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game timer of VELNO.EXE under Wine, in a private Xvfb display and Wine
# prefix: the periods between the processed game ticks (mean, 99th
# percentile, maximum, and the share over 38 ms) over at least PLAY_SECONDS
# (default 60) of play. Games are played one after another, each agreed to on
# the dial-up course with the fire key held, until their ticks span
# PLAY_SECONDS; VELNO_TIMING=1 makes the game write its tick times at its end.
# The same figures as bench/shell/game_timing.sh gives for the Linux game,
# and the CPU share of the game's process during play.
#
# Usage: [PLAY_SECONDS=N] bench/win32/game_timing.sh [VELNO.EXE] [WORKDIR]
# (64-bit or 32-bit, each in a Wine prefix of its width)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "${1:-build-win32-x64/VELNO.EXE}")
work=${2:-$(dirname "$exe")/timing}
mkdir -p "$work"
work=$(realpath "$work")
music=$here/../../resources/VELNO.MID
PLAY_SECONDS=${PLAY_SECONDS:-60}

# The prefix of the executable's width: PE machine 0x8664 is x86-64.
pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
if [ "$(od -An -tx2 -j$((pe + 4)) -N2 "$exe" | tr -d ' ')" = 8664 ]; then
    winearch=win64
else
    winearch=win32
fi
# shellcheck source=../../shell/win32/tests/wine_session.sh
. "$here/../../shell/win32/tests/wine_session.sh"
wine_session_start >&2

# utime + stime of the game's own process. Wine's launcher (start.exe, the
# process started here) runs the game as a process of its own: the one whose
# command line is the game's Windows path.
exe_process() {  # exe_process FOLDER -> the pid of FOLDER/VELNO.EXE under Wine
    local want="Z:${1//\//\\}\\VELNO.EXE" p line
    for p in $(pgrep -x VELNO.EXE); do
        line=$(tr -d '\0' <"/proc/$p/cmdline" 2>/dev/null) || continue
        # The 32-bit loader keeps the command line it was given.
        if [ "$line" = "$want" ] ||
           { [ "$line" = ./VELNO.EXE ] && [ "$(readlink "/proc/$p/cwd")" = "$1" ]; }; then
            echo "$p"
            return 0
        fi
    done
    return 0
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$exe_pid/stat" 2>/dev/null || true; }
hz=$(getconf CLK_TCK)

times=$work/tick-times
: >"$times"
span_ms=0 games=0 cpu_used=0 cpu_ms=0
while [ "$span_ms" -lt $((PLAY_SECONDS * 1000)) ]; do
    dir=$work/game
    rm -rf "$dir" && mkdir -p "$dir"
    cp "$exe" "$dir/VELNO.EXE"
    cp "$music" "$dir/"
    (cd "$dir" && export VELNO_TIMING=1 && wine_ja ./VELNO.EXE) >"$dir/out.log" 2>"$dir/err.log" &
    game_pid=$!
    intro=$(wait_window '^模造MassPoster$' 90) && xdotool key --window "$intro" Return
    course=$(wait_window '^コース選択$' 20) && sleep 0.3 && xdotool key --window "$course" Return
    game=$(wait_window '^模造MassPoster - ' 20) || { echo "no game window" >&2; exit 1; }
    exe_pid=$(exe_process "$dir")
    xdotool keydown --window "$game" space
    # A dial-up game with the fire key held lasts a minute or so. The CPU time
    # the game's process used during play, sampled every second.
    deadline=$((SECONDS + 300))
    cpu0=$(cpu_ticks) t0=$(date +%s%3N) cpu1=$cpu0 t1=$t0
    while kill -0 "$game_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
        sleep 1
        c=$(cpu_ticks) && [ -n "$c" ] && { cpu1=$c; t1=$(date +%s%3N); }
    done
    cpu_used=$((cpu_used + cpu1 - cpu0)) cpu_ms=$((cpu_ms + t1 - t0))
    xdotool keyup --window "$game" space 2>/dev/null || true
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    line=$(grep -a '^velno: tick times' "$dir/err.log" | head -1 | tr -d '\r')
    [ -n "$line" ] || { echo "the game reported no tick times:" >&2; cat "$dir/err.log" >&2; exit 1; }
    grep -a '^velno: [0-9]* ticks processed' "$dir/err.log" | tr -d '\r' | sed 's/^/game: /'
    echo "${line#velno: tick times }" >>"$times"
    games=$((games + 1))
    span_ms=$(awk '{ d = $NF - $1; if (d < 0) d += 4294967296; s += d } END { print s + 0 }' "$times")
done

# Periods within each game, all games together.
awk '{
        for (i = 2; i <= NF; ++i) {
            d = $i - $(i - 1)
            if (d < 0) d += 4294967296  # the clock wrapped
            print d
        }
    }' "$times" | sort -n >"$work/periods"
awk -v games="$games" '
    { p[++n] = $1; sum += $1; if ($1 > 38) ++over }
    END {
        k = int((n * 99 + 99) / 100)
        printf "%d games, %.1f s of play, %d periods: mean %.2f ms, p99 %d ms, max %d ms, " \
               "%d over 38 ms (%.1f%%) (36 ms wanted)\n",
               games, sum / 1000, n, sum / n, p[k], p[n], over, 100 * over / n
    }' "$work/periods"
awk -v c="$cpu_used" -v hz="$hz" -v ms="$cpu_ms" \
    'BEGIN { if (ms > 0) printf "CPU of the game process over %.1f s of play: %.1f%% of one core\n", ms / 1000, 100 * c / hz / (ms / 1000) }'
