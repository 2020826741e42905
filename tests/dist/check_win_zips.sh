#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the two zips `make dist-win` writes for Windows players: each holds
# one folder with VELNO.EXE and velno-sim.exe (the build's own, of the zip's
# machine), VELNO.MID and README.TXT (UTF-8 with a byte order mark, CR LF line
# ends, Japanese and English, saying which zip suits which Windows and how to
# check a replay, and carrying the licence of LICENSE and the notices of the
# runtime parts linked into the programs), and nothing else; the archives test
# sound.
#
# usage: check_win_zips.sh DIST_DIR VERSION WIN64_BUILD WIN32_BUILD MUSIC
set -u
dist=$1 version=$2 build64=$3 build32=$4 music=$5
licence=$(sed 1,2d "$(dirname "$0")/../../LICENSE")   # from the copyright line on
[ -n "$licence" ] || { echo "FAIL cannot read LICENSE"; exit 1; }
work=$(mktemp -d /tmp/velno-dist-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

for pair in "win64:$build64:x86-64" "win32:$build32:80386"; do
    IFS=: read -r flavour build machine <<<"$pair"
    name=velno-$version-$flavour
    zip=$dist/$name.zip
    [ -f "$zip" ] || { fail "no $zip"; continue; }
    unzip -tq "$zip" >/dev/null || fail "$zip does not test sound"
    listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
    [ "$listing" = "$name/ $name/README.TXT $name/VELNO.EXE $name/VELNO.MID $name/velno-sim.exe " ] ||
        fail "$zip holds: $listing"
    unzip -q "$zip" -d "$work/$flavour"
    dir=$work/$flavour/$name
    for program in VELNO.EXE velno-sim.exe; do
        cmp -s "$dir/$program" "$build/$program" || fail "$zip: $program is not $build/$program"
        file -b "$dir/$program" 2>/dev/null | grep -q "$machine" || ! command -v file >/dev/null ||
            fail "$zip: $program is not for $machine"
    done
    cmp -s "$dir/VELNO.MID" "$music" || fail "$zip: VELNO.MID is not $music"
    readme=$dir/README.TXT
    [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$zip: no byte order mark"
    iconv -f UTF-8 -t UTF-16 "$readme" >/dev/null 2>&1 || fail "$zip: README.TXT is not UTF-8"
    [ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "$zip: not every line ends in CR LF"
    grep -q '遊び方' "$readme" || fail "$zip: no Japanese in README.TXT"
    grep -q 'How to play' "$readme" || fail "$zip: no English in README.TXT"
    # Which zip for which Windows, and how to watch and check a replay, in
    # both languages.
    grep -q "velno-.*-$flavour.zip" "$readme" || fail "$zip: README.TXT does not name the $flavour zip"
    [ "$(grep -c 'velno-sim.exe --replay' "$readme")" -ge 2 ] ||
        fail "$zip: README.TXT does not show the replay check in both languages"
    [ "$(grep -c 'VELNO.EXE --replay' "$readme")" -ge 2 ] ||
        fail "$zip: README.TXT does not show how to watch a replay in both languages"
    # The game's licence as LICENSE words it, and the notices of the mingw-w64
    # runtime (ZPL, gdtoa) and of GCC's runtime libraries linked into both programs.
    [[ $(tr -d '\r' <"$readme") == *"$licence"* ]] || fail "$zip: README.TXT does not hold the text of LICENSE"
    for notice in 'Zope Public License' 'Lucent Technologies' 'GCC Runtime Library Exception'; do
        grep -qF "$notice" "$readme" || fail "$zip: README.TXT does not name \"$notice\""
    done
    echo "ok   $zip ($(stat -c %s "$zip") bytes)"
done
[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
