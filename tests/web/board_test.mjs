// SPDX-License-Identifier: MIT
// The page with the high-score board, in headless chromium against a
// velno-board on 127.0.0.1 (a fresh SQLite file), serving the site itself:
//   - a page of another origin (the tests' own server) pointed at the board
//     with ?board=: a player's game (optical fibre, seed 104, no input, to
//     its game over, the game `velno-sim --course 3 --seed 104` plays) is offered to the board with a name field; with no network the
//     send says the board could not be reached, and sent again it gets its
//     rank; the same game cannot be sent twice; the token and the name are
//     kept in localStorage;
//   - the page served by the board finds it by asking the day's seeds, and
//     offline (from the service worker) still offers it; a page with no
//     board behind it asks once and shows nothing of it;
//   - ?daily plays the day's challenge (the board's seed for the course), the
//     page says so, the name is the one kept, and its run lands on today's
//     daily board;
//   - the board view lists each course's runs all-time and today's, names as
//     plain text (a name of markup shows its characters); each row has a
//     button, and a click on a row plays its run back in the page to the
//     end, with the board's score;
//   - the service worker keeps none of the board's answers; axe-core finds
//     nothing serious in the send form and the board view; screenshots on a phone and a desktop.
//   node board_test.mjs SITE_DIR VELNO_BOARD OUT_DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { serve, launch, waitForState, agreeAndPlay, check, audit } from './harness.mjs';

const [site, velnoBoard, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const out = (name) => path.join(outDir, name);

const PHASE_GAMEOVER = 5;
const MARKUP_NAME = '<b>x</b>';
const DAILY_NAME = 'Daily D';

// velno-board on a free port; resolves to { url, stop }.
function startBoard(dbDir) {
  const child = spawn(velnoBoard, ['--listen', '127.0.0.1:0', '--db', `sqlite:${dbDir}/b.db`,
    '--runs-per-minute', '0', '--site', site], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  return new Promise((resolve, reject) => {
    const failed = (why) => reject(new Error(`velno-board: ${why}\n${output}`));
    const timer = setTimeout(() => failed('no port in 20 s'), 20000);
    child.on('exit', (code) => failed(`ended with ${code}`));
    child.stderr.on('data', (d) => { output += d; });
    let port = null;
    child.stdout.on('data', (d) => {
      output += d;
      if (port) return;
      port = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(output)?.[1];
      if (!port) return;
      clearTimeout(timer);
      child.removeAllListeners('exit');
      const stop = () => new Promise((done) => {
        if (child.exitCode !== null) return done();
        child.on('exit', done);
        child.kill('SIGTERM');
      });
      resolve({ url: `http://127.0.0.1:${port}/`, stop, output: () => output });
    });
  });
}

const text = (page, selector) => page.locator(selector).textContent();

// The player's game on optical fibre with no input, to its game over.
async function playToGameOver(page) {
  await agreeAndPlay(page);
  await page.waitForFunction((p) => window.velno.phase() === p, PHASE_GAMEOVER, { timeout: 120000 });
  await waitForState(page, 'over', 30000);
}

// The board view's rows as { rank, name, score, time, date, markup }.
const boardRows = (page) => page.$$eval('#board-table tbody tr', (rows) => rows.map((tr) => ({
  rank: tr.cells[0].textContent, name: tr.cells[1].textContent, score: Number(tr.cells[2].textContent),
  time: tr.cells[3].textContent, date: tr.cells[4].textContent, markup: tr.cells[1].children.length,
})));

async function showBoard(page, course, kind) {
  await page.selectOption('#board-course', String(course));
  await page.selectOption('#board-kind', kind);
  await page.waitForFunction(() => !document.getElementById('board-table').hasAttribute('aria-busy') &&
    !/…|\.\.\./.test(document.getElementById('board-note').textContent), null, { timeout: 10000 });
}

const errors = [];
const dbDir = fs.mkdtempSync(path.join(os.tmpdir(), 'velno-board-page-'));
const board = await startBoard(dbDir);
const harness = await serve(site);
const browser = await launch();
try {
  const today = new Date().toISOString().slice(0, 10);
  const seeds = await (await fetch(`${board.url}api/v1/daily`)).json();

  // ---- A page of another origin, pointed at the board ----------------------------
  const page = await browser.context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  const apiAsked = [];
  page.on('request', (r) => { if (r.url().includes('/api/')) apiAsked.push(`${r.method()} ${r.url()}`); });
  // (Seed 104 is a short game: over by itself in 18 s.)
  await page.goto(`${harness.url}?course=3&seed=104&lang=en&board=${encodeURIComponent(board.url)}`);
  await waitForState(page, 'dialog');
  check(await page.locator('#board-send').isHidden(), 'a send form before any game');
  await playToGameOver(page);
  const score = await page.evaluate(() => window.velno.score());
  const ticks = await page.evaluate(() => window.velno.ticks());
  // The page's game of seed 104 is the one `velno-sim --course 3 --seed 104` plays.
  check(score === 130 && ticks === 498, `the game of seed 104: ${score} points in ${ticks} ticks`);
  await page.locator('#board-send').waitFor({ state: 'visible', timeout: 10000 });
  check(await page.inputValue('#board-name') === '', 'a name in a fresh browser');
  check(await text(page, '#board-send-button') === 'Send to the board', 'the send button\'s text');
  await audit(page, 'the send form');
  await page.setViewportSize({ width: 390, height: 844 });
  await page.screenshot({ path: out('send-phone.png') });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.screenshot({ path: out('send-desktop.png') });
  // No network: the board cannot be reached, and the game may be sent again.
  await page.fill('#board-name', MARKUP_NAME);
  await browser.context.setOffline(true);
  await page.click('#board-send-button');
  await page.waitForFunction(() => /could not be reached/.test(document.getElementById('board-result').textContent),
    null, { timeout: 10000 });
  await browser.context.setOffline(false);
  check(await page.locator('#board-send').isVisible(), 'no second try after the board could not be reached');
  await page.click('#board-send-button');
  await page.waitForFunction(() => /^Rank \d+/.test(document.getElementById('board-result').textContent),
    null, { timeout: 20000 });
  const rank = await text(page, '#board-result');
  check(rank === 'Rank 1 on the board of Hikari fiber.', `the rank shown: "${rank}"`);
  check(await page.locator('#board-send').isHidden(), 'the same game offered again after it was sent');
  const kept = await page.evaluate(() => ({
    token: localStorage.getItem('velno/board-token'), name: localStorage.getItem('velno/board-name'),
  }));
  check(/^[A-Za-z0-9]{32}$/.test(kept.token ?? '') && kept.name === MARKUP_NAME, `kept: ${JSON.stringify(kept)}`);
  check(apiAsked.some((r) => r.startsWith('OPTIONS')) || apiAsked.some((r) => r.startsWith('POST')),
    `no run sent: ${apiAsked.join(', ')}`);
  await page.screenshot({ path: out('sent-desktop.png') });
  console.log(`cross-origin: a game of ${score} points (${ticks} ticks) sent as ${MARKUP_NAME} after a failed try: "${rank}"`);
  await page.close();

  // ---- No board behind the page ------------------------------------------------
  const plain = await browser.context.newPage();
  plain.on('pageerror', (e) => errors.push(e.message));
  const plainAsked = [];
  plain.on('request', (r) => { if (r.url().includes('/api/')) plainAsked.push(r.url()); });
  await plain.goto(`${harness.url}?course=3&lang=en`);
  await waitForState(plain, 'dialog');
  await plain.waitForTimeout(500);
  check(plainAsked.length === 1 && plainAsked[0] === `${harness.url}api/v1/daily`,
    `a page with no board asked: ${plainAsked.join(', ')}`);
  check(await plain.locator('#board-open').isHidden() && await plain.locator('#board-send').isHidden(),
    'board controls without a board');
  await plain.close();
  console.log('no board: one question for the day\'s seeds, nothing shown');

  // ---- The page served by the board: ?daily, the board view, a replay ----------------
  const daily = await browser.context.newPage();
  daily.on('pageerror', (e) => errors.push(e.message));
  await daily.goto(`${board.url}?daily&course=3&lang=en`);
  await waitForState(daily, 'dialog');
  // A name kept from before on this origin fills the field.
  await daily.evaluate((n) => localStorage.setItem('velno/board-name', n), DAILY_NAME);
  await daily.evaluate(() => navigator.serviceWorker.ready);
  await daily.reload();
  await waitForState(daily, 'dialog');
  await daily.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  const boardFound = () => daily.waitForFunction(() => !document.getElementById('board-open').hidden, null,
    { timeout: 10000 });
  await boardFound();
  // Offline, the page from the service worker's copy still offers the board
  // it found before (a game played offline is sent once the network is back).
  await browser.context.setOffline(true);
  await daily.reload();
  await waitForState(daily, 'dialog');
  await boardFound();
  await browser.context.setOffline(false);
  await daily.reload();
  await waitForState(daily, 'dialog');
  await boardFound();
  await agreeAndPlay(daily);
  const said = await text(daily, '#status');
  check(said === `The daily challenge of ${today}, Hikari fiber.`, `a daily game's status: "${said}"`);
  check(await daily.locator('#board-open').isHidden(), 'the Board button during play');
  await daily.waitForFunction((p) => window.velno.phase() === p, PHASE_GAMEOVER, { timeout: 120000 });
  await waitForState(daily, 'over', 30000);
  const dailyScore = await daily.evaluate(() => window.velno.score());
  await daily.locator('#board-send').waitFor({ state: 'visible', timeout: 10000 });
  check(await daily.inputValue('#board-name') === DAILY_NAME, 'the kept name not in the field');
  await daily.click('#board-send-button');
  await daily.waitForFunction(() => /^Rank \d+/.test(document.getElementById('board-result').textContent),
    null, { timeout: 20000 });
  const dailyRank = await text(daily, '#board-result');
  check(/ Rank 1 on today's daily challenge\.$/.test(dailyRank), `a daily run's ranks: "${dailyRank}"`);
  // The board's own list: the run has the day's seed for optical fibre.
  const dailyBoard = await (await fetch(`${board.url}api/v1/boards/hikari/daily/${today}`)).json();
  check(dailyBoard.seed === seeds.seeds.hikari && dailyBoard.runs.length === 1 &&
    dailyBoard.runs[0].name === DAILY_NAME && dailyBoard.runs[0].score === dailyScore,
  `today's daily board: ${JSON.stringify(dailyBoard)}`);
  console.log(`daily: ${today}'s optical fibre, ${dailyScore} points: "${dailyRank}"`);

  // The board view: all-time holds both runs, today's daily the daily one.
  await daily.click('#board-open');
  await daily.locator('#board').waitFor({ state: 'visible' });
  await showBoard(daily, 3, 'all');
  const all = await boardRows(daily);
  const markup = all.find((r) => r.name === MARKUP_NAME);
  check(all.length === 2 && markup && markup.markup === 0 && markup.score === score &&
    all.some((r) => r.name === DAILY_NAME && r.score === dailyScore) && markup.date === today,
  `the all-time board: ${JSON.stringify(all)}`);
  const seconds = (ticks * 36) / 1000;
  const [m, s] = markup.time.split(':').map(Number);
  check(Math.abs(m * 60 + s - seconds) < 0.2, `the time of ${ticks} ticks shown as ${markup.time}`);
  await audit(daily, 'the board view');
  await daily.setViewportSize({ width: 390, height: 844 });
  await daily.screenshot({ path: out('board-phone.png') });
  const fits = await daily.evaluate(() => {
    const r = document.getElementById('board').getBoundingClientRect();
    return r.left >= 0 && r.right <= window.innerWidth && r.top >= 0 && r.bottom <= window.innerHeight;
  });
  check(fits, 'the board view is larger than a phone\'s screen');
  await daily.setViewportSize({ width: 1280, height: 800 });
  await daily.screenshot({ path: out('board-desktop.png') });
  await showBoard(daily, 3, 'daily');
  const todays = await boardRows(daily);
  check(todays.length === 1 && todays[0].name === DAILY_NAME, `today's board: ${JSON.stringify(todays)}`);
  await showBoard(daily, 0, 'all');
  check((await boardRows(daily)).length === 0 && await text(daily, '#board-note') === 'No runs yet.',
    'an empty board');
  // Escape closes the view, the focus back on its button.
  await daily.keyboard.press('Escape');
  await daily.locator('#board').waitFor({ state: 'hidden' });
  check(await daily.evaluate(() => document.activeElement?.id) === 'board-open', 'the focus after the view');
  // The service worker kept none of the board's answers.
  const cached = await daily.evaluate(async () => {
    const urls = [];
    for (const name of await caches.keys()) {
      for (const request of await (await caches.open(name)).keys()) urls.push(request.url);
    }
    return urls;
  });
  check(cached.length > 0 && !cached.some((u) => u.includes('/api/')), `cached: ${cached.filter((u) => u.includes('/api/'))}`);

  // Each row has its button for the keyboard; a click on the row plays its
  // run back to the end.
  await daily.click('#board-open');
  await showBoard(daily, 3, 'all');
  const row = daily.locator('#board-table tbody tr', { hasText: MARKUP_NAME });
  const watch = row.locator('button');
  check(await watch.getAttribute('aria-label') === `Watch the run of ${MARKUP_NAME}`, 'the row button\'s name');
  await watch.focus();
  check(await daily.evaluate(() => document.activeElement.classList.contains('board-watch')), 'the row button takes no focus');
  await row.locator('td.board-name').click();
  await waitForState(daily, 'playing', 20000);
  check(await daily.locator('#board').isHidden(), 'the board view over the replay');
  await waitForState(daily, 'over', 120000);
  const replayed = await daily.evaluate(() => window.velno.score());
  const end = await text(daily, '#status');
  check(replayed === score && end.includes('The replay ended as recorded.'),
    `the run played back: ${replayed} points, "${end}"`);
  check(await daily.locator('#board-send').isHidden(), 'a replay offered to the board');
  console.log(`board view: both runs all-time, the daily one today's; the run of ${MARKUP_NAME} played back to ${replayed}`);
  await daily.close();

  check(errors.length === 0, `page errors: ${errors.join('; ')}`);
} finally {
  await browser.close();
  await harness.close();
  await board.stop();
  fs.rmSync(dbDir, { recursive: true, force: true });
}
console.log('web board test passed');
