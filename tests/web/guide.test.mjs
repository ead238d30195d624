// A player who only listens can fly by the audio guide (the listening
// player, listener.mjs); and the game's speed: the same round, in more
// time.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame } from '../../harness/web/chromium.mjs';
import { CONSOLE_TAP, playground } from './fixture.mjs';
import { sleep, until } from '../../harness/web/processes.mjs';
import { isFrameLine } from '../../harness/web/frames.mjs';
import { SPOKEN } from '../../harness/web/messages.mjs';
import { EAR_TAP, flyByEar, guideLog, listenerFirst, median, report } from './listener.mjs';

// A slower phone's CPU (DevTools throttling), for trying the listener
// there: SKYHOP_CPU_SLOWDOWN=4.
const CPU = Number(process.env.SKYHOP_CPU_SLOWDOWN ?? 1);
const ground = playground();
listenerFirst();
const ROUNDS = 3;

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
       for (const { match } of rounds) assert.ok(match?.within >= PITCH_WITHIN, `pitch matched d: ${JSON.stringify(match)}`);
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
