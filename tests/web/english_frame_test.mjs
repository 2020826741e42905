// SPDX-License-Identifier: MIT
// The English frame velno.wasm paints (its pictures and the misfire banner's
// words) equals the native one (velno-sim --lang en --screenshot), at the
// game's first frame and in a misfire (the fire tapped without aim), under
// Node.js; and the language
// changes the pictures only, not the game.
//   node english_frame_test.mjs SITE_DIR VELNO_SIM OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { instantiateVelno } from '../../shell/web/wasm.js';
import { Keyboard } from '../../shell/web/input.js';

const [site, sim, out] = process.argv.slice(2);
if (!site || !sim || !out) {
  console.error('usage: node english_frame_test.mjs SITE_DIR VELNO_SIM OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
const COURSE = 1;
const SEED = 4;
// The fire held two ticks in four from the first tick on, as velno-sim's
// input script says it.
const fireHeld = (tick) => tick % 4 < 2;
const script = path.join(out, 'english-input.txt');
fs.writeFileSync(script, '1 F\n' + '2 -\n2 F\n'.repeat(50000));
const PHASE_MISFIRE = 4;
const W = 620;
const H = 440;

// An 8-bit RGB or RGBA PNG as 0xRRGGBB per pixel.
function readPng(file) {
  const data = fs.readFileSync(file);
  let at = 8;
  let width = 0, height = 0, type = 0;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const kind = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6)) throw new Error(`${file}: not an 8-bit RGB(A) PNG`);
    } else if (kind === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const bpp = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride);
    const up = y ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? row[i - bpp] : 0;
      const b = up[i];
      const c = i >= bpp ? up[i - bpp] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 0xFF;
    }
  }
  const px = new Uint32Array(width * height);
  for (let i = 0; i < px.length; i++) {
    px[i] = (rows[i * bpp] << 16) | (rows[i * bpp + 1] << 8) | rows[i * bpp + 2];
  }
  return { width, height, px };
}

async function game(language) {
  const velno = await instantiateVelno(fs.readFileSync(path.join(site, 'velno.wasm')),
    { playing: () => false, start: () => true, stop: () => {} },
    (fd, line) => process.stderr.write(`velno.wasm: ${line}\n`));
  const x = velno.x;
  if (!x.velno_init(language)) throw new Error('velno.wasm could not load its pictures and glyphs');
  x.velno_set_foreground(1);
  const keys = new Keyboard(velno.keyNames());
  keys.down('Space');
  const fire = keys.bits;
  x.velno_plan(0, COURSE);
  x.velno_start(SEED, 0);
  x.velno_paint();
  let tick = 0;
  return {
    x,
    tick: () => tick,
    step() {
      tick++;
      x.velno_set_keys(fireHeld(tick) ? fire : 0);
      x.velno_timer((36 * tick) >>> 0);
      x.velno_paint();
    },
    frame() {
      const px = new Uint32Array(velno.memory, x.velno_frame(), W * H);
      return Uint32Array.from(px, (v) => ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >>> 16) & 0xFF));
    },
  };
}

function differences(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) n++;
  return n;
}

let failures = 0;
const english = await game(1);
const japanese = await game(0);
const frames = new Map([[0, english.frame()]]);
const japaneseFirst = japanese.frame();
// Into the first misfire, far enough for the banner to be in the frame.
let misfireTick = -1;
let inMisfire = 0;
while (english.tick() < 100000 && misfireTick < 0) {
  english.step();
  japanese.step();
  if (english.x.velno_phase() === PHASE_MISFIRE) {
    if (++inMisfire === 40) misfireTick = english.tick();
  } else {
    inMisfire = 0;
  }
  if (english.x.velno_score() !== japanese.x.velno_score() || english.x.velno_lives() !== japanese.x.velno_lives()) {
    console.error(`tick ${english.tick()}: the English game plays otherwise than the Japanese one`);
    failures++;
    break;
  }
}
if (misfireTick < 0) {
  console.error('the game never misfired');
  process.exit(1);
}
frames.set(misfireTick, english.frame());

const args = ['--course', String(COURSE), '--seed', String(SEED), '--input', script, '--ticks', String(misfireTick),
  '--lang', 'en'];
for (const t of frames.keys()) args.push('--screenshot', `${t}:${path.join(out, `english-${t}.png`)}`);
execFileSync(sim, args, { stdio: ['ignore', 'ignore', 'inherit'] });
for (const [t, frame] of frames) {
  const native = readPng(path.join(out, `english-${t}.png`));
  if (native.width !== W || native.height !== H) throw new Error(`english-${t}.png is ${native.width}x${native.height}`);
  const n = differences(frame, native.px);
  if (n) {
    console.error(`tick ${t}: the English wasm frame differs from velno-sim's in ${n} pixels`);
    failures++;
  }
}
// The English pictures are there: the first frame is not the Japanese one.
if (!differences(frames.get(0), japaneseFirst)) {
  console.error('the English first frame is the Japanese one');
  failures++;
}
console.log(`English frames at ticks ${[...frames.keys()].join(', ')} compared with velno-sim; ${failures} failures`);
process.exit(failures ? 1 : 0);
