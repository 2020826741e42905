#!/bin/sh
# SPDX-License-Identifier: MIT
# velno-sim --lang: Japanese by default, English pictures with --lang en, the
# same game in either, and a clear refusal of any other language.
#   lang_screenshots.sh VELNO_SIM
set -u
sim=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
check() {  # check WHAT COMMAND...
    what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
game="--course 1 --seed 5 --ticks 60"
"$sim" $game --screenshot 50:default.png > default.out 2>&1
"$sim" $game --screenshot 50:ja.png --lang ja > ja.out 2>&1
"$sim" $game --lang en --screenshot 50:en.png > en.out 2>&1
check "the default is Japanese" cmp -s default.png ja.png
check "both pictures written" test -s en.png -a -s ja.png
check "English frames differ from the Japanese ones" sh -c '! cmp -s ja.png en.png'
check "the game is the same in either language" cmp -s ja.out en.out
"$sim" $game --lang fr --screenshot 50:fr.png > fr.out 2> fr.err
check "--lang fr is refused with status 2" test $? = 2
check "--lang fr: says why" grep -q -- "--lang needs ja or en" fr.err
check "--lang fr: no picture written" test ! -e fr.png
"$sim" $game --lang > none.out 2> none.err
check "--lang without a value is refused with status 2" test $? = 2
[ "$failures" = 0 ]
