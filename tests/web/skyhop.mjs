// What the browser tests know of the game, whatever the browser: where the
// build is, its messages and numbers, its pictures (sky, aircraft, towers,
// letters), flying it, the round of one press by the rules, and hearing
// its sounds in a recording. Shared by the tests and the benchmark.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import pngjs from 'pngjs';
import { sleep } from './processes.mjs';

const { PNG } = pngjs;

export const SOURCE_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// What scripts/build-web.sh wrote: the site, and what it was made from.
export const WEB_BUILD = process.env.SKYHOP_WEB_BUILD ?? join(SOURCE_DIR, 'build-web');
export const SITE = join(WEB_BUILD, 'site');
export const ASSETS = join(SOURCE_DIR, 'assets');
export const EXTENTS_LINE = '5.506666 -1.000000 -8.239090 7.000000';
export const START_MESSAGE = 'Click, tap or press space to fly';
export const GO_ON_MESSAGE = 'Click, tap or press space to go on';
export const LOST_MESSAGE = 'The browser took the graphics away from the game. Fly again to start a new round.';
export const WIDTH = 1280;
export const HEIGHT = 720;

// ---- Pictures ------------------------------------------------------------------

// A screenshot as width, height, its RGBA bytes and an RGB reader.
export function decodePng(png) {
  const { width, height, data } = PNG.sync.read(png);
  return {
    width, height, data,
    pixel: (x, y) => {
      const i = (y * width + x) * 4;
      return [data[i], data[i + 1], data[i + 2]];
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

// A line the game prints once a frame ("0" or "1").
export const isFrameLine = (text) => /^[01]$/.test(String(text));

// Runs in the page (game.evaluate(tapFrames)): from now on every frame
// line the game prints is timed on the page's clock (window.__frames.at),
// and then, if window.__frames.then is set, handed to it with the page's
// state. Once a page; more taps change nothing.
export function tapFrames() {
  if (window.__frames) return;
  const frames = { at: [], then: null };
  window.__frames = frames;
  const log = console.log;
  console.log = (...line) => {
    log(...line);
    if (!/^[01]$/.test(String(line[0]))) return;  // isFrameLine, which the page has not got
    frames.at.push(performance.now());
    frames.then?.(document.getElementById('stage').dataset.state);
  };
}

// Runs in the page after tapFrames: once `count` more frames have been
// drawn, freezes the page as a browser freezes one it puts away, so the
// game holds on that frame and a picture taken after is of it, however
// late the screenshot comes on a busy machine.
export function freezeAfterFrames(count) {
  let left = count;
  window.__frames.then = () => {
    if (--left === 0) document.dispatchEvent(new Event('freeze'));
  };
}

// ---- Flying ---------------------------------------------------------------------

// Flaps at this pace keep the aircraft about level: a flap climbs for 0.46 s
// and is back at its height after 0.92 s. Without them it falls out of the
// picture in about a second.
export const HOVER_PERIOD = 850;

// Calls flap() every HOVER_PERIOD in the background, on one schedule
// whatever the test does meanwhile: a screenshot takes a quarter of a
// second here. The first one comes at once. Gives the stop.
export function hover(flap) {
  let stopped = false;
  const flapping = (async () => {
    for (let next = performance.now(); !stopped; next += HOVER_PERIOD) {
      await sleep(Math.max(0, next - performance.now()));
      if (!stopped) await flap();
    }
  })();
  return async () => {
    stopped = true;
    await flapping;
  };
}

// The round of one press, in ms of game time from its first frame. By the
// rules it meets column 1's lower tower 0.95 to 1.0 s in, only grazing its
// corner, from about 0.97 to 1.04 s at a steady pace: a frame of 0.07 s or
// more across that moment (a slowed CPU or a busy machine draws such
// frames; 104 ms from 0.95 s on a CPU 6 times slower) steps past it, as the
// rules step (no frame time is cut short), and the round ends on column 2
// instead, 1.68 to 1.73 s in. A long frame earlier on drops the aircraft
// further than short ones would (each step falls at the step's end speed),
// so it meets column 1 early: by the rules 0.79 s in after the frames of
// 59 31 45 17 28 404 ms seen beside two busy processes, and no earlier than
// 0.56 s after any single frame. `frames`: the times of the round's frames,
// the first one its start; `over`: when it ended. Gives what is wrong, or
// null. `within`: the first window, widened where frames are coarse.
const GRAZES_COLUMN_1 = [800, 1050];  // ms of game time
const STEPS_PAST = 65;  // ms: a frame at least this long may step past column 1 (0.071 s by the rules)
const ENDS_ON_COLUMN_2 = [1600, 1950];  // ms
const EARLY_AFTER_A_LONG_FRAME = 550;  // ms
export function onePressRoundProblem(frames, over, within) {
  const length = over - frames[0];
  if (length >= within[0] && length <= within[1]) return null;
  const longFrame = (i) => i > 0 && frames[i] - frames[i - 1] >= STEPS_PAST;
  const steppedPast = frames.some((at, i) => longFrame(i) &&
    at - frames[0] >= GRAZES_COLUMN_1[0] && frames[i - 1] - frames[0] <= GRAZES_COLUMN_1[1]);
  if (steppedPast && length >= ENDS_ON_COLUMN_2[0] && length <= ENDS_ON_COLUMN_2[1]) return null;
  const fellFurther = frames.some((at, i) => longFrame(i) && at <= over);
  if (fellFurther && length >= EARLY_AFTER_A_LONG_FRAME && length < within[0]) return null;
  const gaps = frames.slice(1).map((at, i) => Math.round(at - frames[i]));
  return `the round of one press lasted ${Math.round(length)} ms of game time (frame gaps ${gaps.join(' ')})`;
}

// Whether the aircraft is in the picture (picture() gives one) in any of a
// few looks a hover apart: a tower standing still after a crash can hide it
// for a moment.
export async function aircraftSeen(picture) {
  for (let look = 0; look < 3; ++look) {
    if (aircraftRows(await picture()).length > 5) return true;
    await sleep(HOVER_PERIOD);
  }
  return false;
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

// Everything the page's audio nodes sent to the speakers so far (needs the
// audio-tap.js init script), as mono samples and their rate.
export async function heard(game) {
  return game.evaluate(() => {
    const { rate, chunks } = window.__heard;
    return { rate, samples: chunks.flatMap((chunk) => Array.from(chunk)) };
  });
}

// Samples recorded so far, to mark where a stretch of the recording begins.
export const recordedSoFar = (game) =>
  game.evaluate(() => window.__heard.chunks.reduce((n, chunk) => n + chunk.length, 0));

// Compared at half the files' rate: plenty for the shape of a sound.
export const MATCH_RATE = 22050;

export function soundAt(name) {
  const wav = readWav(join(ASSETS, 'sounds', name));
  return resample(wav.samples, wav.rate, MATCH_RATE);
}

// How many times the jump plays in each stretch of a recording (from
// heard()) between marks (from recordedSoFar()): one per flap.
const JUMP_MATCH = 0.6;
export function jumpsBetween(recording, marks) {
  const jump = soundAt('jump.wav');
  return stretches(recording, marks).map((stretch) => instances(stretch, jump, JUMP_MATCH).length);
}

// The recording between each two marks, at MATCH_RATE.
export function stretches(recording, marks) {
  const signal = resample(recording.samples, recording.rate, MATCH_RATE);
  const at = (mark) => Math.floor(mark * MATCH_RATE / recording.rate);
  return marks.slice(1).map((mark, i) => signal.subarray(at(marks[i]), at(mark)));
}

// Where template begins in signal, in samples: every place whose normalised
// cross-correlation reaches threshold, one for each instance (places closer
// than the template's length are one instance).
export function instances(signal, template, threshold) {
  const found = [];
  const scores = correlations(signal, template);
  for (let k = 0; k < scores.length; ++k) {
    if (scores[k] < threshold) continue;
    const last = found[found.length - 1];
    if (last !== undefined && k - last.at < template.length) {
      if (scores[k] > last.score) Object.assign(last, { at: k, score: scores[k] });
    } else {
      found.push({ at: k, score: scores[k] });
    }
  }
  return found;
}

function correlations(signal, template) {
  const m = template.length;
  let norm = 0;
  for (const v of template) norm += v * v;
  norm = Math.sqrt(norm);
  const scores = new Float64Array(Math.max(0, signal.length - m + 1));
  let energy = 0;
  for (let i = 0; i < m && i < signal.length; ++i) energy += signal[i] * signal[i];
  for (let k = 0; k + m <= signal.length; ++k) {
    if (k > 0) energy += signal[k + m - 1] ** 2 - signal[k - 1] ** 2;
    if (energy > 1e-9) {
      let dot = 0;
      for (let i = 0; i < m; ++i) dot += signal[k + i] * template[i];
      scores[k] = dot / (Math.sqrt(energy) * norm);
    }
  }
  return scores;
}

// The highest normalised cross-correlation of template anywhere in signal,
// and where it is, in samples.
export function bestMatch(signal, template) {
  const scores = correlations(signal, template);
  let best = 0, at = 0;
  scores.forEach((score, k) => {
    if (score > best) { best = score; at = k; }
  });
  return { score: best, at };
}
