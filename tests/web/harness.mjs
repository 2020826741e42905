// SPDX-License-Identifier: MIT
// What the browser tests share: the site served on 127.0.0.1 at a free port,
// Debian's chromium driven by playwright-core, and a few page helpers.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.wav': 'audio/wav', '.ogg': 'audio/ogg', '.ico': 'image/x-icon',
  '.vrp': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.webm': 'video/webm',
};

// Serves `root` (and `extra`: URL path -> file, or a function answering
// (req, res)) on 127.0.0.1 at a port the system picks. Resolves to { url, close }.
export function serve(root, extra = {}) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = extra[url.pathname];
    if (typeof file === 'function') {
      file(req, res);
      return;
    }
    if (!file) {
      const rel = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, '');
      file = path.join(root, rel === '/' ? 'index.html' : rel);
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end('not found');
        return;
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        'Content-Length': data.length,
      });
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      // Closing ends the connections a browser keeps open too (a service
      // worker's), which would otherwise hold the server for minutes.
      const close = () => new Promise((r) => {
        server.close(r);
        server.closeAllConnections();
      });
      resolve({ url: `http://127.0.0.1:${port}/`, close });
    });
  });
}

export const CHROMIUM = process.env.VELNO_CHROMIUM || '/usr/bin/chromium';

// Debian's chromium, headless, with a fresh profile (its own user data
// folder) and nothing that would reach the network. Resolves to
// { context, close }; pages come from context.newPage().
export async function launch(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velno-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 1000, height: 700 },
    acceptDownloads: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
    ...options,
  });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, close, profile };
}

// Waits until document.body.dataset.state is `state`.
export async function waitForState(page, state, timeout = 60000) {
  await page.waitForFunction((s) => document.body.dataset.state === s, state, { timeout });
}

// From the intro to a player's game: agree (Alt+A), take the course dialog's
// default (Enter), and wait for play.
export async function agreeAndPlay(page) {
  await waitForState(page, 'dialog');
  await page.keyboard.press('Alt+A');
  await page.keyboard.press('Enter');
  await waitForState(page, 'playing');
}

// The canvas's pixels as RGBA bytes.
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('game');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
    return btoa(s);
  });
  return Buffer.from(data, 'base64');
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Runs axe-core over the page as it is, prints every violation and fails on
// a serious or critical one.
let axeSource = null;
export async function audit(page, what) {
  axeSource ??= fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  if (!await page.evaluate(() => 'axe' in window)) await page.addScriptTag({ content: axeSource });
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations.map(
    (v) => ({ id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.map((n) => n.target.join(' ')) })));
  for (const v of violations) console.log(`  axe, ${what}: ${v.impact} ${v.id} (${v.help}) at ${v.nodes.join(', ')}`);
  const grave = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  check(grave.length === 0, `${what}: ${grave.map((v) => `${v.impact} ${v.id}`).join(', ')}`);
  console.log(`axe, ${what}: ${violations.length} violations, none serious or critical`);
}
