// SPDX-License-Identifier: MIT
// "Save video": a replay made into a .webm file in the page, faster than
// real time. A second instance of velno.wasm plays the replay headless; the
// picture after each tick k is frame k (shown from k x 36 ms for 36 ms),
// drawn twice as large with hard pixel edges and encoded with the browser's
// VideoEncoder (VP9, else VP8). The sound is what the game would play: the
// tune looped from the start and each tick's effects on the one effect
// channel (a new effect cuts off the one playing; the shot is dropped while
// anything plays), mixed by an OfflineAudioContext and encoded as Opus with
// the AudioEncoder. Where the browser cannot encode Opus the video is saved
// without sound. The muxer is mediabunny (mediabunny.js, loaded only when a
// video is made).
import { instantiateVelno } from './wasm.js';
import { word } from './words.js';

const WIDTH = 620;
const HEIGHT = 440;
const SCALE = 2;
const TICK_US = 36000;
const RATE = 48000;
const EFFECTS = [149, 150, 151, 158, 159];
const VIDEO_CODECS = [['vp09.00.10.08', 'vp9'], ['vp8', 'vp8']];

export function canEncodeVideo() {
  return typeof globalThis.VideoEncoder === 'function' && typeof globalThis.VideoFrame === 'function';
}

// The first codec of VIDEO_CODECS the browser encodes at the video's size.
async function videoConfig() {
  for (const [codec, name] of VIDEO_CODECS) {
    const config = {
      codec, width: WIDTH * SCALE, height: HEIGHT * SCALE, bitrate: 3_000_000,
      framerate: 1e6 / TICK_US, latencyMode: 'realtime',
    };
    try {
      if ((await VideoEncoder.isConfigSupported(config)).supported) return { config, name };
    } catch (e) { /* not this one */ }
  }
  return null;
}

async function audioConfig() {
  if (typeof globalThis.AudioEncoder !== 'function' || typeof globalThis.OfflineAudioContext !== 'function') {
    return null;
  }
  const config = { codec: 'opus', sampleRate: RATE, numberOfChannels: 2, bitrate: 128000 };
  try {
    return (await AudioEncoder.isConfigSupported(config)).supported ? config : null;
  } catch (e) {
    return null;
  }
}

async function decode(context, url) {
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    return await context.decodeAudioData(await response.arrayBuffer());
  } catch (e) {
    return null;
  }
}

// The effect channel of the headless game, on the video's clock: what
// started when, and when it was cut off.
class RecordingChannel {
  constructor(durations) {
    this.durations = durations;  // effect number -> seconds
    this.now = 0;                // seconds
    this.endsAt = 0;
    this.played = [];            // { number, at, until }
  }

  playing() { return this.now < this.endsAt; }

  start(number) {
    const duration = this.durations.get(number);
    this.stop();
    if (duration === undefined) return false;
    this.played.push({ number, at: this.now, until: this.now + duration });
    this.endsAt = this.now + duration;
    return true;
  }

  stop() {
    if (this.playing()) this.played[this.played.length - 1].until = this.now;
    this.endsAt = this.now;
  }
}

// The picture `rgba` (620 x 440 RGBA) twice as large, each pixel a 2 x 2
// block, into `out` (as 32-bit words).
function scaleUp(rgba, out) {
  const src = new Uint32Array(rgba.buffer, rgba.byteOffset, WIDTH * HEIGHT);
  const w = WIDTH * SCALE;
  for (let y = 0; y < HEIGHT; y++) {
    const row = 2 * y * w;
    for (let x = 0; x < WIDTH; x++) {
      const p = src[y * WIDTH + x];
      out[row + 2 * x] = p;
      out[row + 2 * x + 1] = p;
    }
    out.copyWithin(row + w, row, row + w);
  }
}

// Makes the video of replay `bytes`. `wasm`: the bytes of velno.wasm;
// `language`: 0 Japanese, 1 English pictures; `progress(share)` is told
// 0..1 as it goes. Resolves to { blob, sound } (sound false when the
// browser could not encode it).
export async function makeVideo(wasm, bytes, language, progress = () => {}) {
  const video = await videoConfig();
  if (!video) throw new Error('no VP9 or VP8 encoder');
  const audio = await audioConfig();

  // The effects' lengths (the channel rule needs them) and the tune.
  const probe = new OfflineAudioContext(2, RATE, RATE);
  const effects = new Map();
  for (const n of EFFECTS) {
    const buffer = await decode(probe, `sounds/${n}.wav`);
    if (buffer) effects.set(n, buffer);
  }
  const music = await decode(probe, 'VELNO.ogg');
  const channel = new RecordingChannel(new Map([...effects].map(([n, b]) => [n, b.duration])));

  const game = await instantiateVelno(wasm, channel, () => {});
  const x = game.x;
  x.velno_init(language);
  const refused = game.planReplay(bytes);
  if (refused) throw new Error(refused);
  let clock = x.velno_start(0, 0, 0) >>> 0;
  x.velno_set_foreground(1);
  x.velno_paint();
  const total = Math.max(1, replayTicks(bytes));

  // The frames, encoded as they are made; the encoder's queue kept short.
  const got = collector();
  const encoder = new VideoEncoder(got);
  encoder.configure(video.config);
  const pixels = new Uint32Array(WIDTH * SCALE * HEIGHT * SCALE);
  const pixelBytes = new Uint8Array(pixels.buffer);
  let k = 0;
  for (; k < total && x.velno_window_open(); k++) {
    if (got.failure) throw got.failure;
    scaleUp(game.frameBytes(), pixels);
    const frame = new VideoFrame(pixelBytes, {
      format: 'RGBA', codedWidth: WIDTH * SCALE, codedHeight: HEIGHT * SCALE,
      timestamp: k * TICK_US, duration: TICK_US,
    });
    encoder.encode(frame, { keyFrame: k % 250 === 0 });
    frame.close();
    // Tick k + 1, with its effects at its time.
    channel.now = (k + 1) * TICK_US / 1e6;
    clock = (clock + 36) >>> 0;
    x.velno_timer(clock);
    x.velno_paint();
    while (encoder.encodeQueueSize > 4) await new Promise((r) => setTimeout(r, 1));
    if (k % 32 === 0) {
      progress(0.9 * k / total);
      await new Promise((r) => setTimeout(r, 0));
    }
  }
  const frames = k;
  await encoder.flush();
  encoder.close();
  if (got.failure) throw got.failure;

  // The sound of those frames.
  let audioChunks = [];
  let audioMeta = null;
  if (audio) {
    const seconds = frames * TICK_US / 1e6;
    const mix = new OfflineAudioContext(2, Math.ceil(seconds * RATE), RATE);
    if (music) {
      const node = mix.createBufferSource();
      node.buffer = music;
      node.loop = true;
      node.connect(mix.destination);
      node.start(0);
    }
    for (const { number, at, until } of channel.played) {
      if (at >= seconds) continue;
      const node = mix.createBufferSource();
      node.buffer = effects.get(number);
      node.connect(mix.destination);
      node.start(at);
      node.stop(until);
    }
    const rendered = await mix.startRendering();
    progress(0.95);
    ({ chunks: audioChunks, meta: audioMeta } = await encodeAudio(rendered, audio));
  }

  // Both into one WebM file, in time order.
  const mb = await import('./mediabunny.js');
  const output = new mb.Output({ format: new mb.WebMOutputFormat(), target: new mb.BufferTarget() });
  const videoTrack = new mb.EncodedVideoPacketSource(video.name);
  output.addVideoTrack(videoTrack, { frameRate: 1e6 / TICK_US });
  let audioTrack = null;
  if (audioChunks.length) {
    audioTrack = new mb.EncodedAudioPacketSource('opus');
    output.addAudioTrack(audioTrack);
  }
  await output.start();
  const packet = (c) => new mb.EncodedPacket(c.data, c.type, c.timestamp / 1e6, c.duration / 1e6);
  let a = 0;
  const chunks = got.chunks;
  for (let i = 0; i < chunks.length; i++) {
    while (audioTrack && a < audioChunks.length && audioChunks[a].timestamp <= chunks[i].timestamp) {
      await audioTrack.add(packet(audioChunks[a]), a === 0 ? audioMeta : undefined);
      a++;
    }
    await videoTrack.add(packet(chunks[i]), i === 0 ? got.meta : undefined);
  }
  for (; audioTrack && a < audioChunks.length; a++) {
    await audioTrack.add(packet(audioChunks[a]), a === 0 ? audioMeta : undefined);
  }
  await output.finalize();
  progress(1);
  return {
    blob: new Blob([output.target.buffer], { type: 'video/webm' }),
    sound: audioTrack !== null,
    frames,
  };
}

// What an encoder gives, kept: its chunks as bytes, the first decoder
// configuration and any error. Passed as the encoder's init (output, error).
function collector() {
  const got = { chunks: [], meta: null, failure: null };
  got.output = (chunk, meta) => {
    const data = new Uint8Array(chunk.byteLength);
    chunk.copyTo(data);
    got.chunks.push({ type: chunk.type, timestamp: chunk.timestamp, duration: chunk.duration, data });
    if (meta?.decoderConfig && !got.meta) got.meta = meta;
  };
  got.error = (e) => { got.failure = e; };
  return got;
}

async function encodeAudio(buffer, config) {
  const got = collector();
  const encoder = new AudioEncoder(got);
  encoder.configure(config);
  const left = buffer.getChannelData(0);
  const right = buffer.numberOfChannels > 1 ? buffer.getChannelData(1) : left;
  const block = RATE / 10;
  for (let at = 0; at < buffer.length; at += block) {
    const n = Math.min(block, buffer.length - at);
    const planar = new Float32Array(2 * n);
    planar.set(left.subarray(at, at + n), 0);
    planar.set(right.subarray(at, at + n), n);
    const data = new AudioData({
      format: 'f32-planar', sampleRate: RATE, numberOfFrames: n, numberOfChannels: 2,
      timestamp: Math.round(at * 1e6 / RATE), data: planar,
    });
    encoder.encode(data);
    data.close();
  }
  await encoder.flush();
  encoder.close();
  if (got.failure) throw got.failure;
  return { chunks: got.chunks, meta: got.meta };
}

// The number of ticks of a replay file, from its footer ("VEND", u64 ticks,
// u32 score, i32 lives, u32 CRC), or 0 without one.
function replayTicks(bytes) {
  const at = bytes.length - 24;
  if (at < 0 || String.fromCharCode(...bytes.subarray(at, at + 4)) !== 'VEND') return 0;
  return Number(new DataView(bytes.buffer, bytes.byteOffset + at + 4, 8).getBigUint64(0, true));
}

// The Save video button of the bar: offered for a replay and after a
// player's game, disabled (and saying why) where the browser has no video
// encoder.
export class VideoButton {
  // `wasm()`: velno.wasm's bytes; `say(text)`: the status line.
  constructor(button, progress, wasm, say, language) {
    this.button = button;
    this.progress = progress;
    this.wasm = wasm;
    this.say = say;
    this.language = language;
    this.bytes = null;
    this.name = '';
    this.busy = false;
    const able = canEncodeVideo();
    this.button.textContent = word(able ? 'saveVideo' : 'saveVideoNoCodec');
    this.button.disabled = !able;
    this.button.addEventListener('click', () => this.save());
  }

  // The game of replay `bytes` may be saved as "<name>.webm".
  offer(bytes, name) {
    this.bytes = bytes;
    this.name = name;
    this.button.hidden = false;
  }

  withdraw() {
    this.bytes = null;
    this.button.hidden = true;
  }

  async save() {
    if (this.busy || !this.bytes || !canEncodeVideo()) return;
    this.busy = true;
    this.button.disabled = true;
    this.progress.hidden = false;
    this.progress.value = 0;
    const name = `${this.name}.webm`;
    const bytes = this.bytes;
    let shown = -1;
    try {
      const made = await makeVideo(this.wasm(), bytes, this.language, (share) => {
        this.progress.value = share;
        const percent = Math.floor(share * 100);
        if (percent !== shown && percent % 10 === 0) this.say(word('saveVideoProgress', percent));
        shown = percent;
      });
      const link = document.createElement('a');
      link.href = URL.createObjectURL(made.blob);
      link.download = name;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      this.say(word(made.sound ? 'saveVideoDone' : 'saveVideoNoSound', name));
    } catch (e) {
      this.say(word('saveVideoFailed', e.message ?? String(e)));
    } finally {
      this.busy = false;
      this.button.disabled = false;
      this.progress.hidden = true;
    }
  }
}
