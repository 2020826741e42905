#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: `make deb` builds it (timed), lintian finds no error and
# no warning, and the package, unpacked into a throwaway root, holds what an
# installed velno needs where Debian wants it, and runs. Run through xvfb-run.
#
# The package is never installed into this machine: no apt-get, no dpkg
# --install, the system's /usr and dpkg database stay as they are; make runs
# with DEPS=check, so a missing build dependency fails the test instead of
# being installed. The throwaway root is a temporary folder that `dpkg-deb
# -x` fills with the package's files: what dpkg would write installing it,
# as the package has no maintainer scripts, conffiles or triggers (checked
# below), which also makes a purge the removal of those files and nothing
# else. The programs there run on this machine's libraries, each of which
# the test finds named in Depends. Chosen over a debootstrap chroot, which
# would also install the dependencies from the archive but needs the network
# and minutes on every run, and over `dpkg --root` into an empty root, which
# adds only a database of its own (and --force-depends, the dependencies
# not being there) and runs nothing more.
#
# usage: package.sh SOURCE_DIR VERSION
set -u
src=$1 version=$2
arch=$(dpkg --print-architecture)
deb=$src/build-deb/velno_${version}_$arch.deb
changes=$src/build-deb/velno_${version}_$arch.changes
work=$(mktemp -d /tmp/velno-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0 mark=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }
# Says ok for the checks since the last one that passed or failed, if none failed.
passed() { [ $failures = $mark ] && ok "$*"; mark=$failures; }
stop() { echo "FAIL $*"; exit 1; }

unset MAKEFLAGS MFLAGS MAKELEVEL
start=$(date +%s%N)
make -s -C "$src" deb DEPS=check >"$work/log" 2>&1 || { tail -40 "$work/log"; stop "make deb"; }
end=$(date +%s%N)
[ -f "$deb" ] || stop "no $deb"
passed "make deb in $(( (end - start) / 1000000 )) ms"

start=$(date +%s%N)
lint=$(lintian --fail-on error,warning "$changes" 2>&1) || fail "lintian: $lint"
end=$(date +%s%N)
! grep -Eq '^[EW]: ' <<<"$lint" || fail "lintian: $lint"
passed "lintian: no error, no warning ($(( (end - start) / 1000000 )) ms)"

# The control part: the fields, and nothing that runs or stays at install
# or removal (no maintainer scripts, no conffiles, no triggers).
dpkg-deb -e "$deb" "$work/control" || stop "dpkg-deb -e"
members=$(ls "$work/control" | tr '\n' ' ')
[ "$members" = "control md5sums " ] || fail "control members: $members (only control and md5sums expected)"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package) $(field Version) $(field Architecture) $(field Section)" = "velno $version $arch games" ] ||
    fail "control: $(field Package) $(field Version) $(field Architecture) $(field Section)"
depends=$(field Depends)
# The package names in Depends, one a line (alternatives too, versions off).
depended=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')
for wanted in fonts-ipafont-gothic fonts-ipafont-mincho; do
    grep -qxF "$wanted" <<<"$depended" || fail "Depends lacks $wanted: $depends"
done
[ "$(field Recommends)" = "timgm6mb-soundfont | sf3-soundfont-gm" ] || fail "Recommends: $(field Recommends)"
passed "control: velno $version $arch in games, no maintainer scripts, conffiles or triggers"

# The files: where each lands, its owner and mode, its checksum.
mkdir "$root" && dpkg-deb -x "$deb" "$root" || stop "dpkg-deb -x"
expected="usr/games/velno 0755
usr/games/velno-sim 0755
usr/share/applications/velno.desktop 0644
usr/share/doc/velno/changelog.gz 0644
usr/share/doc/velno/copyright 0644
usr/share/games/velno/VELNO.MID 0644
usr/share/icons/hicolor/128x128/apps/velno.png 0644
usr/share/icons/hicolor/256x256/apps/velno.png 0644
usr/share/icons/hicolor/32x32/apps/velno.png 0644
usr/share/icons/hicolor/48x48/apps/velno.png 0644
usr/share/icons/hicolor/64x64/apps/velno.png 0644
usr/share/man/man6/velno-sim.6.gz 0644
usr/share/man/man6/velno.6.gz 0644
usr/share/metainfo/io.github.velno.metainfo.xml 0644"
actual=$(cd "$root" && find . ! -type d -printf '%P 0%m\n' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] || { fail "files: got"; echo "$actual" | sed 's/^/  /'; }
passed "files and modes under /usr"
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "entries not owned by root: $owners"
sums=$(cd "$root" && md5sum -c --quiet "$work/control/md5sums" 2>&1) || fail "md5sums: $sums"
[ "$(wc -l <"$work/control/md5sums")" = "$(wc -l <<<"$expected")" ] || fail "md5sums does not list every file"
passed "owned by root, md5sums match"

# The same desktop entry, metainfo, tune and manual pages as the source tree
# (the manual pages as scdoc writes them, dated by debian/changelog as in
# the package's build), and icons of their sizes.
for pair in applications/velno.desktop:data/velno.desktop \
            metainfo/io.github.velno.metainfo.xml:data/io.github.velno.metainfo.xml \
            games/velno/VELNO.MID:resources/VELNO.MID; do
    cmp -s "$root/usr/share/${pair%%:*}" "$src/${pair#*:}" || fail "${pair%%:*} differs from ${pair#*:}"
done
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$src/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
for page in velno velno-sim; do
    scdoc <"$src/docs/$page.6.scd" >"$work/$page.6" || fail "scdoc $page"
    zcat "$root/usr/share/man/man6/$page.6.gz" | cmp -s - "$work/$page.6" ||
        fail "manual page $page.6 is not docs/$page.6.scd"
done
for size in 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/velno.png
    [ "$(identify -format %wx%h "$png" 2>&1)" = "${size}x$size" ] || fail "icon $size: $(identify "$png" 2>&1)"
done
passed "desktop entry, metainfo, tune, manual pages, icons"

# The package that holds a library file, by the path the loader found or
# the file it leads to, in /lib or /usr/lib (merged /usr).
owner() {
    local candidate
    for candidate in "$1" "$(readlink -f "$1")" "${1/#\/lib\//\/usr\/lib\/}" "${1/#\/usr\/lib\//\/lib\/}"; do
        dpkg -S "$candidate" 2>/dev/null | sed -n '1s/[:,].*//p' | grep . && return
    done
}

# The programs: every library they load found on this machine and depended
# on by the package; they run.
for program in velno velno-sim; do
    bin=$root/usr/games/$program
    missing=$(ldd "$bin" | grep 'not found')
    [ -z "$missing" ] || fail "$program: $missing"
    for soname in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldd "$bin" | awk -v l="$soname" '$1 == l {print $3}')
        package=$(owner "$path")
        [ -n "$package" ] && grep -qxF "$package" <<<"$depended" ||
            fail "$program loads $soname (${package:-no package}), which Depends does not name"
    done
done
[ "$("$root/usr/games/velno" --version)" = "velno $version" ] || fail "velno --version"
[ "$("$root/usr/games/velno-sim" --version)" = "velno-sim $version" ] || fail "velno-sim --version"
line=$("$root/usr/games/velno-sim" --bot --course 3 --seed 1 --ticks 300 --check)
[[ $line == "end ticks 300 "* ]] || fail "velno-sim --bot: $line"
passed "programs: their libraries depended on, --version, a bot game"

# The demo, started from $HOME as a menu starts it, plays the package's tune
# (found beside games/, as /usr/games/velno finds /usr/share/games/velno).
# The screenshot stays in build-deb/ to be looked at.
"$(dirname "$0")/demo_elsewhere.sh" "$root/usr/games/velno" "$root/usr/share/games/velno/VELNO.MID" \
    "$src/build-deb/package-demo.png" || fail "demo of the unpacked game"

[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
echo "package checks passed"
