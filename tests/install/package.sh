#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages: `make deb` builds them (timed), lintian finds no error
# and no warning, and the package velno, unpacked into a throwaway root, holds
# what an installed velno needs where Debian wants it, and runs. So does the
# package velno-board, the board's server with its systemd unit, which
# unpacked serves a board on a free port of 127.0.0.1 and plays back a game
# sent to it, and stops on SIGTERM. Run through xvfb-run.
#
# The package is never installed into this machine: no apt-get, no dpkg
# --install, the system's /usr and dpkg database stay as they are; make runs
# with DEPS=check, so a missing build dependency fails the test instead of
# being installed. The throwaway root is a temporary folder that `dpkg-deb
# -x` fills with the package's files: what dpkg would write installing it,
# as the package has no maintainer scripts, conffiles or triggers (checked
# below), which also makes a purge the removal of those files and nothing
# else. (velno-board's maintainer scripts are debhelper's, which enable and
# start its service; they are not run here.) The programs there run on this machine's libraries, each of which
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
board_deb=$src/build-deb/velno-board_${version}_$arch.deb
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
[ -f "$board_deb" ] || stop "no $board_deb"
passed "make deb in $(( (end - start) / 1000000 )) ms"

start=$(date +%s%N)
lint=$(lintian --fail-on error,warning "$changes" 2>&1) || fail "lintian: $lint"
end=$(date +%s%N)
! grep -Eq '^[EW]: ' <<<"$lint" || fail "lintian: $lint"
grep -qF "${board_deb##*/}" "$changes" || fail "the .changes does not list ${board_deb##*/}, lintian did not see it"
passed "lintian on both packages: no error, no warning ($(( (end - start) / 1000000 )) ms)"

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
[ "$(field Recommends)" = "timgm6mb-soundfont | sf3-soundfont-gm, fonts-dejavu-core" ] ||
    fail "Recommends: $(field Recommends)"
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
usr/share/locale/en/LC_MESSAGES/velno.mo 0644
usr/share/man/man6/velno-sim.6.gz 0644
usr/share/man/man6/velno.6.gz 0644
usr/share/metainfo/io.github.velno.metainfo.xml 0644"
actual=$(cd "$root" && find . ! -type d -printf '%P 0%m\n' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] || { fail "files: got"; echo "$actual" | sed 's/^/  /'; }
passed "files and modes under /usr"
! dpkg-deb -c "$deb" | grep -q 'velno-board' || fail "velno holds something of velno-board"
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

# Every library a program loads found on this machine and depended on by
# its package (Depends' package names one a line).
# usage: libraries_depended PROGRAM DEPENDED
libraries_depended() {
    local bin=$1 depended=$2 missing soname path package
    missing=$(ldd "$bin" | grep 'not found')
    [ -z "$missing" ] || fail "${bin##*/}: $missing"
    for soname in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldd "$bin" | awk -v l="$soname" '$1 == l {print $3}')
        package=$(owner "$path")
        [ -n "$package" ] && grep -qxF "$package" <<<"$depended" ||
            fail "${bin##*/} loads $soname (${package:-no package}), which Depends does not name"
    done
}

# The programs: every library they load found on this machine and depended
# on by the package; they run.
for program in velno velno-sim; do
    libraries_depended "$root/usr/games/$program" "$depended"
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

mark=$failures

# velno-board: its control part, with debhelper's maintainer scripts for
# the service and /etc/default/velno-board as a conffile.
board=$work/board
dpkg-deb -e "$board_deb" "$work/board-control" || stop "dpkg-deb -e velno-board"
members=$(ls "$work/board-control" | tr '\n' ' ')
[ "$members" = "conffiles control md5sums postinst postrm prerm " ] ||
    fail "velno-board control members: $members"
[ "$(cat "$work/board-control/conffiles")" = /etc/default/velno-board ] ||
    fail "velno-board conffiles: $(cat "$work/board-control/conffiles")"
grep -q 'deb-systemd-helper' "$work/board-control/postinst" || fail "velno-board postinst does not enable the service"
bfield() { dpkg-deb -f "$board_deb" "$1"; }
[ "$(bfield Package) $(bfield Version) $(bfield Architecture) $(bfield Section)" = "velno-board $version $arch net" ] ||
    fail "velno-board control: $(bfield Package) $(bfield Version) $(bfield Architecture) $(bfield Section)"
board_depended=$(bfield Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g')
passed "velno-board control: $version $arch in net, the service's maintainer scripts, one conffile"

# Its files: the program in /usr/bin, the unit where debhelper puts units
# (/lib or /usr/lib), the settings in /etc/default, the manual page.
mkdir "$board" && dpkg-deb -x "$board_deb" "$board" || stop "dpkg-deb -x velno-board"
unit=
for dir in lib usr/lib; do
    [ -f "$board/$dir/systemd/system/velno-board.service" ] && unit=$dir/systemd/system/velno-board.service
done
[ -n "$unit" ] || fail "velno-board: no velno-board.service"
expected="etc/default/velno-board 0644
$unit 0644
usr/bin/velno-board 0755
usr/share/doc/velno-board/changelog.gz 0644
usr/share/doc/velno-board/copyright 0644
usr/share/man/man1/velno-board.1.gz 0644"
actual=$(cd "$board" && find . ! -type d -printf '%P 0%m\n' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] || { fail "velno-board files: got"; echo "$actual" | sed 's/^/  /'; }
owners=$(dpkg-deb -c "$board_deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "velno-board entries not owned by root: $owners"
sums=$(cd "$board" && md5sum -c --quiet "$work/board-control/md5sums" 2>&1) || fail "velno-board md5sums: $sums"
for pair in "$unit:debian/velno-board.service" etc/default/velno-board:debian/velno-board.default; do
    cmp -s "$board/${pair%%:*}" "$src/${pair#*:}" || fail "${pair%%:*} differs from ${pair#*:}"
done
scdoc <"$src/docs/velno-board.1.scd" >"$work/velno-board.1" || fail "scdoc velno-board"
zcat "$board/usr/share/man/man1/velno-board.1.gz" | cmp -s - "$work/velno-board.1" ||
    fail "manual page velno-board.1 is not docs/velno-board.1.scd"
passed "velno-board files and modes: program, unit, settings, manual page"

# The unit as systemd reads it: systemd-analyze verify, on a copy that
# starts the unpacked program (verify wants the program to exist) and finds
# the unpacked manual page (Documentation=).
if command -v systemd-analyze >/dev/null; then
    mkdir "$work/unit"
    sed "s|/usr/bin/velno-board|$board/usr/bin/velno-board|g" "$board/$unit" >"$work/unit/velno-board.service"
    out=$(MANPATH=$board/usr/share/man systemd-analyze verify "$work/unit/velno-board.service" 2>&1)
    [ $? = 0 ] && [ -z "$out" ] || fail "systemd-analyze verify velno-board.service: $out"
    passed "systemd-analyze verify velno-board.service"
else
    echo "skip systemd-analyze verify velno-board.service: no systemd-analyze on this machine"
fi
# The unit starts the packaged program with the settings' address and database.
grep -qx 'ExecStart=/usr/bin/velno-board --listen ${LISTEN} --db ${DB} $OPTIONS' "$board/$unit" ||
    fail "ExecStart: $(grep ExecStart "$board/$unit")"
( set -a; . "$board/etc/default/velno-board"
  [ "$LISTEN $DB" = "127.0.0.1:8080 sqlite:/var/lib/velno-board/board.db" ] ) ||
    fail "/etc/default/velno-board: not 127.0.0.1:8080 and sqlite:/var/lib/velno-board/board.db"
grep -qx 'StateDirectory=velno-board' "$board/$unit" || fail "the unit's StateDirectory is not velno-board"

# The unpacked server: its libraries depended on; --version; on a free port
# of 127.0.0.1 with an SQLite file here it answers /healthz, takes a game
# of the unpacked velno-sim (played back by its verify workers, the program
# started again from where it lies) at the score velno-sim gives it, and
# stops on SIGTERM.
server=$board/usr/bin/velno-board
libraries_depended "$server" "$board_depended"
[ "$("$server" --version)" = "velno-board $version" ] || fail "velno-board --version: $("$server" --version 2>&1)"
game=$("$root/usr/games/velno-sim" --bot --course 0 --seed 7 --record "$work/run.vrp")
score=$(awk '{for (i = 1; i < NF; i++) if ($i == "score") print $(i + 1)}' <<<"$game")
"$server" --listen 127.0.0.1:0 --db "sqlite:$work/board.db" --verifiers 2 >"$work/server.log" 2>&1 &
pid=$!
url=
for _ in $(seq 100); do
    url=$(sed -n 's|.*listening on \(http://127\.0\.0\.1:[0-9]*\).*|\1|p' "$work/server.log")
    [ -n "$url" ] || ! kill -0 $pid 2>/dev/null && break
    sleep 0.1
done
if [ -z "$url" ]; then
    fail "velno-board did not start: $(cat "$work/server.log")"
    kill $pid 2>/dev/null
else
    answers=$(python3 - "$url" "$work/run.vrp" <<'PY'
import json, sys, urllib.request
url, replay = sys.argv[1], sys.argv[2]
with urllib.request.urlopen(url + "/healthz", timeout=30) as r:
    health = json.loads(r.read())
    print(r.status, health.get("status"), health.get("engine"))
request = urllib.request.Request(url + "/api/v1/runs?name=packaged", data=open(replay, "rb").read(),
    headers={"Authorization": "Bearer packaged-test-token-0123",
             "Content-Type": "application/octet-stream"})
try:
    with urllib.request.urlopen(request, timeout=60) as r:
        print(r.status, json.loads(r.read()).get("score"))
except urllib.error.HTTPError as e:
    print(e.code, e.read().decode())
PY
)
    [ "$(sed -n 1p <<<"$answers")" = "200 ok sqlite" ] ||
        fail "velno-board /healthz: $answers"
    [ -n "$score" ] && [ "$(sed -n 2p <<<"$answers")" = "201 $score" ] ||
        fail "velno-board did not take the game ($game): $answers"
    kill -TERM $pid
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
        fail "velno-board still runs 10 s after SIGTERM"
        kill -KILL $pid
    fi
    wait $pid; status=$?
    [ $status = 0 ] && grep -qx 'velno-board: stopped' "$work/server.log" ||
        fail "velno-board on SIGTERM: exit $status, $(cat "$work/server.log")"
fi
passed "velno-board: libraries depended on, --version, /healthz, a game taken, stops on SIGTERM"

[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
echo "package checks passed"
