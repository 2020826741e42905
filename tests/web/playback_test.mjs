// SPDX-License-Identifier: MIT
// The replay player's controls and Save video, on a phone-sized page in
// headless chromium:
//   - the controls sit under the canvas, inside the window, touch-sized,
//     nothing serious for axe;
//   - pause holds the tick; the scrubber and the keys (PageDown, Right,
//     Comma, Home) seek, and the canvas is then velno-sim's screenshot of that
//     tick, byte for byte; at speed 4 the replay goes about four ticks per
//     36 ms (a generous window: no time is asserted); End holds the last
//     tick, Space there ends the replay, and a control then plays it again;
//   - seeking into a game over and to its end shows velno-sim's frames;
//   - Save video downloads "<name>.webm": ffprobe finds VP9 or VP8 at twice
//     the game's size, as long as the replay (one frame of 36 ms per tick),
//     and an Opus track where the browser can encode Opus;
//   - without VideoEncoder the button is disabled and says why;
//   - a player's game has no controls, and Space still fires there.
//   node playback_test.mjs SITE_DIR VELNO_SIM OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { serve, launch, waitForState, agreeAndPlay, canvasPixels, check, audit } from './harness.mjs';

const [site, velnoSim, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const out = (name) => path.join(outDir, name);

// A game of the built-in player cut at 400 ticks, and a game with no
// input to its game over (1001 ticks, the last 160 of them the game over).
const TICKS = 400;
const replayFile = out('watched.vrp');
execFileSync(velnoSim, ['--bot', '--course', '1', '--seed', '5', '--ticks', String(TICKS), '--record', replayFile]);
const overFile = out('over.vrp');
execFileSync(velnoSim, ['--course', '3', '--seed', '7', '--record', overFile]);

// velno-sim's pictures of `ticks` of replay `file` as RGBA bytes, by tick.
function nativeFrames(file, ticks, lang) {
  const args = ['--replay', file, '--lang', lang];
  const png = (t) => out(`${path.basename(file, '.vrp')}-${t}.png`);
  for (const t of ticks) args.push('--screenshot', `${t}:${png(t)}`);
  execFileSync(velnoSim, args);
  return new Map(ticks.map((t) => [t, execFileSync('convert', [png(t), '-depth', '8', 'rgba:-'],
    { maxBuffer: 1 << 24 })]));
}

const ticks = (page) => page.evaluate(() => window.velno.ticks());

async function sameAsNative(page, native, what) {
  const tick = await ticks(page);
  const expected = native.get(tick);
  check(expected, `${what}: at tick ${tick}, not one of the ticks compared`);
  const shown = await canvasPixels(page);
  let differ = 0;
  for (let i = 0; i < shown.length; i++) if (shown[i] !== expected[i]) differ++;
  check(differ === 0, `${what}: the canvas at tick ${tick} differs from velno-sim's in ${differ} bytes`);
  console.log(`${what}: tick ${tick} as velno-sim paints it`);
}

function probe(file) {
  const text = execFileSync('ffprobe', ['-v', 'error', '-show_entries',
    'format=duration:stream=codec_type,codec_name,width,height', '-of', 'json', file], { encoding: 'utf8' });
  return JSON.parse(text);
}

const native = nativeFrames(replayFile, [250, 278, 279], 'en');
const nativeOver = nativeFrames(overFile, [950, 1001], 'en');
const server = await serve(site, { '/watched.vrp': replayFile, '/over.vrp': overFile });
const { context, close } = await launch({ viewport: { width: 390, height: 844 } });
try {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${server.url}?replay=watched.vrp&lang=en`);
  await waitForState(page, 'playing');
  const encodes = await page.evaluate(async () => typeof AudioEncoder === 'function' &&
    (await AudioEncoder.isConfigSupported({ codec: 'opus', sampleRate: 48000, numberOfChannels: 2 })).supported);

  // Under the canvas, in the window, big enough for a finger.
  const box = (sel) => page.locator(sel).boundingBox();
  const canvas = await box('#game');
  const controls = await box('#playback');
  check(controls && controls.y >= canvas.y + canvas.height - 0.5, 'the controls cover the canvas');
  check(controls.y + controls.height <= 844, 'the controls run out of the window');
  for (const b of await page.locator('#playback button').all()) {
    const r = await b.boundingBox();
    check(r.width >= 32 && r.height >= 32, `a control of ${r.width} x ${r.height} pixels`);
  }
  await audit(page, 'replay controls');

  // Pause holds.
  await page.keyboard.press('Space');
  const held = await ticks(page);
  await page.waitForTimeout(500);
  check(await ticks(page) === held, `paused at ${held}, went on to ${await ticks(page)}`);
  check((await page.locator('#playback-position').textContent()).includes('paused'), 'the position does not say paused');

  // Seeking, by the scrubber and by keys, shows the tick as velno-sim does.
  await page.locator('#playback-scrubber').fill('250');
  await sameAsNative(page, native, 'scrubber to 250');
  // The keys, with the focus off the scrubber (whose arrows move it).
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Home');
  check(await ticks(page) === 0, 'Home did not go to the start');
  await page.keyboard.press('PageDown');
  await sameAsNative(page, native, 'PageDown from the start');
  await page.keyboard.press('ArrowRight');
  await sameAsNative(page, native, 'Right while paused');
  await page.keyboard.press('Comma');
  await sameAsNative(page, native, 'Comma while paused');
  await page.screenshot({ path: out('phone-paused.png') });

  // Speed 4: about four ticks per 36 ms of the page's clock.
  await page.keyboard.press('Equal');
  await page.keyboard.press('Equal');
  check((await page.locator('#playback-position').textContent()).includes('speed 4x'), 'not at speed 4');
  await page.keyboard.press('Space');
  const [t0, ms0] = await page.evaluate(() => [window.velno.ticks(), performance.now()]);
  await page.waitForTimeout(700);
  const [t1, ms1] = await page.evaluate(() => [window.velno.ticks(), performance.now()]);
  const rate = (t1 - t0) / ((ms1 - ms0) / 36);
  check(rate > 2.2 && rate < 4.5, `at speed 4, ${(rate).toFixed(2)} ticks per 36 ms`);
  console.log(`speed 4: ${t1 - t0} ticks in ${Math.round(ms1 - ms0)} ms, ${rate.toFixed(2)} per 36 ms`);

  // End shows the last tick paused; resuming there ends the replay as
  // playing on does, and a control after the end plays it again.
  await page.keyboard.press('End');
  check(await ticks(page) === TICKS && await page.evaluate(() => document.body.dataset.state) === 'playing',
    'End did not hold the last tick');
  await page.keyboard.press('Space');
  await waitForState(page, 'over', 5000);
  check((await page.locator('#status').textContent()).includes('ended as recorded'), 'the replay did not end as recorded');
  await page.locator('#playback .playback-start').click();
  await waitForState(page, 'playing', 5000);
  check(await ticks(page) <= 2, `the start after the end is tick ${await ticks(page)}`);

  // Save video.
  const download = page.waitForEvent('download', { timeout: 60000 });
  await page.locator('#save-video').click();
  const file = await download;
  check(file.suggestedFilename() === 'watched.webm', `the video is named ${file.suggestedFilename()}`);
  await file.saveAs(out('watched.webm'));
  const info = probe(out('watched.webm'));
  const v = info.streams.find((s) => s.codec_type === 'video');
  check(v && /^vp[89]$/.test(v.codec_name) && v.width === 1240 && v.height === 880,
    `video stream ${JSON.stringify(v)}`);
  const seconds = Number(info.format.duration);
  check(Math.abs(seconds - TICKS * 0.036) <= 0.036 + 1e-3, `the video lasts ${seconds} s for ${TICKS} ticks`);
  const a = info.streams.find((s) => s.codec_type === 'audio');
  if (encodes) check(a && a.codec_name === 'opus', 'no Opus track in the video');
  console.log(`Save video: ${v.codec_name} ${v.width}x${v.height}, ${seconds} s, ` +
    `${a ? a.codec_name : 'no sound (this chromium encodes no Opus)'}`);
  check(errors.length === 0, `errors on the page: ${errors.join('; ')}`);
  await page.close();

  // Into the game over, whose frames keep what the game changed without
  // repainting it: the scrubber and End land on velno-sim's frames too.
  const over = await context.newPage();
  await over.goto(`${server.url}?replay=over.vrp&lang=en`);
  await waitForState(over, 'playing');
  await over.keyboard.press('Space');
  await over.locator('#playback-scrubber').fill('950');
  await sameAsNative(over, nativeOver, 'scrubber into the game over');
  await over.evaluate(() => document.activeElement.blur());
  await over.keyboard.press('End');
  await sameAsNative(over, nativeOver, 'End of a game over');
  await over.close();

  // No video encoder: the button says so.
  const bare = await context.newPage();
  await bare.addInitScript(() => { delete window.VideoEncoder; });
  await bare.goto(`${server.url}?replay=watched.vrp&lang=en`);
  await waitForState(bare, 'playing');
  const button = bare.locator('#save-video');
  check(await button.isDisabled(), 'Save video is enabled without VideoEncoder');
  check((await button.textContent()).includes('cannot encode video'), `the button says ${await button.textContent()}`);
  await bare.close();

  // A player's game: no controls; Space is the game's.
  const game = await context.newPage();
  await game.goto(`${server.url}?lang=en`);
  await agreeAndPlay(game);
  check(await game.locator('#playback').isHidden(), 'replay controls in a player\'s game');
  const before = await ticks(game);
  await game.keyboard.press('Space');
  await game.waitForTimeout(300);
  check(await ticks(game) > before, 'a player\'s game stood still after Space');
  await game.close();
  console.log('a player\'s game: no replay controls');
} finally {
  await close();
  await server.close();
}
