#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Replays and input scripts that are not files of the game: /dev/zero, a
# folder, a FIFO without a writer, a file far over the size cap. velno-sim
# (--replay, --input) and velno (--replay) refuse each at once, before
# reading it, with one line naming the file and the reason and exit status 2,
# in a process whose address space is capped at 1 GiB.
#
# Usage: bad_inputs.sh VELNO_SIM VELNO
set -euo pipefail

VELNO_SIM=$1
VELNO=$2
WORK=$(mktemp -d /tmp/velno-inputs-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir "$WORK/folder"
mkfifo "$WORK/fifo"
truncate -s 2G "$WORK/huge"

check() {  # check PATH REASON COMMAND...
    local path=$1 reason=$2
    shift 2
    local rc=0
    (ulimit -v 1048576; exec timeout 10 "$@") >"$WORK/out" 2>"$WORK/err" || rc=$?
    [ $rc = 2 ] || fail "$* gave status $rc: $(head -c 300 "$WORK/err")"
    [ "$(wc -l <"$WORK/err")" = 1 ] || fail "$*: $(head -c 600 "$WORK/err")"
    grep -qF "$path" "$WORK/err" || fail "$*: the file is not named: $(cat "$WORK/err")"
    grep -qF "$reason" "$WORK/err" || fail "$*: not '$reason': $(cat "$WORK/err")"
}

for case in "/dev/zero|a character device" "$WORK/folder|a folder" "$WORK/fifo|a FIFO" \
            "$WORK/huge|larger than the 16 MiB limit"; do
    path=${case%%|*}
    reason=${case#*|}
    echo "== $path"
    check "$path" "$reason" "$VELNO_SIM" --replay "$path"
    check "$path" "$reason" "$VELNO_SIM" --course 0 --seed 1 --input "$path"
    check "$path" "$reason" "$VELNO" --replay "$path"
done
echo "all bad inputs refused"
