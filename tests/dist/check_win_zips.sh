#!/usr/bin/env bash
# Checks the two zips `make dist-win` writes for Windows players: each holds
# one folder with VELNO.EXE (the build's own, of the right machine), VELNO.MID
# and README.TXT (UTF-8 with a byte order mark, CR LF line ends, Japanese and
# English), and nothing else; the archives test sound.
#
# usage: check_win_zips.sh DIST_DIR VERSION WIN64_EXE WIN32_EXE MUSIC
set -u
dist=$1 version=$2 exe64=$3 exe32=$4 music=$5
work=$(mktemp -d /tmp/velno-dist-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

for pair in "win64:$exe64:x86-64" "win32:$exe32:80386"; do
    IFS=: read -r flavour exe machine <<<"$pair"
    name=velno-$version-$flavour
    zip=$dist/$name.zip
    [ -f "$zip" ] || { fail "no $zip"; continue; }
    unzip -tq "$zip" >/dev/null || fail "$zip does not test sound"
    listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
    [ "$listing" = "$name/ $name/README.TXT $name/VELNO.EXE $name/VELNO.MID " ] ||
        fail "$zip holds: $listing"
    unzip -q "$zip" -d "$work/$flavour"
    dir=$work/$flavour/$name
    cmp -s "$dir/VELNO.EXE" "$exe" || fail "$zip: VELNO.EXE is not $exe"
    file -b "$dir/VELNO.EXE" 2>/dev/null | grep -q "$machine" || ! command -v file >/dev/null ||
        fail "$zip: VELNO.EXE is not for $machine"
    cmp -s "$dir/VELNO.MID" "$music" || fail "$zip: VELNO.MID is not $music"
    readme=$dir/README.TXT
    [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$zip: no byte order mark"
    iconv -f UTF-8 -t UTF-16 "$readme" >/dev/null 2>&1 || fail "$zip: README.TXT is not UTF-8"
    [ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "$zip: not every line ends in CR LF"
    grep -q '遊び方' "$readme" || fail "$zip: no Japanese in README.TXT"
    grep -q 'How to play' "$readme" || fail "$zip: no English in README.TXT"
    echo "ok   $zip ($(stat -c %s "$zip") bytes)"
done
[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
