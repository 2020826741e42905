// SPDX-License-Identifier: MIT
// What a visit to the web build costs in bytes and waiting (a measurement,
// not a test):
//   - velno.wasm's size, raw, gzipped (gzip -9 -n, as the site's .gz) and
//     brotli-compressed, and that of the module before wasm-opt (the build's
//     own, in build-web/shell/web) if given;
//   - the bytes served before the first game frame and for a whole visit (the
//     player agrees, plays for a while with sound, the service worker copies
//     the site), each as the files are and gzipped (the server sends a file's
//     .gz when the request accepts gzip, compressing on the fly a file that
//     has none, as a web server with gzip on does; like a static file server
//     it sends Last-Modified and answers If-Modified-Since);
//   - the time from the page's start to its first game frame (?demo, so no
//     dialog waits for a person) on 127.0.0.1 and at 1.5 Mbit/s with 150 ms
//     latency (chromium's network emulation), gzipped, and at that speed with
//     the files as they are; a fresh profile each; and the first paint's (the
//     page with its loading indicator).
//
//   make web web-test-deps
//   node bench/web/delivery_bench.mjs build-web/site [build-web/shell/web/velno.wasm]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { launch, waitForState, agreeAndPlay } from '../../tests/web/harness.mjs';

const [site, unoptimized] = process.argv.slice(2);
const RUNS_LOCAL = 5;
const RUNS_SLOW = 3;
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.wav': 'audio/wav', '.ogg': 'audio/ogg', '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};
const COMPRESSIBLE = /\.(html|css|js|webmanifest|txt|wasm)$/;

// Serves the site, gzipped or not, and keeps a log of what it sent:
// { at (ms, this machine's clock), path, bytes (of the body) }.
function serveSite(root, gzip) {
  const log = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const rel = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = path.join(root, rel === '/' ? 'index.html' : rel);
    let data;
    try {
      data = fs.readFileSync(file);
    } catch (e) {
      res.writeHead(404);
      res.end();
      return;
    }
    // Last-Modified and If-Modified-Since, as static file servers answer.
    const modified = new Date(fs.statSync(file).mtime.toUTCString());
    const since = Date.parse(req.headers['if-modified-since'] ?? '');
    if (since >= modified.getTime()) {
      log.push({ at: Date.now(), path: url.pathname, bytes: 0 });
      res.writeHead(304);
      res.end();
      return;
    }
    const headers = {
      'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
      'Last-Modified': modified.toUTCString(),
    };
    if (gzip && COMPRESSIBLE.test(file) && /\bgzip\b/.test(req.headers['accept-encoding'] ?? '')) {
      data = fs.existsSync(`${file}.gz`) ? fs.readFileSync(`${file}.gz`) : zlib.gzipSync(data, { level: 9 });
      headers['Content-Encoding'] = 'gzip';
      headers.Vary = 'Accept-Encoding';
    }
    headers['Content-Length'] = data.length;
    log.push({ at: Date.now(), path: url.pathname, bytes: data.length });
    res.writeHead(200, headers);
    res.end(data);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      log,
      close: () => new Promise((r) => { server.close(r); server.closeAllConnections(); }),
    }));
  });
}

const sum = (entries) => entries.reduce((n, e) => n + e.bytes, 0);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// One visit with a fresh profile. Returns the first frame's time from the
// page's start and its time on this machine's clock.
async function firstFrame(url, slow) {
  const { context, close } = await launch();
  try {
    const page = await context.newPage();
    if (slow) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: 150, downloadThroughput: 1.5e6 / 8, uploadThroughput: 1.5e6 / 8,
      });
    }
    await page.goto(`${url}?demo&course=3`);
    await waitForState(page, 'playing');
    return await page.evaluate(() => ({
      ms: window.velno.firstFrameMs(), at: performance.timeOrigin + window.velno.firstFrameMs(),
      paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN,
    }));
  } finally {
    await close();
  }
}

// A player's visit: the page, the dialogs, ten seconds of a game with sound,
// until the service worker has copied the site. Returns the bytes served
// before the first frame (of the demo, which asks for the same files) and in all.
async function visitBytes(gzip) {
  const server = await serveSite(site, gzip);
  try {
    const frame = await firstFrame(server.url, false);
    const before = sum(server.log.filter((e) => e.at <= frame.at));
    server.log.length = 0;
    const { context, close } = await launch();
    try {
      const page = await context.newPage();
      await page.goto(server.url);
      await agreeAndPlay(page);
      await page.waitForFunction(() => window.velno.sound().musicSeconds > 0, null, { timeout: 60000 });
      if (fs.existsSync(path.join(site, 'sw.js'))) {
        await page.evaluate(() => navigator.serviceWorker.ready);
      }
      await page.waitForTimeout(10000);
    } finally {
      await close();
    }
    return { before, visit: sum(server.log) };
  } finally {
    await server.close();
  }
}

async function firstFrames(runs, slow, gzip = true) {
  const server = await serveSite(site, gzip);
  try {
    const times = [];
    for (let i = 0; i < runs; i++) times.push(await firstFrame(server.url, slow));
    return times;
  } finally {
    await server.close();
  }
}

function moduleSizes(file) {
  const bytes = fs.readFileSync(file);
  return {
    raw: bytes.length,
    gz: execFileSync('gzip', ['-9', '-n', '-c', file], { maxBuffer: 1 << 26 }).length,
    br: zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  };
}

const kb = (n) => `${n.toLocaleString('en')} bytes`;
const fmt = (s) => `${kb(s.raw)} (gzip ${kb(s.gz)}, brotli ${kb(s.br)})`;
const wasm = moduleSizes(path.join(site, 'velno.wasm'));
console.log(`velno.wasm: ${fmt(wasm)}`);
if (unoptimized) console.log(`velno.wasm before wasm-opt: ${fmt(moduleSizes(unoptimized))}`);
const raw = await visitBytes(false);
const gz = await visitBytes(true);
console.log(`bytes before the first frame: ${kb(raw.before)} as they are, ${kb(gz.before)} gzipped`);
console.log(`bytes of a whole visit (player's game with sound, offline copy): ${kb(raw.visit)} as they are, ${kb(gz.visit)} gzipped`);
const ms = (v) => `${Math.round(v)} ms`;
const report = (what, runs) => {
  const frames = runs.map((r) => r.ms);
  console.log(`first frame ${what}: median ${ms(median(frames))} (of ${frames.map(ms).join(', ')}), ` +
    `first paint ${ms(median(runs.map((r) => r.paint)))}`);
};
report('on 127.0.0.1', await firstFrames(RUNS_LOCAL, false));
report('at 1.5 Mbit/s, 150 ms latency', await firstFrames(RUNS_SLOW, true));
report('at 1.5 Mbit/s, 150 ms latency, files as they are', await firstFrames(RUNS_SLOW, true, false));
