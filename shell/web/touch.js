// SPDX-License-Identifier: MIT
// Touch controls: left, right and fire as buttons beside or below the field,
// shown only on a device with touch. They hold the game's keys as the
// keyboard does (their bits are OR-ed into the keys a tick reads), each
// finger on its own: one can steer while another fires. A finger that
// slides off a control lets it go; one that slides onto another control
// holds that one instead.
import { word } from './words.js';
import { place } from './layout.js';

// Each control, the game's key it holds (by KeyboardEvent.code) and what it
// shows.
const CONTROLS = [
  { name: 'left', key: 'ArrowLeft', label: 'touchLeft', face: '\u25c0' },
  { name: 'right', key: 'ArrowRight', label: 'touchRight', face: '\u25b6' },
  { name: 'fire', key: 'Space', label: 'touchFire', face: null },
];

// Whether the device has a touch screen (a desktop with only a mouse has
// not).
export function hasTouch() {
  if (typeof navigator !== 'undefined' && navigator.maxTouchPoints > 0) return true;
  return typeof matchMedia === 'function' && matchMedia('(any-pointer: coarse)').matches;
}

export class TouchControls {
  // `parent`: the element the controls are placed in; `onPress`: called
  // when a finger comes down on a control.
  constructor(parent, onPress = () => {}) {
    this.bitOf = new Map();
    this.held = new Map();  // pointerId -> the control under it, or null
    this.bits = 0;
    this.shown = hasTouch();
    this.buttons = new Map();
    if (!this.shown) return;
    this.onPress = onPress;
    this.group = document.createElement('div');
    this.group.id = 'touch';
    this.group.setAttribute('role', 'group');
    this.group.setAttribute('aria-label', word('touchControls'));
    for (const { name, label, face } of CONTROLS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;  // for fingers; the keyboard has its own keys
      button.dataset.control = name;
      button.setAttribute('aria-label', word(label));
      const shown = document.createElement('span');
      shown.setAttribute('aria-hidden', 'true');
      shown.textContent = face ?? word(label);
      button.append(shown);
      this.group.append(button);
      this.buttons.set(name, button);
    }
    // Before the dialogs' host, which covers the stage while it is shown.
    parent.prepend(this.group);
    const g = this.group;
    g.addEventListener('pointerdown', (e) => this.down(e));
    g.addEventListener('pointermove', (e) => this.move(e));
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      g.addEventListener(type, (e) => this.up(e));
    }
    // No long-press menu, no text selection.
    g.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  // `keyNames`: the game's keys in the order of their bits (the module's
  // velno_key_name); until they are known the controls hold nothing.
  useKeys(keyNames) {
    this.bitOf = new Map(keyNames.map((name, i) => [name, 1 << i]));
    this.update();
  }

  // The control at a point of the page, or null.
  controlAt(x, y) {
    const el = document.elementFromPoint(x, y)?.closest?.('[data-control]');
    return el && this.group.contains(el) ? el.dataset.control : null;
  }

  down(e) {
    const button = e.target.closest?.('[data-control]');
    if (!button) return;
    // No mouse events after it, no focus, no zoom.
    e.preventDefault();
    // The finger's moves come here wherever it goes.
    try {
      button.setPointerCapture(e.pointerId);
    } catch (err) { /* a pointer already gone */ }
    this.held.set(e.pointerId, button.dataset.control);
    this.update();
    this.onPress(button.dataset.control);
  }

  move(e) {
    if (!this.held.has(e.pointerId)) return;
    const name = this.controlAt(e.clientX, e.clientY);
    if (name === this.held.get(e.pointerId)) return;
    this.held.set(e.pointerId, name);
    this.update();
  }

  up(e) {
    if (!this.held.delete(e.pointerId)) return;
    this.update();
  }

  // Every finger lifted (the page lost the focus or was hidden).
  releaseAll() {
    this.held.clear();
    this.update();
  }

  update() {
    const names = new Set(this.held.values());
    this.bits = 0;
    for (const { name, key } of CONTROLS) {
      if (names.has(name)) this.bits |= this.bitOf.get(key) ?? 0;
      this.buttons.get(name)?.classList.toggle('held', names.has(name));
    }
  }

  // Places the controls on the rectangles `at` gives ({ place, left, right,
  // fire }, in the parent's CSS pixels).
  place(at) {
    if (!this.shown || !at) return;
    this.group.dataset.place = at.place;
    for (const [name, button] of this.buttons) place(button, at[name]);
  }
}
