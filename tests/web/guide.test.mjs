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
import { openGame } from '../../harness/web/chromium.mjs';
import { CONSOLE_TAP, playground } from './fixture.mjs';
import { sleep, until } from '../../harness/web/processes.mjs';
import { isFrameLine } from '../../harness/web/frames.mjs';
import { SPOKEN } from '../../harness/web/messages.mjs';

const EAR_TAP = join(dirname(fileURLToPath(import.meta.url)), 'ear-tap.js');
// A slower phone's CPU (DevTools throttling), for trying the listener
// there: SKYHOP_CPU_SLOWDOWN=4.
const CPU = Number(process.env.SKYHOP_CPU_SLOWDOWN ?? 1);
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
  const game = await openGame(ground.browser, ground.site.url, { initScripts: [EAR_TAP, CONSOLE_TAP, guideLog], cpu: CPU });
  await game.waitForStill();
  await game.page.keyboard.press('KeyM');
  if (guide) await game.page.keyboard.press('KeyG');
  for (let percent = 100; percent > speed; percent -= 10) await game.page.keyboard.press('KeyS');
  const told = await game.evaluate(() => [document.getElementById('mute').getAttribute('aria-pressed'),
    document.getElementById('guide').getAttribute('aria-pressed'), document.getElementById('speed').textContent]);
  assert.deepEqual(told, ['true', String(guide), SPOKEN.speed(speed)]);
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
  return { presses, ...flight, match: samples.length > 0 ? matchAtBestLag(flight.log, samples) : null };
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

const PITCH_WITHIN = 0.9;  // share of the samples within a semitone of d: the rest is the tone's turn at each column

// Three rounds, each in a fresh page, reported in full.
async function threeRounds(what, settings, limit) {
  const rounds = [];
  for (let round = 0; round < ROUNDS; ++round) {
    const game = await openSetUp(settings);
    try {
      rounds.push(await flyByEar(game, limit));
      assert.deepEqual(await game.errors(), []);
    } finally {
      await game.close();
    }
  }
  report(what, rounds);
  return rounds;
}

test('by ear alone, at full speed: five columns and more (median of three rounds); the pitch is d\'s', { timeout: 240000 },
     async () => {
       const rounds = await threeRounds('full speed', { guide: true }, 10000);
       assert.ok(median(rounds.map((r) => r.columns)) >= 5, `columns passed: ${rounds.map((r) => r.columns)}`);
       for (const { match } of rounds) assert.ok(match.within >= PITCH_WITHIN, `pitch matched d: ${JSON.stringify(match)}`);
     });

test('by ear alone, at half speed: 20 s and more (median of three rounds)', { timeout: 300000 }, async () => {
  const rounds = await threeRounds('half speed', { guide: true, speed: 50 }, 23000);
  assert.ok(median(rounds.map((r) => r.seconds)) >= 20, `seconds flown: ${rounds.map((r) => r.seconds)}`);
});

test('the same listener with the guide off hears nothing and is over within seconds', { timeout: 60000 }, async () => {
  const game = await openSetUp({ guide: false });
  try {
    const start = performance.now();
    const flight = await flyByEar(game, 10000);
    await game.waitForState('over', 5000);
    assert.ok(performance.now() - start < 5000);
    assert.equal(flight.presses, 1);  // the first, which started the round
    assert.equal(await game.evaluate(() => window.__guide.length), 0);  // none told with the guide off
  } finally {
    await game.close();
  }
});

// The game's speed: one flight timed by the page's clock, from the last
// press of a certain crash until the falling aircraft has left column 1's
// lower tower's near box (the frame lines' 1 then 0). The same round in
// game time at each speed (the presses' pace slowed with it), so the time
// scales with 1 / speed.
async function flightTime(speed) {
  const game = await openSetUp({ guide: false, speed });
  try {
    await game.crash(10000, game.climbEvery * 100 / speed);
    await game.waitForState('over');
    await until(async () => {
      const lines = (await game.evaluate(() => window.__console)).filter((entry) => isFrameLine(entry.text));
      return lines.at(-1).text === '0' && lines.some((entry) => entry.text === '1');
    }, 'the aircraft fallen out of the lower tower', 15000);
    await sleep(500);
    const [console_, events] = await game.evaluate(() => [window.__console, window.__events]);
    const lastPress = events.filter((event) => event.type === 'keydown' && event.code === 'Space').at(-1).at;
    const after = console_.filter((entry) => isFrameLine(entry.text) && entry.at > lastPress);
    const inside = after.findIndex((entry) => entry.text === '1');
    assert.ok(inside >= 0, 'the aircraft never fell into column 1\'s lower tower');
    const out = after.findIndex((entry, i) => i > inside && entry.text === '0');
    return (after[out].at - lastPress) / 1000;
  } finally {
    await game.close();
  }
}

test('at 80 % and 50 % the same flight takes 1.25 and 2 times as long', { timeout: 180000 }, async () => {
  const full = await flightTime(100);
  const [eighty, half] = [await flightTime(80), await flightTime(50)];
  console.log(`flight from the last press out of the lower tower: 100 % ${full.toFixed(3)} s, ` +
              `80 % ${eighty.toFixed(3)} s (${(eighty / full).toFixed(3)}x), 50 % ${half.toFixed(3)} s (${(half / full).toFixed(3)}x)`);
  assert.ok(Math.abs(eighty / full - 1.25) <= 0.12, `80 %: ${eighty / full}`);
  assert.ok(Math.abs(half / full - 2) <= 0.2, `50 %: ${half / full}`);
});
