// SPDX-License-Identifier: MIT
// The page never cuts the game off, in headless chromium against the site
// served on 127.0.0.1:
//   - during a player's game, a dropped text file, a damaged replay and a
//     17 MiB file are refused with their reason; the game goes on, and the
//     17 MiB file is not read at all;
//   - during a playback, a dropped damaged replay is refused and the
//     playback goes on to end as recorded;
//   - a ?replay= that cannot be had (404, a malformed URL, a damaged file,
//     17 MiB with and without a Content-Length) says why and offers the New
//     game button, which starts the dialogs; the large ones never reach the
//     module's memory.
//   node robustness_test.mjs SITE_DIR VELNO_SIM OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { serve, launch, waitForState, agreeAndPlay, check } from './harness.mjs';

const [site, velnoSim, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const out = (name) => path.join(outDir, name);

const PHASE_PLAY = 3;
const LIMIT = 16 << 20;
const HUGE = 17 << 20;
const PLAYBACK_TICKS = 400;

const replayFile = out('robust.vrp');
execFileSync(velnoSim, ['--bot', '--course', '1', '--seed', '5', '--ticks', String(PLAYBACK_TICKS),
  '--record', replayFile]);
const replayBytes = fs.readFileSync(replayFile);
const damaged = Buffer.from(replayBytes);
damaged[damaged.length - 30] ^= 0x55;
const damagedFile = out('damaged.vrp');
fs.writeFileSync(damagedFile, damaged);

// Drops a file of `bytes` named `name` on the page.
function drop(page, bytes, name) {
  return page.evaluate(([b, n]) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(b)], n));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, [Array.from(bytes), name]);
}

const statusText = (page) => page.locator('#status').textContent();
const memorySize = (page) => page.evaluate(() => window.velno.module.memory.byteLength);

async function waitForStatus(page, start) {
  await page.waitForFunction((s) => document.getElementById('status').textContent.startsWith(s),
    start, { timeout: 10000 });
}

// The game is still running: its ticks advance and its phase and state stay.
async function goesOn(page, phase, what) {
  const ticks = await page.evaluate(() => window.velno.ticks());
  await page.waitForFunction((t) => window.velno.ticks() > t + 5, ticks, { timeout: 5000 });
  const now = await page.evaluate(() => [document.body.dataset.state, window.velno.phase()]);
  check(now[0] === 'playing' && now[1] === phase, `after ${what}: state ${now[0]}, phase ${now[1]}`);
}

async function playerGame(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await agreeAndPlay(page);
  await page.waitForFunction((p) => window.velno.phase() === p, PHASE_PLAY, { timeout: 20000 });
  const cases = [
    [Buffer.from('Not a replay at all.\n'), 'notes.txt', 'notes.txt: not a replay this game can play: '],
    [damaged, 'damaged.vrp', 'damaged.vrp: not a replay this game can play: '],
  ];
  for (const [bytes, name, reason] of cases) {
    await drop(page, bytes, name);
    await waitForStatus(page, reason);
    await goesOn(page, PHASE_PLAY, name);
  }
  // 17 MiB, made in the page: refused by its size, never read.
  const before = await memorySize(page);
  await page.evaluate((size) => {
    window.reads = 0;
    for (const f of ['arrayBuffer', 'text', 'stream', 'slice']) {
      const original = Blob.prototype[f];
      Blob.prototype[f] = function (...args) {
        window.reads++;
        return original.apply(this, args);
      };
    }
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(size)], 'huge.vrp'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, HUGE);
  await waitForStatus(page, 'huge.vrp: larger than the 16 MiB limit');
  const refusal = await statusText(page);
  check(refusal === `huge.vrp: larger than the 16 MiB limit (${HUGE} bytes)`, `refusal: ${refusal}`);
  check(await page.evaluate(() => window.reads) === 0, 'the 17 MiB file was read');
  check(await memorySize(page) === before, 'the module\'s memory grew for the 17 MiB file');
  await goesOn(page, PHASE_PLAY, 'huge.vrp');
  check(await page.evaluate(() => localStorage.getItem('velno/VELNO.INI')) === null,
    'a refused file ended the game (its high score was saved)');
  check(errors.length === 0, `page errors: ${errors}`);
  await page.close();
  console.log('player game: a text file, a damaged replay and 17 MiB refused, the game went on');
}

async function playback(context, url) {
  const page = await context.newPage();
  await page.goto(`${url}?replay=robust.vrp`);
  await waitForState(page, 'playing');
  await page.waitForFunction(() => window.velno.ticks() > 50, null, { timeout: 10000 });
  const phase = await page.evaluate(() => window.velno.phase());
  await drop(page, damaged, 'damaged.vrp');
  await waitForStatus(page, 'damaged.vrp: not a replay this game can play: ');
  const ticks = await page.evaluate(() => window.velno.ticks());
  check(ticks < PLAYBACK_TICKS - 20, `the playback was at tick ${ticks} already`);
  check(await page.evaluate(() => document.body.dataset.state) === 'playing', 'the playback stopped');
  await waitForState(page, 'over', 60000);
  const status = await statusText(page);
  check(status.includes('The replay ended as recorded.'), `playback status: ${status}`);
  check(await page.evaluate(() => window.velno.ticks()) === PLAYBACK_TICKS, 'the playback was cut short');
  await page.close();
  console.log(`playback: a damaged replay dropped at tick ${ticks} (phase ${phase}) refused, ended as recorded`);
}

// A ?replay= that fails: the reason, and the New game button that starts the
// dialogs. Returns the module's memory size.
async function failedReplay(context, url, replay, reason) {
  const page = await context.newPage();
  await page.goto(`${url}?replay=${encodeURIComponent(replay)}`);
  await waitForState(page, 'failed');
  const status = await statusText(page);
  check(reason(status), `?replay=${replay}: status "${status}"`);
  check(await page.locator('#new-game').isVisible(), `?replay=${replay}: no New game button`);
  const memory = await memorySize(page);
  await page.click('#new-game');
  await waitForState(page, 'dialog');
  await page.close();
  console.log(`?replay=${replay}: "${status}"`);
  return memory;
}

// 17 MiB of zeros, with a Content-Length or without (chunked, as a stream
// comes).
const huge = (length) => (req, res) => {
  res.on('error', () => {});
  req.socket.on('error', () => {});
  res.writeHead(200, { 'Content-Type': 'application/octet-stream',
    ...(length ? { 'Content-Length': String(HUGE) } : {}) });
  const chunk = Buffer.alloc(1 << 20);
  for (let i = 0; i < HUGE >> 20; i++) res.write(chunk);
  res.end();
};
const server = await serve(site, {
  '/robust.vrp': replayFile,
  '/damaged.vrp': damagedFile,
  '/huge.vrp': huge(true),
  '/stream.vrp': huge(false),
});
const { context, close } = await launch();
try {
  await playerGame(context, server.url);
  await playback(context, server.url);
  const base = await failedReplay(context, server.url, 'missing.vrp',
    (s) => s.startsWith('missing.vrp: ') && s.includes('404'));
  await failedReplay(context, server.url, 'http://[::1/x.vrp', (s) => s.startsWith('http://[::1/x.vrp: '));
  await failedReplay(context, server.url, 'damaged.vrp',
    (s) => s.startsWith('damaged.vrp: not a replay this game can play: '));
  const sized = await failedReplay(context, server.url, 'huge.vrp',
    (s) => s === `huge.vrp: larger than the 16 MiB limit (${HUGE} bytes)`);
  const streamed = await failedReplay(context, server.url, 'stream.vrp',
    (s) => s === `stream.vrp: larger than the 16 MiB limit (more than ${LIMIT} bytes)`);
  check(sized === base && streamed === base,
    `the module's memory: ${base} bytes after a 404, ${sized} and ${streamed} after 17 MiB`);
} finally {
  await close();
  await server.close();
}
console.log('web robustness test passed');
