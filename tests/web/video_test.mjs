// SPDX-License-Identifier: MIT
// A video of velno-sim --video plays in chromium to its end: a short replay
// written as WebM (VP9 and Opus), served beside a page with a <video>
// element, played muted from the start until its `ended` event, with the
// duration the page sees and the picture's size checked.
//
// node video_test.mjs VELNO_SIM WORK_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, check } from './harness.mjs';

const [sim, work] = process.argv.slice(2);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const replay = path.join(work, 'game.vrp');
const video = path.join(work, 'game.webm');
// 150 ticks: 5.4 s of game, at scale 1 to keep the export short.
execFileSync(sim, ['--course', '3', '--seed', '104', '--ticks', '150', '--record', replay]);
execFileSync(sim, ['--replay', replay, '--video', video, '--video-scale', '1'], { cwd: work });
fs.writeFileSync(path.join(work, 'index.html'),
  '<!doctype html><title>video</title><video id="v" src="game.webm" muted preload="auto"></video>');

const server = await serve(work);
const browser = await launch();
try {
  const page = await browser.context.newPage();
  await page.goto(server.url);
  const seen = await page.evaluate(() => new Promise((resolve, reject) => {
    const v = document.getElementById('v');
    v.addEventListener('error', () => reject(new Error(`media error ${v.error?.code}: ${v.error?.message}`)));
    v.addEventListener('ended', () => resolve({
      ended: v.ended, width: v.videoWidth, height: v.videoHeight, duration: v.duration,
      time: v.currentTime,
    }));
    // Twice the normal speed: the test waits less, the decoder still sees every frame.
    v.playbackRate = 2;
    v.play().catch(reject);
  }));
  console.log(`played to the end: ${JSON.stringify(seen)}`);
  check(seen.ended, 'the video did not end');
  check(seen.width === 620 && seen.height === 440, `picture ${seen.width}x${seen.height}, not 620x440`);
  // 151 frames of 36 ms: 5.436 s; the audio may run a few ms past it.
  check(Math.abs(seen.duration - 5.436) < 0.1, `duration ${seen.duration} s, not about 5.436 s`);
  check(Math.abs(seen.time - seen.duration) < 0.1, `ended at ${seen.time} s of ${seen.duration} s`);
} finally {
  await browser.close();
  await server.close();
}
