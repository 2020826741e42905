// SPDX-License-Identifier: MIT
// The intro and course dialogs and the refusal's message boxes in HTML. Their
// behaviour (focus, Tab and arrow keys, mnemonics, Space, Enter, Escape, the
// mouse, the order of the questions, the results) is the shared C++ dialog
// logic inside velno.wasm; this file only draws what it holds and feeds it
// the page's keys and clicks.
//
// For assistive technology each dialog is a named modal dialog (a message
// box an alert dialog) whose texts are marked Japanese: the keyboard focus
// follows the dialog's own focus, the rest of the page (but its live
// regions) is inert while the dialogs are up, and the focus goes back to
// where it was when they end. The radio buttons are a radio group.
import { word, language } from './words.js';

// Control kinds and stages as velno.wasm numbers them.
const KIND = ['default', 'button', 'label', 'story', 'etched', 'radio'];
const STAGE_COURSE = 3;
const STAGE_DONE = 4;
const KEYS = {
  Tab: 0, ArrowLeft: 1, ArrowRight: 2, ArrowUp: 3, ArrowDown: 4,
  PageUp: 5, PageDown: 6, Home: 7, End: 8, Enter: 11, NumpadEnter: 11, Escape: 12,
};
const SPACE_DOWN = 9;
const SPACE_UP = 10;
// Dialog units to pixels for the 9-point dialog font (6 x 12 base units).
const DLU_X = 6 / 4;
const DLU_Y = 12 / 8;

export class Dialogs {
  constructor(velno, host) {
    this.v = velno;
    this.host = host;  // element the dialogs are shown in
    this.onDone = null;
    this.keyDown = (e) => this.key(e, true);
    this.keyUp = (e) => this.key(e, false);
    this.mouseUp = (e) => this.pointer(e, false);
  }

  // Runs the intro, any refusal questions and the course dialog; calls
  // `done(course)` with 0..3, or -1 when refused or cancelled. `course`
  // (0..3), if given, is the one checked when the course dialog opens.
  run(done, course = null) {
    this.onDone = done;
    this.preselect = course;
    this.returnFocus = document.activeElement;
    this.shutOut();
    this.v.x.velno_dialog_begin();
    document.addEventListener('keydown', this.keyDown, true);
    document.addEventListener('keyup', this.keyUp, true);
    document.addEventListener('mouseup', this.mouseUp, true);
    this.build();
  }

  stop() {
    document.removeEventListener('keydown', this.keyDown, true);
    document.removeEventListener('keyup', this.keyUp, true);
    document.removeEventListener('mouseup', this.mouseUp, true);
    this.host.replaceChildren();
    this.host.hidden = true;
    this.letIn();
  }

  // Makes all of the page but the dialogs and the live regions inert: the
  // siblings of every element on their way up to the body that hold none of
  // them.
  shutOut() {
    const open = [this.host, ...document.querySelectorAll('[aria-live], [role="status"], [role="alert"]')];
    const ways = new Set();
    for (const el of open) {
      for (let up = el; up && up !== document.body; up = up.parentElement) ways.add(up);
    }
    this.shut = [];
    for (const up of ways) {
      for (const sibling of up.parentElement?.children ?? []) {
        if (ways.has(sibling) || sibling.inert || sibling.tagName === 'SCRIPT') continue;
        sibling.inert = true;
        this.shut.push(sibling);
      }
    }
  }

  // Undoes shutOut and gives the focus back to where it was, if that is
  // still there to take it.
  letIn() {
    for (const el of this.shut ?? []) el.inert = false;
    this.shut = [];
    const back = this.returnFocus;
    this.returnFocus = null;
    if (back && back !== document.body && back.isConnected && back.checkVisibility?.() !== false) {
      back.focus({ preventScroll: true });
    } else if (this.host.contains(document.activeElement)) {
      document.activeElement.blur();
    }
  }

  // What an input did: 1 redraw the state, 2 a new dialog (or the end).
  after(result) {
    if (result === 2) {
      if (this.v.x.velno_dialog_stage() === STAGE_DONE) {
        const course = this.v.x.velno_dialog_result();
        this.stop();
        this.onDone(course);
        return;
      }
      this.build();
    } else {
      this.update();
    }
  }

  text(i) {
    return this.v.textAt(this.v.x.velno_dialog_text(i));
  }

  // A control's text with its mnemonic letter underlined.
  labelled(i) {
    const x = this.v.x;
    const bytes = this.v.bytesAt(x.velno_dialog_text(i));
    const at = x.velno_dialog_mnemonic_at(i);
    const span = document.createElement('span');
    if (at < 0) {
      span.textContent = this.v.sjis.decode(bytes);
      return span;
    }
    const u = document.createElement('u');
    u.textContent = this.v.sjis.decode(bytes.subarray(at, at + 1));
    span.append(this.v.sjis.decode(bytes.subarray(0, at)), u, this.v.sjis.decode(bytes.subarray(at + 1)));
    return span;
  }

  build() {
    const x = this.v.x;
    const stage = x.velno_dialog_stage();
    const box = stage === 1 || stage === 2;
    const win = document.createElement('div');
    win.className = box ? 'window messagebox' : 'window dialog';
    win.setAttribute('role', box ? 'alertdialog' : 'dialog');
    win.setAttribute('aria-modal', 'true');
    win.setAttribute('aria-labelledby', 'dialog-caption');
    win.lang = language;
    win.tabIndex = -1;
    const bar = document.createElement('div');
    bar.className = 'titlebar';
    const caption = document.createElement('span');
    caption.className = 'caption';
    caption.id = 'dialog-caption';
    caption.textContent = this.v.textAt(x.velno_dialog_caption());
    const close = document.createElement('span');
    close.className = 'closebox';
    close.textContent = '\u00d7';
    close.dataset.close = '1';
    close.setAttribute('role', 'button');
    close.setAttribute('aria-label', word('close'));
    close.lang = language;
    bar.append(caption, close);
    const client = document.createElement('div');
    client.className = 'client';
    win.append(bar, client);
    this.controls = [];
    const count = x.velno_dialog_count();
    if (box) {
      // A message box: its icon and text, then its buttons in a row.
      const body = document.createElement('div');
      body.className = 'boxbody';
      const icon = document.createElement('span');
      icon.className = x.velno_dialog_icon() ? 'icon stop' : 'icon question';
      icon.textContent = x.velno_dialog_icon() ? '\u2716' : '?';
      icon.setAttribute('aria-hidden', 'true');
      const message = document.createElement('span');
      message.className = 'boxtext';
      message.id = 'dialog-text';
      win.setAttribute('aria-describedby', message.id);
      body.append(icon, message);
      const row = document.createElement('div');
      row.className = 'buttons';
      client.append(body, row);
      for (let i = 0; i < count; i++) {
        const kind = KIND[x.velno_dialog_kind(i)];
        let el;
        if (kind === 'label') {
          message.textContent = this.text(i);
          el = message;
        } else {
          el = this.button(i);
          row.append(el);
        }
        el.dataset.index = i;
        el.dataset.kind = kind;
        this.controls.push(el);
      }
    } else {
      client.style.width = `${Math.round(x.velno_dialog_width() * DLU_X)}px`;
      client.style.height = `${Math.round(x.velno_dialog_height() * DLU_Y)}px`;
      let label = null;  // the last label: it names the story box or radio group after it
      let group = null;  // the radio group being filled
      for (let i = 0; i < count; i++) {
        const kind = KIND[x.velno_dialog_kind(i)];
        let el;
        if (kind === 'default' || kind === 'button') {
          el = this.button(i);
        } else if (kind === 'radio') {
          el = document.createElement('div');
          const dot = document.createElement('span');
          dot.className = 'dot';
          el.append(dot, this.labelled(i));
          el.setAttribute('role', 'radio');
          this.shortcut(el);
        } else if (kind === 'story') {
          el = document.createElement('div');
          el.textContent = this.text(i).replace(/\r\n/g, '\n');
          // A read-only edit box.
          el.setAttribute('role', 'textbox');
          el.setAttribute('aria-readonly', 'true');
          el.setAttribute('aria-multiline', 'true');
          el.tabIndex = 0;
          if (label) el.setAttribute('aria-labelledby', label.id);
        } else if (kind === 'etched') {
          el = document.createElement('div');
          el.setAttribute('role', 'separator');
        } else {
          el = document.createElement('div');
          el.textContent = this.text(i).replace(/\r\n/g, '\n');
          el.id = `dialog-label-${i}`;
          label = el;
        }
        el.classList.add('control', kind);
        el.dataset.index = i;
        el.dataset.kind = kind;
        el.style.left = `${Math.round(x.velno_dialog_x(i) * DLU_X)}px`;
        el.style.top = `${Math.round(x.velno_dialog_y(i) * DLU_Y)}px`;
        el.style.width = `${Math.round(x.velno_dialog_w(i) * DLU_X)}px`;
        el.style.height = `${Math.max(1, Math.round(x.velno_dialog_h(i) * DLU_Y))}px`;
        if (kind === 'radio') {
          // The radios in a row make a group; the group has no box of its
          // own, so the radios keep their places in the client area.
          if (!group) {
            group = document.createElement('div');
            group.setAttribute('role', 'radiogroup');
            if (label) group.setAttribute('aria-labelledby', label.id);
            client.append(group);
          }
          group.append(el);
        } else {
          group = null;
          client.append(el);
        }
        this.controls.push(el);
      }
    }
    win.addEventListener('mousedown', (e) => this.pointer(e, true));
    win.addEventListener('wheel', (e) => {
      const story = e.target.closest('.story');
      if (story) {
        e.preventDefault();
        x.velno_dialog_scroll_by(Math.sign(e.deltaY) * 3);
        this.update();
      }
    }, { passive: false });
    if (stage === STAGE_COURSE && this.preselect !== null) {
      // The course's radio button: the radios are in course order.
      const radios = this.controls.filter((c) => c.dataset.kind === 'radio');
      if (radios[this.preselect]) x.velno_dialog_check(Number(radios[this.preselect].dataset.index));
      this.preselect = null;
    }
    this.host.replaceChildren(win);
    this.host.hidden = false;
    const story = this.controls.find((c) => c.dataset.kind === 'story');
    if (story) {
      const line = parseFloat(getComputedStyle(story).lineHeight) || 15;
      this.storyLine = line;
      x.velno_dialog_set_story_lines(Math.round(story.scrollHeight / line),
        Math.max(1, Math.floor(story.clientHeight / line)));
    }
    this.update();
  }

  // A push button with its text and mnemonic.
  button(i) {
    const el = document.createElement('button');
    el.type = 'button';
    el.append(this.labelled(i));
    this.shortcut(el);
    return el;
  }

  // Tells the control's mnemonic (Alt and its letter) as its shortcut.
  shortcut(el) {
    const letter = el.querySelector('u')?.textContent;
    if (letter && /^[A-Za-z]$/.test(letter)) el.setAttribute('aria-keyshortcuts', `Alt+${letter.toUpperCase()}`);
  }

  update() {
    const x = this.v.x;
    const focus = x.velno_dialog_focus();
    const pressed = x.velno_dialog_pressed();
    const def = x.velno_dialog_default();
    this.controls.forEach((el, i) => {
      el.classList.toggle('focus', i === focus);
      el.classList.toggle('pressed', i === pressed);
      el.classList.toggle('defaultbutton', i === def);
      if (el.dataset.kind === 'radio') {
        const checked = x.velno_dialog_checked(i) === 1;
        el.classList.toggle('checked', checked);
        el.setAttribute('aria-checked', String(checked));
        // Tab enters the group at its checked radio.
        el.tabIndex = checked || i === focus ? 0 : -1;
      }
      if (el.dataset.kind === 'story') el.scrollTop = x.velno_dialog_scroll_top() * this.storyLine;
    });
    // The page's focus follows the dialog's (the window itself when no
    // control has it); Tab and the arrows move it through the dialog's logic,
    // so it never leaves the dialog.
    const control = this.controls[focus];
    const target = control && control.tabIndex >= 0 ? control : this.host.querySelector('.window');
    if (target && document.activeElement !== target) target.focus({ preventScroll: true });
  }

  key(e, down) {
    if (e.altKey && e.code === 'Enter') return;  // the page's full-screen key
    const x = this.v.x;
    let result = null;
    if (e.code === 'Space') {
      if (!down) result = x.velno_dialog_key(SPACE_UP, 0);
      else if (!e.repeat) result = x.velno_dialog_key(SPACE_DOWN, 0);
      else result = 0;
    } else if (!down) {
      return;
    } else if (e.code in KEYS) {
      result = x.velno_dialog_key(KEYS[e.code], e.shiftKey ? 1 : 0);
    } else if (/^Key[A-Z]$/.test(e.code) && !e.ctrlKey && !e.metaKey) {
      result = x.velno_dialog_letter(e.code.charCodeAt(3), e.altKey ? 1 : 0);
    } else if (e.code === 'AltLeft' || e.code === 'AltRight') {
      result = 0;  // no menu bar to open
    }
    if (result === null) return;
    e.preventDefault();
    e.stopPropagation();
    this.after(result);
  }

  pointer(e, down) {
    if (e.button !== 0) return;
    const x = this.v.x;
    if (down && e.target.closest('[data-close]')) {
      e.preventDefault();
      this.after(x.velno_dialog_close());
      return;
    }
    const el = e.target.closest ? e.target.closest('[data-index]') : null;
    const index = el && this.host.contains(el) ? Number(el.dataset.index) : -1;
    if (down) {
      e.preventDefault();
      this.after(x.velno_dialog_mouse_down(index));
    } else {
      this.after(x.velno_dialog_mouse_up(index));
    }
  }
}
