// SPDX-License-Identifier: MIT
// The page's language, as the game chooses it on every platform: `?lang=ja`
// or `?lang=en` first; otherwise the first of the browser's preferred
// languages that the game has (Japanese, the original, or English) decides;
// preferring none of them, the player gets English, the language the game has
// for everyone who does not read Japanese.
export const LANGUAGES = ['ja', 'en'];

// `search`: the page's query string; `preferred`: navigator.languages (or
// [navigator.language]).
export function chooseLanguage(search, preferred) {
  const asked = new URLSearchParams(search ?? '').get('lang');
  if (asked && LANGUAGES.includes(asked)) return asked;
  for (const tag of preferred ?? []) {
    const primary = String(tag).toLowerCase().split(/[-_]/)[0];
    if (LANGUAGES.includes(primary)) return primary;
  }
  return 'en';
}

// The page's address with `?lang=` set to `language` (the rest kept).
export function withLanguage(href, language) {
  const url = new URL(href);
  url.searchParams.set('lang', language);
  return url.href;
}
