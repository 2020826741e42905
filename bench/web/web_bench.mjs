// SPDX-License-Identifier: MIT
// Performance of the web build (a measurement, not a test):
//   - the cost of a game tick and of a full-frame paint in chromium, against
//     the same loops in the native build (web_native_costs), as a ratio;
//   - the time from the page's load to its first painted game frame, on
//     127.0.0.1 (?demo, so no dialog waits for a person);
//   - the CPU share of all of chromium's processes while the demo plays.
//
//   make web && cmake --build build --target web_native_costs
//   node bench/web/web_bench.mjs build-web/site build/bench/web/web_native_costs
// (playwright-core from tests/web: run `make web-test-deps` first.)
import fs from 'node:fs';
import { execFileSync } from 'node:child_process';
import { serve, launch, waitForState } from '../../tests/web/harness.mjs';

const [site, nativeCosts] = process.argv.slice(2);
const native = JSON.parse(execFileSync(nativeCosts, { encoding: 'utf8' }));
const server = await serve(site);
const { context, close, profile } = await launch();
const ticks = (pid) => {
  const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(f[11]) + Number(f[12]);  // utime + stime
};
// chromium's processes: those whose command line names our fresh profile
// (other browsers on the machine have profiles of their own).
function chromiumPids() {
  return fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).filter((pid) => {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      return cmd.includes(profile) && cmd.includes('chrom');
    } catch (e) {
      return false;
    }
  });
}
function cpuTicks() {
  let sum = 0;
  for (const pid of chromiumPids()) {
    try { sum += ticks(pid); } catch (e) { /* ended */ }
  }
  return sum;
}

try {
  // Load to first frame, five times.
  const loads = [];
  for (let i = 0; i < 5; i++) {
    const page = await context.newPage();
    await page.goto(`${server.url}?demo&course=3`);
    await waitForState(page, 'playing');
    loads.push(await page.evaluate(() => window.velno.firstFrameMs()));
    await page.close();
  }
  // CPU share over 10 s each: an empty page (the browser's own share on this
  // machine); a page that only changes a 10 x 10 square of a canvas of the
  // game's size at the game's rate (what the browser spends on any canvas
  // animated at 27.5 frames a second); the demo, once the service worker has
  // kept the site (its copying is a first visit's cost, not play's).
  const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
  const share = async (page, seconds = 10) => {
    const c0 = cpuTicks();
    const w0 = Date.now();
    await page.waitForTimeout(seconds * 1000);
    return (cpuTicks() - c0) / hz / ((Date.now() - w0) / 1000);
  };
  const blank = await context.newPage();
  await blank.goto('about:blank');
  await blank.waitForTimeout(2000);
  const idleCpu = await share(blank);
  await blank.setContent(`<canvas width="620" height="440"></canvas><script>
    const c = document.querySelector('canvas').getContext('2d', { alpha: false });
    const image = new ImageData(620, 440);
    let n = 0;
    setInterval(() => { image.data.fill(++n & 255); c.putImageData(image, 0, 0, 0, 0, 10, 10); }, 36);
  </script>`);
  await blank.waitForTimeout(2000);
  const squareCpu = await share(blank);
  await blank.close();
  const page = await context.newPage();
  await page.goto(`${server.url}?demo&course=3`);
  await waitForState(page, 'playing');
  await page.evaluate(() => navigator.serviceWorker?.ready);
  await page.waitForTimeout(3000);
  const t0 = await page.evaluate(() => window.velno.ticks());
  const cpu = await share(page);
  const played = await page.evaluate(() => window.velno.ticks()) - t0;
  // Tick and paint costs inside the page, with the page's own timer stopped.
  const costs = await page.evaluate(() => {
    const round = () => {
      const x = window.velno.module.x;
      x.velno_close();
      let ticks = 0;
      const t0 = performance.now();
      for (let seed = 1; ticks < 200000; seed++) {
        x.velno_plan(1, 3);
        x.velno_start(seed, 0);
        x.velno_set_foreground(1);
        for (let t = 1; x.velno_window_open(); t++) {
          x.velno_timer(36 * t);
          ticks++;
        }
      }
      const tickUs = (performance.now() - t0) * 1000 / ticks;
      x.velno_plan(1, 3);
      x.velno_start(1, 0);
      for (let t = 1; t <= 600 && x.velno_window_open(); t++) x.velno_timer(36 * t);
      const paints = 2000;
      const p0 = performance.now();
      for (let i = 0; i < paints; i++) {
        x.velno_invalidate_all();
        x.velno_paint();
      }
      const paintUs = (performance.now() - p0) * 1000 / paints;
      // The same, with the copy to the <canvas> the page does after a paint.
      const c = document.getElementById('game').getContext('2d');
      const image = new ImageData(window.velno.module.frameBytes(), 620, 440);
      const q0 = performance.now();
      for (let i = 0; i < paints; i++) {
        x.velno_invalidate_all();
        x.velno_paint();
        c.putImageData(image, 0, 0);
      }
      const shownUs = (performance.now() - q0) * 1000 / paints;
      return { tickUs, paintUs, shownUs };
    };
    // The best of five rounds of each, the machine being shared.
    const best = { tickUs: Infinity, paintUs: Infinity, shownUs: Infinity };
    for (let i = 0; i < 5; i++) {
      const r = round();
      for (const k of Object.keys(best)) best[k] = Math.min(best[k], r[k]);
    }
    return best;
  });
  loads.sort((a, b) => a - b);
  const f = (v) => v.toFixed(2);
  console.log(`tick:            ${f(costs.tickUs)} us in chromium, ${f(native.tickUs)} us native, ratio ${f(costs.tickUs / native.tickUs)}`);
  console.log(`full-frame paint: ${f(costs.paintUs)} us in chromium, ${f(native.paintUs)} us native, ratio ${f(costs.paintUs / native.paintUs)}`);
  console.log(`paint + copy to the canvas: ${f(costs.shownUs)} us in chromium`);
  console.log(`load to first frame: median ${f(loads[2])} ms (of ${loads.map(f).join(', ')})`);
  console.log(`CPU share while playing: ${(cpu * 100).toFixed(1)} % of one core (all chromium processes), ${played} ticks in 10 s`);
  console.log(`CPU share of an empty page: ${(idleCpu * 100).toFixed(1)} % of one core (the browser's own)`);
  console.log(`CPU share of a canvas changing a 10 x 10 square 27.5 times a second: ${(squareCpu * 100).toFixed(1)} % of one core`);
} finally {
  await close();
  await server.close();
}
