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
    loadingShare: (percent) => `Loading the game: ${percent} %`,
    loadingBytes: (kilobytes) => `Loading the game: ${kilobytes} kB`,
    fromFile: 'Opened as a file, the page cannot load the game: serve its folder over HTTP ' +
      '(for example with python3 -m http.server run in it) and open http://localhost:8000/ instead.',

    // Layout and touch controls.

  },
  ja: {
    // The bar and the game's messages.

    // Loading, offline and delivery.
    loadingShare: (percent) => `ゲームを読み込んでいます: ${percent} %`,
    loadingBytes: (kilobytes) => `ゲームを読み込んでいます: ${kilobytes} kB`,
    fromFile: 'ファイルとして開いたページはゲームを読み込めないので、このフォルダーを HTTP で配信して' +
      '(たとえばフォルダー内で python3 -m http.server を実行して)http://localhost:8000/ を開いてください。',

    // Layout and touch controls.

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
