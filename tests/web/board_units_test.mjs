// SPDX-License-Identifier: MIT
// The board's pure pieces of the page (board.js) under Node.js: the token,
// the choice of the board from the page's address, the times and dates
// shown, the names the page sends; and the daily challenge's seed that
// velno.wasm gives the page, against the published formula (CRC-32 of
// "velno daily YYYY-MM-DD COURSE") computed here.
//   node board_units_test.mjs SITE_DIR
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

// words.js reads the page's address and languages as it loads.
globalThis.location ??= { search: '' };
if (typeof navigator === 'undefined') globalThis.navigator = { language: 'en', languages: ['en'] };
const [site] = process.argv.slice(2);
// The site's copies: its words need the English table the build makes.
const { instantiateVelno } = await import(pathToFileURL(path.join(site, 'wasm.js')).href);
const board = await import(pathToFileURL(path.join(site, 'board.js')).href);

let failures = 0;
const expect = (ok, text) => {
  if (!ok) {
    failures++;
    console.error(`FAIL: ${text}`);
  }
};

// ---- The token ------------------------------------------------------------------
{
  const tokens = new Set();
  for (let i = 0; i < 200; i++) tokens.add(board.makeToken());
  expect([...tokens].every((t) => /^[A-Za-z0-9]{32}$/.test(t)), `tokens: ${[...tokens].slice(0, 3)}`);
  expect(tokens.size === 200, 'two tokens alike');
  // Bytes of 248..255 would favour A..H: they are drawn again.
  let call = 0;
  const biased = (a) => {
    a.fill(call++ === 0 ? 255 : 61);
    return a;
  };
  const redrawn = board.makeToken(biased);
  expect(redrawn === '9'.repeat(32) && call === 2, `bytes 248..255 not drawn again: ${redrawn} after ${call} draws`);
  // Every character of the alphabet comes, none more than chance allows.
  const counts = new Map();
  for (let i = 0; i < 2000; i++) for (const c of board.makeToken()) counts.set(c, (counts.get(c) ?? 0) + 1);
  const mean = (2000 * 32) / 62;
  expect(counts.size === 62 && [...counts.values()].every((n) => Math.abs(n - mean) < mean * 0.2),
    `characters' counts: ${counts.size} characters, ${Math.min(...counts.values())} to ${Math.max(...counts.values())}`);
}

// ---- The board's address --------------------------------------------------------
for (const [page, expected] of [
  ['http://127.0.0.1:8080/', { base: 'http://127.0.0.1:8080/', probe: true }],
  ['https://example.org/games/velno/index.html?daily', { base: 'https://example.org/', probe: true }],
  ['http://a.example/?board=https://board.example', { base: 'https://board.example/', probe: false }],
  ['http://a.example/?board=https%3A%2F%2Fboard.example%2Fv%3Fx%3D1%23y', { base: 'https://board.example/v/', probe: false }],
  ['http://a.example/x/?board=/elsewhere/', { base: 'http://a.example/elsewhere/', probe: false }],
  ['http://a.example/?board=javascript:alert(1)', null],
  ['http://a.example/?board=file:///etc/', null],
  ['file:///home/p/site/index.html', null],
  ['file:///home/p/site/index.html?board=http://127.0.0.1:8080', { base: 'http://127.0.0.1:8080/', probe: false }],
]) {
  const got = board.chooseBoard(page);
  expect(JSON.stringify(got) === JSON.stringify(expected), `chooseBoard(${page}): ${JSON.stringify(got)}`);
}
for (const [body, ok] of [
  [{ date: '2026-12-13', seeds: { dialup: 1 } }, true],
  [{ date: '2026-12-13' }, false],
  [{ error: 'not found' }, false],
  [null, false],
  ['2026-12-13', false],
]) {
  expect(board.isDailyAnswer(body) === ok, `isDailyAnswer(${JSON.stringify(body)})`);
}

// ---- Times, dates, names ------------------------------------------------------------
for (const [ticks, shown] of [[0, '0:00.0'], [1, '0:00.0'], [3, '0:00.1'], [1623, '0:58.4'],
  [2701, '1:37.2'], [1666, '1:00.0'], [500000, '300:00.0']]) {
  expect(board.formatTicks(ticks) === shown, `formatTicks(${ticks}): ${board.formatTicks(ticks)}`);
}
for (const [submitted, shown] of [['2026-12-13T11:19:39.910Z', '2026-12-13'], ['yesterday', ''], [null, '']]) {
  expect(board.runDate(submitted) === shown, `runDate(${submitted})`);
}
for (const [ms, day] of [[0, '1970-01-01'], [Date.UTC(2026, 11, 13, 23, 59, 59, 999), '2026-12-13'],
  [Date.UTC(2026, 11, 14), '2026-12-14'], [Date.UTC(2028, 1, 29, 12), '2028-02-29']]) {
  expect(board.dayText(board.utcDay(ms)) === day, `the UTC day of ${ms}: ${board.dayText(board.utcDay(ms))}`);
}
for (const [name, problem] of [['', 'boardNameEmpty'], ['A', null], ['ABCDEFGHIJKLMNOP', null],
  ['ABCDEFGHIJKLMNOPQ', 'boardNameLong'], ['😀'.repeat(16), null], ['😀'.repeat(17), 'boardNameLong'],
  ['<b>x</b>', null]]) {
  expect(board.nameProblem(name) === problem, `nameProblem(${name}): ${board.nameProblem(name)}`);
}

// ---- The daily seed from velno.wasm, as the formula gives it ----------------------------
function crc32(text) {
  let crc = 0xffffffff;
  for (const byte of new TextEncoder().encode(text)) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}
const sound = { playing: () => false, start: () => true, stop: () => {} };
const velno = await instantiateVelno(fs.readFileSync(path.join(site, 'velno.wasm')), sound, () => {});
const seed = (date, course) => velno.x.velno_daily_seed(board.utcDay(Date.parse(`${date}T12:00:00Z`)), course) >>> 0;
expect(seed('2026-12-13', 1) === 2510682019, `the documented seed: ${seed('2026-12-13', 1)}`);
let compared = 0;
for (const date of ['1970-01-01', '2000-02-29', '2026-12-13', '2026-12-31', '2027-01-01', '2099-07-04']) {
  board.COURSE_SLUGS.forEach((slug, course) => {
    const want = crc32(`velno daily ${date} ${slug}`);
    expect(seed(date, course) === want, `${date} ${slug}: ${seed(date, course)}, the formula ${want}`);
    compared++;
  });
}
expect(velno.x.velno_daily_seed(20000, 4) === 0 && velno.x.velno_daily_seed(-1, 0) === 0, 'a seed for no course or day');

if (failures) {
  console.error(`board units: ${failures} failures`);
  process.exit(1);
}
console.log(`board units passed (${compared} daily seeds agree with the formula)`);
