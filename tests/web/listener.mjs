// The listening player: a player who only listens flies by the audio
// guide's tone, heard where the page's sound reaches the speakers
// (ear-tap.js), and by nothing else. It presses space whenever the pitch
// says climb by more than 2.5 units (a press rises about 6.9, so it aims a
// little low), never twice within 0.15 s, in its own time, with a real
// browser's delays. Its rule is as simple as a player's, and stays so:
// where it cannot fly, the guide is what needs mending. Used by the guide's
// tests and the count's.
import { before } from 'node:test';
import { setPriority } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const EAR_TAP = join(dirname(fileURLToPath(import.meta.url)), 'ear-tap.js');

// The listener is a player, not a load on the machine: a person's ears and
// hands do not wait for its processor. Beside busy processes, this test's
// own process, sharing the processor with them, stalled for up to half a
// second between looks and lost rounds a person would not; so it runs
// ahead of them (where it may: as root), while the browser, started
// before, plays at the machine's ordinary priority.
const LISTENER_PRIORITY = -10;
export function listenerFirst() {
  before(() => {
    try {
      setPriority(LISTENER_PRIORITY);
    } catch {
      // Not allowed here: the listener shares the processor as it comes.
    }
  });
}


export const CENTRE_HZ = 440;
const PRESS_ABOVE = 2.5;  // world units, a semitone each
const PRESS_APART = 150;  // ms
const OVER_AFTER_SILENCE = 500;  // ms without the tone once it was heard: the round is over
// ms from the first press for the tone to begin: a busy machine starts the
// guide's audio late, and the round of one press is over within 1.4 s.
const TONE_BEGINS_WITHIN = 3000;
export const semitones = (hz) => 12 * Math.log2(hz / CENTRE_HZ);
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The guide's readings as the page tells them, kept for the report and the
// pitch check: the listener never looks at them.
export function guideLog() {
  window.__guide = [];
  document.addEventListener('skyhop:guide', (event) => window.__guide.push({ at: performance.now(), ...event.detail }));
}

// One round flown by ear: the first press starts it, then the rule, until
// the tone has stopped (the crash) or the time is up.
export async function flyByEar(game, limit) {
  const start = performance.now();
  let lastPress = start;
  let presses = 1;
  let heardAt = null;
  const samples = [];
  let lastLook = start, longestLook = 0;  // the listener's own stalls, for the report
  await game.pressSpace();
  for (;;) {
    const now = performance.now();
    longestLook = Math.max(longestLook, now - lastLook);
    lastLook = now;
    if (now - start > limit) break;
    const heard = await game.evaluate(() => window.__ear.pitch());
    if (heard) {
      heardAt = now;
      samples.push(heard);
    }
    else if (heardAt === null ? now - start > TONE_BEGINS_WITHIN : heardAt < now - OVER_AFTER_SILENCE) break;
    if (heard && semitones(heard.hz) > PRESS_ABOVE && now - lastPress >= PRESS_APART) {
      await game.pressSpace();
      lastPress = now;
      presses += 1;
    }
  }
  const flight = await flightOf(game);
  return { presses, ...flight, longestLook, match: samples.length > 0 ? matchAtBestLag(flight.log, samples) : null };
}

// What the round was, from the page's told readings: seconds from the first
// reading to the crash (or to now), and the columns passed meanwhile.
async function flightOf(game) {
  const log = await game.evaluate(() => window.__guide);
  if (log.length === 0) return { seconds: 0, columns: 0, crashed: false, log };
  const over = log.findIndex((reading) => !reading.playing);
  const flown = over < 0 ? log : log.slice(0, over);
  let columns = 0;
  for (let i = 1; i < flown.length; ++i) if (flown[i].column !== flown[i - 1].column) columns += 1;
  const end = over < 0 ? log.at(-1).at : log[over].at;
  const longestFrame = Math.max(0, ...flown.slice(1).map((reading, i) => reading.at - flown[i].at));
  return { seconds: (end - log[0].at) / 1000, columns, crashed: over >= 0, longestFrame, log: flown };
}

// How closely the pitch heard followed the rules' d: each sample of the
// ear against the reading told a lag before it (the ear's window and the
// tone's glide), at the lag that fits best: the share within a semitone,
// and the median error in semitones.
function matchAtBestLag(log, samples) {
  const dAt = (at) => {
    let d = null;
    for (const reading of log) {
      if (reading.at > at) break;
      if (reading.playing) d = Math.max(-24, Math.min(24, reading.d));
    }
    return d;
  };
  let best = null;
  for (let lag = 0; lag <= 120; lag += 5) {
    const errors = samples.map((s) => [dAt(s.at - lag), semitones(s.hz)]).filter(([d]) => d !== null)
      .map(([d, heard]) => Math.abs(heard - d));
    const within = errors.filter((error) => error <= 1).length / errors.length;
    if (!best || within > best.within) best = { lag, within, median: median(errors), samples: errors.length };
  }
  return best;
}

const pitchReport = (match) => (match === null ? 'no tone heard' :
  `pitch within a semitone of d ${(100 * match.within).toFixed(0)} % (median ${match.median.toFixed(2)}, lag ${match.lag} ms)`);
export const report = (what, rounds) => console.log(`${what}: ${rounds.map((r) =>
  `${r.seconds.toFixed(1)} s, ${r.columns} columns, ${r.presses} presses${r.crashed ? '' : ' (still flying)'}, ` +
  `${pitchReport(r.match)}, longest frame gap ${Math.round(r.longestFrame)} ms, longest look ${Math.round(r.longestLook)} ms`)
  .join('; ')}`);

