// Hearing the game in the page: what its audio nodes sent to the speakers
// (the audio-tap.js init script), and the game's sounds found in it.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ASSETS } from '../../harness/web/paths.mjs';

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

// What each of the page's audio contexts sent to the speakers so far, apart
// (needs audio-tap.js): [{ rate, samples }], in the order first heard.
export async function heardByContext(game) {
  return game.evaluate(() => window.__heard.contexts.map(({ rate, chunks }) =>
    ({ rate, samples: chunks.flatMap((chunk) => Array.from(chunk)) })));
}

// The audio guide's chimes in a recording of its context: each a short
// high "ting-ting", E6 then A6, as a column is cleared. Counted by the A6,
// its second note, where no other sound of the guide's reaches (the tone
// stays two octaves round 440 Hz, its faint octave above it too): each rise
// of the 1760 Hz level over CHIME_LEVEL after a quiet stretch is one chime.
const CHIME_HZ = 1760;
const CHIME_LEVEL = 0.03;  // amplitude: a chime peaks at 0.066, the tone's octave at most 0.018
const CHIME_WINDOW = 0.02;  // s
const CHIME_APART = 0.15;  // s: the chime's A6 has died down within it
export function chimesIn({ rate, samples }) {
  const size = Math.round(CHIME_WINDOW * rate);
  const hop = size >> 1;
  const w = 2 * Math.PI * CHIME_HZ / rate;
  let chimes = 0, quietSince = -Infinity;
  for (let at = 0; at + size <= samples.length; at += hop) {
    // Goertzel: the level of one frequency over the window.
    let s1 = 0, s2 = 0;
    for (let i = 0; i < size; ++i) {
      const s0 = samples[at + i] + 2 * Math.cos(w) * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const level = 2 * Math.sqrt(Math.max(0, s1 * s1 + s2 * s2 - 2 * Math.cos(w) * s1 * s2)) / size;
    if (level > CHIME_LEVEL) {
      if (at - quietSince >= CHIME_APART * rate) chimes += 1;
      quietSince = at;  // loud: the quiet stretch starts again after it
    }
  }
  return chimes;
}
