// SPDX-License-Identifier: MIT
// The game's input in the page: the held keys, and the first two gamepads
// read through the Gamepad API on the joystick scale the game's thresholds
// use (0..65535, centre 32767). velno.wasm names the game's keys and folds
// them into a tick's input with the same code as the Linux game.

// The standard mapping's d-pad buttons.
const DPAD_UP = 12;
const DPAD_DOWN = 13;
const DPAD_LEFT = 14;
const DPAD_RIGHT = 15;
const DPAD = new Set([DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT]);
export const STICK_CENTRE = 32767;

export class Keyboard {
  // `keyNames`: the game's keys in the order of their bits, by the names key
  // events give them (the module's velno_key_name).
  constructor(keyNames) {
    this.bitOf = new Map(keyNames.map((name, i) => [name, 1 << i]));
    this.bits = 0;
  }

  // Returns true when the key is one of the game's (its default action is
  // then for the caller to suppress).
  down(code) {
    const bit = this.bitOf.get(code);
    if (!bit) return false;
    this.bits |= bit;
    return true;
  }

  up(code) {
    const bit = this.bitOf.get(code);
    if (!bit) return false;
    this.bits &= ~bit;
    return true;
  }

  // A page that loses the focus no longer hears the keys go up.
  releaseAll() { this.bits = 0; }
}

// The left stick's X (-1..1) on the 0..65535 scale.
export function axisToScale(value) {
  if (!Number.isFinite(value)) return STICK_CENTRE;
  const v = Math.max(-1, Math.min(1, value));
  return Math.round((v + 1) * 65535 / 2);
}

// One pad as the game reads a joystick: its X position and its buttons.
// The d-pad's left and right steer (fully over); its up and down do nothing;
// every other button fires.
export function readPad(pad) {
  if (!pad || !pad.connected) return { x: STICK_CENTRE, buttons: 0 };
  let x = axisToScale(pad.axes.length > 0 ? pad.axes[0] : 0);
  let buttons = 0;
  pad.buttons.forEach((button, i) => {
    if (button.pressed && !DPAD.has(i)) buttons = 1;
  });
  // Left before right, as between the two sticks.
  if (pad.buttons[DPAD_LEFT]?.pressed) x = 0;
  else if (pad.buttons[DPAD_RIGHT]?.pressed) x = 65535;
  return { x, buttons };
}

// The first two pads, absent ones centred with no button down.
export function readPads() {
  const pads = typeof navigator !== 'undefined' && navigator.getGamepads ? navigator.getGamepads() : [];
  return [readPad(pads[0]), readPad(pads[1])];
}
