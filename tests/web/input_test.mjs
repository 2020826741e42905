// SPDX-License-Identifier: MIT
// The page's input as the game sees it: gamepads read through the Gamepad API
// and keys, folded by velno.wasm into each tick's input, in a game run under
// Node.js. Each case holds its input from the start of play and checks where
// the craft went and whether it fired.
//   node input_test.mjs SITE_DIR
import fs from 'node:fs';
import path from 'node:path';
import { instantiateVelno } from '../../shell/web/wasm.js';
import { Keyboard, readPad, axisToScale, STICK_CENTRE } from '../../shell/web/input.js';

const [site] = process.argv.slice(2);
const bytes = fs.readFileSync(path.join(site, 'velno.wasm'));
let effects = [];
const sound = { playing: () => false, start: (n) => { effects.push(n); return true; }, stop: () => {} };
const velno = await instantiateVelno(bytes, sound, () => {});
const x = velno.x;
x.velno_init();

const pad = (axis, pressed = []) => ({
  connected: true,
  axes: [axis, 0],
  buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i) })),
});
const none = { x: STICK_CENTRE, buttons: 0 };
const SHOT = 151;

const cases = [
  // name, pad 0, pad 1, keys held, expected move (-1, 0, 1), fires
  ['nothing', none, none, [], 0, false],
  ['stick left', readPad(pad(-0.2)), none, [], -1, false],
  ['stick a little left stays', readPad(pad(-0.08)), none, [], 0, false],
  ['stick right', readPad(pad(0.2)), none, [], 1, false],
  ['stick a little right stays', readPad(pad(0.03)), none, [], 0, false],
  ['d-pad left', readPad(pad(0, [14])), none, [], -1, false],
  ['d-pad right', readPad(pad(0, [15])), none, [], 1, false],
  ['d-pad both: left', readPad(pad(0, [14, 15])), none, [], -1, false],
  ['d-pad left beats the stick', readPad(pad(1, [14])), none, [], -1, false],
  ['button A fires', readPad(pad(0, [0])), none, [], 0, true],
  ['d-pad up does not fire', readPad(pad(0, [12])), none, [], 0, false],
  ['d-pad down does not fire', readPad(pad(0, [13])), none, [], 0, false],
  ['d-pad up with button B fires', readPad(pad(0, [12, 1])), none, [], 0, true],
  ['second pad fires', none, readPad(pad(0, [7])), [], 0, true],
  ['pads: left wins over right', readPad(pad(1)), readPad(pad(-1)), [], -1, false],
  ['absent pad', readPad(null), readPad({ connected: false }), [], 0, false],
  ['arrow keys: left wins', none, none, ['ArrowLeft', 'ArrowRight'], -1, false],
  ['right Control fires', none, none, ['ControlRight'], 0, true],
  ['KeyZ fires', none, none, ['KeyZ'], 0, true],
  ['ShiftLeft fires, ArrowRight', none, none, ['ShiftLeft', 'ArrowRight'], 1, true],
];

let failures = 0;
const expect = (ok, text) => { if (!ok) { failures++; console.error(text); } };
expect(axisToScale(-1) === 0 && axisToScale(1) === 65535 && axisToScale(NaN) === STICK_CENTRE,
  'axis scale ends');
for (const [name, p0, p1, keys, move, fires] of cases) {
  const keyboard = new Keyboard(velno.keyNames());
  keys.forEach((k) => keyboard.down(k));
  effects = [];
  x.velno_set_foreground(1);
  x.velno_plan(0, 0);
  x.velno_start(1, 0);
  x.velno_set_keys(keyboard.bits);
  x.velno_set_stick(0, p0.x, p0.buttons);
  x.velno_set_stick(1, p1.x, p1.buttons);
  const startX = x.velno_player_x();
  for (let t = 1; t <= 150; t++) x.velno_timer(36 * t);
  const moved = Math.sign(x.velno_player_x() - startX);
  const fired = effects.includes(SHOT);
  expect(moved === move && fired === fires,
    `${name}: moved ${moved} fired ${fired}, expected ${move} ${fires}`);
}
// Keys let go when the page loses the focus.
const keyboard = new Keyboard(velno.keyNames());
keyboard.down('ArrowLeft');
keyboard.down('KeyA');
keyboard.releaseAll();
expect(keyboard.bits === 0 && !keyboard.down('KeyA'), 'releaseAll or a foreign key');
console.log(`${cases.length} input cases, ${failures} failures`);
process.exit(failures ? 1 : 0);
