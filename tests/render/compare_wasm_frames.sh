#!/bin/sh
# SPDX-License-Identifier: MIT
# compare_wasm_frames.sh MODULE NATIVE LAUNCHER: runs velno-frame-hashes as a
# WebAssembly module (through the WASI launcher) and natively; the hashes of
# every frame must agree.
set -eu
module=$1 native=$2 launcher=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
VELNO_SIM_WASM=$module "$launcher" >"$out/wasm.txt"
"$native" >"$out/native.txt"
if ! cmp -s "$out/native.txt" "$out/wasm.txt"; then
  echo "frames differ (native < > WebAssembly):"
  diff "$out/native.txt" "$out/wasm.txt" | head -20
  exit 1
fi
echo "$(grep -c -e '^tick' -e '^scene' "$out/native.txt") frames alike"
