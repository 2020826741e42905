// SPDX-License-Identifier: MIT
// Loading velno.wasm, a WASI reactor, in the browser or in Node.js: the few
// WASI calls the C and C++ libraries make (writing to the console, the clock,
// an empty environment) and the page's sound channel as imports, and helpers
// to move bytes and Shift-JIS text in and out of the module's memory.

const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;

function wasiImports(getMemory, log) {
  const pending = ['', '', ''];
  const decoder = new TextDecoder();
  const view = () => new DataView(getMemory().buffer);
  const known = {
    fd_write(fd, iovs, iovsLength, written) {
      const dv = view();
      let total = 0;
      for (let i = 0; i < iovsLength; i++) {
        const ptr = dv.getUint32(iovs + 8 * i, true);
        const len = dv.getUint32(iovs + 8 * i + 4, true);
        const text = decoder.decode(new Uint8Array(getMemory().buffer, ptr, len));
        if (fd === 1 || fd === 2) {
          pending[fd] += text;
          let nl;
          while ((nl = pending[fd].indexOf('\n')) >= 0) {
            log(fd, pending[fd].slice(0, nl));
            pending[fd] = pending[fd].slice(nl + 1);
          }
        }
        total += len;
      }
      dv.setUint32(written, total, true);
      return fd === 1 || fd === 2 ? 0 : ERRNO_BADF;
    },
    environ_sizes_get(count, size) {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return 0;
    },
    environ_get() { return 0; },
    args_sizes_get(count, size) {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return 0;
    },
    args_get() { return 0; },
    clock_time_get(id, precision, out) {
      const ns = BigInt(Math.round((typeof performance !== 'undefined' ? performance.now() : Date.now()) * 1e6));
      view().setBigUint64(out, ns, true);
      return 0;
    },
    fd_prestat_get() { return ERRNO_BADF; },
    proc_exit(code) { throw new Error(`velno.wasm exited with status ${code}`); },
  };
  // Everything else (files, sockets) does not exist in a page.
  return new Proxy(known, {
    get(target, name) {
      return name in target ? target[name] : () => ERRNO_NOSYS;
    },
  });
}

// Instantiates the module from its bytes. `sound` gives the page's effect
// channel: { playing() -> bool, start(number) -> bool, stop() }.
export async function instantiateVelno(bytes, sound, log = defaultLog) {
  let memory = null;
  const imports = {
    wasi_snapshot_preview1: wasiImports(() => memory, log),
    velno: {
      effect_playing: () => (sound.playing() ? 1 : 0),
      effect_start: (number) => (sound.start(number) ? 1 : 0),
      effect_stop: () => sound.stop(),
    },
  };
  const { instance } = await WebAssembly.instantiate(bytes, imports);
  memory = instance.exports.memory;
  instance.exports._initialize();
  return new Velno(instance.exports);
}

function defaultLog(fd, line) {
  if (fd === 2) console.warn(line); else console.log(line);
}

// The module's exports with helpers for bytes and text.
export class Velno {
  constructor(exports) {
    this.x = exports;
    this.sjis = new TextDecoder('shift_jis');
  }

  get memory() { return this.x.memory.buffer; }

  // The bytes of the last string or file an export returned at `ptr`.
  bytesAt(ptr) {
    return new Uint8Array(this.memory, ptr, this.x.velno_out_length()).slice();
  }

  // Shift-JIS text returned at `ptr`, decoded.
  textAt(ptr) { return this.sjis.decode(this.bytesAt(ptr)); }

  // Calls `fn(ptr, length)` with `bytes` copied into the module's memory.
  withBytes(bytes, fn) {
    const ptr = this.x.velno_alloc(bytes.length);
    new Uint8Array(this.memory, ptr, bytes.length).set(bytes);
    try {
      return fn(ptr, bytes.length);
    } finally {
      this.x.velno_free(ptr);
    }
  }

  // The high score of `course` in the INI text (as localStorage keeps it).
  readHiScore(iniText, course) {
    return this.withBytes(iniBytes(iniText), (p, n) => this.x.velno_hiscore_read(p, n, course)) >>> 0;
  }

  // The INI text with the course's high score set to `value`; every other
  // line comes back as it was.
  writeHiScore(iniText, course, value) {
    return this.withBytes(iniBytes(iniText), (p, n) =>
      iniString(this.bytesAt(this.x.velno_hiscore_write(p, n, course, value >>> 0))));
  }

  // Plans the playback of a replay file; returns null or the reason it was refused.
  planReplay(bytes) {
    const failed = this.withBytes(bytes, (p, n) => this.x.velno_plan_replay(p, n));
    return failed ? new TextDecoder().decode(this.bytesAt(this.x.velno_message())) : null;
  }

  // The reason a replay file would be refused, or null; plans nothing.
  checkReplay(bytes) {
    const failed = this.withBytes(bytes, (p, n) => this.x.velno_check_replay(p, n));
    return failed ? new TextDecoder().decode(this.bytesAt(this.x.velno_message())) : null;
  }

  // The game's keys in the order of their bits in velno_set_keys.
  keyNames() {
    const names = [];
    for (let i = 0; i < this.x.velno_key_count(); i++) names.push(this.textAt(this.x.velno_key_name(i)));
    return names;
  }

  recording() { return this.bytesAt(this.x.velno_recording()); }
  playbackDifference() { return new TextDecoder().decode(this.bytesAt(this.x.velno_playback_difference())); }
  caption() { return this.textAt(this.x.velno_caption()); }
  hiScoreKey() { return this.textAt(this.x.velno_hiscore_key()); }

  // The 620 x 440 RGBA frame in the module's memory (a fresh view: memory
  // can grow).
  frameBytes() {
    return new Uint8ClampedArray(this.memory, this.x.velno_frame(), 620 * 440 * 4);
  }

  // The rectangles the last paint changed, each [left, top, right, bottom].
  paintedRects() {
    const at = this.x.velno_painted();
    const count = new Int32Array(this.memory, at, 1)[0];
    const flat = new Int32Array(this.memory, at + 4, 4 * count);
    const rects = [];
    for (let i = 0; i < count; i++) rects.push(Array.from(flat.subarray(4 * i, 4 * i + 4)));
    return rects;
  }
}

// localStorage keeps strings; the INI file is their UTF-8 bytes, so that a
// line in any script (a player's own comment) is kept as it was. A text of
// ASCII alone, which is all the page ever wrote, is the same bytes as before;
// one with other characters 0x80..0xFF reads the same keys and goes back out
// as the same string.
export function iniBytes(text) {
  return new TextEncoder().encode(text);
}

export function iniString(bytes) {
  return new TextDecoder().decode(bytes);
}

// Bytes as a string of characters 0..255, one each, and back.
export function latin1Bytes(text) {
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i) & 0xff;
  return out;
}

export function latin1Text(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 4096) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
  }
  return s;
}
