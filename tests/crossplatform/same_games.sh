#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays the games of games.txt with velno-sim on Linux, on 64-bit and 32-bit
# Windows (under Wine) and on WebAssembly (under Node.js) and checks that
#   - each game's --dump output is byte for byte the same on all four;
#   - a replay recorded on each platform plays back on the other three to the
#     footer it recorded;
#   - the table still exercises what it is meant to (misfires, missiles).
# Wine and Node.js take long to start, so all Windows work runs in one Wine
# session (one cmd.exe batch in a 64-bit prefix, which runs the 32-bit
# program too) and the WebAssembly work in one Node.js process per stage
# (wasm_batch.mjs; tools/velno-sim-wasm has its own test).
#
# usage: same_games.sh NATIVE_SIM WIN64_SIM_EXE WIN32_SIM_EXE WASM_MODULE WORKDIR
set -uo pipefail
native=$(realpath "$1")
win64=$(realpath "$2")
win32=$(realpath "$3")
module=$(realpath "$4")
mkdir -p "$5"
workdir=$(realpath "$5")
here=$(cd "$(dirname "$0")" && pwd)
platforms="linux win64 win32 wasm"
# What the checks call each platform.
declare -A title=([linux]=Linux [win64]="64-bit Windows" [win32]="32-bit Windows" [wasm]=WebAssembly)
failures=0 checks=0

log() { echo "[$(date +%T)] $*"; }
now_ms() { date +%s%3N; }
since() { echo "$(( $(now_ms) - $1 )) ms"; }
check() {  # check DESCRIPTION COMMAND...
    local what=$1; shift
    checks=$((checks + 1))
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
for f in "$native" "$win64" "$win32" "$module"; do
    [ -e "$f" ] || { echo "FAIL missing $f"; exit 1; }
done

# A fresh folder for the run; every path below is relative to it, since the
# WebAssembly program sees only the current folder.
run=$workdir/run
rm -rf "$run"
mkdir -p "$run"/linux "$run"/win64 "$run"/win32 "$run"/wasm
cp "$here"/*.txt "$run"/
cp "$win64" "$run"/velno-sim64.exe
cp "$win32" "$run"/velno-sim32.exe
cd "$run"
names=() 
declare -A options
while read -r name rest; do
    case $name in ''|'#'*) continue ;; esac
    names+=("$name")
    options[$name]=$rest
done <"$here/games.txt"
echo "${#names[@]} games"

# Runs the lines "OUT ERR RC ARGS..." of a job file on Linux or WebAssembly.
run_jobs() {  # run_jobs linux|wasm JOBFILE
    if [ "$1" = wasm ]; then
        node --experimental-wasi-unstable-preview1 --no-warnings "$here/wasm_batch.mjs" \
            "$module" "$2"
        return
    fi
    local out err rc args
    while read -r out err rc args; do
        # shellcheck disable=SC2086
        "$native" $args >"$out" 2>"$err"
        echo $? >"$rc"
    done <"$2"
}

# Linux and WebAssembly: record every game with its dump.
for platform in linux wasm; do
    start=$(now_ms)
    for name in "${names[@]}"; do
        echo "$platform/$name.dump $platform/$name.err $platform/$name.rc" \
             "${options[$name]} --dump --record $platform/$name.vrp"
    done >"$platform-record.jobs"
    run_jobs "$platform" "$platform-record.jobs"
    log "$platform: recorded the games in $(since "$start")"
done

# Windows, in one Wine session: record every game with both programs, then
# play back the replays recorded on the other platforms. Now and then Wine's
# cmd fails to start a program at all (it says it cannot recognize the
# command, status 9009, and the program never ran): such a job is started
# once more, and a second such failure stays a failure.
job() {  # COMMAND RC_FILE
    echo "$1"
    echo "if %ERRORLEVEL% EQU 9009 $1"
    echo "echo %ERRORLEVEL% >$2"
}
{
    echo '@echo off'
    for bits in 64 32; do
        for name in "${names[@]}"; do
            job "velno-sim$bits.exe ${options[$name]} --dump --record win$bits\\$name.vrp >win$bits\\$name.dump 2>win$bits\\$name.err" \
                "win$bits\\$name.rc"
        done
    done
    for bits in 64 32; do
        for from in $platforms; do
            [ "$from" = "win$bits" ] && continue
            for name in "${names[@]}"; do
                job "velno-sim$bits.exe --replay $from\\$name.vrp >win$bits\\from-$from-$name.out 2>&1" \
                    "win$bits\\from-$from-$name.rc"
            done
        done
    done
} | sed 's/$/\r/' >jobs.bat
export WINEPREFIX=$workdir/wine-prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINESERVER WINELOADER DISPLAY
trap 'wineserver -k 2>/dev/null' EXIT
# A prefix made before 32-bit Wine was installed cannot run the 32-bit
# program: made anew once.
[ -f "$WINEPREFIX/.velno-wow64" ] || rm -rf "$WINEPREFIX"
start=$(now_ms)
if [ ! -d "$WINEPREFIX" ]; then
    log "creating the Wine prefix (once)"
    wine wineboot -i >wineboot.log 2>&1
    wineserver -w
    touch "$WINEPREFIX/.velno-wow64"
fi
wine cmd /c jobs.bat >wine.log 2>&1
log "windows: recorded the games and played the others' replays in $(since "$start")"

# Linux and WebAssembly play back the other platforms' replays.
start=$(now_ms)
for platform in linux wasm; do
    for from in $platforms; do
        [ "$from" = "$platform" ] && continue
        for name in "${names[@]}"; do
            out=$platform/from-$from-$name
            echo "$out.out $out.err $out.rc --replay $from/$name.vrp"
        done
    done >"$platform-replay.jobs"
    run_jobs "$platform" "$platform-replay.jobs"
done
log "linux, wasm: played the others' replays in $(since "$start")"

rc_of() { tr -d ' \r\n' <"$1" 2>/dev/null; }
end_line() { grep -a '^end ' "$1" 2>/dev/null | tr -d '\r'; }
for name in "${names[@]}"; do
    for platform in $platforms; do
        check "$name: plays on ${title[$platform]}" test "$(rc_of "$platform/$name.rc")" = 0
    done
    for platform in win64 win32 wasm; do
        check "$name: ${title[$platform]} dump is the Linux one" cmp -s linux/"$name".dump "$platform/$name".dump
    done
    expected=$(tail -1 linux/"$name".dump)
    for platform in $platforms; do
        for from in $platforms; do
            [ "$from" = "$platform" ] && continue
            out=$platform/from-$from-$name.out
            check "$name: ${title[$from]} replay plays back on ${title[$platform]} to its footer" \
                test "$(rc_of "$platform/from-$from-$name.rc")" = 0 -a "$(end_line "$out")" = "$expected"
        done
    done
done
for platform in win64 win32 wasm; do
    for name in "${names[@]}"; do
        if ! cmp -s linux/"$name".dump "$platform/$name".dump; then
            echo "first difference of $name, linux against $platform:"
            diff linux/"$name".dump "$platform/$name".dump | head -6
            cat "$platform/$name.err" 2>/dev/null | head -3
            break
        fi
    done
done

# What the table is for: misfires in the misfire games, many missiles and
# missile hits in the others.
misfires() { grep -c '^effect 149 ' linux/"$1".dump; }
missiles() { grep -c '^missile [0-9]* 1 ' linux/"$1".dump; }
for name in "${names[@]}"; do
    case $name in
        misfire-*) check "$name has misfires ($(misfires "$name"))" test "$(misfires "$name")" -ge 1 ;;
        *) check "$name has many missiles ($(missiles "$name") missile steps)" test "$(missiles "$name")" -ge 80 ;;
    esac
done

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
