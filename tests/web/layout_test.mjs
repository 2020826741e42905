// SPDX-License-Identifier: MIT
// Where the page puts the field and the touch controls (shell/web/layout.js),
// under Node.js:
//   - a table of screens (room, device pixel ratio) and the field's CSS
//     width there: whole device pixels a game pixel where they fit (on a
//     fine screen unless that would shrink the field much), else the largest
//     scale that fits;
//   - on every screen from 320 CSS pixels wide, portrait and landscape, with
//     and without touch: the field and the controls inside the stage, the
//     controls at least 48 pixels and off the field, the field centred;
//   - the controls go below the field on a tall screen, beside it on a wide
//     one;
//   - a dialog window is shrunk only when it does not fit.
//   node layout_test.mjs
import { arrange, fitScale, dialogScale, WIDTH, HEIGHT } from '../../shell/web/layout.js';

let failures = 0;
function check(condition, message) {
  if (!condition) {
    failures++;
    console.error(`FAIL: ${message}`);
  }
}
const near = (a, b) => Math.abs(a - b) < 1e-6;

// Room width, height (CSS px), dpr, the field's expected CSS width.
const scales = [
  [1400, 960, 1, 1240],            // two pixels a game pixel
  [1000, 960, 1, 620],             // one
  [1240, 880, 1, 1240],            // exactly two
  [500, 862, 1, 500],              // less than one: fills the width
  [300, 200, 1, WIDTH * 200 / HEIGHT],  // the height decides
  [1280, 762, 1.25, 992],          // 2 device pixels: 1240 of them
  [620, 440, 1.25, 496],           // 1 device pixel: 620 of them
  [500, 400, 1.5, 620 / 1.5],      // 1 device pixel, though 1.2 would fit
  [700, 500, 2, 620],              // 2 device pixels of 2.26 that fit
  [540, 352, 3, 620 * 2 / 3],      // a phone on its side: 2 of 2.4
  [390, 726, 3, 390],              // a phone upright: 1 of 1.89 is too small
  [2560, 1400, 2, 1860],           // 6 device pixels of 6.36
];
for (const [w, h, dpr, cssWidth] of scales) {
  const got = WIDTH * fitScale(w, h, dpr);
  check(near(got, cssWidth), `${w} x ${h} at dpr ${dpr}: field ${got} CSS px wide, not ${cssWidth}`);
}

// Every screen: the rules that must hold whatever the numbers.
const inside = (r, w, h) => r.x >= -1e-6 && r.y >= -1e-6 && r.x + r.w <= w + 1e-6 && r.y + r.h <= h + 1e-6;
const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
let screens = 0;
for (const dpr of [1, 1.25, 1.5, 2, 2.625, 3]) {
  for (let width = 320; width <= 1920; width += 37) {
    for (const height of [480, 568, 640, 740, 844, 900, 1080]) {
      for (const [w, h] of [[width, height], [height, width]]) {
        if (w < 320) continue;
        for (const touch of [false, true]) {
          screens++;
          const stage = { w, h: h - 38 };  // the bar on one line
          const at = arrange({ width: stage.w, height: stage.h, dpr, touch });
          const name = `${w} x ${stage.h} at dpr ${dpr}${touch ? ' with touch' : ''}`;
          const c = at.canvas;
          check(inside(c, stage.w, stage.h), `${name}: the field ${JSON.stringify(c)} is not inside`);
          check(near(c.w / c.h, WIDTH / HEIGHT), `${name}: the field is not 620 x 440 in shape`);
          check(Math.abs(c.x + c.w / 2 - stage.w / 2) <= 1, `${name}: the field is not centred`);
          // Whole device pixels where a game pixel gets one or more of them
          // on a screen where the unevenness would show.
          const device = at.scale * dpr;
          const fits = Math.min(stage.w * dpr / WIDTH, (stage.h - (touch ? 80 : 0)) * dpr / HEIGHT);
          if (dpr < 2 && !touch && fits >= 1) {
            check(near(device, Math.round(device)), `${name}: ${device} device pixels a game pixel`);
          }
          check(at.smooth === device < 1 - 1e-9, `${name}: smooth is ${at.smooth} at ${device}`);
          if (!touch) {
            check(at.controls === null, `${name}: controls without touch`);
            continue;
          }
          for (const control of ['left', 'right', 'fire']) {
            const r = at.controls[control];
            check(r.w >= 48 && r.h >= 48, `${name}: ${control} is ${r.w} x ${r.h}`);
            check(inside(r, stage.w, stage.h), `${name}: ${control} is not inside`);
            check(!overlap(r, c), `${name}: ${control} is over the field`);
          }
          check(!overlap(at.controls.right, at.controls.fire) && !overlap(at.controls.left, at.controls.right),
            `${name}: controls overlap`);
        }
      }
    }
  }
}

// Tall screens put the controls below, wide ones beside; the field is the
// larger of the two arrangements.
const places = [
  [390, 806, 3, 'below'],
  [844, 352, 3, 'beside'],
  [320, 530, 2, 'below'],
  [740, 282, 2, 'beside'],
  [568, 282, 2, 'below'],  // on its side, but too narrow for bands beside
  [1280, 762, 1, 'below'],
  [1024, 730, 2, 'below'],
];
for (const [w, h, dpr, where] of places) {
  const at = arrange({ width: w, height: h, dpr, touch: true });
  check(at.controls.place === where, `${w} x ${h} at dpr ${dpr}: controls ${at.controls.place}, not ${where}`);
  const field = arrange({ width: w, height: h, dpr, touch: false });
  check(at.scale <= field.scale + 1e-9, `${w} x ${h}: the controls made the field larger`);
}

// Dialog window size, room, the scale it is shown at.
const dialogs = [
  [411, 248, 1000, 700, 1],
  [411, 248, 390, 768, 374 / 411],
  [411, 248, 844, 200, 184 / 248],
  [200, 100, 216, 116, 1],
];
for (const [w, h, rw, rh, scale] of dialogs) {
  const got = dialogScale(w, h, rw, rh);
  check(near(got, scale), `a ${w} x ${h} dialog in ${rw} x ${rh}: scale ${got}, not ${scale}`);
}

if (failures) {
  console.error(`web layout test: ${failures} failures`);
  process.exit(1);
}
console.log(`web layout test passed (${scales.length} scales, ${screens} screens, ${places.length} placements)`);
