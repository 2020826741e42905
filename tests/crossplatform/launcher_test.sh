#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/velno-sim-wasm: the WebAssembly velno-sim behaves as the native one
# for arguments, files in the current folder, output and exit status.
#
# usage: launcher_test.sh LAUNCHER WASM_MODULE NATIVE_SIM WORKDIR
set -uo pipefail
launcher=$(realpath "$1")
export VELNO_SIM_WASM=$(realpath "$2")
native=$(realpath "$3")
rm -rf "$4"
mkdir -p "$4"
cd "$4" || exit 1
failures=0 checks=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1; shift
    checks=$((checks + 1))
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
both() {  # both NAME ARGS...: runs native and wasm, keeping output and status
    local name=$1; shift
    "$native" "$@" >"native-$name.out" 2>"native-$name.err"
    echo $? >"native-$name.rc"
    "$launcher" "$@" >"wasm-$name.out" 2>"wasm-$name.err"
    echo $? >"wasm-$name.rc"
}
same() {  # same NAME: identical output, errors and status
    cmp -s "native-$1.out" "wasm-$1.out" && cmp -s "native-$1.err" "wasm-$1.err" &&
        cmp -s "native-$1.rc" "wasm-$1.rc"
}
status() { cat "wasm-$1.rc"; }

both help --help
check "--help: same text, status 0" same help
check "--help: status 0" test "$(status help)" = 0

both unknown --course 1 --frobnicate
check "unknown option: same message and status" same unknown
check "unknown option: status 2" test "$(status unknown)" = 2

printf '30 R\n20 F\n' >script.txt
both scripted --course 2 --seed 9 --input script.txt --ticks 200
check "input script read from the current folder" same scripted

both record-native --course 1 --seed 4 --bot --ticks 400 --record native.vrp
"$launcher" --course 1 --seed 4 --bot --ticks 400 --record wasm.vrp >/dev/null 2>&1
echo $? >wasm-record.rc
check "replay written into the current folder" test "$(status record)" = 0 -a -s wasm.vrp
check "the same replay bytes as the native build" cmp -s native.vrp wasm.vrp

# A replay whose footer does not match: status 1 and the first differing figure.
python3 - <<'EOF'
import struct, zlib
b = bytearray(open('native.vrp', 'rb').read())
n = len(b)
struct.pack_into('<I', b, n - 12, struct.unpack_from('<I', b, n - 12)[0] + 10)
struct.pack_into('<I', b, n - 4, zlib.crc32(bytes(b[:n - 4])))
open('differs.vrp', 'wb').write(b)
EOF
both differs --replay differs.vrp
check "differing replay: same message and status" same differs
check "differing replay: status 1" test "$(status differs)" = 1

both shot --course 0 --seed 1 --screenshot 5:x.png
check "--screenshot refused with status 2" test "$(status shot)" = 2
check "--screenshot: says why" grep -q "cannot paint pictures" wasm-shot.err

"$launcher" --course 0 --seed 1 --ticks 5 --record /nonexistent-folder/x.vrp >/dev/null 2>wasm-outside.err
echo $? >wasm-outside.rc
check "a file outside the current folder is an error, status 1" test "$(status outside)" = 1
check "the error names the file" grep -q "nonexistent-folder/x.vrp" wasm-outside.err

VELNO_SIM_WASM=missing.wasm "$launcher" --help >/dev/null 2>wasm-missing.err
echo $? >wasm-missing.rc
check "missing module: status 2" test "$(status missing)" = 2
check "missing module: says to build it" grep -q "make wasm" wasm-missing.err

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
