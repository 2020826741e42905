// SPDX-License-Identifier: MIT
// The page's host for velno.wasm: the game window as a <canvas>, the 36 ms
// game timer from the page's clock, keys and gamepads, sound, the dialogs,
// high scores in localStorage and replays.
//
// The page's state is in document.body.dataset.state: "loading", "dialog"
// while a dialog is up, "playing" during a game, "over" once the game's
// window would have closed (its last frame stays), "declined" when the intro
// was refused or the course dialog cancelled, "failed" if the game could not
// load or a replay asked for could not be played (the New game button then
// offers a game).
import { instantiateVelno } from './wasm.js';
import { Dialogs } from './dialogs.js';
import { Sound } from './audio.js';
import { Keyboard, readPads } from './input.js';
import { word, language } from './words.js';
import { withLanguage } from './choose_language.js';
import { arrange, place, fitDialog, watchScreen } from './layout.js';
import { TouchControls } from './touch.js';
import { loadWasm, readStream, fromFileHint, keepOffline } from './loading.js';
import { Board, chooseBoard, utcDay, dayText } from './board.js';
import { ReplayControls } from './playback.js';
import { VideoButton } from './video.js';

const WIDTH = 620;
const HEIGHT = 440;
const INI_KEY = 'velno/VELNO.INI';
const PHASE_GAMEOVER = 5;
// The largest replay file read, as the native game's INPUT_FILE_LIMIT.
const REPLAY_LIMIT = 16 << 20;

const canvas = document.getElementById('game');
const context = canvas.getContext('2d', { alpha: false });
const stage = document.getElementById('stage');
const dialogHost = document.getElementById('dialogs');
const status = document.getElementById('status');
const newGameButton = document.getElementById('new-game');
const replayLink = document.getElementById('replay-link');
const fullScreenButton = document.getElementById('full-screen');
const soundHint = document.getElementById('sound-hint');
const bar = document.getElementById('bar');

const params = new URLSearchParams(location.search);
const sound = new Sound('.');
let keyboard = null;        // the game's keys held, once the module names them
// The touch controls, on a device with touch; a finger on one ends the
// built-in player's game as a key that is not the game's does.
const touch = new TouchControls(stage, () => {
  if (document.body.dataset.state === 'playing' && mode === 'demo') endFromOutside();
});
let velno = null;
let frame = null;          // ImageData over the module's frame
let frameBuffer = null;    // the memory buffer `frame` views
let timer = 0;             // the pending setTimeout
let nextTick = 0;          // when the next timer message is due (page clock)
let focused = document.hasFocus();
let mode = 'player';       // 'player', 'demo' or 'replay'
let replayUrl = null;
let dialogs = null;        // the dialogs while they are up
let firstFrameMs = null;   // page clock when the first game frame showed
let stopped = false;       // the replay was stopped before its end
let pageTitle = null;      // the page's title before a game's caption took it
let dailyDate = null;      // the date of the daily challenge being played (?daily), or null
let wasmBytes = null;      // velno.wasm, for the video's own instance
let replayBytes = null;    // the replay playing, and its name
let replayName = '';
// The replay player's controls (playback.js) and Save video (video.js).
const controls = new ReplayControls(document.getElementById('playback'), {
  get velno() { return velno; },
  clock: () => clockMs(),
  changed: () => {
    // A jump has painted the frame as it went: all of it is shown.
    velno.x.velno_paint();
    present(true);
    if (!velno.x.velno_playback_open()) {
      gameOver();
      return;
    }
    // The next timer message as the control has made it due.
    if (timer) clearTimeout(timer);
    nextTick = clockMs();
    schedule();
  },
  again: () => replayGame(replayBytes, replayName),
});
const videoButton = new VideoButton(document.getElementById('save-video'),
  document.getElementById('video-progress'), () => wasmBytes, (text) => say(text),
  language === 'en' ? 1 : 0);
// The high-score board, when there is one (board.js): a finished game may
// be sent to it, and its runs play back here.
const board = new Board(bar, status, {
  watch: (url) => fetchReplay(url),
  course: () => (velno ? velno.x.velno_course() : 0),
});

function setState(state) {
  document.body.dataset.state = state;
  // The switch of languages opens the page again: never in the middle of a game.
  const languages = document.getElementById('language-switch');
  if (languages) languages.disabled = state === 'playing';
  canvas.setAttribute('aria-label', canvasLabel(state));
}

// What the canvas shows, for those who hear the page rather than see it.
function canvasLabel(state) {
  switch (state) {
    case 'loading': return word('canvasLoading');
    case 'dialog': return word('canvasDialog');
    case 'playing':
      return word(mode === 'demo' ? 'canvasDemo' : mode === 'replay' ? 'canvasReplay' : 'canvasPlayer');
    case 'over': return word('canvasOver', velno.x.velno_score() >>> 0);
    default: return word('canvasIdle');
  }
}

// The page in its language: the static texts of index.html (marked
// data-word, English there) take the table's words, the links they hold
// going where the word places them ({href}); data-word-label names an
// element.
function fillWords() {
  document.documentElement.lang = language;
  // The switch of languages: the page opens again in the other one.
  const languages = document.getElementById('language-switch');
  if (languages) {
    languages.value = language;
    languages.addEventListener('change', () => location.assign(withLanguage(location.href, languages.value)));
  }
  for (const el of document.querySelectorAll('[data-word]')) {
    const links = new Map([...el.querySelectorAll('a[href]')].map((a) => [a.getAttribute('href'), a]));
    const parts = word(el.dataset.word).split(/\{([^}]+)\}/);
    el.replaceChildren(...parts.map((part, i) => (i % 2 ? links.get(part) ?? part : part)));
  }
  for (const el of document.querySelectorAll('[data-word-label]')) {
    el.setAttribute('aria-label', word(el.dataset.wordLabel));
  }
}

function say(text) {
  status.textContent = text;
}

// The page's millisecond clock, wrapping like the game's 32-bit clock.
function clockMs() {
  return Math.floor(performance.now()) >>> 0;
}

// The game's window is in front while the page is shown and has the focus.
function foreground() {
  return document.visibilityState === 'visible' && focused;
}

// ---- Showing the frame -------------------------------------------------------

// The stage takes the window above the bar; the canvas, the touch controls
// and the dialogs fit in it (layout.js).
function fitCanvas() {
  const height = Math.max(0, window.innerHeight - Math.ceil(bar.getBoundingClientRect().height));
  stage.style.height = `${height}px`;
  const at = arrange({ width: window.innerWidth, height, dpr: window.devicePixelRatio, touch: touch.shown });
  place(canvas, at.canvas);
  canvas.classList.toggle('smooth', at.smooth);
  touch.place(at.controls);
  fitDialog(dialogHost);
}

// Copies what the last paint changed from the module's memory to the canvas.
function present(whole = false) {
  if (frameBuffer !== velno.memory) {
    frame = new ImageData(velno.frameBytes(), WIDTH, HEIGHT);
    frameBuffer = velno.memory;
    whole = true;
  }
  if (firstFrameMs === null) firstFrameMs = performance.now();
  if (whole) {
    context.putImageData(frame, 0, 0);
    return;
  }
  // Each changed rectangle on its own: a sprite at the top and one at the
  // bottom send two small pictures to the canvas, not the field between.
  for (const [left, top, right, bottom] of velno.paintedRects()) {
    if (right > left && bottom > top) {
      context.putImageData(frame, 0, 0, left, top, right - left, bottom - top);
    }
  }
}

function paint() {
  if (velno.x.velno_paint()) present();
}

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (document.documentElement.requestFullscreen) {
    // The whole page, so that the bar stays at hand.
    document.documentElement.requestFullscreen().catch((e) => say(word('fullScreenRefused', e.message)));
  }
}

// ---- The game timer ------------------------------------------------------------

// One timer message. The game says when the next is due: 36 ms after the
// tick it processed (the soonest its gate takes one), so no time is lost to
// the timer's lateness; while it ignores messages, every 36 ms.
function timerMessage() {
  timer = 0;
  const now = clockMs();
  if (((now - nextTick) | 0) < 0) {
    schedule();
    return;
  }
  velno.x.velno_set_foreground(foreground() ? 1 : 0);
  velno.x.velno_set_keys(keyboard.bits | touch.bits);
  const pads = readPads();
  velno.x.velno_set_stick(0, pads[0].x, pads[0].buttons);
  velno.x.velno_set_stick(1, pads[1].x, pads[1].buttons);
  // A replay plays through its controls.
  const replay = mode === 'replay';
  const due = (replay ? velno.x.velno_playback_timer(now) : velno.x.velno_timer(now)) >>> 0;
  paint();
  if (replay) controls.show();
  if (!soundHint.hidden && soundRunning()) soundHint.hidden = true;
  if (!(replay ? velno.x.velno_playback_open() : velno.x.velno_window_open())) {
    gameOver();
    return;
  }
  nextTick = due;
  schedule();
}

function schedule() {
  // Faster than the game, a replay takes the ticks due once an animation
  // frame, then paints once.
  const wait = Math.max(mode === 'replay' && controls.fast ? 16 : 0, (nextTick - clockMs()) | 0);
  timer = setTimeout(timerMessage, wait);
}

// ---- One game ----------------------------------------------------------------

function storedIni() {
  try {
    return localStorage.getItem(INI_KEY) ?? '';
  } catch (e) {
    return '';
  }
}

// Whether the page may make sound (after the player's first key or click).
function soundRunning() {
  return sound.report().context === 'running';
}

// A new game leaves nothing of the last one: not its frame (the window's
// white background instead), its caption, its status line nor its replay.
function clearLastGame() {
  context.fillStyle = '#fff';
  context.fillRect(0, 0, WIDTH, HEIGHT);
  if (pageTitle !== null) document.title = pageTitle;
  say('');
  if (replayLink.href.startsWith('blob:')) URL.revokeObjectURL(replayLink.href);
  controls.end();
  videoButton.withdraw();
  replayLink.removeAttribute('href');
  replayLink.removeAttribute('download');
  replayLink.hidden = true;
  board.forget();
}

function startGame() {
  newGameButton.hidden = true;
  stopped = false;
  clearLastGame();
  const course = velno.x.velno_course();
  const stored = mode === 'player' ? velno.readHiScore(storedIni(), course) : 0;
  // ?seed=N: the game of that seed again (as `velno --seed N`), else the clock's.
  const asked = params.get('seed');
  let seed = asked !== null && /^\d{1,10}$/.test(asked) && Number(asked) <= 0xFFFFFFFF
    ? Number(asked) : (Math.floor(Date.now() + performance.now())) >>> 0;
  // ?daily: the player's game takes the day's challenge (its UTC date).
  dailyDate = null;
  if (mode === 'player' && params.has('daily')) {
    const day = utcDay(Date.now());
    dailyDate = dayText(day);
    seed = velno.x.velno_daily_seed(day, course) >>> 0;
  }
  nextTick = velno.x.velno_start(seed, stored, clockMs()) >>> 0;
  if (mode === 'replay') velno.x.velno_playback_begin(clockMs());
  present(true);
  pageTitle ??= document.title;
  document.title = velno.caption();
  setState('playing');
  say(mode === 'demo' ? word('demoPlaying') : mode === 'replay' ? word('replayPlaying') :
    dailyDate ? word('dailyPlaying', dailyDate, course) : '');
  // The built-in player and replays start without a gesture: silent until one.
  soundHint.hidden = mode === 'player' || soundRunning();
  if (mode === 'replay') {
    controls.begin();
    videoButton.offer(replayBytes, replayName);
  } else {
    controls.end();
    videoButton.withdraw();
  }
  sound.startMusic();
  schedule();
}

// Saves the course's high score (the player's games only), as the game does
// whenever its window closes. Returns an error message or null.
function saveHiScore() {
  const hi = velno.x.velno_finish() >>> 0;
  if (!velno.x.velno_keeps_result()) return null;
  try {
    localStorage.setItem(INI_KEY, velno.writeHiScore(storedIni(), velno.x.velno_course(), hi));
    return null;
  } catch (e) {
    return word('hiScoreNotKept', e.message);
  }
}

function gameOver() {
  soundHint.hidden = true;
  if (mode === 'replay') controls.finished(); else controls.end();
  sound.stopMusic();
  sound.stop();
  if (timer) clearTimeout(timer);
  timer = 0;
  const messages = [];
  const failed = saveHiScore();
  if (failed) messages.push(failed);
  if (velno.x.velno_keeps_result()) {
    const bytes = offerReplay();
    if (velno.x.velno_phase() === PHASE_GAMEOVER) board.offer(bytes, velno.x.velno_course(), dailyDate);
  }
  if (mode === 'replay') {
    const difference = velno.playbackDifference();
    messages.push(stopped ? word('replayStopped') :
      difference ? word('replayDiffers', difference) : word('replayEnded'));
  }
  if (velno.x.velno_phase() === PHASE_GAMEOVER) messages.push(word('gameOver'));
  // The end and its score, told once through the status line (a live region).
  messages.push(word('score', velno.x.velno_score() >>> 0));
  if (velno.x.velno_keeps_result()) messages.push(word('hiScore', velno.x.velno_hiscore() >>> 0));
  say(messages.join(language === 'ja' ? '' : ' '));
  newGameButton.hidden = false;
  setState('over');
}

function offerReplay() {
  const bytes = velno.recording();
  if (replayLink.href.startsWith('blob:')) URL.revokeObjectURL(replayLink.href);
  replayLink.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  // The player's local time, as the game names its replay files.
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  const stamp = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}T` +
    `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  replayLink.download = `${velno.hiScoreKey()}-${stamp}.vrp`;
  replayLink.hidden = false;
  videoButton.offer(bytes, `${velno.hiScoreKey()}-${stamp}`);
  return bytes;
}

// Ends a game that is still running (a replay dropped on the page, the page
// closing) as its window closing would: the high score is saved.
function abortGame() {
  if (timer) clearTimeout(timer);
  timer = 0;
  controls.end();
  sound.stopMusic();
  sound.stop();
  if (velno.x.velno_window_open()) {
    velno.x.velno_close();
    saveHiScore();
  }
}

// Ends the game that is playing as its window closing would, and shows the
// end as when it ends by itself.
function endFromOutside() {
  if (velno.x.velno_window_open()) velno.x.velno_close();
  gameOver();
}

// The course the page's address names (?course=0..3), or null.
function courseParam() {
  const text = params.get('course');
  return text !== null && /^[0-3]$/.test(text) ? Number(text) : null;
}

// The intro and course dialogs, then the player's game.
function playerGame() {
  mode = 'player';
  clearLastGame();
  setState('dialog');
  newGameButton.hidden = true;
  dialogs = new Dialogs(velno, dialogHost);
  dialogs.run((course) => {
    dialogs = null;
    if (course < 0) {
      setState('declined');
      say(word('declined'));
      newGameButton.hidden = false;
      return;
    }
    velno.x.velno_plan(0, course);
    startGame();
  }, courseParam());
}

function demoGame() {
  mode = 'demo';
  const course = Math.max(0, Math.min(3, parseInt(params.get('course') ?? '0', 10) || 0));
  velno.x.velno_plan(1, course);
  startGame();
}

// Why a replay file of `size` bytes is not read, as the native game says it.
function tooLarge(size) {
  return word('tooLarge', REPLAY_LIMIT >> 20, size);
}

// Why `bytes` are not a replay to play, or null.
function replayRefusal(bytes) {
  const refused = velno.checkReplay(bytes);
  return refused ? word('notReplay', refused) : null;
}

// A replay that could not be had. A game, a playback or the dialogs in
// progress go on untouched, the status saying why; otherwise the page
// offers a new game.
function refuseReplay(text) {
  say(text);
  const state = document.body.dataset.state;
  if (state === 'playing' || state === 'dialog') return;
  setState('failed');
  newGameButton.hidden = false;
}

// Plays back replay `bytes` (checked already), ending any game in progress.
function replayGame(bytes, name) {
  if (dialogs) {
    dialogs.stop();
    dialogs = null;
  }
  abortGame();
  const refused = velno.planReplay(bytes);
  if (refused) {
    // Checked already, so not expected; whatever ran has ended by now.
    setState('failed');
    say(`${name}: ${word('notReplay', refused)}`);
    newGameButton.hidden = false;
    return;
  }
  mode = 'replay';
  replayBytes = bytes;
  replayName = String(name).replace(/[?#].*$/, '').split(/[/\\]/).filter(Boolean).pop()
    ?.replace(/\.vrp$/i, '') || 'replay';
  startGame();
}

// The body of a response, refused past REPLAY_LIMIT: by its Content-Length
// when it gives one, else (or if it lied) once more bytes than that came.
async function readLimited(response) {
  const declared = Number(response.headers.get('Content-Length') ?? NaN);
  if (declared > REPLAY_LIMIT) throw new Error(tooLarge(declared));
  if (!response.body) return new Uint8Array(0);
  return readStream(response.body, (received) => {
    if (received > REPLAY_LIMIT) {
      throw new Error(word('tooLargeStream', REPLAY_LIMIT >> 20, REPLAY_LIMIT));
    }
  });
}

async function fetchReplay(url) {
  let bytes;
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
    bytes = await readLimited(response);
  } catch (e) {
    refuseReplay(`${url}: ${e.message}`);
    return;
  }
  const refused = replayRefusal(bytes);
  if (refused) {
    refuseReplay(`${url}: ${refused}`);
    return;
  }
  replayGame(bytes, url);
}

// A file dropped on the page: a replay plays back; anything else (not a
// replay, damaged, too large) is refused, leaving what runs as it is.
async function dropReplay(file) {
  if (file.size > REPLAY_LIMIT) {
    refuseReplay(`${file.name}: ${tooLarge(file.size)}`);
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (e) {
    refuseReplay(`${file.name}: ${e.message}`);
    return;
  }
  const refused = replayRefusal(bytes);
  if (refused) {
    refuseReplay(`${file.name}: ${refused}`);
    return;
  }
  replayGame(bytes, file.name);
}

// ---- Page events -------------------------------------------------------------

function onKey(e, down) {
  if (down && e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
    e.preventDefault();
    if (!e.repeat) toggleFullScreen();
    return;
  }
  if (!keyboard) return;
  // A replay's controls have keys of their own, also once it has ended.
  const state = document.body.dataset.state;
  if (down && mode === 'replay' && (state === 'playing' || state === 'over')) {
    const taken = controls.key(e);
    if (taken === null) return;
    if (taken) {
      e.preventDefault();
      return;
    }
  }
  const ours = down ? keyboard.down(e.code) : keyboard.up(e.code);
  const playing = document.body.dataset.state === 'playing';
  if (ours && playing) e.preventDefault();
  if (!down || !playing) return;
  // Any key but the game's and Alt ends the built-in player's game; Escape
  // stops a replay.
  if (mode === 'demo' && !ours && e.code !== 'AltLeft' && e.code !== 'AltRight' && e.key !== 'Alt') {
    e.preventDefault();
    endFromOutside();
  } else if (mode === 'replay' && e.code === 'Escape') {
    e.preventDefault();
    stopped = true;
    endFromOutside();
  }
}

// The timer runs slowly in a hidden page; when the game comes back to the
// front its next message is due at once.
function backInFront() {
  if (timer && document.visibilityState === 'visible') {
    clearTimeout(timer);
    timerMessage();
  }
}

function loseFocus() {
  focused = false;
  keyboard?.releaseAll();
  touch.releaseAll();
}

function wire() {
  window.addEventListener('keydown', (e) => onKey(e, true));
  window.addEventListener('keyup', (e) => onKey(e, false));
  // The first key or click anywhere (the dialogs' too) lets sound start.
  window.addEventListener('keydown', () => sound.unlock(), true);
  window.addEventListener('pointerdown', () => sound.unlock(), true);
  // A finger's touch lets sound start only as it lifts.
  window.addEventListener('pointerup', () => sound.unlock(), true);
  window.addEventListener('blur', loseFocus);
  window.addEventListener('focus', () => {
    focused = true;
    backInFront();
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible') {
      keyboard?.releaseAll();
      touch.releaseAll();
    } else {
      backInFront();
    }
  });
  // Closing the page closes the game's window: its high score is saved.
  // Another tab saved a high score: a game of that course shows it at once.
  window.addEventListener('storage', (event) => {
    if (event.key !== INI_KEY || document.body.dataset.state !== 'playing' || mode !== 'player') return;
    velno.x.velno_raise_hiscore(velno.readHiScore(event.newValue ?? '', velno.x.velno_course()));
    paint();
  });
  window.addEventListener('pagehide', () => {
    if (velno) abortGame();
  });
  watchScreen(fitCanvas, bar, dialogHost);
  fullScreenButton.addEventListener('click', toggleFullScreen);
  newGameButton.addEventListener('click', () => {
    if (!velno) return;
    sound.unlock();
    newGameButton.blur();
    if (mode === 'demo') demoGame(); else playerGame();
  });
  // A replay file dropped on the page plays back.
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    const file = e.dataTransfer.files[0];
    if (file && velno) dropReplay(file);
  });
}

async function main() {
  fillWords();
  setState('loading');
  // The window's background until the game paints.
  context.fillStyle = '#fff';
  context.fillRect(0, 0, WIDTH, HEIGHT);
  fitCanvas();
  wire();
  try {
    wasmBytes = await loadWasm('velno.wasm');
    velno = await instantiateVelno(wasmBytes, sound);
  } catch (e) {
    setState('failed');
    say(fromFileHint() ?? word('loadFailed', e.message));
    return;
  }
  keepOffline();
  board.find(chooseBoard(location.href));
  velno.x.velno_init(language === 'en' ? 1 : 0);
  keyboard = new Keyboard(velno.keyNames());
  touch.useKeys(velno.keyNames());
  // For tests and the curious: the module and a few figures of the game.
  window.velno = {
    module: velno,
    ticks: () => velno.x.velno_ticks(),
    phase: () => velno.x.velno_phase(),
    score: () => velno.x.velno_score() >>> 0,
    hiScore: () => velno.x.velno_hiscore() >>> 0,
    lives: () => velno.x.velno_lives(),
    playerX: () => velno.x.velno_player_x(),
    sound: () => sound.report(),
    firstFrameMs: () => firstFrameMs,
  };
  replayUrl = params.get('replay');
  if (replayUrl) {
    await fetchReplay(replayUrl);
  } else if (params.has('demo')) {
    demoGame();
  } else {
    playerGame();
  }
}

main();
