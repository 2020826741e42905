// SPDX-License-Identifier: MIT
// Where the page puts the game on a screen of any size: the 620 x 440 field
// as large as fits, crisp wherever it can be, and the touch controls (where
// the device has touch) below the field on a tall screen or on both sides of
// it on a wide one, never over it. `arrange` is a pure function of the
// screen's figures, so its rules can be checked without a browser.

export const WIDTH = 620;
export const HEIGHT = 440;

// The touch controls: square targets of CONTROL CSS pixels, GAP apart
// within a group, MARGIN from the edges and from the field's room.
export const CONTROL = 64;
export const GAP = 8;
export const MARGIN = 8;
// Left and right side by side; the fire button as wide as the two.
const GROUP = 2 * CONTROL + GAP;
// The band the controls take below the field, or on each side of it.
const BAND_BELOW = CONTROL + 2 * MARGIN;
const BAND_BESIDE = GROUP + 2 * MARGIN;

// On a screen with fewer than this many device pixels to a CSS pixel, the
// uneven widths of a fractional scale show: game pixels there are always a
// whole number of device pixels when that fits at all.
const FINE_DPR = 2;
// On a finer screen a whole scale is taken when it keeps at least this
// share of the largest size that fits; below it (a phone, where one device
// pixel per game pixel would leave the field a third of the width and its
// text unreadable) the field fills its room at a fractional scale.
const WHOLE_SHARE = 0.75;

// The CSS pixels a game pixel takes when the field fits in `width` x
// `height` CSS pixels on a screen of `dpr` device pixels to a CSS pixel:
// k / dpr for the largest whole k (device pixels a game pixel) that fits,
// else the largest fractional scale that fits.
export function fitScale(width, height, dpr) {
  const ratio = dpr > 0 && Number.isFinite(dpr) ? dpr : 1;
  const w = Math.max(0, width);
  const h = Math.max(0, height);
  // Device pixels a game pixel may take; the small tolerance keeps a room
  // of exactly 2 x 620 device pixels at scale 2 despite rounding.
  const fits = Math.min(w * ratio / WIDTH, h * ratio / HEIGHT);
  const whole = Math.floor(fits + 1e-9);
  if (whole >= 1 && (ratio < FINE_DPR || whole >= fits * WHOLE_SHARE)) return whole / ratio;
  return fits / ratio;
}

// A rectangle in CSS pixels with its corner on a device pixel.
function box(x, y, w, h, dpr) {
  const snap = (v) => Math.round(v * dpr) / dpr;
  return { x: snap(x), y: snap(y), w, h };
}

// The field centred in a room (CSS pixels) at the scale that fits there.
// Below one device pixel a game pixel the field is shown smoothed: picking
// pixels would drop whole lines of it.
function fieldIn(left, top, width, height, dpr) {
  const scale = fitScale(width, height, dpr);
  const w = WIDTH * scale;
  const h = HEIGHT * scale;
  const smooth = scale * dpr < 1 - 1e-9;
  return { scale, smooth, canvas: box(left + (width - w) / 2, top + (height - h) / 2, w, h, dpr) };
}

// The page's stage, `width` x `height` CSS pixels (the viewport less the
// bar), on a screen of `dpr`; `touch` when the touch controls are shown.
// Returns { scale, smooth, canvas, controls } in the stage's CSS pixels:
// the CSS pixels a game pixel takes, whether the field is smoothed, its
// rectangle and, with touch, `controls` = { place: 'below' | 'beside',
// left, right, fire } (rectangles), or null.
export function arrange({ width, height, dpr = 1, touch = false }) {
  const ratio = dpr > 0 && Number.isFinite(dpr) ? dpr : 1;
  const w = Math.max(0, width);
  const h = Math.max(0, height);
  if (!touch) return { ...fieldIn(0, 0, w, h, ratio), controls: null };
  // Left and right side by side at the bottom left, fire at the bottom
  // right, under the thumbs; the field above them or between them.
  const y = Math.max(0, h - MARGIN - CONTROL);
  const controls = {
    left: box(MARGIN, y, CONTROL, CONTROL, ratio),
    right: box(MARGIN + CONTROL + GAP, y, CONTROL, CONTROL, ratio),
    fire: box(Math.max(MARGIN + GROUP + GAP, w - MARGIN - GROUP), y, GROUP, CONTROL, ratio),
  };
  const below = fieldIn(0, 0, w, h - BAND_BELOW, ratio);
  below.controls = { place: 'below', ...controls };
  const beside = fieldIn(BAND_BESIDE, 0, w - 2 * BAND_BESIDE, h, ratio);
  beside.controls = { place: 'beside', ...controls };
  return beside.scale > below.scale ? beside : below;
}

// The scale (at most 1) that shows a dialog window of `width` x `height`
// whole inside a room of `roomWidth` x `roomHeight`, MARGIN from its edges.
export function dialogScale(width, height, roomWidth, roomHeight) {
  if (!(width > 0) || !(height > 0)) return 1;
  const s = Math.min((roomWidth - 2 * MARGIN) / width, (roomHeight - 2 * MARGIN) / height);
  return Math.max(0.05, Math.min(1, s));
}

// ---- In the page -------------------------------------------------------------

// Puts `el` (absolutely positioned) on rectangle `r`.
export function place(el, r) {
  el.style.left = `${r.x}px`;
  el.style.top = `${r.y}px`;
  el.style.width = `${r.w}px`;
  el.style.height = `${r.h}px`;
}

// Shrinks the dialog window shown in `host` (which covers the stage) to fit
// it; a window that fits keeps its own size.
export function fitDialog(host) {
  const win = host.firstElementChild;
  if (!win) return;
  const s = dialogScale(win.offsetWidth, win.offsetHeight, host.clientWidth, host.clientHeight);
  win.style.transform = s < 1 ? `scale(${s})` : '';
}

// Calls `refit` whenever the room changes: the window's size, the
// orientation, full screen, the device pixel ratio (a browser zoom or a move
// to another screen), the height of `bar`, and whenever `dialogHost` shows
// another window.
export function watchScreen(refit, bar, dialogHost) {
  window.addEventListener('resize', refit);
  window.addEventListener('orientationchange', refit);
  document.addEventListener('fullscreenchange', refit);
  const watchRatio = () => {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener('change', () => {
      refit();
      watchRatio();
    }, { once: true });
  };
  watchRatio();
  if (typeof ResizeObserver === 'function') new ResizeObserver(refit).observe(bar);
  new MutationObserver(() => fitDialog(dialogHost)).observe(dialogHost, { childList: true });
}
