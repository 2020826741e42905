// SPDX-License-Identifier: MIT
// The replay player's controls: pause and resume, slower and faster (1/4 to
// 8 times), one tick back or on, 10 s back or on, the start and the end, and
// a scrubber under the canvas over every tick of the replay with the
// position as text. The playback itself is velno.wasm's (the playback
// controller every platform shares): the page gives its timer messages to
// it, and each button works as its key does, by the key's name in the
// controller's table: Space pauses, Right/Left or . and , one tick on or
// back (pausing), PageUp/PageDown 10 s, Home and End, + (or =) and - the
// speed; Escape stops, as it always has. Seeking plays the game again from
// its start silently and paints the whole frame; effects are silent above
// 2x; the music goes on. Once the replay has ended, a control plays it
// again first.
import { word } from './words.js';

// The buttons, each with the name of the key it stands for.
const BUTTONS = [
  ['start', 'Home'], ['back', 'PageUp'], ['stepBack', ','], ['pause', ' '], ['step', '.'],
  ['forward', 'PageDown'], ['end', 'End'], ['slower', '-'], ['faster', '+'],
];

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

// `host`: { velno, clock() (the page's millisecond clock), changed() (a
// control moved the game: paint it, time the next timer message, end the
// page's game if the replay ended), again() (the replay, ended, plays again
// from its start) }.
export class ReplayControls {
  constructor(root, host) {
    this.host = host;
    this.root = root;
    this.active = false;     // a replay is playing, or has ended, with the controls shown
    this.normalSpeed = 2;
    this.build();
  }

  get x() { return this.host.velno.x; }
  get over() { return !this.x.velno_playback_open(); }

  build() {
    this.buttons = {};
    for (const [name, key] of BUTTONS) {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = `playback-${name}`;
      const label = word(`playback${name[0].toUpperCase()}${name.slice(1)}`);
      b.setAttribute('aria-label', label);
      b.title = label;
      b.append(icon(name));
      b.addEventListener('click', () => this.act(key));
      this.buttons[name] = b;
    }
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

  // A replay has started (its controller begun).
  begin() {
    this.normalSpeed = this.x.velno_playback_speed();
    this.scrubber.max = String(this.x.velno_playback_total());
    this.active = true;
    this.root.hidden = false;
    this.show();
  }

  // The replay has ended: the controls stay, to see it again from any tick.
  finished() {
    if (this.active) this.show();
  }

  // Another game replaces the replay.
  end() {
    this.active = false;
    this.root.hidden = true;
  }

  // Whether the replay plays faster than the game (more than one tick per
  // timer message is then due).
  get fast() { return this.x.velno_playback_speed() > this.normalSpeed; }

  // A key of the page (in a replay): works its control and returns true.
  // Returns null for a key the focused control takes itself (the
  // scrubber's arrows, Home, End, PageUp and PageDown, a button's Space and
  // Enter), false for any other (Escape, which stops a replay, among them,
  // and after the end the keys of the page's other focused controls).
  key(e) {
    if (!this.active || e.altKey || e.ctrlKey || e.metaKey || e.key === 'Escape') return false;
    const scrubberKey = /^(Arrow(Left|Right|Up|Down)|Home|End|PageUp|PageDown)$/.test(e.code);
    const pressKey = e.code === 'Space' || e.code === 'Enter';
    if (e.target === this.scrubber ? scrubberKey : this.root.contains(e.target) && pressKey) return null;
    // Once the replay has ended, the page's other controls take their keys
    // as they did before (the New game button its Space).
    const other = e.target instanceof Element && !this.root.contains(e.target) && e.target.closest(
      'button, a[href], summary, input, select, textarea');
    if (other && this.over && (pressKey || other.matches('input, select, textarea'))) return false;
    return this.act(e.key);
  }

  // Works the control of key `name`; false when it is none.
  act(name) {
    if (!this.active) return false;
    const over = this.over;
    if (!this.press(name)) return false;
    if (over) {
      // After the end: the replay again, then the control.
      this.host.again();
      this.press(name);
    }
    this.host.changed();
    this.show();
    return true;
  }

  press(name) {
    const velno = this.host.velno;
    return velno.withBytes(new TextEncoder().encode(name),
      (p, n) => this.x.velno_playback_key(p, n, this.host.clock())) !== 0;
  }

  seek(tick) {
    if (!this.active) return;
    if (this.over) this.host.again();
    this.x.velno_playback_seek(tick, this.host.clock());
    this.host.changed();
    this.show();
  }

  // ---- The position -----------------------------------------------------------

  show() {
    if (!this.active) return;
    const velno = this.host.velno;
    const x = this.x;
    const tick = x.velno_ticks();
    const total = x.velno_playback_total();
    const paused = x.velno_playback_paused() !== 0;
    const speed = velno.textAt(x.velno_playback_speed_text(x.velno_playback_speed())).replace(/^x/, '');
    const time = (t) => velno.textAt(x.velno_playback_time(t));
    if (this.scrubber.max !== String(total)) this.scrubber.max = String(total);
    this.scrubber.value = String(tick);
    const text = word(paused ? 'playbackPositionPaused' : 'playbackPosition', tick, total,
      time(tick), time(total), speed);
    if (this.position.textContent !== text) {
      this.position.textContent = text;
      this.scrubber.setAttribute('aria-valuetext', text);
    }
    // Paused, or ended (when it plays the replay again), the button plays.
    const plays = paused || this.over;
    const pause = this.buttons.pause;
    const label = word(plays ? 'playbackResume' : 'playbackPause');
    if (pause.getAttribute('aria-label') !== label) {
      pause.replaceChildren(icon(plays ? 'resume' : 'pause'));
      pause.setAttribute('aria-label', label);
      pause.title = label;
    }
    const speedIndex = x.velno_playback_speed();
    this.buttons.slower.disabled = speedIndex === 0;
    this.buttons.faster.disabled = speedIndex === x.velno_playback_speed_count() - 1;
  }
}
