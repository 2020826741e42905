// SPDX-License-Identifier: MIT
// The page's keys and the rest it shares with the Linux game, in headless
// chromium set to Tokyo time:
//   - the built-in player's game ends on a key that is not the game's (nor
//     Alt), and plays on through the game's keys and Alt; its "click for
//     sound" hint goes once a click lets sound start;
//   - Escape stops a replay, which is not reported as differing;
//   - a gamepad's d-pad up and down do not fire, its other buttons do;
//   - a player's game keeps a stored INI line in any script through its save,
//     and names its replay in the player's local time;
//   - ?course=N checks course N in the course dialog (0..3, else ignored).
//   node keys_test.mjs SITE_DIR VELNO_SIM OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { serve, launch, waitForState, check } from './harness.mjs';

const [site, velnoSim, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });

const TOKYO_OFFSET_MS = 9 * 3600 * 1000;  // Asia/Tokyo keeps no summer time
const INI_KEY = 'velno/VELNO.INI';

const hintShown = (page) => page.locator('#sound-hint').isVisible();
const state = (page) => page.evaluate(() => document.body.dataset.state);
const status = (page) => page.locator('#status').textContent();

async function demoKeys(context, url) {
  const page = await context.newPage();
  await page.goto(`${url}?demo`);
  await waitForState(page, 'playing');
  check(await hintShown(page), 'no sound hint in a silent demo');
  await page.click('#game');
  await page.waitForFunction(() => document.getElementById('sound-hint').hidden, null, { timeout: 10000 });
  check(await state(page) === 'playing', 'a click ended the demo');
  for (const key of ['Space', 'ArrowLeft', 'Alt', 'AltRight']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(300);
    check(await state(page) === 'playing', `${key} ended the demo`);
  }
  await page.keyboard.press('KeyQ');
  await waitForState(page, 'over', 3000);
  await page.close();
  console.log('demo: hint gone after a click; Space, Left and Alt play on; Q ends it');
}

async function replayEscape(context, url) {
  const page = await context.newPage();
  await page.goto(`${url}?replay=long.vrp`);
  await waitForState(page, 'playing');
  check(await hintShown(page), 'no sound hint in a silent replay');
  await page.waitForFunction(() => window.velno.ticks() > 30, null, { timeout: 10000 });
  await page.keyboard.press('Escape');
  await waitForState(page, 'over', 3000);
  const text = await status(page);
  check(!text.includes('differs') && text.includes('stopped'), `stopped replay: "${text}"`);
  check(!await hintShown(page), 'the sound hint stayed after the replay');
  check(await page.evaluate(() => window.velno.ticks()) < 2000, 'the replay ran to its end');
  await page.close();
  console.log(`replay: Escape stopped it ("${text}")`);
}

// A player's game with a fake gamepad whose buttons the test sets, a stored
// INI with a comment in Japanese, ended from outside to get its replay link.
async function playerGame(context, url) {
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.padButtons = [];
    navigator.getGamepads = () => [{
      connected: true,
      axes: [0, 0],
      buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: window.padButtons.includes(i) })),
    }, null];
  });
  const stored = '; \u30e1\u30e2\r\n; caf\u00e9\r\n[HISCORE]\r\nISDN=7\r\n';
  await page.goto(url);
  await page.evaluate(([k, v]) => localStorage.setItem(k, v), [INI_KEY, stored]);
  await waitForState(page, 'dialog');
  check(!await hintShown(page), 'a sound hint over the dialogs');
  await page.keyboard.press('Alt+A');
  await page.keyboard.press('Enter');
  await waitForState(page, 'playing');
  check(!await hintShown(page), 'a sound hint in the player\'s game');
  await page.waitForFunction(() => window.velno.sound().effects.length === 5, null, { timeout: 10000 });
  const started = () => page.evaluate(() => window.velno.sound().started);
  const press = (buttons) => page.evaluate((b) => { window.padButtons = b; }, buttons);
  // Button A fires (the shot's effect starts); the d-pad's up and down do not.
  await press([0]);
  await page.waitForFunction(() => window.velno.sound().started > 0, null, { timeout: 5000 });
  await press([]);
  await page.waitForTimeout(1000);
  const before = await started();
  await press([12, 13]);
  await page.waitForTimeout(2000);
  const after = await started();
  await press([]);
  check(after === before, `d-pad up and down fired (${before} -> ${after} effects)`);
  await page.evaluate(() => window.velno.module.x.velno_close());
  await waitForState(page, 'over', 5000);
  const saved = await page.evaluate((k) => localStorage.getItem(k), INI_KEY);
  check(saved.startsWith('; \u30e1\u30e2\r\n; caf\u00e9\r\n[HISCORE]\r\n') && saved.includes('ISDN=7\r\n') &&
    /DIALUP=\d+/.test(saved), `the saved INI: ${JSON.stringify(saved)}`);
  const name = await page.locator('#replay-link').getAttribute('download');
  const m = /^DIALUP-(\d{4})(\d\d)(\d\d)T(\d\d)(\d\d)(\d\d)\.vrp$/.exec(name ?? '');
  check(m, `replay name: ${name}`);
  const named = Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]);
  const tokyo = Date.now() + TOKYO_OFFSET_MS;
  check(Math.abs(named - tokyo) < 120000, `replay name ${name} is not Tokyo time`);
  await page.close();
  console.log(`player: pad d-pad up/down silent, button A fires; INI kept; replay ${name}`);
}

async function coursePreselected(context, url) {
  // ?course value, the checked radio's index, the title's end.
  const cases = [
    ['2', '5', '\uff21\uff24\uff33\uff2c'],
    ['3', '6', '\u5149'],
    ['9', '3', null],
    ['-1', '3', null],
  ];
  for (const [value, index, title] of cases) {
    const page = await context.newPage();
    await page.goto(`${url}?course=${value}`);
    await waitForState(page, 'dialog');
    await page.keyboard.press('Alt+A');
    const checked = await page.locator('.control.radio.checked').evaluateAll((els) => els.map((e) => e.dataset.index));
    check(checked.join() === index, `?course=${value}: radios checked ${checked}`);
    await page.keyboard.press('Enter');
    await waitForState(page, 'playing');
    const caption = await page.title();
    check(title === null || caption.endsWith(title), `?course=${value}: title "${caption}"`);
    await page.close();
  }
  console.log('course: ?course=2 and 3 preselected, 9 and -1 ignored');
}

const longReplay = path.join(outDir, 'long.vrp');
execFileSync(velnoSim, ['--bot', '--course', '0', '--seed', '5', '--ticks', '3000', '--record', longReplay]);
const server = await serve(site, { '/long.vrp': longReplay });
const { context, close } = await launch({ timezoneId: 'Asia/Tokyo' });
try {
  await coursePreselected(context, server.url);
  await demoKeys(context, server.url);
  await replayEscape(context, server.url);
  await playerGame(context, server.url);
} finally {
  await close();
  await server.close();
}
console.log('web keys test passed');
