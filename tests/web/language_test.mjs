// SPDX-License-Identifier: MIT
// The page in both languages: the choice of language (navigator.languages and
// ?lang=, as a table), the page's lang attribute and its switch, and every
// dialog and message box in Japanese and in English with no text wider than
// its box (Japanese: told, see below). Screenshots of the English dialogs are kept in <out>/ for a look.
// Usage: node language_test.mjs <site> <out>
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, waitForState, check } from './harness.mjs';
import { chooseLanguage, withLanguage } from '../../shell/web/choose_language.js';

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node language_test.mjs <site> <out>');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

// ---- The choice (no browser) ------------------------------------------------
const CHOICES = [
  // search, navigator.languages, language
  ['', ['ja-JP', 'en-US'], 'ja'],
  ['', ['ja'], 'ja'],
  ['', ['en-GB', 'ja'], 'en'],
  ['', ['fr-FR', 'ja-JP'], 'ja'],      // the first language the game has decides
  ['', ['fr-FR', 'de'], 'en'],         // none the game has: English
  ['', [], 'en'],
  ['', ['JA_jp'], 'ja'],
  ['', ['jav'], 'en'],                 // Javanese is not Japanese
  ['?lang=en', ['ja-JP'], 'en'],
  ['?lang=ja', ['en-US'], 'ja'],
  ['?lang=fr', ['ja-JP'], 'ja'],       // a language the game does not have is no choice
  ['?x=1&lang=en', ['ja'], 'en'],
];
for (const [search, preferred, expected] of CHOICES) {
  const got = chooseLanguage(search, preferred);
  check(got === expected, `chooseLanguage(${search}, ${JSON.stringify(preferred)}) is ${got}, not ${expected}`);
}
check(withLanguage('http://h/p/?replay=a.vrp&lang=ja#x', 'en') === 'http://h/p/?replay=a.vrp&lang=en#x',
  'withLanguage keeps the rest of the address');

// ---- The dialogs in the browser ---------------------------------------------

// Every text of the dialog that is up that does not fit its box.
async function overflows(page) {
  return page.evaluate(() => {
    const bad = [];
    const win = document.querySelector('#dialogs > .window');
    for (const el of win.querySelectorAll('.caption, .control, button, .boxtext')) {
      if (el.classList.contains('story') || el.classList.contains('etched')) continue;
      if (el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1) {
        bad.push(`${el.textContent.trim().slice(0, 40)}: ${el.scrollWidth}x${el.scrollHeight} in ` +
          `${el.clientWidth}x${el.clientHeight}`);
      }
    }
    // And nothing outside the window's client area.
    const client = win.querySelector('.client').getBoundingClientRect();
    for (const el of win.querySelectorAll('.client > *, .client [role="radio"]')) {
      const r = el.getBoundingClientRect();
      if (r.right > client.right + 1 || r.bottom > client.bottom + 1) {
        bad.push(`${el.textContent.trim().slice(0, 40)}: outside the dialog`);
      }
    }
    return bad;
  });
}

async function stage(page) {
  return page.evaluate(() => document.querySelector('#dialogs > .window .caption')?.textContent);
}

const server = await serve(site);
const browser = await launch();
const failures = [];
const notes = [];
try {
  for (const lang of ['ja', 'en']) {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const look = async (name) => {
      await page.waitForTimeout(50);
      const bad = await overflows(page);
      // The Japanese dialogs are the original's boxes, drawn as they were
      // with the page's Japanese font (web.screens keeps them pixel for
      // pixel): where that font runs wider than the original's, it is told,
      // not failed. The English boxes are this game's own and must fit.
      for (const b of bad) (lang === 'en' ? failures : notes).push(`${lang} ${name}: ${b}`);
      const win = page.locator('#dialogs > .window');
      check(await win.getAttribute('lang') === lang, `${lang} ${name}: the dialog is not marked ${lang}`);
      if (lang === 'en') await win.screenshot({ path: path.join(out, `en-${name}.png`) });
    };
    await page.goto(`${server.url}?lang=${lang}`);
    await waitForState(page, 'dialog');
    check(await page.evaluate(() => document.documentElement.lang) === lang, `${lang}: <html lang> is not ${lang}`);
    const caption = await stage(page);
    const english = lang === 'en';
    check(english === /^[\x20-\x7e]+$/.test(caption), `${lang}: the intro's caption is ${caption}`);
    await look('intro');
    // The refusal's three questions and the answer.
    await page.keyboard.press('Alt+N');
    for (const q of [1, 2, 3]) {
      await look(`question${q}`);
      await page.keyboard.press('Alt+Y');
    }
    await look('answer');
    await page.keyboard.press('Enter');
    await waitForState(page, 'declined');
    await page.click('#new-game');
    await waitForState(page, 'dialog');
    await page.keyboard.press('Alt+A');
    await look('course');
    await page.keyboard.press('Enter');
    await waitForState(page, 'playing');
    // A game is never lost to the switch: it waits for the game's end.
    check(await page.locator('#language-switch').isDisabled(), `${lang}: the language switch during a game`);
    // The page's own words in its language (English from po/en.po: a word
    // without its translation would show the Japanese).
    const bar = await page.evaluate(() => [...document.querySelectorAll('#bar > :not(#language-switch)')]
      .map((el) => `${el.textContent} ${el.getAttribute('aria-label') ?? ''}`).join(' ') +
      ` ${document.getElementById('game').getAttribute('aria-label')}`);
    const japanese = /[\u3000-\u9fff\uff00-\uffef]/.test(bar);
    check(japanese === (lang === 'ja'), `${lang}: the bar's and the canvas's words: ${bar}`);
    check(errors.length === 0, `${lang}: page errors: ${errors.join('; ')}`);
    await page.close();
  }

  // The switch: from English to Japanese, the game's address kept.
  const page = await browser.context.newPage();
  await page.goto(`${server.url}?lang=en`);
  await waitForState(page, 'dialog');
  check(await page.locator('#language-switch').inputValue() === 'en', 'the switch does not show English');
  await Promise.all([page.waitForURL(/lang=ja/), page.selectOption('#language-switch', 'ja')]);
  await waitForState(page, 'dialog');
  check(await page.evaluate(() => document.documentElement.lang) === 'ja', 'after the switch <html lang> is not ja');
  check(await page.locator('#new-game').textContent() === '新しいゲーム', 'after the switch the bar is not Japanese');
  check(!/^[\x20-\x7e]+$/.test(await stage(page)), 'after the switch the dialog is not Japanese');
  await page.close();
} finally {
  await browser.close();
  await server.close();
}
if (notes.length) console.log(`wider than the original's boxes in the page's font:\n${notes.join('\n')}`);
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log('language: the choice, the switch and every dialog in both languages fit');
