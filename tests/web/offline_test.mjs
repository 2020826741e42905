// SPDX-License-Identifier: MIT
// The page installs, plays offline and shows its loading, in headless
// chromium against copies of the site served on 127.0.0.1:
//   - every text file and velno.wasm has a .gz and a .br copy beside it that
//     decompress to it (gzip's without a name or time); sounds, music and
//     pictures have none;
//   - at 1.5 Mbit/s with 150 ms latency, the loading indicator shows from the
//     first paint and its progress advances before the first frame, which
//     waits for no sound or music;
//   - once the service worker controls the page, chromium finds nothing
//     against installing it, and with the network off and the site gone from
//     the server, the page reloads (its address's query too), the sounds
//     and music load, and a player's game plays to its game over; a replay's
//     address still goes to the network;
//   - a new build (a changed file, sw.js rewritten by precache.cmake as the
//     build does) is taken at the next visit, its old cache deleted, without
//     reloading the page that was open, whose game went on;
//   - opened as a file, the page says in one sentence how to serve it, in
//     English and Japanese, the same words as words.js's, and is not left
//     loading.
//   node offline_test.mjs SITE_DIR CMAKE OUT_DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { serve, launch, waitForState, agreeAndPlay, check } from './harness.mjs';

const [site, cmake, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const out = (name) => path.join(outDir, name);
const web = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../shell/web');

const PHASE_GAMEOVER = 5;

function siteFiles(root, dir = '') {
  return fs.readdirSync(path.join(root, dir), { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? siteFiles(root, path.join(dir, e.name)) : [path.join(dir, e.name)]);
}

// A copy of the site in a fresh temporary folder.
function copySite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velno-site-'));
  fs.cpSync(site, dir, { recursive: true });
  return dir;
}

// What the build does after changing a file: sw.js with the new list and version.
function rebuildServiceWorker(dir) {
  execFileSync(cmake, [`-DSITE=${dir}`, `-DTEMPLATE=${path.join(web, 'sw.js')}`, '-P',
    path.join(web, 'precache.cmake')]);
  return /const VERSION = '([0-9a-f]+)';/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1];
}

async function waitForControl(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

function compressedCopies() {
  const files = siteFiles(site);
  const have = new Set(files);
  let checked = 0;
  for (const f of files) {
    if (/\.(gz|br)$/.test(f)) {
      check(have.has(f.replace(/\.(gz|br)$/, '')), `${f} is a copy of no file`);
      continue;
    }
    const compress = /\.(html|css|js|webmanifest|txt|wasm)$/.test(f);
    if (!compress) {
      check(!have.has(`${f}.gz`) && !have.has(`${f}.br`), `${f} has compressed copies`);
      continue;
    }
    const raw = fs.readFileSync(path.join(site, f));
    const gz = fs.readFileSync(path.join(site, `${f}.gz`));
    check(zlib.gunzipSync(gz).equals(raw), `${f}.gz is not ${f}`);
    // No file name (flag 0x08) and no time: the same bytes from every build.
    check((gz[3] & 0x08) === 0 && gz.readUInt32LE(4) === 0, `${f}.gz keeps a name or a time`);
    check(zlib.brotliDecompressSync(fs.readFileSync(path.join(site, `${f}.br`))).equals(raw),
      `${f}.br is not ${f}`);
    checked++;
  }
  check(have.has('velno.wasm.gz') && have.has('sw.js.br') && have.has('manifest.webmanifest.gz'),
    'velno.wasm, sw.js or the manifest has no compressed copy');
  console.log(`compressed copies: ${checked} files, .gz and .br each decompress to the file`);
}

async function loadingProgress(context, url) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.5e6 / 8, uploadThroughput: 1.5e6 / 8,
  });
  // Each animation frame until the game is loaded: the indicator as shown.
  await page.addInitScript(() => {
    window.loadingSeen = [];
    const look = () => {
      const box = document.getElementById('loading');
      const bar = document.getElementById('loading-progress');
      if (box && bar) {
        window.loadingSeen.push({
          at: performance.now(), shown: getComputedStyle(box).display !== 'none' && box.offsetWidth > 0,
          value: bar.hasAttribute('value') ? bar.value : null, max: bar.max,
          text: document.getElementById('loading-text').textContent,
        });
      }
      if (document.body?.dataset.state !== 'playing') requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  const requested = [];
  page.on('request', (r) => requested.push(new URL(r.url()).pathname));
  await page.goto(`${url}?demo&course=3&lang=en`);
  await page.waitForFunction(() => document.getElementById('loading-progress')?.value > 0, null,
    { timeout: 30000 });
  await page.screenshot({ path: out('loading.png') });
  await waitForState(page, 'playing');
  const firstFrame = await page.evaluate(() => window.velno.firstFrameMs());
  const sounds = requested.filter((p) => /\.(wav|ogg)$/.test(p));
  check(sounds.length === 0, `the first frame waited for sounds: ${sounds.join(', ')}`);
  const seen = await page.evaluate(() => window.loadingSeen);
  check(seen.length > 0 && seen[0].shown, 'no loading indicator at the first paint');
  const before = seen.filter((s) => s.at < firstFrame && s.value !== null);
  const partial = new Set(before.filter((s) => s.value > 0 && s.value < s.max).map((s) => s.value));
  check(partial.size >= 2, `the progress did not advance before the first frame: ${JSON.stringify(before.slice(0, 5))}`);
  for (let i = 1; i < before.length; i++) {
    check(before[i].value >= before[i - 1].value, 'the progress went back');
  }
  check(before.some((s) => /^Loading the game: \d+ %$/.test(s.text)),
    `no share loaded in the words: ${JSON.stringify(before.slice(-1))}`);
  check(!(await page.locator('#loading').isVisible()), 'the loading indicator stays over the game');
  console.log(`loading at 1.5 Mbit/s: ${partial.size} steps of progress, first frame at ${Math.round(firstFrame)} ms`);
  await page.close();
}

async function playToGameOver(page) {
  await page.keyboard.down('Space');
  const deadline = Date.now() + 240000;
  for (let i = 0; Date.now() < deadline; i++) {
    const key = i % 2 ? 'ArrowLeft' : 'ArrowRight';
    await page.keyboard.down(key);
    await page.waitForTimeout(2000);
    await page.keyboard.up(key);
    if (await page.evaluate(() => window.velno.phase()) === PHASE_GAMEOVER) break;
  }
  await page.keyboard.up('Space');
  await waitForState(page, 'over', 30000);
}

async function offlineGame(context) {
  const dir = copySite();
  const server = await serve(dir);
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // The fastest course (as ?course= preselects it), for the quickest game over.
    await page.goto(`${server.url}?course=3&lang=en`);
    await waitForState(page, 'dialog');
    await waitForControl(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    check(manifest.name === await page.title() && manifest.icons.length === 2,
      `manifest: ${JSON.stringify(manifest)}`);
    // No network, and nothing left on the server either.
    await context.setOffline(true);
    fs.rmSync(dir, { recursive: true, force: true });
    await page.reload();
    await agreeAndPlay(page);
    // The dialogs' keys were the first gesture: sounds and music from the cache.
    await page.waitForFunction(() => window.velno.sound().musicSeconds > 50 &&
      window.velno.sound().effects.length === 5, null, { timeout: 20000 });
    await page.screenshot({ path: out('offline-play.png') });
    const t0 = Date.now();
    await playToGameOver(page);
    console.log(`game over after ${Math.round((Date.now() - t0) / 1000)} s`);
    check(await page.evaluate(() => window.velno.phase()) === PHASE_GAMEOVER, 'the offline game did not end');
    await page.screenshot({ path: out('offline-over.png') });
    // The page's query does not matter; a replay's address is not the cache's.
    await page.goto(`${server.url}?demo&course=2`);
    await waitForState(page, 'playing');
    await page.goto(`${server.url}?replay=missing.vrp&lang=en`);
    await waitForState(page, 'failed');
    const status = await page.locator('#status').textContent();
    check(status.startsWith('missing.vrp:') && !status.includes('not a replay'),
      `an offline ?replay= of a file not on the site: ${status}`);
    check(errors.length === 0, `page errors: ${errors.join('; ')}`);
    await context.setOffline(false);
    await page.close();
    console.log('offline: installable, reloaded from the cache, a game played to its game over');
  } finally {
    await context.setOffline(false);
    await server.close();
  }
}

async function newBuild(context) {
  const dir = copySite();
  const server = await serve(dir);
  try {
    const page = await context.newPage();
    await page.goto(`${server.url}?demo&course=1`);
    await waitForState(page, 'playing');
    await waitForControl(page);
    const oldVersion = /const VERSION = '([0-9a-f]+)';/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1];
    const old = await cacheNames(page);
    check(old.length === 1 && old[0].endsWith(` ${oldVersion}`), `caches: ${old}`);
    // The next build changes a file.
    fs.appendFileSync(path.join(dir, 'style.css'), '/* the next build */\n');
    const newVersion = rebuildServiceWorker(dir);
    check(newVersion !== oldVersion, 'a changed file left the version as it was');
    // The open page finds the update; its game goes on, the page is not reloaded.
    await page.evaluate(() => { window.stillHere = true; });
    const ticks = await page.evaluate(() => window.velno.ticks());
    await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
    await page.waitForFunction((v) => caches.keys().then((k) => k.length === 1 && k[0].endsWith(` ${v}`)),
      newVersion, { timeout: 30000, polling: 250 });
    await page.waitForTimeout(500);
    check(await page.evaluate(() => window.stillHere === true && document.body.dataset.state === 'playing'),
      'the update reloaded the page under its game');
    check(await page.evaluate(() => window.velno.ticks()) > ticks, 'the game stopped at the update');
    // The next visit has the new build, from the new cache.
    await page.reload();
    await waitForState(page, 'playing');
    const css = await page.evaluate(async () => (await fetch('style.css')).text());
    check(css.includes('the next build'), 'the next visit did not get the new style.css');
    check(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'no controller after the update');
    await page.close();
    console.log(`a new build: ${oldVersion} -> ${newVersion}, the old cache deleted, taken at the next visit`);
  } finally {
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function openedAsFile(context, url) {
  const page = await context.newPage();
  for (const lang of ['en', 'ja']) {
    await page.goto(`${url}?demo&lang=${lang}`);
    await waitForState(page, 'playing');
    const words = await page.evaluate(async () => (await import('./words.js')).word('fromFile'));
    await page.goto(`file://${path.resolve(site)}/index.html?lang=${lang}`);
    await waitForState(page, 'failed', 10000);
    const status = await page.locator('#status').textContent();
    check(status === words, `opened as a file (${lang}): "${status}", words.js says "${words}"`);
    check(!(await page.locator('#loading').isVisible()), 'opened as a file, the page is left loading');
    await page.screenshot({ path: out(`file-${lang}.png`) });
  }
  await page.close();
  console.log('opened as a file: the one sentence on how to serve the page, in both languages');
}

compressedCopies();
const server = await serve(site);
const { context, close } = await launch();
try {
  await loadingProgress(context, server.url);
  await openedAsFile(context, server.url);
  await offlineGame(context);
  await newBuild(context);
} finally {
  await close();
  await server.close();
}
