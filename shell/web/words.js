// SPDX-License-Identifier: MIT
// The page's own words (the bar, the status line, the touch controls, the
// loading and offline messages; not the game's dialogs, which keep the
// game's texts) in the page's language: Japanese where the browser prefers
// Japanese, English otherwise. `?lang=ja` or `?lang=en` chooses one.
//
// A word is a string or a function of its arguments; every key is in every
// language.
const WORDS = {
  en: {
    // The bar and the game's messages.

    // Loading, offline and delivery.

    // Layout and touch controls.
    touchControls: 'Touch controls',
    touchLeft: 'Left',
    touchRight: 'Right',
    touchFire: 'Fire',
  },
  ja: {
    // The bar and the game's messages.

    // Loading, offline and delivery.

    // Layout and touch controls.
    touchControls: 'タッチ操作',
    touchLeft: '左',
    touchRight: '右',
    touchFire: '発射',
  },
};

function chooseLanguage() {
  const asked = new URLSearchParams(location.search).get('lang');
  if (asked && Object.hasOwn(WORDS, asked)) return asked;
  const preferred = navigator.languages?.length ? navigator.languages : [navigator.language ?? ''];
  return /^ja\b/i.test(preferred[0] ?? '') ? 'ja' : 'en';
}

export const language = chooseLanguage();

// The word `key` in the page's language, given `args` where it takes some.
export function word(key, ...args) {
  const w = WORDS[language][key] ?? WORDS.en[key];
  if (w === undefined) throw new Error(`no word for ${key}`);
  return typeof w === 'function' ? w(...args) : w;
}
