// SPDX-License-Identifier: MIT
// The replay player's controls: pause and resume, slower and faster (1/4 to
// 8 times), one tick back or forward while paused, 10 s back or forward, the
// start and the end, and a scrubber under the canvas over every tick of the
// replay with the position as text. Keys, in a replay only: Space pauses,
// Left/Right or , and . step one tick while paused, PageUp/PageDown or
// Up/Down jump 10 s, Home and End, + and - change the speed.
//
// A replay nobody touches plays on the page's own game timer, as any game.
// The first control used takes the playback over: from then on it steps the
// game here, `speed` ticks per 36 ms of the page's clock (several ticks per
// animation frame above 1x, then one paint), on a clock of its own that
// advances 36 ms per tick, so the game's 36 ms gate takes every one.
// Seeking plays the replay again from its start without painting or sound
// up to the tick asked for, then paints the whole frame. Effects are silent
// while seeking and above 2x; the music goes on.
import { word } from './words.js';

export const SPEEDS = [0.25, 0.5, 1, 2, 4, 8];
const NORMAL = SPEEDS.indexOf(1);
const TICK_MS = 36;
// Ten seconds of the game's ticks.
export const JUMP_TICKS = Math.round(10000 / TICK_MS);
// The most ticks one animation frame catches up on (a page held up for
// longer loses the rest, as the game's own timer does).
const MOST_PER_FRAME = 64;

// The number of ticks a replay file holds, from its footer ("VEND", u64
// ticks, u32 score, i32 lives, u32 CRC), or 0 when it has none.
export function replayTicks(bytes) {
  const at = bytes.length - 24;
  if (at < 0 || String.fromCharCode(...bytes.subarray(at, at + 4)) !== 'VEND') return 0;
  const view = new DataView(bytes.buffer, bytes.byteOffset + at + 4, 8);
  return Number(view.getBigUint64(0, true));
}

// m:ss.s of `ticks` of the game.
export function tickTime(ticks) {
  const tenths = Math.floor(ticks * TICK_MS / 100);
  const minutes = Math.floor(tenths / 600);
  const seconds = ((tenths % 600) / 10).toFixed(1).padStart(4, '0');
  return `${minutes}:${seconds}`;
}

// The buttons' pictures (24 x 24), drawn rather than taken from a font,
// which might not have the media symbols.
const ICONS = {
  start: 'M4 5h2v14H4zM13 5v14L6 12zM21 5v14l-7-7z',
  back: 'M11 5v14L3 12zM20 5v14l-8-7z',
  stepBack: 'M6 5h2v14H6zM18 5v14L9 12z',
  pause: 'M6 5h4v14H6zM14 5h4v14h-4z',
  resume: 'M7 5v14l12-7z',
  step: 'M16 5h2v14h-2zM6 5v14l9-7z',
  forward: 'M4 5v14l8-7zM13 5v14l8-7z',
  end: 'M3 5v14l7-7zM11 5v14l7-7zM18 5h2v14h-2z',
  slower: 'M5 11h14v2H5z',
  faster: 'M5 11h14v2H5zM11 5h2v14h-2z',
};

function icon(name) {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  const path = document.createElementNS('http://www.w3.org/2000/svg', 'path');
  path.setAttribute('d', ICONS[name]);
  path.setAttribute('fill', 'currentColor');
  svg.append(path);
  return svg;
}

function speedText(speed) {
  return speed === 0.25 ? '1/4' : speed === 0.5 ? '1/2' : String(speed);
}

// The effect channel the module plays on, which can be muted: while it is,
// no effect starts and the channel is free.
export class MutableChannel {
  constructor(sound) {
    this.sound = sound;
    this.muted = false;
  }

  playing() { return !this.muted && this.sound.playing(); }
  start(number) { return this.muted ? false : this.sound.start(number); }
  stop() { this.sound.stop(); }
}

// `host`: { velno, channel (a MutableChannel), paint() (paints what the
// last steps changed), present() (the whole frame to the canvas),
// takeOver() (the page's game timer stops; returns when the next timer
// message would have been due on the page's clock), ended() (the game's
// window closed), revive() (a replay that had ended plays again),
// foreground() }.
export class ReplayControls {
  constructor(root, host) {
    this.host = host;
    this.root = root;
    this.bytes = null;
    this.total = 0;
    this.active = false;      // a replay is playing with the controls shown
    this.driving = false;     // the controls step the game (after the first use)
    this.paused = false;
    this.speedIndex = NORMAL;
    this.clock = 0;           // the game's clock while the controls drive it
    this.frame = 0;           // the pending animation frame
    this.last = 0;            // page clock of the last animation frame
    this.owed = 0;            // ticks owed to the speed, fractions included
    this.build();
  }

  get speed() { return SPEEDS[this.speedIndex]; }
  get ticks() { return this.host.velno.x.velno_ticks(); }

  build() {
    const button = (name, act) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = `playback-${name}`;
      b.append(icon(name));
      const label = word(`playback${name[0].toUpperCase()}${name.slice(1)}`);
      b.setAttribute('aria-label', label);
      b.title = label;
      b.addEventListener('click', () => act());
      return b;
    };
    this.buttons = {
      start: button('start', () => this.seek(0)),
      back: button('back', () => this.seek(this.ticks - JUMP_TICKS)),
      stepBack: button('stepBack', () => this.stepBack()),
      pause: button('pause', () => this.togglePause()),
      step: button('step', () => this.stepForward()),
      forward: button('forward', () => this.seek(this.ticks + JUMP_TICKS)),
      end: button('end', () => this.seek(this.total)),
      slower: button('slower', () => this.setSpeed(this.speedIndex - 1)),
      faster: button('faster', () => this.setSpeed(this.speedIndex + 1)),
    };
    this.scrubber = document.createElement('input');
    this.scrubber.type = 'range';
    this.scrubber.id = 'playback-scrubber';
    this.scrubber.min = '0';
    this.scrubber.step = '1';
    this.scrubber.setAttribute('aria-label', word('playbackScrubber'));
    this.scrubber.addEventListener('input', () => this.seek(Number(this.scrubber.value)));
    this.position = document.createElement('span');
    this.position.id = 'playback-position';
    const row = document.createElement('div');
    row.className = 'playback-buttons';
    row.append(...Object.values(this.buttons));
    this.root.replaceChildren(this.scrubber, row, this.position);
    this.root.setAttribute('aria-label', word('playback'));
  }

  // A replay of `bytes` starts on the page's timer.
  begin(bytes) {
    this.stopDriving();
    this.bytes = bytes;
    this.total = replayTicks(bytes);
    this.paused = false;
    this.speedIndex = NORMAL;
    this.host.channel.muted = false;
    this.scrubber.max = String(this.total);
    this.active = true;
    this.root.hidden = false;
    this.show();
    this.watch();
  }

  // The replay has given its last tick: the controls stay, to see it again
  // from any tick.
  finished() {
    this.stopDriving();
    if (this.watcher) cancelAnimationFrame(this.watcher);
    this.watcher = 0;
    this.host.channel.muted = false;
    if (this.active) this.show();
  }

  // Another game replaces the replay.
  end() {
    this.stopDriving();
    this.active = false;
    this.root.hidden = true;
    this.host.channel.muted = false;
    if (this.watcher) cancelAnimationFrame(this.watcher);
    this.watcher = 0;
  }

  // While the page's timer plays the replay, the position follows it.
  watch() {
    const follow = () => {
      this.watcher = 0;
      if (!this.active || this.driving) return;
      this.show();
      this.watcher = requestAnimationFrame(follow);
    };
    if (!this.watcher) this.watcher = requestAnimationFrame(follow);
  }

  // ---- Keys ------------------------------------------------------------------

  // A key of the controls (in a replay): acts and returns true. Returns null
  // for a key the focused control takes itself (the scrubber's arrows, Home
  // and End, a button's Space and Enter), false for any other.
  key(e) {
    if (!this.active || e.altKey || e.ctrlKey || e.metaKey) return false;
    const scrubberKey = /^(Arrow(Left|Right|Up|Down)|Home|End)$/.test(e.code);
    if (e.target === this.scrubber ? scrubberKey
      : this.root.contains(e.target) && (e.code === 'Space' || e.code === 'Enter')) return null;
    switch (e.code) {
      case 'Space': if (!e.repeat) this.togglePause(); return true;
      case 'ArrowLeft': case 'Comma': this.stepBack(); return true;
      case 'ArrowRight': case 'Period': this.stepForward(); return true;
      case 'PageUp': case 'ArrowUp': this.seek(this.ticks - JUMP_TICKS); return true;
      case 'PageDown': case 'ArrowDown': this.seek(this.ticks + JUMP_TICKS); return true;
      case 'Home': this.seek(0); return true;
      case 'End': this.seek(this.total); return true;
      case 'Equal': case 'NumpadAdd': this.setSpeed(this.speedIndex + 1); return true;
      case 'Minus': case 'NumpadSubtract': this.setSpeed(this.speedIndex - 1); return true;
      default: break;
    }
    if (e.key === '+') { this.setSpeed(this.speedIndex + 1); return true; }
    if (e.key === '-') { this.setSpeed(this.speedIndex - 1); return true; }
    return false;
  }

  // ---- The controls -------------------------------------------------------

  get over() { return !this.host.velno.x.velno_window_open(); }

  togglePause() {
    if (!this.active) return;
    if (this.over) {
      // After the end: again from the start.
      this.paused = false;
      this.seek(0);
      return;
    }
    this.drive();
    this.paused = !this.paused;
    this.show();
  }

  setSpeed(index) {
    if (!this.active) return;
    this.drive();
    this.speedIndex = Math.max(0, Math.min(SPEEDS.length - 1, index));
    this.host.channel.muted = this.speed > 2;
    if (this.host.channel.muted) this.host.channel.stop();
    this.show();
  }

  stepForward() {
    if (!this.active || !this.paused || this.over) return;
    this.step(1);
    this.host.paint();
    this.afterSteps();
  }

  stepBack() {
    if (!this.active || (!this.paused && !this.over)) return;
    this.paused = true;
    this.seek(this.ticks - 1);
  }

  // Shows tick `target` (0 to the replay's last): the replay from its start
  // when the tick is behind, silently, then the whole frame.
  seek(target) {
    if (!this.active) return;
    const velno = this.host.velno;
    const to = Math.max(0, Math.min(this.total, Math.round(target)));
    const over = this.over;
    if (over && to >= this.ticks) {
      this.show();
      return;
    }
    this.drive();
    const channel = this.host.channel;
    channel.stop();
    channel.muted = true;
    if (to < this.ticks) {
      velno.planReplay(this.bytes);
      this.clock = velno.x.velno_start(0, 0, this.clock) >>> 0;
      this.clock = (this.clock - TICK_MS) >>> 0;
    }
    // The page shows a game again.
    if (over) this.host.revive();
    this.step(to - this.ticks);
    channel.muted = this.speed > 2;
    velno.x.velno_invalidate_all();
    velno.x.velno_paint();
    this.host.present();
    this.owed = 0;
    this.afterSteps();
  }

  // ---- Stepping -------------------------------------------------------------

  // The controls take the replay from the page's timer.
  drive() {
    if (this.driving) return;
    this.driving = true;
    this.clock = (this.host.takeOver() - TICK_MS) >>> 0;
    this.last = performance.now();
    this.owed = 0;
    this.frame = requestAnimationFrame((t) => this.animate(t));
  }

  stopDriving() {
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.driving = false;
  }

  // `count` ticks of the game, each 36 ms after the last on the controls'
  // clock. Returns the number taken (fewer once the replay has ended).
  step(count) {
    const x = this.host.velno.x;
    let taken = 0;
    x.velno_set_foreground(1);
    x.velno_set_keys(0);
    while (taken < count && x.velno_window_open()) {
      const before = x.velno_ticks();
      this.clock = (this.clock + TICK_MS) >>> 0;
      x.velno_timer(this.clock);
      if (x.velno_ticks() !== before) taken++;
    }
    return taken;
  }

  animate(now) {
    this.frame = 0;
    if (!this.driving) return;
    const elapsed = Math.max(0, now - this.last);
    this.last = now;
    if (!this.paused && this.host.foreground()) {
      this.owed = Math.min(this.owed + elapsed * this.speed / TICK_MS, MOST_PER_FRAME);
      const whole = Math.floor(this.owed);
      if (whole > 0) {
        this.owed -= whole;
        this.step(whole);
        this.host.paint();
        this.afterSteps();
        if (!this.driving) return;
      }
    } else {
      this.owed = 0;
    }
    this.frame = requestAnimationFrame((t) => this.animate(t));
  }

  // After the game moved: the position shown, and the page told when the
  // replay has given its last tick.
  afterSteps() {
    this.show();
    if (!this.host.velno.x.velno_window_open()) {
      this.stopDriving();
      this.host.ended();
    }
  }

  // ---- The position -----------------------------------------------------------

  show() {
    const tick = this.ticks;
    this.scrubber.value = String(tick);
    const text = word(this.paused ? 'playbackPositionPaused' : 'playbackPosition', tick, this.total,
      tickTime(tick), tickTime(this.total), speedText(this.speed));
    if (this.position.textContent !== text) this.position.textContent = text;
    this.scrubber.setAttribute('aria-valuetext', text);
    const pause = this.buttons.pause;
    const label = word(this.paused ? 'playbackResume' : 'playbackPause');
    if (pause.getAttribute('aria-label') !== label) {
      pause.replaceChildren(icon(this.paused ? 'resume' : 'pause'));
      pause.setAttribute('aria-label', label);
      pause.title = label;
    }
    const over = this.over;
    this.buttons.step.disabled = !this.paused || over;
    this.buttons.stepBack.disabled = !this.paused && !over;
    this.buttons.slower.disabled = this.speedIndex === 0;
    this.buttons.faster.disabled = this.speedIndex === SPEEDS.length - 1;
  }
}
