// SPDX-License-Identifier: MIT
// Sound in the page: the five effects on one channel, and the music looped
// without a gap, both through WebAudio. Browsers let a page make sound only
// after the player's first gesture, so nothing sounds before it; until then
// the channel is silent and the game runs the same.

const EFFECTS = [149, 150, 151, 158, 159];

export class Sound {
  constructor(base = '.') {
    this.base = base;
    this.context = null;
    this.buffers = new Map();
    this.music = null;        // the decoded music
    this.musicNode = null;    // playing while a game runs
    this.wantMusic = false;
    this.current = null;      // the effect channel's source node
    this.currentEnds = 0;     // context time it ends
    this.started = 0;         // effects started, for the curious
  }

  // Called on every key or click: the first one opens the audio context and
  // decodes the sounds; later ones only resume a suspended context.
  unlock() {
    if (this.context) {
      if (this.context.state === 'suspended') this.context.resume();
      return;
    }
    const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return;
    this.context = new Context();
    for (const n of EFFECTS) {
      this.load(`${this.base}/sounds/${n}.wav`).then((b) => { if (b) this.buffers.set(n, b); });
    }
    this.load(`${this.base}/VELNO.ogg`).then((b) => {
      this.music = b;
      if (this.wantMusic) this.startMusic();
    });
  }

  async load(url) {
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      return await this.context.decodeAudioData(await response.arrayBuffer());
    } catch (e) {
      console.warn(`velno: ${url}: ${e.message}; playing without it`);
      return null;
    }
  }

  // The effect channel as the shared effect rule sees it.
  playing() {
    return this.current !== null && this.context.currentTime < this.currentEnds;
  }

  start(number) {
    const buffer = this.buffers.get(number);
    this.stop();
    if (!buffer || !this.context || this.context.state !== 'running') return false;
    const node = this.context.createBufferSource();
    node.buffer = buffer;
    node.connect(this.context.destination);
    node.start();
    this.current = node;
    this.started++;
    this.currentEnds = this.context.currentTime + buffer.duration;
    node.onended = () => { if (this.current === node) this.current = null; };
    return true;
  }

  stop() {
    if (this.current) {
      try { this.current.stop(); } catch (e) { /* already ended */ }
      this.current = null;
    }
  }

  // The music plays from the start of a game to its end, looping back to its
  // first sample with no gap.
  startMusic() {
    this.wantMusic = true;
    if (!this.context || !this.music || this.musicNode) return;
    const node = this.context.createBufferSource();
    node.buffer = this.music;
    node.loop = true;
    node.connect(this.context.destination);
    node.start();
    this.musicNode = node;
  }

  // What is sounding, for tests and the curious.
  report() {
    return {
      context: this.context ? this.context.state : 'none',
      effects: [...this.buffers.keys()].sort(),
      started: this.started,
      music: this.musicNode !== null,
      musicSeconds: this.music ? this.music.duration : 0,
    };
  }

  stopMusic() {
    this.wantMusic = false;
    if (this.musicNode) {
      try { this.musicNode.stop(); } catch (e) { /* already stopped */ }
      this.musicNode = null;
    }
  }
}
