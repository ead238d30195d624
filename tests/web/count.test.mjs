// The count and the best, in Chromium: the columns flown through, shown in
// a corner while a round is on and shown and said at its end; the best at
// each speed, shown and said before each round and kept like the settings.
// Rounds that pass columns are flown by the listening player (by ear,
// listener.mjs); rounds are ended by the certain crash (a climb).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame } from '../../harness/web/chromium.mjs';
import { BEST, SHOWN, SPOKEN } from '../../harness/web/messages.mjs';
import { AUDIO_TAP, playground } from './fixture.mjs';
import { EAR_TAP, flyByEar, guideLog, listenerFirst } from './listener.mjs';
import { chimesIn, heardByContext } from './sounds.mjs';

const ground = playground();
listenerFirst();

const BY_EAR = 5000;  // ms of flight by ear before the climb that ends the round: three columns or so

const said = (game) => game.evaluate(() => document.getElementById('announce').textContent);
const shown = (game) => game.evaluate(() => {
  const line = document.getElementById('result');
  return line.hidden ? null : line.textContent;
});
const counted = (game) => game.evaluate(() => {
  const corner = document.getElementById('count');
  return corner.hidden ? null : Number(document.getElementById('count-shown').textContent);
});
const cannotBeHeld = () => {
  for (const name of ['localStorage', 'sessionStorage']) {
    Object.defineProperty(window, name, { get() { throw new DOMException('blocked', 'SecurityError'); } });
  }
};

// A page set up for the listener (the game's sounds off, the guide on) at
// a speed, recording what it plays, waiting for the first press.
async function openListening({ speed = 100, initScripts = [] } = {}) {
  const game = await openGame(ground.browser, ground.site.url,
                              { initScripts: [EAR_TAP, AUDIO_TAP, guideLog, ...initScripts] });
  await game.waitForStill();
  await setUp(game, speed);
  return game;
}

async function setUp(game, speed) {
  if (await game.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed')) === 'false') {
    await game.page.keyboard.press('KeyM');
  }
  if (await game.evaluate(() => document.getElementById('guide').getAttribute('aria-pressed')) === 'false') {
    await game.page.keyboard.press('KeyG');
  }
  while (await game.evaluate(() => document.getElementById('speed-shown').textContent) !== `${speed}%`) {
    await game.page.keyboard.press('KeyS');
  }
}

// A round flown by ear for a while and then ended by a climb: the count
// its end said, read from the words.
async function flownRound(game) {
  const flight = await flyByEar(game, BY_EAR);
  if (await game.state() === 'playing') await game.crash();
  await game.waitForState('over');
  const words = await said(game);
  const count = Number(/^Game over: (\d+) columns?\b/.exec(words)?.[1]);
  assert.ok(Number.isInteger(count), `said at the crash: ${words}`);
  return { count, flight, words };
}

test('a certain crash in column 1 counts 0, shown and said; no best is set by it', async () => {
  const game = await openGame(ground.browser, ground.site.url);
  await game.waitForStill();
  assert.equal(await shown(game), null);  // no best yet
  await game.page.keyboard.press('Space');
  await game.waitForState('playing');
  assert.equal(await counted(game), 0);
  await game.crash();
  assert.equal(await said(game), SPOKEN.over('0 columns'));
  assert.equal(await shown(game), SHOWN.over(0));
  assert.equal(await counted(game), null);  // the corner's count is for the round under way
  assert.deepEqual(await game.audit(), []);
  assert.deepEqual(await game.errors(), []);
  await game.close();
});

test('flown by ear: the count said is the columns passed, and as many pass chimes were heard', async (t) => {
  const game = await openListening();
  const { count, flight, words } = await flownRound(game);
  // The guide plays in a context of its own; the game's, muted, is silent.
  const loudness = ({ samples }) => samples.reduce((sum, v) => sum + v * v, 0);
  const guide = (await heardByContext(game)).reduce((a, b) => (loudness(b) > loudness(a) ? b : a));
  const chimes = chimesIn(guide);
  t.diagnostic(`by ear ${flight.seconds.toFixed(1)} s, ${flight.columns} columns; then a climb; said "${words}"; ` +
               `${chimes} chimes heard`);
  assert.ok(count >= 2, `only ${count} columns flown through`);
  assert.ok(count >= flight.columns);
  assert.equal(chimes, count);
  assert.equal(words, SPOKEN.newBest(`${count} columns`));  // the first round's count is the first best
  assert.equal(await shown(game), SHOWN.newBest(count));
  assert.deepEqual(await game.audit(), []);
  assert.deepEqual(await game.errors(), []);
  await game.close();
});

test('the best: across "Fly again" and a reload, kept for each speed', async () => {
  const game = await openListening();
  const first = await flownRound(game);
  assert.ok(first.count > 0, 'no column flown through');
  const best = BEST(first.count);

  // "Fly again": a new count, the best said and shown before the round.
  await game.page.keyboard.press('Enter');
  await game.waitForStill();
  assert.equal(await shown(game), best);
  assert.equal(await said(game), SPOKEN.ready(best));
  assert.deepEqual(await game.audit(), []);
  await game.page.keyboard.press('Space');
  await game.waitForState('playing');
  assert.equal(await counted(game), 0);
  await game.crash();
  assert.equal(await said(game), SPOKEN.over('0 columns', best));
  assert.equal(await shown(game), SHOWN.over(0, first.count));

  // A reload keeps it.
  await game.page.reload();
  await game.waitForStill();
  assert.equal(await shown(game), best);
  assert.equal(await said(game), SPOKEN.ready(best));

  // At 90 % there is none yet; a round there sets its own.
  await setUp(game, 90);
  assert.equal(await shown(game), null);
  const slower = await flownRound(game);
  assert.ok(slower.count > 0, 'no column flown through at 90 %');
  assert.equal(slower.words, SPOKEN.newBest(`${slower.count} ${slower.count === 1 ? 'column' : 'columns'}`));
  await game.page.reload();
  await game.waitForStill();
  assert.equal(await shown(game), BEST(slower.count, 90));
  await setUp(game, 100);
  assert.equal(await shown(game), best);
  assert.deepEqual(await game.errors(), []);
  await game.close();
});

test('where the page may keep nothing, the best is the visit\'s: kept across "Fly again", gone with a reload', async () => {
  const game = await openListening({ initScripts: [cannotBeHeld] });
  const { count } = await flownRound(game);
  assert.ok(count > 0, 'no column flown through');
  await game.page.keyboard.press('Enter');
  await game.waitForStill();
  assert.equal(await shown(game), BEST(count));
  await game.page.reload();
  await game.waitForStill();
  assert.equal(await shown(game), null);
  assert.deepEqual(await game.errors(), []);
  await game.close();
});
