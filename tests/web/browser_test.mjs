// SPDX-License-Identifier: MIT
// The page end to end in headless chromium, against the site served on
// 127.0.0.1:
//   - agree, pick a course with the keyboard, hold keys, see the banner,
//     lanes, craft and score line, play to the game over, find the course's
//     high score in localStorage, download the game's replay and play it back
//     with the native velno-sim to its footer;
//   - refuse the intro (three confirmations): no game, no high score;
//   - a hidden page does not advance;
//   - two tabs: one's saved high score shown in the other's game and never
//     lowered by it;
//   - a replay recorded by the native velno-sim, played with ?replay=, ends
//     with the canvas equal to velno-sim's screenshot of its last tick;
//   - the licences open over the page without moving the game, and the
//     texts they link to are on the site.
// Screenshots of the dialogs, play, a misfire and the game over are left in
// OUT_DIR for a person to look at.
//   node browser_test.mjs SITE_DIR VELNO_SIM OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import { serve, launch, waitForState, agreeAndPlay, canvasPixels, check } from './harness.mjs';

const [site, velnoSim, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const out = (name) => path.join(outDir, name);

const PHASE_MISFIRE = 4;
const PHASE_GAMEOVER = 5;
const WIDTH = 620;

function pixel(rgba, x, y) {
  const i = 4 * (y * WIDTH + x);
  return [rgba[i], rgba[i + 1], rgba[i + 2]];
}

function countIn(rgba, left, top, right, bottom, test) {
  let n = 0;
  for (let y = top; y < bottom; y++) {
    for (let x = left; x < right; x++) if (test(pixel(rgba, x, y))) n++;
  }
  return n;
}

const white = ([r, g, b]) => r === 255 && g === 255 && b === 255;
const black = ([r, g, b]) => r === 0 && g === 0 && b === 0;

// The banner, the five lanes, the craft and the score line are on the canvas.
function checkPlayfield(rgba, playerX) {
  check(countIn(rgba, 0, 0, WIDTH, 78, (p) => !white(p)) > 5000, 'no banner on the canvas');
  for (let lane = 1; lane <= 5; lane++) {
    check(countIn(rgba, 100 * lane, 100, 100 * lane + 1, 330, black) > 150,
      `lane ${lane} is not drawn at x = ${100 * lane}`);
  }
  check(countIn(rgba, playerX, 370, playerX + 32, 402, (p) => !white(p)) > 100,
    `no craft at x = ${playerX}`);
  // The score line's text colour, 0x00EE0000 as 0x00BBGGRR: blue 238.
  check(countIn(rgba, 300, 39, 617, 53, ([r, g, b]) => r === 0 && g === 0 && b === 238) > 50,
    'no score line in its rectangle');
}

async function playerGame(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await waitForState(page, 'dialog');
  await page.screenshot({ path: out('intro.png') });
  // Refuse, then think better of it at the first question.
  await page.keyboard.press('Alt+N');
  await page.screenshot({ path: out('question.png') });
  await page.keyboard.press('Alt+N');
  check(await page.locator('.window.dialog').count() === 1, 'the intro is not back after No');
  await page.keyboard.press('Alt+A');
  await page.screenshot({ path: out('course.png') });
  // Optical fibre: into the radio group, Up wraps from dial-up to the last.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await waitForState(page, 'playing');
  check((await page.title()).endsWith('\u5149'), `title is "${await page.title()}"`);
  // The dialogs' keys were the first gesture: the music starts with the game.
  await page.waitForFunction(() => window.velno.sound().music, null, { timeout: 10000 });
  // The game's keys do not reach the page's default actions.
  await page.evaluate(() => {
    window.prevented = [];
    window.addEventListener('keydown', (e) => window.prevented.push(`${e.code}:${e.defaultPrevented}`));
  });
  const startX = await page.evaluate(() => window.velno.playerX());
  await page.keyboard.down('ArrowLeft');
  await page.waitForTimeout(1500);
  await page.keyboard.up('ArrowLeft');
  const leftX = await page.evaluate(() => window.velno.playerX());
  check(leftX < startX, `holding Left did not move the craft (${startX} -> ${leftX})`);
  checkPlayfield(await canvasPixels(page), leftX);
  // The five effects are there and the music is long enough to loop.
  const sound = await page.evaluate(() => window.velno.sound());
  check(sound.context === 'running' && sound.effects.join() === '149,150,151,158,159' &&
    sound.musicSeconds > 50, `sound: ${JSON.stringify(sound)}`);
  await page.screenshot({ path: out('play.png') });
  // Fire at everything, sweeping left and right: misfires come soon.
  await page.keyboard.down('Space');
  let sawMisfire = false;
  const deadline = Date.now() + 240000;
  for (let i = 0; Date.now() < deadline; i++) {
    const key = i % 2 ? 'ArrowLeft' : 'ArrowRight';
    await page.keyboard.down(key);
    for (let t = 0; t < 8; t++) {
      await page.waitForTimeout(250);
      const phase = await page.evaluate(() => window.velno.phase());
      if (phase === PHASE_MISFIRE && !sawMisfire) {
        sawMisfire = true;
        await page.screenshot({ path: out('misfire.png') });
      }
      if (phase === PHASE_GAMEOVER) break;
    }
    await page.keyboard.up(key);
    if (await page.evaluate(() => window.velno.phase()) === PHASE_GAMEOVER) break;
  }
  await page.keyboard.up('Space');
  check(await page.evaluate(() => window.velno.phase()) === PHASE_GAMEOVER, 'the game did not end');
  await page.screenshot({ path: out('gameover-banner.png') });
  await waitForState(page, 'over', 30000);
  await page.screenshot({ path: out('over.png') });
  const prevented = await page.evaluate(() => window.prevented);
  check(prevented.includes('Space:true') && prevented.includes('ArrowLeft:true'),
    `the game's keys kept their default action: ${prevented.slice(0, 6)}`);
  // The last frame stays: the game-over banner is still there.
  const over = await canvasPixels(page);
  check(countIn(over, 220, 200, 540, 260, (p) => !white(p)) > 500, 'the last frame did not stay');
  const score = await page.evaluate(() => window.velno.score());
  const ini = await page.evaluate(() => localStorage.getItem('velno/VELNO.INI'));
  check(ini !== null && ini.includes('[HISCORE]') && ini.includes(`HIKARI=${score}`),
    `high score ${score} not in localStorage: ${JSON.stringify(ini)}`);
  check(sawMisfire, 'no misfire was seen');
  const heard = await page.evaluate(() => window.velno.sound());
  check(heard.started > 10 && !heard.music, `effects and music at the end: ${JSON.stringify(heard)}`);
  // The game's replay, downloaded, plays back natively to its footer.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#replay-link')]);
  const replay = out('page-game.vrp');
  await download.saveAs(replay);
  const played = spawnSync(velnoSim, ['--replay', replay], { encoding: 'utf8' });
  check(played.status === 0, `velno-sim --replay of the page's game: ${played.stdout}${played.stderr}`);
  check(errors.length === 0, `page errors: ${errors}`);
  // A new game starts with the dialogs again.
  await page.click('#new-game');
  await waitForState(page, 'dialog');
  await page.close();
  console.log(`player game: ${played.stdout.trim()}, high score ${score} kept, misfire seen`);
}

async function declinedGame(context, url) {
  const page = await context.newPage();
  // In Japanese: the answer box's text is the original's.
  await page.goto(`${url}?lang=ja`);
  await waitForState(page, 'dialog');
  await page.keyboard.press('Escape');  // the refusal, as the close box
  for (let i = 0; i < 3; i++) {
    check(await page.locator('.window.messagebox').count() === 1, `question ${i + 1} not asked`);
    await page.keyboard.press('Enter');  // Yes
  }
  await page.screenshot({ path: out('answer.png') });
  check((await page.locator('.boxtext').textContent()) === '\u30b1\u30c1!!', 'no answer box');
  await page.keyboard.press('Enter');
  await waitForState(page, 'declined');
  const ini = await page.evaluate(() => localStorage.getItem('velno/VELNO.INI'));
  check(ini === null, 'a declined game wrote a high score');
  const rgba = await canvasPixels(page);
  check(countIn(rgba, 0, 0, WIDTH, 440, (p) => !white(p)) === 0, 'a declined page drew a game');
  await page.close();
  console.log('declined: no game, no high score');
}

// Headless chromium shows every page, so the page is hidden the way a
// browser tells it: document.visibilityState and a visibilitychange event.
// The loss of focus is a real blur of the window.
async function hiddenPage(context, url) {
  const page = await context.newPage();
  await page.goto(`${url}?demo&course=1`);
  await waitForState(page, 'playing');
  await page.waitForTimeout(500);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const before = await page.evaluate(() => window.velno.ticks());
  await page.waitForTimeout(1000);
  const after = await page.evaluate(() => window.velno.ticks());
  check(after === before, `a hidden page advanced from tick ${before} to ${after}`);
  await setHidden(false);
  await page.waitForFunction((t) => window.velno.ticks() > t + 5, after, { timeout: 5000 });
  // Another window in front: no ticks, and a key held at that moment is let go.
  await page.close();
  const game = await context.newPage();
  await game.goto(`${url}?replay=native.vrp`);
  await waitForState(game, 'playing');
  await game.keyboard.down('ArrowRight');
  await game.evaluate(() => window.dispatchEvent(new Event('blur')));
  const blurred = await game.evaluate(() => window.velno.ticks());
  await game.waitForTimeout(1000);
  check(await game.evaluate(() => window.velno.ticks()) === blurred, 'a page without focus advanced');
  await game.close();
  const keys = await context.newPage();
  await keys.goto(url);
  await agreeAndPlay(keys);
  await keys.keyboard.down('ArrowRight');
  await keys.waitForTimeout(300);
  await keys.evaluate(() => window.dispatchEvent(new Event('blur')));
  await keys.evaluate(() => window.dispatchEvent(new Event('focus')));
  const x0 = await keys.evaluate(() => window.velno.playerX());
  await keys.waitForTimeout(500);
  const x1 = await keys.evaluate(() => window.velno.playerX());
  await keys.keyboard.up('ArrowRight');
  check(x1 === x0, `a key held when the focus went still steers (${x0} -> ${x1})`);
  // Closing the page in the middle of a game saves its high score.
  await keys.close({ runBeforeUnload: true });
  const reopened = await context.newPage();
  await reopened.goto(`${url}index.html?demo`);
  const saved = await reopened.evaluate(() => localStorage.getItem('velno/VELNO.INI'));
  check(saved !== null && /DIALUP=\d+/.test(saved), `closing the page saved ${JSON.stringify(saved)}`);
  await reopened.evaluate(() => localStorage.clear());
  await reopened.close();
  console.log(`hidden page: stayed at tick ${before}, went on when shown again; no focus, no ticks, keys let go`);
}

async function nativeReplay(context, url, replayFile) {
  const page = await context.newPage();
  await page.goto(`${url}?replay=native.vrp`);
  await waitForState(page, 'playing');
  await waitForState(page, 'over', 200000);
  const status = await page.locator('#status').textContent();
  check(status.includes('ended as recorded'), `replay status: ${status}`);
  const ticks = await page.evaluate(() => window.velno.ticks());
  const png = out(`native-${ticks}.png`);
  // In the page's language (the replay is the same in either).
  const lang = await page.evaluate(() => document.documentElement.lang);
  execFileSync(velnoSim, ['--replay', replayFile, '--screenshot', `${ticks}:${png}`, '--lang', lang]);
  const native = execFileSync('convert', [png, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 24 });
  const page_ = await canvasPixels(page);
  check(native.length === page_.length, 'frames of different sizes');
  let differ = 0;
  for (let i = 0; i < native.length; i++) if (native[i] !== page_[i]) differ++;
  check(differ === 0, `the page's last frame differs from velno-sim's in ${differ} bytes`);
  await page.screenshot({ path: out('replay-end.png') });
  // A replay file dropped on the page plays back; a damaged one is refused
  // with its reason.
  const drop = (bytes, name) => page.evaluate(([b, n]) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(b)], n));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, [Array.from(bytes), name]);
  const short = out('short.vrp');
  execFileSync(velnoSim, ['--bot', '--course', '0', '--seed', '3', '--ticks', '90', '--record', short]);
  const shortBytes = fs.readFileSync(short);
  await drop(shortBytes, 'short.vrp');
  await waitForState(page, 'playing');
  await waitForState(page, 'over', 20000);
  check(await page.evaluate(() => window.velno.ticks()) === 90, 'the dropped replay did not play 90 ticks');
  const damaged = Buffer.from(shortBytes);
  damaged[damaged.length - 30] ^= 0x55;
  await drop(damaged, 'damaged.vrp');
  await waitForState(page, 'failed');
  const refusal = await page.locator('#status').textContent();
  check(refusal.startsWith('damaged.vrp: not a replay'), `refusal: ${refusal}`);
  await page.close();
  console.log(`native replay: ${ticks} ticks, the last frame equal pixel for pixel; dropped replays played or refused`);
}

// The canvas at the largest whole scale that fits; Alt+Enter and the button
// toggle full screen.
async function scaleAndFullScreen(context, url) {
  const page = await context.newPage();
  await page.setViewportSize({ width: 1400, height: 1000 });
  await page.goto(`${url}?demo`);
  await waitForState(page, 'playing');
  const width = () => page.evaluate(() => document.getElementById('game').style.width);
  check(await width() === '1240px', `scale at 1400 x 1000: ${await width()}`);
  await page.setViewportSize({ width: 1000, height: 1000 });
  await page.waitForFunction(() => document.getElementById('game').style.width === '620px');
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
  await page.click('#full-screen');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
  await page.close();
  console.log('scale: 2 at 1400 x 1000, 1 at 1000 x 1000; full screen on and off');
}

// The "Licences" summary opens its text above the bar, leaving the bar's
// height (and so the canvas's scale) as it was; each text it links to is
// served, velno's own being the MIT License.
async function licences(context, url) {
  const page = await context.newPage();
  await page.goto(`${url}?demo`);
  await waitForState(page, 'playing');
  // The canvas's scale is worked out from the bar's height.
  const barHeight = () => page.evaluate(() => document.getElementById('bar').offsetHeight);
  const before = await barHeight();
  await page.click('#credits summary');
  check(await page.locator('#credits p').isVisible(), 'the licences do not open');
  check(await barHeight() === before, `the bar went from ${before} to ${await barHeight()} pixels high`);
  const texts = await page.evaluate(async () => Promise.all(
    [...document.querySelectorAll('#credits a')].map(async (a) => {
      const response = await fetch(a.href);
      return { href: a.getAttribute('href'), ok: response.ok, text: await response.text() };
    })));
  check(texts.length === 2, `${texts.length} links in the licences`);
  for (const { href, ok } of texts) check(ok, `${href} is not on the site`);
  check(texts.some(({ href, text }) => href === 'LICENSE.txt' && text.startsWith('MIT License')),
    'LICENSE.txt is not the MIT License');
  await page.close();
  console.log(`licences: open above the bar, ${texts.map(({ href }) => href).join(' and ')} served`);
}

// Two tabs of the page: a game that began with no high score shows the 999
// another tab saved meanwhile at once, and its own end, with fewer points,
// keeps the 999.
async function twoTabs(context, url) {
  const game = await context.newPage();
  await game.goto(url);
  await agreeAndPlay(game);
  check(await game.evaluate(() => window.velno.hiScore()) === 0, 'a stored high score before any');
  const other = await context.newPage();
  await other.goto(`${url}index.html?demo`);
  await other.evaluate(() => localStorage.setItem('velno/VELNO.INI', '[HISCORE]\r\nDIALUP=999\r\n'));
  await game.waitForFunction(() => window.velno.hiScore() === 999, null, { timeout: 5000 });
  // The score line shows it.
  const rgba = await canvasPixels(game);
  check(countIn(rgba, 300, 39, 617, 53, ([r, g, b]) => r === 0 && g === 0 && b === 238) > 50,
    'no score line after the other tab saved');
  const score = await game.evaluate(() => window.velno.score());
  await game.close({ runBeforeUnload: true });
  const saved = await other.evaluate(() => localStorage.getItem('velno/VELNO.INI'));
  check(/DIALUP=999\r\n/.test(saved ?? ''), `the game with ${score} points saved over the other tab's 999: ${JSON.stringify(saved)}`);
  await other.evaluate(() => localStorage.clear());
  await other.close();
  console.log(`two tabs: the other tab's 999 shown at once and kept after a game of ${score}`);
}

// The dialogs with the mouse: the close box asks the first question, a click
// on a radio button and on OK starts that course.
async function mouseDialogs(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await waitForState(page, 'dialog');
  await page.click('.closebox');
  check(await page.locator('.window.messagebox').count() === 1, 'the close box asked nothing');
  await page.click('.buttons button:nth-child(2)');  // No
  await page.click('.control.default');  // agree
  await page.click('.control.radio[data-index="5"]');  // the third radio button: ADSL
  check(await page.locator('.control.radio.checked').count() === 1, 'not one radio checked');
  await page.mouse.move(0, 0);
  await page.click('.control.default');  // OK
  await waitForState(page, 'playing');
  check((await page.title()).endsWith('\uff21\uff24\uff33\uff2c'), `mouse course: ${await page.title()}`);
  await page.close();
  console.log('mouse: close box, No, agree, ADSL, OK');
}

const replayFile = out('native.vrp');
execFileSync(velnoSim, ['--bot', '--course', '2', '--seed', '11', '--ticks', '700', '--record', replayFile]);
const server = await serve(site, { '/native.vrp': replayFile });
const { context, close } = await launch();
try {
  await declinedGame(context, server.url);
  await hiddenPage(context, server.url);
  await scaleAndFullScreen(context, server.url);
  await licences(context, server.url);
  await mouseDialogs(context, server.url);
  await twoTabs(context, server.url);
  await nativeReplay(context, server.url, replayFile);
  await playerGame(context, server.url);
} finally {
  await close();
  await server.close();
}
console.log('web browser test passed');
