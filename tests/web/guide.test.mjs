// A player who only listens can fly: the audio guide's tone, heard where
// the page's sound reaches the speakers (ear-tap.js), is all this player
// goes by. It presses space whenever the pitch says climb by more than
// 2.5 units (a press rises about 6.9, so it aims a little low), never
// twice within 0.15 s, in its own time, with a real browser's delays. Its
// rule is as simple as a player's, and stays so: where it cannot fly, the
// guide is what needs mending. And the game's speed: the same round, in
// more time.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openGame } from './chromium.mjs';
import { CONSOLE_TAP, playground } from './fixture.mjs';

const EAR_TAP = join(dirname(fileURLToPath(import.meta.url)), 'ear-tap.js');
const ground = playground();

const CENTRE_HZ = 440;
const PRESS_ABOVE = 2.5;  // world units, a semitone each
const PRESS_APART = 150;  // ms
const OVER_AFTER_SILENCE = 500;  // ms without the tone once it was heard: the round is over
const ROUNDS = 3;
const semitones = (hz) => 12 * Math.log2(hz / CENTRE_HZ);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The guide's readings as the page tells them, kept for the report and the
// pitch check: the listener never looks at them.
function guideLog() {
  window.__guide = [];
  document.addEventListener('skyhop:guide', (event) => window.__guide.push({ at: performance.now(), ...event.detail }));
}

// A page with the game's sounds off (M), the guide on or off (G) and the
// speed stepped down (S) as a player sets them, waiting for the first press.
async function openSetUp({ guide, speed = 100 }) {
  const game = await openGame(ground.browser, ground.site.url, { initScripts: [EAR_TAP, CONSOLE_TAP, guideLog] });
  await game.waitForStill();
  await game.page.keyboard.press('KeyM');
  if (guide) await game.page.keyboard.press('KeyG');
  for (let percent = 100; percent > speed; percent -= 10) await game.page.keyboard.press('KeyS');
  const told = await game.evaluate(() => [document.getElementById('mute').getAttribute('aria-pressed'),
    document.getElementById('guide').getAttribute('aria-pressed'), document.getElementById('speed').textContent]);
  assert.deepEqual(told, ['true', String(guide), `Speed ${speed} %`]);
  return game;
}

// One round flown by ear: the first press starts it, then the rule, until
// the tone has stopped (the crash) or the time is up.
async function flyByEar(game, limit) {
  const start = performance.now();
  let lastPress = start;
  let presses = 1;
  let heardAt = null;
  const samples = [];
  await game.pressSpace();
  for (;;) {
    const now = performance.now();
    if (now - start > limit) break;
    const heard = await game.evaluate(() => window.__ear.pitch());
    if (heard) {
      heardAt = now;
      samples.push(heard);
    }
    else if ((heardAt ?? start) < now - OVER_AFTER_SILENCE) break;
    if (heard && semitones(heard.hz) > PRESS_ABOVE && now - lastPress >= PRESS_APART) {
      await game.pressSpace();
      lastPress = now;
      presses += 1;
    }
  }
  const flight = await flightOf(game);
  return { presses, ...flight, match: matchAtBestLag(flight.log, samples) };
}

// What the round was, from the page's told readings: seconds from the first
// reading to the crash (or to now), and the columns passed meanwhile.
async function flightOf(game) {
  const log = await game.evaluate(() => window.__guide);
  const over = log.findIndex((reading) => !reading.playing);
  const flown = over < 0 ? log : log.slice(0, over);
  let columns = 0;
  for (let i = 1; i < flown.length; ++i) if (flown[i].column !== flown[i - 1].column) columns += 1;
  const end = over < 0 ? log.at(-1).at : log[over].at;
  return { seconds: (end - log[0].at) / 1000, columns, crashed: over >= 0, log: flown };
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

const report = (what, rounds) => console.log(`${what}: ${rounds.map((r) =>
  `${r.seconds.toFixed(1)} s, ${r.columns} columns, ${r.presses} presses${r.crashed ? '' : ' (still flying)'}, ` +
  `pitch within a semitone of d ${(100 * r.match.within).toFixed(0)} % (median ${r.match.median.toFixed(2)}, lag ${r.match.lag} ms)`).join('; ')}`);

test('by ear alone, at full speed: five columns and more (median of three rounds)', { timeout: 240000 }, async () => {
  const rounds = [];
  for (let round = 0; round < ROUNDS; ++round) {
    const game = await openSetUp({ guide: true });
    try {
      rounds.push(await flyByEar(game, 15000));
      assert.deepEqual(await game.errors(), []);
    } finally {
      await game.close();
    }
  }
  report('full speed', rounds);
  assert.ok(median(rounds.map((r) => r.columns)) >= 5, `columns passed: ${rounds.map((r) => r.columns)}`);
});
