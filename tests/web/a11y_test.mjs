// SPDX-License-Identifier: MIT
// The page with assistive technology and in the player's language, in
// headless chromium:
//   - axe-core finds nothing serious or critical over the intro, a question
//     box and the course dialog, in play and after the game (it prints all
//     it finds);
//   - the dialogs are named modal dialogs (a question box an alert dialog)
//     that take the focus when they open and keep it through Tab and
//     Shift+Tab, the rest of the page inert meanwhile; the course dialog's
//     radio buttons are a radio group whose checked one the arrows move;
//   - the canvas is an image named after the game;
//   - the status line, a live region, tells a replay's start once and its
//     end with the game over and the score;
//   - the page speaks Japanese where the browser prefers it or ?lang=ja asks,
//     English otherwise, its dialogs with it.
//   node a11y_test.mjs SITE_DIR VELNO_SIM OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { serve, launch, waitForState, agreeAndPlay, check, audit } from './harness.mjs';

const [site, velnoSim, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const out = (name) => path.join(outDir, name);

const GAME = '\u6a21\u9020MassPoster';
// The game's name in English, as the page in the browser's default (English)
// names it.
const GAME_EN = 'Knockoff MassPoster';

// Where the focus is: inside the dialog window, on its focused control.
const focusInfo = (page) => page.evaluate(() => {
  const el = document.activeElement;
  const win = el?.closest('.window');
  return {
    inWindow: Boolean(win),
    onFocused: el?.classList.contains('focus') ?? false,
    index: el?.dataset.index ?? null,
    role: el?.getAttribute('role') ?? el?.tagName.toLowerCase(),
    checked: el?.getAttribute('aria-checked') ?? null,
  };
});

// The window up: a modal dialog of `role` named by its caption, in the page's language,
// holding the focus on its focused control; the canvas and the bar inert,
// the status line not.
async function checkModal(page, role, what) {
  const modal = await page.evaluate(() => {
    const win = document.querySelector('#dialogs .window');
    const name = document.getElementById(win.getAttribute('aria-labelledby'));
    return {
      role: win.getAttribute('role'), modal: win.getAttribute('aria-modal'), lang: win.lang,
      pageLang: document.documentElement.lang,
      name: name?.textContent ?? '', inTitle: Boolean(name?.closest('.titlebar')),
      close: win.querySelector('.closebox').getAttribute('aria-label'),
      canvasInert: Boolean(document.getElementById('game').closest('[inert]')),
      barInert: Boolean(document.getElementById('full-screen').closest('[inert]')),
      statusInert: Boolean(document.getElementById('status').closest('[inert]')),
    };
  });
  check(modal.role === role && modal.modal === 'true' && modal.lang === modal.pageLang && modal.name && modal.inTitle &&
    modal.close === 'Close', `${what}: ${JSON.stringify(modal)}`);
  check(modal.canvasInert && modal.barInert && !modal.statusInert, `${what}: inert ${JSON.stringify(modal)}`);
  const focus = await focusInfo(page);
  check(focus.inWindow && focus.onFocused, `${what}: the focus is not on the dialog's control: ${JSON.stringify(focus)}`);
  return modal.name;
}

async function dialogs(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await waitForState(page, 'dialog');
  const intro = await checkModal(page, 'dialog', 'intro');
  check((await focusInfo(page)).index === '0', 'the intro does not open on its default button');
  await audit(page, 'intro');
  // Tab and Shift+Tab go round the dialog's controls and never leave it.
  const seen = new Set();
  for (const key of [...Array(7).fill('Tab'), ...Array(7).fill('Shift+Tab')]) {
    await page.keyboard.press(key);
    const focus = await focusInfo(page);
    check(focus.inWindow && focus.onFocused, `${key} took the focus out of the intro: ${JSON.stringify(focus)}`);
    seen.add(focus.index);
  }
  check([...seen].sort().join() === '0,1,3', `Tab visited controls ${[...seen]}`);
  // Escape asks a question: an alert dialog that describes itself.
  await page.keyboard.press('Escape');
  await checkModal(page, 'alertdialog', 'question');
  const described = await page.evaluate(() => {
    const win = document.querySelector('#dialogs .window');
    return document.getElementById(win.getAttribute('aria-describedby'))?.textContent ?? '';
  });
  check(described.length > 0, 'the question box has no description');
  await page.screenshot({ path: out('question.png') });
  await audit(page, 'question box');
  await page.keyboard.press('Alt+N');
  check(await checkModal(page, 'dialog', 'intro again') === intro, 'No did not bring the intro back');
  await page.keyboard.press('Alt+A');
  await checkModal(page, 'dialog', 'course');
  // The radio buttons, as assistive technology sees them.
  const window_ = page.locator('#dialogs .window');
  const snapshot = await window_.ariaSnapshot();
  check(/- radiogroup/.test(snapshot) && (snapshot.match(/- radio "/g) ?? []).length === 4 &&
    (snapshot.match(/\[checked\]/g) ?? []).length === 1, `course dialog:\n${snapshot}`);
  check(await window_.getByRole('radio', { checked: true }).count() === 1, 'not one radio checked');
  await audit(page, 'course dialog');
  // Into the group onto its checked radio; the arrows check and focus the next.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  let focus = await focusInfo(page);
  check(focus.role === 'radio' && focus.checked === 'true', `Tab into the group: ${JSON.stringify(focus)}`);
  const first = focus.index;
  await page.keyboard.press('ArrowDown');
  focus = await focusInfo(page);
  check(focus.role === 'radio' && focus.checked === 'true' && focus.index !== first,
    `ArrowDown: ${JSON.stringify(focus)}`);
  const checkedNow = await page.locator('[role="radio"][aria-checked="true"]').evaluateAll((els) => els.map((e) => e.dataset.index));
  check(checkedNow.join() === focus.index, `checked after ArrowDown: ${checkedNow}`);
  await page.screenshot({ path: out('course.png') });
  await page.keyboard.press('Enter');
  await waitForState(page, 'playing');
  const after = await page.evaluate(() => ({
    inert: document.querySelectorAll('[inert]').length,
    focusInDialogs: document.getElementById('dialogs').contains(document.activeElement),
    canvas: [document.getElementById('game').getAttribute('role'), document.getElementById('game').getAttribute('aria-label')],
  }));
  check(after.inert === 0 && !after.focusInDialogs, `after the dialogs: ${JSON.stringify(after)}`);
  check(after.canvas[0] === 'img' && after.canvas[1].includes(GAME_EN), `the canvas: ${after.canvas}`);
  await audit(page, 'playing');
  await page.close();
  console.log('dialogs: modal, named, focus kept inside through Tab and Shift+Tab, radios checked by the arrows');
}

// A replay to its game over: the live region speaks at its start and at its
// end, with the score, and nothing in between.
async function replayOver(context, url, score) {
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.told = [];
    document.addEventListener('DOMContentLoaded', () => {
      const status = document.getElementById('status');
      new MutationObserver(() => window.told.push(status.textContent))
        .observe(status, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto(`${url}?replay=over.vrp`);
  await waitForState(page, 'playing');
  await waitForState(page, 'over', 120000);
  check(await page.evaluate(() => window.velno.score()) === score, 'the replay ended with another score');
  const told = await page.evaluate(() => window.told);
  const end = `The replay ended as recorded. Game over. Score: ${score}.`;
  check(told.length === 2 && told[0] === 'Playing a replay back.' && told[1] === end,
    `the status line said ${JSON.stringify(told)}`);
  const label = await page.locator('#game').getAttribute('aria-label');
  check(label.includes(String(score)), `the canvas after the game: ${label}`);
  await page.screenshot({ path: out('over.png') });
  await audit(page, 'over');
  await page.close();
  console.log(`over: "${end}" in the live region`);
}

// The page's language by the browser's and the address's: the bar's words,
// <html lang>, the dialogs and their close box; the title stays the game's
// Japanese.
async function languages(url) {
  const cases = [
    // browser locale, query, page language, Full screen button, Licences
    [null, '', 'en', 'Full screen', 'Licences', 'Close'],
    [null, '?lang=ja', 'ja', '\u5168\u753b\u9762\u8868\u793a', '\u30e9\u30a4\u30bb\u30f3\u30b9', '\u9589\u3058\u308b'],
    ['ja-JP', '', 'ja', '\u5168\u753b\u9762\u8868\u793a', '\u30e9\u30a4\u30bb\u30f3\u30b9', '\u9589\u3058\u308b'],
    ['ja-JP', '?lang=en', 'en', 'Full screen', 'Licences', 'Close'],
  ];
  for (const [locale, query, lang, fullScreen, licences, close] of cases) {
    const browser = await launch(locale ? { locale } : {});
    try {
      const page = await browser.context.newPage();
      await page.goto(`${url}${query}`);
      await waitForState(page, 'dialog');
      const seen = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        fullScreen: document.getElementById('full-screen').textContent,
        licences: document.querySelector('#credits summary').textContent,
        links: [...document.querySelectorAll('#credits p a')].map((a) => a.getAttribute('href')).join(),
        bar: document.getElementById('bar').getAttribute('aria-label'),
        close: document.querySelector('#dialogs .closebox').getAttribute('aria-label'),
        closeLang: document.querySelector('#dialogs .closebox').lang,
        dialogLang: document.querySelector('#dialogs .window').lang,
        caption: document.querySelector('#dialogs .caption').textContent,
        titleLang: document.querySelector('title').lang,
      }));
      const what = `locale ${locale ?? 'default'}${query}`;
      check(seen.lang === lang && seen.fullScreen === fullScreen && seen.licences === licences &&
        seen.close === close && seen.closeLang === lang, `${what}: ${JSON.stringify(seen)}`);
      check(seen.links === 'LICENSE.txt,third-party.txt', `${what}: the licences' links ${seen.links}`);
      check(seen.dialogLang === lang && seen.titleLang === 'ja', `${what}: the dialog not in ${lang}`);
      check(seen.caption === (lang === 'ja' ? GAME : GAME_EN), `${what}: the dialog's caption ${seen.caption}`);
      if (lang === 'ja' && !locale) {
        // A player's game ended: its score and high score in Japanese.
        // The bar is inert under the dialogs: the licences opened from here.
        await page.evaluate(() => { document.getElementById('credits').open = true; });
        await page.screenshot({ path: out('ja-intro.png') });
        await page.evaluate(() => { document.getElementById('credits').open = false; });
        await agreeAndPlay(page);
        await page.evaluate(() => window.velno.module.x.velno_close());
        await waitForState(page, 'over', 5000);
        const [score, hi] = await page.evaluate(() => [window.velno.score(), window.velno.hiScore()]);
        const status = await page.locator('#status').textContent();
        check(status === `\u30b9\u30b3\u30a2\u306f${score}\u70b9\u3067\u3057\u305f\u3002` +
          `\u30cf\u30a4\u30b9\u30b3\u30a2\u306f${hi}\u70b9\u3067\u3059\u3002`, `the Japanese end: ${status}`);
        check(await page.locator('#new-game').textContent() === '\u65b0\u3057\u3044\u30b2\u30fc\u30e0',
          'the New game button is not in Japanese');
        await page.screenshot({ path: out('ja-over.png') });
        await audit(page, 'over, in Japanese');
      }
      await page.close();
    } finally {
      await browser.close();
    }
  }
  console.log('languages: English by default and with ?lang=en, Japanese for ja-JP and ?lang=ja');
}

// A game on the fastest course that the player leaves alone: over soon.
const idle = out('idle.txt');
fs.writeFileSync(idle, '2000 -\n');
const replayFile = out('over.vrp');
const sim = execFileSync(velnoSim, ['--course', '3', '--seed', '3', '--input', idle, '--ticks', '2000',
  '--record', replayFile], { encoding: 'utf8' });
const end = /end ticks (\d+) score (\d+) lives \d+ phase 5/.exec(sim);
check(end, `the recorded game did not end: ${sim.trim().split('\n').pop()}`);
const server = await serve(site, { '/over.vrp': replayFile });
const { context, close } = await launch();
try {
  await dialogs(context, server.url);
  await replayOver(context, server.url, Number(end[2]));
} finally {
  await close();
}
try {
  await languages(server.url);
} finally {
  await server.close();
}
console.log('web a11y test passed');
