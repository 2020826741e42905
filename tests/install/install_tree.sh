#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make install DESTDIR=...` lays out the tree as a Debian-style game: the
# programs in games/, the music in share/games/velno/, a valid desktop entry
# and AppStream metainfo, hicolor icons at 32, 48, 64, 128 and 256 pixels
# scaled from the 32-pixel icon without blending, and two manual pages; the
# installed programs tell their version, and the game, started from another
# folder, finds its installed tune (and the build's own program the copy
# beside it). A build with the board's server installs it in bin/ too, with
# its manual page, and the installed server tells its version. Run through
# xvfb-run.
#
# usage: install_tree.sh SOURCE_DIR BUILD_DIR PREFIX VERSION BOARD
# (BOARD: "board" when the build has velno-board, else "no-board")
set -u
src=$1 build=$2 prefix=$3 version=$4 board=$5
stage=$(mktemp -d /tmp/velno-install-XXXXXX)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

# DEPS=check: a missing package fails the test, which installs nothing.
unset MAKEFLAGS MFLAGS MAKELEVEL
make -s -C "$src" install BUILD="$build" DESTDIR="$stage" PREFIX="$prefix" DEPS=check >"$stage.log" 2>&1 ||
    { cat "$stage.log"; rm -f "$stage.log"; echo "FAIL make install"; exit 1; }
rm -f "$stage.log"
root=$stage$prefix

expected="games/velno
games/velno-sim
share/applications/velno.desktop
share/games/velno/VELNO.MID
share/icons/hicolor/128x128/apps/velno.png
share/icons/hicolor/256x256/apps/velno.png
share/icons/hicolor/32x32/apps/velno.png
share/icons/hicolor/48x48/apps/velno.png
share/icons/hicolor/64x64/apps/velno.png
share/locale/en/LC_MESSAGES/velno.mo
share/man/man6/velno-sim.6
share/man/man6/velno.6
share/metainfo/io.github.velno.metainfo.xml"
if [ "$board" = board ]; then
    expected+="
bin/velno-board
share/man/man1/velno-board.1"
fi
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
extra=$(find "$stage" -type f | grep -v "^$root/" || true)
if [ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] && [ -z "$extra" ]; then
    ok "layout under $prefix"
else
    fail "layout: got"; echo "$actual" | sed 's/^/  /'
fi
[ -x "$root/games/velno" ] && [ -x "$root/games/velno-sim" ] || fail "programs not executable"
cmp -s "$root/share/games/velno/VELNO.MID" "$src/resources/VELNO.MID" || fail "VELNO.MID differs"
msgunfmt "$root/share/locale/en/LC_MESSAGES/velno.mo" | grep -qx 'msgstr "Knockoff MassPoster"' ||
    fail "the installed catalogue is not the English one"

out=$(desktop-file-validate "$root/share/applications/velno.desktop" 2>&1)
[ $? = 0 ] && [ -z "$out" ] && ok "desktop-file-validate" || fail "desktop-file-validate: $out"
grep -qx 'StartupWMClass=velno' "$root/share/applications/velno.desktop" || fail "StartupWMClass is not velno"
out=$(appstreamcli validate --no-net --pedantic "$root/share/metainfo/io.github.velno.metainfo.xml" 2>&1)
if [ $? = 0 ] && ! grep -Eq '^[EW]: ' <<<"$out"; then ok "appstreamcli validate: no error, no warning"; else fail "appstreamcli: $out"; fi

# Icons: each of its size, no colour that the 32-pixel icon lacks (nothing
# blended), and sampling the 64-pixel one back gives the 32-pixel one.
icons=$root/share/icons/hicolor
colours32=$(convert "$icons/32x32/apps/velno.png" -format %k info:)
for size in 32 48 64 128 256; do
    png=$icons/${size}x$size/apps/velno.png
    [ "$(identify -format %wx%h "$png")" = "${size}x$size" ] || fail "icon $size: $(identify "$png")"
    [ "$(convert "$png" -format %k info:)" = "$colours32" ] || fail "icon $size has blended colours"
done
convert "$icons/64x64/apps/velno.png" -sample 32x32 "$stage/sampled.png"
diff=$(compare -metric AE "$icons/32x32/apps/velno.png" "$stage/sampled.png" null: 2>&1)
rm -f "$stage/sampled.png"
[ "$diff" = 0 ] && ok "icons at 32, 48, 64, 128, 256 without blending" || fail "icon 64 is not icon 32 doubled ($diff)"

for page in velno velno-sim; do
    grep -q "^\.TH \"$page\" \"6\"" "$root/share/man/man6/$page.6" || fail "manual page $page"
done
[ "$("$root/games/velno" --version)" = "velno $version" ] || fail "velno --version"
[ "$("$root/games/velno-sim" --version)" = "velno-sim $version" ] || fail "velno-sim --version"
if [ "$board" = board ]; then
    grep -q '^\.TH "velno-board" "1"' "$root/share/man/man1/velno-board.1" || fail "manual page velno-board"
    [ "$("$root/bin/velno-board" --version)" = "velno-board $version" ] || fail "velno-board --version"
fi
ok "manual pages, --version"

# The staged tree finds its own tune, through the folder beside games/.
# The screenshot stays in the build folder to be looked at.
"$(dirname "$0")/demo_elsewhere.sh" "$root/games/velno" "$root/share/games/velno/VELNO.MID" \
    "$build/install-demo.png" || failures=$((failures + 1))
# Uninstalled, the build's program finds the copy the build put beside it
# (unless a game installed under the same prefix comes first).
if [ ! -e "$prefix/share/games/velno/VELNO.MID" ]; then
    "$(dirname "$0")/demo_elsewhere.sh" "$build/shell/sdl/velno" "$build/shell/sdl/VELNO.MID" \
        "$build/build-tree-demo.png" || failures=$((failures + 1))
fi
[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
echo "install tree checks passed"
