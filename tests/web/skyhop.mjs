// Plays the web build the way a player meets it: Debian's Chromium, headless,
// driven by Playwright with real key presses, clicks and taps; the canvas
// read back from screenshots. Shared by the tests and the benchmark.
import { inflateSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const SOURCE_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SITE = process.env.SKYHOP_WEB_SITE ?? join(SOURCE_DIR, 'build-web', 'site');
export const ASSETS = join(SOURCE_DIR, 'assets');
export const EXTENTS_LINE = '5.506666 -1.000000 -8.239090 7.000000';
export const START_MESSAGE = 'Click, tap or press space to fly';
export const WIDTH = 1280;
export const HEIGHT = 720;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// WebGL 2 on the CPU: Chromium's SwiftShader through ANGLE, as there is no GPU.
export function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.SKYHOP_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
           '--disable-background-networking', '--disable-renderer-backgrounding',
           '--disable-background-timer-throttling', ...extraArgs],
  });
}

// ---- One player's page ---------------------------------------------------------

export async function openGame(browser, url, { viewport = { width: WIDTH, height: HEIGHT },
                                              touch = false, initScripts = [] } = {}) {
  const context = await browser.newContext({ viewport, hasTouch: touch });
  for (const path of initScripts) await context.addInitScript({ path });
  const page = await context.newPage();
  const console = [];
  page.on('console', (message) => console.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => console.push({ type: 'pageerror', text: error.message }));
  await page.goto(url);
  return {
    page,
    console,
    lines: () => console.filter((m) => m.type === 'log').map((m) => m.text),
    frames: () => console.filter((m) => m.type === 'log' && /^[01]$/.test(m.text)).length,
    errors: () => console.filter((m) => m.type === 'error' || m.type === 'pageerror'),
    message: () => page.evaluate(() => {
      const m = document.getElementById('message');
      return m.hidden ? null : m.textContent;
    }),
    waitForStill: () => page.waitForFunction(
      (text) => document.getElementById('message').textContent === text, START_MESSAGE),
    picture: async () => decodePng(await page.locator('canvas').screenshot()),
    close: () => context.close(),
  };
}

// ---- Pictures ------------------------------------------------------------------

// Screenshots are 8-bit RGB or RGBA PNGs, not interlaced.
export function decodePng(png) {
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[data[9]];
      if (data[8] !== 8 || !channels || data[12] !== 0) throw new Error('unexpected PNG layout');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = y * (stride + 1) + 1;
    const row = y * stride;
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[row + x - channels] : 0;
      const b = y > 0 ? out[row - stride + x] : 0;
      const c = x >= channels && y > 0 ? out[row - stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[row + x] = (raw[line + x] + predictor) & 0xff;
    }
  }
  return {
    width, height,
    pixel: (x, y) => {
      const i = y * stride + x * channels;
      return [out[i], out[i + 1], out[i + 2]];
    },
  };
}

const SKY_RGB = [113, 183, 221];  // the scene's clear colour
const LETTER_RGB = [255, 214, 46];  // the overlay's letters
const near = (rgb, want, tolerance) => rgb.every((c, i) => Math.abs(c - want[i]) <= tolerance);
export const isSky = (rgb) => near(rgb, SKY_RGB, 6);
export const isLetter = (rgb) => near(rgb, LETTER_RGB, 12);
export const isAircraft = ([r, g, b]) => r > 110 && r > 2 * g && r > 2 * b;
const isScenery = (rgb) => !isSky(rgb) && !isLetter(rgb);

export function share(picture, keep, step = 4) {
  let kept = 0, all = 0;
  for (let y = 0; y < picture.height; y += step) {
    for (let x = 0; x < picture.width; x += step) {
      all += 1;
      if (keep(picture.pixel(x, y))) kept += 1;
    }
  }
  return kept / all;
}

// Screen rows (top = 0) with aircraft red in the middle band.
export function aircraftRows(picture, step = 2) {
  const rows = [];
  const middle = picture.width >> 1;
  for (let y = 0; y < picture.height; y += step) {
    for (let x = middle - 160; x < middle + 160; x += step) {
      if (isAircraft(picture.pixel(x, y))) {
        rows.push(y);
        break;
      }
    }
  }
  return rows;
}

// Tower runs [x0, x1) at least 20 wide in the top and the bottom row.
export function towerRuns(picture) {
  const found = [];
  for (const y of [2, picture.height - 3]) {
    let start = null;
    for (let x = 0; x <= picture.width; ++x) {
      const keep = x < picture.width && isScenery(picture.pixel(x, y));
      if (keep && start === null) start = x;
      if (!keep && start !== null) {
        if (x - start >= 20) found.push([y, start, x]);
        start = null;
      }
    }
  }
  return found;
}

// ---- Sound ---------------------------------------------------------------------

// 16-bit mono WAV samples as floats, and their rate.
export function readWav(path) {
  const wav = readFileSync(path);
  let at = 12, rate = 0;
  while (at < wav.length) {
    const id = wav.toString('ascii', at, at + 4);
    const size = wav.readUInt32LE(at + 4);
    if (id === 'fmt ') rate = wav.readUInt32LE(at + 12);
    if (id === 'data') {
      const samples = new Float64Array(size >> 1);
      for (let i = 0; i < samples.length; ++i) samples[i] = wav.readInt16LE(at + 8 + 2 * i) / 32768;
      return { rate, samples };
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(`${path}: no data chunk`);
}

// Linear resampling to `rate`.
export function resample(samples, from, rate) {
  const out = new Float64Array(Math.floor(samples.length * rate / from));
  for (let i = 0; i < out.length; ++i) {
    const t = i * from / rate, k = Math.floor(t), f = t - k;
    out[i] = samples[k] * (1 - f) + (samples[Math.min(k + 1, samples.length - 1)] ?? 0) * f;
  }
  return out;
}

// The highest normalised cross-correlation of template anywhere in signal,
// and where it is, in samples.
export function bestMatch(signal, template) {
  const m = template.length;
  let norm = 0;
  for (const v of template) norm += v * v;
  norm = Math.sqrt(norm);
  let energy = 0;
  for (let i = 0; i < m && i < signal.length; ++i) energy += signal[i] * signal[i];
  let best = 0, where = 0;
  for (let k = 0; k + m <= signal.length; ++k) {
    if (k > 0) energy += signal[k + m - 1] ** 2 - signal[k - 1] ** 2;
    if (energy > 1e-9) {
      let dot = 0;
      for (let i = 0; i < m; ++i) dot += signal[k + i] * template[i];
      const score = dot / (Math.sqrt(energy) * norm);
      if (score > best) { best = score; where = k; }
    }
  }
  return { score: best, at: where };
}
