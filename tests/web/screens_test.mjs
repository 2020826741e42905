// SPDX-License-Identifier: MIT
// The page on screens of every kind, in headless chromium:
//   - a phone held upright (390 x 844, touch, 3 device pixels a CSS pixel):
//     the field and the intro inside the screen, the field centred, the
//     touch controls below it, at least 48 pixels and off the field; the
//     dialogs answered by taps; a game played by fingers (touches held
//     through the DevTools protocol as a finger would): steering, a finger
//     sliding off a control letting it go, the focus lost letting go of
//     every control, steering and firing at once with two fingers, to the game over, with the end's bar inside the screen;
//   - the phone on its side (844 x 390): the controls beside the field; a
//     tap on a control ends the built-in player's game and starts sound;
//   - a small desktop window (500 x 900, no touch): no controls, the field
//     and the dialogs inside;
//   - a screen of 1.25 device pixels a CSS pixel (1280 x 800): the field is
//     a whole number of device pixels a game pixel;
//   - full screen after a game over: the bar with New game and the replay
//     link is on the screen;
//   - a new game after it: the last game's replay link gone (and its object
//     URL revoked), its status and caption cleared, the canvas blank under
//     the intro.
// Screenshots of the phone (upright and on its side) and of the small window
// are left in OUT_DIR for a person to look at.
//   node screens_test.mjs SITE_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, waitForState, canvasPixels, check } from './harness.mjs';
import { MARGIN } from '../../shell/web/layout.js';

const [site, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const out = (name) => path.join(outDir, name);

const PHASE_GO = 2;
const PHASE_GAMEOVER = 5;
const WIDTH = 620;

const PHONE = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

const rect = (page, selector) => page.evaluate((s) => {
  const el = document.querySelector(s);
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return { x: r.x, y: r.y, w: r.width, h: r.height };
}, selector);
const viewport = (page) => page.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight }));
const inside = (r, v) => r && r.w > 0 && r.h > 0 && r.x >= -0.5 && r.y >= -0.5 &&
  r.x + r.w <= v.w + 0.5 && r.y + r.h <= v.h + 0.5;
const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });
const state = (page) => page.evaluate(() => document.body.dataset.state);
const playerX = (page) => page.evaluate(() => window.velno.playerX());
const phase = (page) => page.evaluate(() => window.velno.phase());

// The touch controls: present, large enough, inside the screen and off the
// field. Returns their rectangles by name.
async function checkControls(page, name) {
  const v = await viewport(page);
  const field = await rect(page, '#game');
  const controls = {};
  for (const control of ['left', 'right', 'fire']) {
    const r = await rect(page, `[data-control="${control}"]`);
    check(r !== null, `${name}: no ${control} control`);
    check(r.w >= 48 && r.h >= 48, `${name}: the ${control} control is ${r.w} x ${r.h}`);
    check(inside(r, v), `${name}: the ${control} control is off the screen: ${JSON.stringify(r)}`);
    check(!overlap(r, field), `${name}: the ${control} control is over the field`);
    controls[control] = r;
  }
  const label = await page.locator('[data-control="fire"]').getAttribute('aria-label');
  check(label === 'Fire' || label === '\u767a\u5c04', `${name}: the fire control is called "${label}"`);
  return controls;
}

// The field and the dialog window (if one is up) inside the screen, the
// field centred across it.
async function checkFits(page, name) {
  const v = await viewport(page);
  const field = await rect(page, '#game');
  check(inside(field, v), `${name}: the field ${JSON.stringify(field)} is not inside ${v.w} x ${v.h}`);
  check(Math.abs(centre(field).x - v.w / 2) <= 1, `${name}: the field is not centred across`);
  const win = await rect(page, '#dialogs:not([hidden]) .window');
  if (win) check(inside(win, v), `${name}: the dialog ${JSON.stringify(win)} is not inside ${v.w} x ${v.h}`);
  const bar = await rect(page, '#bar');
  check(inside(bar, v), `${name}: the bar ${JSON.stringify(bar)} is not inside`);
  check(!overlap(bar, field), `${name}: the bar is over the field`);
  return field;
}

// Pixels neither white nor black between the banner and the mailboxes:
// before the first mail, the phase's word and the shots in flight.
async function shotPixels(page) {
  const rgba = await canvasPixels(page);
  let n = 0;
  for (let y = 80; y < 336; y++) {
    for (let x = 0; x < WIDTH; x++) {
      const i = 4 * (y * WIDTH + x);
      const [r, g, b] = [rgba[i], rgba[i + 1], rgba[i + 2]];
      if (!(r === g && g === b && (r === 0 || r === 255))) n++;
    }
  }
  return n;
}

// Fingers on the touch screen, through the DevTools protocol: `fingers`
// maps a finger's id to where it is. Each call sends every finger down.
class Fingers {
  constructor(session) {
    this.session = session;
    this.down = new Map();
  }

  async send(type) {
    const touchPoints = [...this.down].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 8, radiusY: 8, force: 1 }));
    await this.session.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  async press(id, at) {
    this.down.set(id, centre(at));
    await this.send('touchStart');
  }

  async move(id, at) {
    this.down.set(id, at.w === undefined ? at : centre(at));
    await this.send('touchMove');
  }

  async lift(id) {
    this.down.delete(id);
    await this.send('touchEnd');
  }
}

async function phoneUpright(url) {
  const { context, close } = await launch({ ...PHONE, viewport: { width: 390, height: 844 } });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // Optical fibre, the fastest course: a quicker end.
    await page.goto(`${url}?course=3`);
    await waitForState(page, 'dialog');
    const field = await checkFits(page, 'phone, intro');
    const controls = await checkControls(page, 'phone, intro');
    // Below the field, the field centred in the room above them.
    for (const r of Object.values(controls)) check(r.y >= field.y + field.h, 'phone: a control above the field\'s bottom');
    const top = Math.min(...Object.values(controls).map((r) => r.y));
    const above = field.y;
    const below = top - MARGIN - (field.y + field.h);
    check(Math.abs(above - below) <= 1, `phone: the field is not centred down its room (${above} above, ${below} below)`);
    check(field.w >= 300, `phone: the field is only ${field.w} pixels wide`);
    await page.screenshot({ path: out('phone-intro.png') });
    // The dialogs by taps: agree, then OK with optical fibre checked.
    await page.tap('.window .control.default');
    await page.waitForFunction(() => document.querySelectorAll('.control.radio').length > 0, null, { timeout: 5000 });
    await checkFits(page, 'phone, course');
    await page.screenshot({ path: out('phone-course.png') });
    await page.tap('.window .control.default');
    await waitForState(page, 'playing');
    check((await page.title()).endsWith('\u5149'), `phone: title "${await page.title()}"`);
    // The taps let sound start.
    await page.waitForFunction(() => window.velno.sound().context === 'running', null, { timeout: 10000 });

    const fingers = new Fingers(await context.newCDPSession(page));
    // Hold right: the craft moves; lift: it stops.
    const x0 = await playerX(page);
    await fingers.press(1, controls.right);
    await page.waitForTimeout(400);
    const held = await page.locator('[data-control="right"].held').count();
    await fingers.lift(1);
    await page.waitForTimeout(150);
    const x1 = await playerX(page);
    check(x1 > x0, `phone: holding right did not move the craft (${x0} -> ${x1})`);
    check(held === 1, 'phone: the right control did not show it was held');
    await page.waitForTimeout(300);
    check(await playerX(page) === x1, 'phone: the craft moved on after the finger lifted');
    // A finger that slides off the control lets it go.
    await fingers.press(1, controls.left);
    await page.waitForTimeout(300);
    await fingers.move(1, centre(field));
    await page.waitForTimeout(150);
    const x2 = await playerX(page);
    await page.waitForTimeout(400);
    const x3 = await playerX(page);
    await fingers.lift(1);
    check(x2 < x1 && x3 === x2, `phone: left then slid off: ${x1} -> ${x2} -> ${x3}`);
    // Steer and fire at once with two fingers, once shots may fly.
    await page.waitForFunction((p) => window.velno.phase() === p, PHASE_GO, { timeout: 5000 });
    const word = await shotPixels(page);
    await fingers.press(1, controls.left);
    await fingers.press(2, controls.fire);
    const x4 = await playerX(page);
    await page.waitForTimeout(350);
    const shots = await shotPixels(page) - word;
    const x5 = await playerX(page);
    await page.screenshot({ path: out('phone-play.png') });
    check(shots > 20, `phone: no shot while fire was held (${shots} shot pixels)`);
    check(x5 < x4, `phone: the craft did not steer while firing (${x4} -> ${x5})`);
    await fingers.lift(2);
    await fingers.lift(1);
    // The page losing the focus lets go of a finger's control, as of a key.
    await fingers.press(1, controls.right);
    await page.waitForTimeout(200);
    await page.evaluate(() => {
      window.dispatchEvent(new Event('blur'));
      window.dispatchEvent(new Event('focus'));
    });
    await page.waitForTimeout(100);
    const x6 = await playerX(page);
    await page.waitForTimeout(400);
    const x7 = await playerX(page);
    await fingers.lift(1);
    check(x7 === x6, `phone: a finger on right when the focus went still steers (${x6} -> ${x7})`);
    // On to the end: fire held, the other finger sliding from left to right
    // and back.
    const deadline = Date.now() + 300000;
    let at = 'right';
    await fingers.press(2, controls.fire);
    await fingers.press(1, controls.right);
    while (Date.now() < deadline && await phase(page) !== PHASE_GAMEOVER) {
      await page.waitForTimeout(1500);
      at = at === 'right' ? 'left' : 'right';
      await fingers.move(1, controls[at]);
    }
    await fingers.lift(2);
    await fingers.lift(1);
    check(await phase(page) === PHASE_GAMEOVER, 'phone: the game did not end');
    await waitForState(page, 'over', 30000);
    await page.waitForTimeout(200);
    const v = await viewport(page);
    check(inside(await rect(page, '#new-game'), v), 'phone: New game is not on the screen');
    check(inside(await rect(page, '#replay-link'), v), 'phone: the replay link is not on the screen');
    await checkFits(page, 'phone, over');
    await page.screenshot({ path: out('phone-over.png') });
    check(errors.length === 0, `phone: page errors: ${errors}`);
    // New game by a tap: the intro again.
    await page.tap('#new-game');
    await waitForState(page, 'dialog');
    await checkFits(page, 'phone, new game');
    console.log(`phone upright: field ${field.w.toFixed(1)} x ${field.h.toFixed(1)} CSS px, controls below; ` +
      `taps through the dialogs; steered, slid off, fired (${shots} shot pixels) while steering; played to the end`);
  } finally {
    await close();
  }
}

async function phoneOnItsSide(url) {
  const { context, close } = await launch({ ...PHONE, viewport: { width: 844, height: 390 } });
  try {
    const page = await context.newPage();
    await page.goto(`${url}?demo`);
    await waitForState(page, 'playing');
    const field = await checkFits(page, 'phone on its side');
    const controls = await checkControls(page, 'phone on its side');
    check(controls.left.x + controls.left.w <= field.x && controls.right.x + controls.right.w <= field.x,
      'phone on its side: left and right are not to the left of the field');
    check(controls.fire.x >= field.x + field.w, 'phone on its side: fire is not to the right of the field');
    check(Math.abs(centre(field).y - (390 - (await rect(page, '#bar')).h) / 2) <= 1,
      'phone on its side: the field is not centred down the stage');
    await page.waitForTimeout(500);
    await page.screenshot({ path: out('landscape-demo.png') });
    // A tap on a control ends the built-in player's game and lets sound start.
    check(await page.locator('#sound-hint').isVisible(), 'phone on its side: no sound hint in the demo');
    await page.tap('[data-control="fire"]');
    await waitForState(page, 'over', 3000);
    await page.waitForFunction(() => window.velno.sound().context === 'running', null, { timeout: 10000 });
    check(!await page.locator('#sound-hint').isVisible(), 'phone on its side: the sound hint stayed');
    await page.tap('#new-game');
    await page.waitForFunction(() => document.body.dataset.state === 'playing', null, { timeout: 5000 });
    // The intro on its side.
    await page.goto(url);
    await waitForState(page, 'dialog');
    await checkFits(page, 'phone on its side, intro');
    await page.screenshot({ path: out('landscape-intro.png') });
    console.log(`phone on its side: field ${field.w.toFixed(1)} x ${field.h.toFixed(1)}, controls beside; ` +
      'a tap ended the demo and started sound');
  } finally {
    await close();
  }
}

async function smallWindow(url) {
  const { context, close } = await launch({ viewport: { width: 500, height: 900 } });
  try {
    const page = await context.newPage();
    await page.goto(url);
    await waitForState(page, 'dialog');
    check(await page.locator('[data-control]').count() === 0, 'small window: touch controls without touch');
    const field = await checkFits(page, 'small window, intro');
    await page.screenshot({ path: out('small-intro.png') });
    await page.keyboard.press('Alt+A');
    await checkFits(page, 'small window, course');
    await page.keyboard.press('Enter');
    await waitForState(page, 'playing');
    await page.waitForTimeout(1500);
    await page.screenshot({ path: out('small-play.png') });
    console.log(`small window: no touch controls, field ${field.w} x ${field.h.toFixed(1)}, dialogs inside`);
  } finally {
    await close();
  }
}

async function fractionalRatio(url) {
  const { context, close } = await launch({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1.25 });
  try {
    const page = await context.newPage();
    await page.goto(`${url}?demo`);
    await waitForState(page, 'playing');
    const field = await checkFits(page, 'dpr 1.25');
    const device = field.w * 1.25;
    const k = Math.round(device / WIDTH);
    check(k >= 1 && Math.abs(device - k * WIDTH) < 0.05, `dpr 1.25: the field is ${device} device pixels wide`);
    check(Math.abs(field.h * 1.25 - k * 440) < 0.05, `dpr 1.25: the field is ${field.h * 1.25} device pixels high`);
    console.log(`dpr 1.25: field ${field.w} CSS px = ${k} x 620 device pixels`);
  } finally {
    await close();
  }
}

// A player's game ended, full screen, then a new game.
async function fullScreenAndNewGame(url) {
  const { context, close } = await launch();
  try {
    const page = await context.newPage();
    await page.goto(url);
    await waitForState(page, 'dialog');
    const pageTitle = await page.title();
    await page.keyboard.press('Alt+A');
    await page.keyboard.press('Enter');
    await waitForState(page, 'playing');
    await page.waitForTimeout(1500);
    await page.evaluate(() => window.velno.module.x.velno_close());
    await waitForState(page, 'over', 5000);
    const replay = await page.locator('#replay-link').getAttribute('href');
    check(replay?.startsWith('blob:'), `no replay link after the game: ${replay}`);
    check((await page.title()) !== pageTitle, 'the game did not take the title');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement, null, { timeout: 5000 });
    await page.waitForTimeout(300);
    const v = await viewport(page);
    for (const selector of ['#new-game', '#replay-link', '#full-screen']) {
      check(await page.locator(selector).isVisible(), `full screen: ${selector} is not shown`);
      check(inside(await rect(page, selector), v), `full screen: ${selector} is off the screen`);
    }
    await checkFits(page, 'full screen');
    await page.screenshot({ path: out('full-screen-over.png') });
    // New game: nothing of the last one is left.
    await page.click('#new-game');
    await waitForState(page, 'dialog');
    check(await page.locator('#replay-link').isHidden(), 'new game: the old replay link is shown');
    check(await page.locator('#replay-link').getAttribute('href') === null, 'new game: the old replay link kept its address');
    const revoked = await page.evaluate(async (u) => {
      try {
        await fetch(u);
        return false;
      } catch (e) {
        return true;
      }
    }, replay);
    check(revoked, 'new game: the old replay\'s object URL still answers');
    check(await page.locator('#status').textContent() === '', 'new game: the old status stayed');
    check(await page.title() === pageTitle, `new game: title "${await page.title()}"`);
    const rgba = await canvasPixels(page);
    let marked = 0;
    for (let i = 0; i < rgba.length; i += 4) if (rgba[i] !== 255 || rgba[i + 1] !== 255 || rgba[i + 2] !== 255) marked++;
    check(marked === 0, `new game: ${marked} pixels of the old frame under the intro`);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
    console.log('full screen after the end: New game and the replay link on screen; ' +
      'a new game cleared the frame, status, title and the replay link (URL revoked)');
  } finally {
    await close();
  }
}

const server = await serve(site);
try {
  await smallWindow(server.url);
  await fractionalRatio(server.url);
  await fullScreenAndNewGame(server.url);
  await phoneOnItsSide(server.url);
  await phoneUpright(server.url);
} finally {
  await server.close();
}
console.log('web screens test passed');
