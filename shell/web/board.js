// SPDX-License-Identifier: MIT
// The high-score board (velno-board's API, version 1) in the page: which
// board the page uses, sending a player's finished game to it under a name,
// and the board view of each course, all-time and today's daily challenge,
// whose rows play their runs back in the page's replay player.
//
// The board is the one `?board=URL` names; else the page's own origin when
// it answers GET /api/v1/daily with the day's seeds (velno-board --site
// serving the page); else there is none and the page shows nothing of it.
// Names and the server's texts only ever go into the page as text.
import { word } from './words.js';

// The courses as the board names them, in the game's order.
export const COURSE_SLUGS = ['dialup', 'isdn', 'adsl', 'hikari'];
export const TICK_MS = 36;
export const NAME_MAX = 16;
const TOKEN_LENGTH = 32;
const TOKEN_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
const NAME_KEY = 'velno/board-name';
const TOKEN_KEY = 'velno/board-token';
const ORIGIN_KEY = 'velno/board-origin';  // the page's origin answered as a board
const DAY_MS = 86400000;

// ---- Pure pieces -------------------------------------------------------------

// A new token: TOKEN_LENGTH characters of A-Z a-z 0-9 drawn from
// `fillRandom` (crypto.getRandomValues), each as likely as the others (a
// byte of 248 or more, which would favour the first letters, is drawn again).
export function makeToken(fillRandom = (a) => crypto.getRandomValues(a)) {
  const limit = 256 - (256 % TOKEN_ALPHABET.length);
  let token = '';
  while (token.length < TOKEN_LENGTH) {
    for (const byte of fillRandom(new Uint8Array(TOKEN_LENGTH))) {
      if (byte < limit && token.length < TOKEN_LENGTH) token += TOKEN_ALPHABET[byte % TOKEN_ALPHABET.length];
    }
  }
  return token;
}

// Where the board is for a page at `pageUrl` (a URL string): { base, probe }
// with `base` the board's root address ending in '/', and `probe` true when
// the page's own origin must first answer GET api/v1/daily to be one; null
// for no board (a page opened as a file, a ?board= that is not an http(s)
// address).
export function chooseBoard(pageUrl) {
  const page = new URL(pageUrl);
  const asked = page.searchParams.get('board');
  if (asked) {
    let url;
    try {
      url = new URL(asked, page);
    } catch (e) {
      return null;
    }
    if (!/^https?:$/.test(url.protocol)) return null;
    url.search = '';
    url.hash = '';
    if (!url.pathname.endsWith('/')) url.pathname += '/';
    return { base: url.href, probe: false };
  }
  if (!/^https?:$/.test(page.protocol)) return null;
  return { base: `${page.origin}/`, probe: true };
}

// Whether `body` (parsed JSON) is the board's answer to GET /api/v1/daily.
export function isDailyAnswer(body) {
  return body !== null && typeof body === 'object' && typeof body.date === 'string' &&
    /^\d{4}-\d{2}-\d{2}$/.test(body.date) && body.seeds !== null && typeof body.seeds === 'object';
}

// The UTC day (days since 1970-01-01) of a time in milliseconds, and its
// date as YYYY-MM-DD.
export function utcDay(ms) {
  return Math.floor(ms / DAY_MS);
}

export function dayText(day) {
  return new Date(day * DAY_MS).toISOString().slice(0, 10);
}

// A game's length of `ticks` ticks as minutes and seconds: "1:37.2".
export function formatTicks(ticks) {
  const tenths = Math.round((ticks * TICK_MS) / 100);
  const minutes = Math.floor(tenths / 600);
  const seconds = (tenths % 600) / 10;
  return `${minutes}:${seconds.toFixed(1).padStart(4, '0')}`;
}

// The date (UTC, as the daily boards count days) of a run's time as the
// board gives it ("2026-12-13T11:19:39.910Z"), or '' when it is not one.
export function runDate(submitted) {
  return typeof submitted === 'string' && /^\d{4}-\d{2}-\d{2}T/.test(submitted) ? submitted.slice(0, 10) : '';
}

// Why the page will not send `name` (the word's key), or null: 1 to 16
// characters (code points; the board checks the rest and says why).
export function nameProblem(name) {
  const length = [...name].length;
  if (length === 0) return 'boardNameEmpty';
  if (length > NAME_MAX) return 'boardNameLong';
  return null;
}

// ---- Storage -------------------------------------------------------------------

function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch (e) {
    return null;
  }
}

function store(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch (e) {
    // Kept for this page only.
  }
}

function forget(key) {
  try {
    localStorage.removeItem(key);
  } catch (e) {
    // Nothing kept.
  }
}

// The browser's token, made at its first use.
function browserToken() {
  let token = stored(TOKEN_KEY);
  if (!token || !/^[A-Za-z0-9]{32}$/.test(token)) {
    token = makeToken();
    store(TOKEN_KEY, token);
  }
  return token;
}

// ---- In the page -----------------------------------------------------------------

function element(tag, props = {}, ...children) {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'text') el.textContent = v;
    else if (k in el && typeof v !== 'string') el[k] = v;
    else el.setAttribute(k, v);
  }
  el.append(...children);
  return el;
}

// The board's parts of the page. `hooks`: watch(url) plays a run's replay
// back; course() is the course of the last game (for the view's first choice).
export class Board {
  constructor(bar, before, hooks) {
    this.hooks = hooks;
    this.base = null;     // the board's root address, once known
    this.game = null;     // the player's finished game: { bytes, course, daily, sent }
    this.sending = false;
    this.openButton = element('button', { type: 'button', id: 'board-open', hidden: true, text: word('boardOpen') });
    this.nameInput = element('input', {
      id: 'board-name', type: 'text', autocomplete: 'nickname', spellcheck: 'false', size: '12',
    });
    this.sendButton = element('button', { type: 'submit', id: 'board-send-button', text: word('boardSend') });
    this.sendForm = element('form', { id: 'board-send', hidden: true },
      element('label', { for: 'board-name', text: word('boardName') }), this.nameInput, this.sendButton);
    this.result = element('span', { id: 'board-result', role: 'status' });
    bar.insertBefore(this.openButton, before);
    bar.insertBefore(this.sendForm, before);
    bar.insertBefore(this.result, before);
    this.buildView();
    this.openButton.addEventListener('click', () => this.open());
    this.sendForm.addEventListener('submit', (e) => {
      e.preventDefault();
      this.send();
    });
  }

  buildView() {
    this.courseSelect = element('select', { id: 'board-course' },
      ...COURSE_SLUGS.map((slug, i) => element('option', { value: String(i), text: word('courseName', i) })));
    this.kindSelect = element('select', { id: 'board-kind' },
      element('option', { value: 'all', text: word('boardAllTime') }),
      element('option', { value: 'daily', text: word('boardDaily') }));
    const close = element('button', { type: 'button', id: 'board-close', text: word('close') });
    this.note = element('p', { id: 'board-note', role: 'status' });
    this.rows = element('tbody');
    this.caption = element('caption');
    const head = element('tr', {}, ...['boardRankHead', 'boardPlayer', 'boardScore', 'boardTime', 'boardDate', 'boardReplay']
      .map((k) => element('th', { scope: 'col', text: word(k) })));
    this.table = element('table', { id: 'board-table' }, this.caption, element('thead', {}, head), this.rows);
    this.view = element('dialog', { id: 'board', 'aria-labelledby': 'board-title' },
      element('div', { class: 'board-head' },
        element('h2', { id: 'board-title', text: word('boardTitle') }), close),
      element('div', { class: 'board-choice' },
        element('label', { text: word('boardCourse') }, this.courseSelect),
        element('label', { text: word('boardKind') }, this.kindSelect)),
      this.note,
      element('div', { class: 'board-rows' }, this.table));
    document.body.append(this.view);
    close.addEventListener('click', () => this.view.close());
    this.courseSelect.addEventListener('change', () => this.load());
    this.kindSelect.addEventListener('change', () => this.load());
    // A row's button, or a click anywhere on its row, plays the run back.
    this.rows.addEventListener('click', (e) => {
      const row = e.target.closest('tr[data-replay]');
      if (row) this.watch(row.dataset.replay);
    });
    this.view.addEventListener('close', () => {
      if (this.openButton.isConnected && !this.openButton.hidden) this.openButton.focus({ preventScroll: true });
    });
  }

  // Finds the board: `choice` from chooseBoard. The page's own origin is a
  // board only when it answers the day's seeds; anything else (no server
  // behind the page, no network, a static server's 404) is no board, quietly.
  // A page that found its origin's board once and is now offline (played
  // from the service worker's copy) keeps offering it: a game played
  // offline can be sent once the network is back.
  async find(choice) {
    if (!choice) return;
    if (choice.probe) {
      let response;
      try {
        response = await fetch(`${choice.base}api/v1/daily`, { cache: 'no-store' });
      } catch (e) {
        if (stored(ORIGIN_KEY) !== choice.base) return;
        response = null;
      }
      if (response) {
        let answer = null;
        if (response.ok && /json/.test(response.headers.get('Content-Type') ?? '')) {
          answer = await response.json().catch(() => null);
        }
        if (!isDailyAnswer(answer)) {
          if (stored(ORIGIN_KEY) === choice.base) forget(ORIGIN_KEY);
          return;
        }
        store(ORIGIN_KEY, choice.base);
      }
    }
    this.base = choice.base;
    this.openButton.hidden = false;
    this.show();
  }

  api(path) {
    return `${this.base}api/v1/${path}`;
  }

  // A player's game ended in its game over: it may go to the board.
  // `daily` is its challenge's date (YYYY-MM-DD) or null.
  offer(bytes, course, daily) {
    this.game = { bytes, course, daily, sent: false };
    this.result.textContent = '';
    if (!this.nameInput.value) this.nameInput.value = stored(NAME_KEY) ?? '';
    this.show();
  }

  // A new game (or a replay) begins: the last one is no longer offered.
  forget() {
    this.game = null;
    this.result.textContent = '';
    this.show();
  }

  show() {
    this.sendForm.hidden = !(this.base && this.game && !this.game.sent);
    this.sendButton.disabled = this.sending;
  }

  async send() {
    const game = this.game;
    if (!game || game.sent || this.sending || !this.base) return;
    const name = this.nameInput.value;
    const problem = nameProblem(name);
    if (problem) {
      this.result.textContent = word(problem, NAME_MAX);
      this.nameInput.focus();
      return;
    }
    store(NAME_KEY, name);
    this.sending = true;
    this.show();
    this.result.textContent = word('boardSending');
    let response;
    let body = null;
    try {
      let query = `name=${encodeURIComponent(name)}`;
      if (game.daily) query += `&daily=${game.daily}`;
      response = await fetch(this.api(`runs?${query}`), {
        method: 'POST',
        headers: { Authorization: `Bearer ${browserToken()}`, 'Content-Type': 'application/octet-stream' },
        body: game.bytes,
        cache: 'no-store',
      });
      try {
        body = await response.json();
      } catch (e) {
        body = null;
      }
    } catch (e) {
      // No answer: the player may try again.
      this.sending = false;
      if (this.game === game) this.result.textContent = word('boardUnreachable');
      this.show();
      return;
    }
    this.sending = false;
    if (this.game !== game) return;
    if (response.status === 201 && body && Number.isInteger(body.rank)) {
      game.sent = true;
      let text = word('boardRank', body.rank, game.course);
      if (body.daily && Number.isInteger(body.daily.rank)) text += ` ${word('boardDailyRank', body.daily.rank)}`;
      this.result.textContent = text;
      this.lastSent = { course: game.course, daily: Boolean(game.daily) };
    } else {
      const why = body && typeof body.error === 'string' ? body.error : `${response.status} ${response.statusText}`.trim();
      this.result.textContent = word('boardRefused', why);
    }
    this.show();
  }

  // Opens the board view, on the course and board of the last game sent or
  // played.
  open() {
    if (!this.base) return;
    const last = this.lastSent ?? (this.game ? { course: this.game.course, daily: Boolean(this.game.daily) } : null);
    this.courseSelect.value = String(last ? last.course : this.hooks.course());
    if (last) this.kindSelect.value = last.daily ? 'daily' : 'all';
    this.view.showModal();
    this.courseSelect.focus();
    this.load();
  }

  async load() {
    const course = Number(this.courseSelect.value);
    const daily = this.kindSelect.value === 'daily';
    const date = dayText(utcDay(Date.now()));
    const path = `boards/${COURSE_SLUGS[course]}${daily ? `/daily/${date}` : ''}`;
    const ticket = (this.ticket = (this.ticket ?? 0) + 1);
    this.caption.textContent = daily ? word('boardCaptionDaily', course, date) : word('boardCaptionAll', course);
    this.note.textContent = word('boardLoading');
    this.table.setAttribute('aria-busy', 'true');
    let body;
    try {
      const response = await fetch(this.api(path), { cache: 'no-store' });
      body = await response.json().catch(() => null);
      if (!response.ok) throw new Error(body && typeof body.error === 'string' ? body.error : String(response.status));
      if (!body || !Array.isArray(body.runs)) throw new Error(word('boardBadAnswer'));
    } catch (e) {
      if (ticket !== this.ticket) return;
      this.rows.replaceChildren();
      this.table.removeAttribute('aria-busy');
      this.note.textContent = word('boardNotRead', e instanceof TypeError ? word('boardUnreachableShort') : e.message);
      return;
    }
    if (ticket !== this.ticket) return;
    this.table.removeAttribute('aria-busy');
    this.rows.replaceChildren(...body.runs.map((run) => this.row(run)));
    this.note.textContent = body.runs.length ? '' : word('boardEmpty');
  }

  row(run) {
    const name = String(run.name ?? '');
    const id = Number(run.id);
    const replay = this.api(`runs/${encodeURIComponent(String(id))}/replay`);
    const button = element('button', { type: 'button', class: 'board-watch', text: word('boardWatch') });
    button.setAttribute('aria-label', word('boardWatchName', name));
    return element('tr', { 'data-replay': replay },
      element('td', { text: String(run.rank) }),
      element('td', { class: 'board-name', text: name }),
      element('td', { text: String(run.score) }),
      element('td', { text: formatTicks(Number(run.ticks)) }),
      element('td', { text: runDate(run.submitted) }),
      element('td', {}, button));
  }

  watch(url) {
    this.view.close();
    this.hooks.watch(url);
  }
}
