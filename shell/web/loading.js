// SPDX-License-Identifier: MIT
// Getting the page going: velno.wasm fetched with its progress shown on the
// loading indicator of index.html, the service worker that keeps the site
// for offline play registered once the game is loaded, and the one thing to
// say when the page was opened as a file.
import { word } from './words.js';

// The bytes of the module at `url`. The indicator shows how much has come:
// a share of the Content-Length when the server sends the file as it is, the
// kilobytes read when it sends it compressed (the length is then the
// compressed one's).
export async function loadWasm(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`.trim());
  const bar = document.getElementById('loading-progress');
  const text = document.getElementById('loading-text');
  const encoding = response.headers.get('Content-Encoding') ?? 'identity';
  const length = Number(response.headers.get('Content-Length') ?? NaN);
  const total = encoding === 'identity' && length > 0 ? length : 0;
  if (!response.body) return new Uint8Array(await response.arrayBuffer());
  const show = (received) => {
    if (total && received <= total) {
      if (bar) {
        bar.max = total;
        bar.value = received;
      }
      if (text) text.textContent = word('loadingShare', Math.floor(received * 100 / total));
    } else if (text) {
      text.textContent = word('loadingBytes', Math.round(received / 1024));
    }
  };
  show(0);
  return readStream(response.body, show);
}

// All the bytes of a stream, one array. `onChunk(received)` is called after
// each chunk with the count so far; when it throws, the stream is cancelled
// and the error passed on.
export async function readStream(stream, onChunk) {
  const reader = stream.getReader();
  const parts = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    received += value.length;
    try {
      onChunk(received);
    } catch (e) {
      reader.cancel().catch(() => {});
      throw e;
    }
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// Opened from a file, browsers fetch nothing: the words saying how to serve
// the page, or null.
export function fromFileHint() {
  return location.protocol === 'file:' ? word('fromFile') : null;
}

// Registers the service worker (sw.js), which keeps every file of the site
// for play without a network, once the page has loaded, so that its copying
// takes nothing from the first frame. Only a page served over HTTP(S) can.
export function keepOffline() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const register = () => {
    navigator.serviceWorker.register('sw.js').catch((e) => {
      console.warn(`velno: no offline play: ${e.message}`);
    });
  };
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}
