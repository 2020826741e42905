// SPDX-License-Identifier: MIT
// Runs many velno-sim commands on one WebAssembly module in one Node.js
// process (compiling the module once), as tools/velno-sim-wasm would one by
// one: the current folder preopened, standard output and error to files.
//
// usage: node --experimental-wasi-unstable-preview1 wasm_batch.mjs MODULE JOBS
// JOBS has one command per line: OUT ERR RC ARGS..., all separated by spaces.
import { closeSync, openSync, readFileSync, writeFileSync } from 'node:fs';
import { WASI } from 'node:wasi';

const [modulePath, jobsPath] = process.argv.slice(2);
const module = await WebAssembly.compile(readFileSync(modulePath));
for (const line of readFileSync(jobsPath, 'utf8').split('\n')) {
  const [out, err, rc, ...args] = line.split(' ').filter((word) => word !== '');
  if (rc === undefined) continue;
  const stdout = openSync(out, 'w');
  const stderr = openSync(err, 'w');
  const wasi = new WASI({
    version: 'preview1',
    args: ['velno-sim', ...args],
    env: {},
    preopens: { '.': process.cwd() },
    returnOnExit: true,
    stdout,
    stderr,
  });
  let status;
  try {
    const instance = await WebAssembly.instantiate(module, {
      wasi_snapshot_preview1: wasi.wasiImport,
    });
    status = wasi.start(instance);
  } catch (error) {
    writeFileSync(stderr, `stopped: ${error.message}\n`);
    status = 134;
  }
  closeSync(stdout);
  closeSync(stderr);
  writeFileSync(rc, `${status}\n`);
}
