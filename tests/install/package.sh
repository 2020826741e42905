#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: `make deb` builds it (timed), lintian finds no error and
# no warning, and, where this runs as root and velno is not installed
# already, it is installed with apt, run (--version, and the demo started
# from $HOME under a virtual X server, playing the installed tune) and
# purged again. Run through xvfb-run.
#
# usage: package.sh SOURCE_DIR VERSION
set -u
src=$1 version=$2
arch=$(dpkg --print-architecture)
deb=$src/build-deb/velno_${version}_$arch.deb
changes=$src/build-deb/velno_${version}_$arch.changes
log=$(mktemp /tmp/velno-deb-XXXXXX.log)
trap 'rm -f "$log"' EXIT
fail() { echo "FAIL $*"; exit 1; }
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -q -y "$@"; }

unset MAKEFLAGS MFLAGS MAKELEVEL
start=$(date +%s%N)
make -s -C "$src" deb >"$log" 2>&1 || { tail -40 "$log"; fail "make deb"; }
end=$(date +%s%N)
[ -f "$deb" ] || fail "no $deb"
echo "ok   make deb in $(( (end - start) / 1000000 )) ms"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print "       " $3, $6}'

start=$(date +%s%N)
lint=$(lintian --fail-on error,warning "$changes" 2>&1) || fail "lintian: $lint"
end=$(date +%s%N)
! grep -Eq '^[EW]: ' <<<"$lint" || fail "lintian: $lint"
echo "ok   lintian: no error, no warning ($(( (end - start) / 1000000 )) ms)"

if [ "$(id -u)" != 0 ]; then
    echo "skip installing: not root"
    exit 0
fi
if dpkg-query -W -f='${Status}' velno 2>/dev/null | grep -q 'ok installed'; then
    echo "skip installing: a velno package is installed already, and is left alone"
    exit 0
fi
trap 'apt_get purge velno >/dev/null 2>&1; rm -f "$log"' EXIT
apt_get install "$deb" >"$log" 2>&1 || { cat "$log"; fail "apt-get install $deb"; }
echo "ok   installed"
[ "$(/usr/games/velno --version)" = "velno $version" ] || fail "installed velno --version"
[ "$(/usr/games/velno-sim --version)" = "velno-sim $version" ] || fail "installed velno-sim --version"
echo "ok   --version of both programs"
# The screenshot stays in build-deb/ to be looked at.
"$(dirname "$0")/demo_elsewhere.sh" /usr/games/velno /usr/share/games/velno/VELNO.MID \
    "$src/build-deb/installed-demo.png" || fail "demo of the installed game"
apt_get purge velno >"$log" 2>&1 || { cat "$log"; fail "apt-get purge velno"; }
[ ! -e /usr/games/velno ] && [ ! -e /usr/share/games/velno ] || fail "files left after purge"
echo "ok   purged"
echo "package checks passed"
