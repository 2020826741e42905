// SPDX-License-Identifier: MIT
// The frame velno.wasm paints equals the native canvas at every tick of a
// game played by the built-in player, or by the player's keys following an
// input script ("COUNT FLAGS" lines, L R F), under Node.js.
//   node frames_test.mjs SITE_DIR FRAME_HASHES COURSE SEED MAX_TICKS [SCRIPT]
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { instantiateVelno } from '../../shell/web/wasm.js';
import { Keyboard } from '../../shell/web/input.js';

const [site, hashes, course, seed, maxTicks, script] = process.argv.slice(2);
const native = execFileSync(hashes, [course, seed, maxTicks, ...(script ? [script] : [])],
  { encoding: 'utf8', maxBuffer: 1 << 26 })
  .trim().split('\n');
const nativeEnd = native.pop();

const effects = [];
const sound = {
  playing: () => false,
  start: (n) => { effects.push(n); return true; },
  stop: () => {},
};
const velno = await instantiateVelno(fs.readFileSync(path.join(site, 'velno.wasm')), sound,
  (fd, line) => process.stderr.write(`velno.wasm: ${line}\n`));
const x = velno.x;
if (!x.velno_init()) throw new Error('velno.wasm could not load its pictures and glyphs');

// The frame's hash as the native canvas's: each pixel as 0x00RRGGBB (the
// module paints R, G, B, A bytes, every alpha 255).
function hash() {
  const px = new Uint32Array(velno.memory, x.velno_frame(), 620 * 440);
  let h = 2166136261;
  for (let i = 0; i < px.length; i++) {
    const v = px[i];
    if (v >>> 24 !== 255) throw new Error(`pixel ${i} is not opaque`);
    const p = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >>> 16) & 0xFF);
    h = Math.imul(h ^ p, 16777619) >>> 0;
  }
  return h.toString(16).padStart(8, '0');
}

// The keys of each tick: the script's runs as held keys, through the
// page's keyboard (Left, Right and Space).
const keysOfTick = [];
if (script) {
  const keys = new Keyboard(velno.keyNames());
  for (const line of fs.readFileSync(script, 'utf8').split('\n')) {
    const t = line.trim();
    if (!t || t.startsWith('#')) continue;
    const [count, flags] = t.split(/\s+/);
    keys.releaseAll();
    if (flags.includes('L')) keys.down('ArrowLeft');
    if (flags.includes('R')) keys.down('ArrowRight');
    if (flags.includes('F')) keys.down('Space');
    const bits = keys.bits;
    for (let i = 0; i < Number(count); i++) keysOfTick.push(bits);
  }
}

x.velno_set_foreground(1);
x.velno_plan(script ? 0 : 1, Number(course));
x.velno_start(Number(seed) >>> 0, 0);
x.velno_paint();
let failures = 0;
let tick = 0;
for (const line of native) {
  const [t, expected] = line.split(' ');
  while (tick < Number(t)) {
    tick++;
    x.velno_set_keys(keysOfTick[tick - 1] ?? 0);
    x.velno_timer((36 * tick) >>> 0);
    x.velno_paint();
  }
  const got = hash();
  if (got !== expected) {
    if (failures++ < 5) console.error(`tick ${t}: wasm frame ${got}, native ${expected}`);
  }
}
const end = `end ${x.velno_ticks()} ${x.velno_score() >>> 0} ${x.velno_lives()}`;
if (end !== nativeEnd) {
  console.error(`wasm game ended "${end}", native "${nativeEnd}"`);
  failures++;
}
if (!effects.length) {
  console.error('the wasm game asked for no sound effect');
  failures++;
}
console.log(`${native.length} frames compared, ${failures} differences; ${end}`);
process.exit(failures ? 1 : 0);
