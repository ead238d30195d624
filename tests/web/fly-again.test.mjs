// "Fly again" starts a new run of the game in the same page, from the files
// already loaded: many rounds in a row leave nothing of the old runs behind,
// and a later run holds, loses its graphics and plays offline as the first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame } from '../../harness/web/chromium.mjs';
import { playground } from './fixture.mjs';
import { sleep, until } from '../../harness/web/processes.mjs';
import { EXTENTS_LINE, GO_ON_MESSAGE, LOST_MESSAGE, START_MESSAGE } from '../../harness/web/messages.mjs';

const ROUNDS = 30;
const SETTLED_ROUND = 3;  // the page's memory is measured from here: caches filled
const HELD_LOOKED_AT = 500;  // ms
// What a page may still grow by between the settled round and the last:
// V8's own bookkeeping (compiled code, feedback) levels off at about half a
// MiB, while every run left behind keeps its glue (over 100 KiB of heap),
// its canvas and its array buffers.
const HEAP_SLACK = 1024 * 1024;  // bytes
const BACKING_SLACK = 64 * 1024;  // bytes of array buffers
// The page's listeners, counted at the same moment of each round, move by
// up to a dozen with what the driver has hung on it; a run left behind adds
// its graphics library's score or more every round.
const LISTENER_SLACK = 12;
const LET_GO_WITHIN = 10000;  // ms
const LET_GO_EVERY = 250;  // ms

const ground = playground();

// Every WebGL context the page makes, held weakly: a context kept would
// keep its canvas, and the canvas its run.
function contextTap() {
  const made = [];
  window.__contexts = made;
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = original.apply(this, args);
    if (context && /webgl/.test(args[0]) && !made.some((ref) => ref.deref() === context)) {
      made.push(new WeakRef(context));
    }
    return context;
  };
}

const crash = (game) => game.crash();

// From the click to the next round's start message, on the page's clock.
async function flyAgain(game) {
  await game.page.evaluate((start) => {
    window.__again = undefined;
    const button = document.getElementById('fly-again');
    button.addEventListener('click', () => {
      const clicked = performance.now();
      const watch = new MutationObserver(() => {
        if (document.getElementById('message').textContent === start && !document.getElementById('message').hidden) {
          window.__again = performance.now() - clicked;
          watch.disconnect();
        }
      });
      watch.observe(document.getElementById('message'), { childList: true, characterData: true, subtree: true,
                                                          attributes: true });
    }, { once: true });
  }, START_MESSAGE);
  await game.page.click('#fly-again');
  await game.waitForStill();
  return game.evaluate(() => window.__again);
}

// The WebGL contexts the tap saw, each 'live', 'lost' or 'gone'.
function contextStates(game) {
  return game.evaluate(() => window.__contexts.map((ref) => {
    const context = ref.deref();
    if (!context) return 'gone';
    return context.isContextLost() ? 'lost' : 'live';
  }));
}

// The page as it stands once the run a click replaced has ended (its main
// returned and its context given back): that run's files and canvas may
// still be on their way out when the next one shows its start message.
async function measure(game, cdp) {
  await until(async () => (await contextStates(game)).slice(0, -1).every((it) => it !== 'live'),
              'the old runs to end');
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  const counters = await cdp.send('Memory.getDOMCounters');
  return { heap: heap.usedSize, backing: heap.backingStorageSize ?? 0, nodes: counters.nodes,
           listeners: counters.jsEventListeners };
}

// What is kept beyond the settled round's measure, or null.
function growth(settled, last) {
  if (last.heap > settled.heap + HEAP_SLACK) return `the JS heap grew from ${settled.heap} to ${last.heap} bytes`;
  if (last.backing > settled.backing + BACKING_SLACK) {
    return `array buffers grew from ${settled.backing} to ${last.backing} bytes`;
  }
  if (last.listeners > settled.listeners + LISTENER_SLACK) {
    return `event listeners piled up: ${settled.listeners} after round ${SETTLED_ROUND}, ${last.listeners} after round ${ROUNDS}`;
  }
  // Fewer at the end is no pile-up: the settled round's own measure is taken
  // as soon as the run it replaced gave its context back, and can still count
  // an element that run let go of (69, then 68, once on Debian 13).
  if (last.nodes > settled.nodes) return `page elements piled up: ${settled.nodes}, then ${last.nodes}`;
  return null;
}

// The last measure, taken until what the replaced run let go of has gone:
// its context is given back as its main returns, while the rest of its
// shutting down (its sound's closing, its memory becoming garbage) can come
// a little later on a busy machine (a whole run's 215 KB of array buffers
// and 14 listeners were still there once, in a run beside two busy
// processes). Whatever a run leaves behind for good never goes.
async function measureSettled(game, cdp, settled) {
  const deadline = performance.now() + LET_GO_WITHIN;
  let last = await measure(game, cdp);
  while (growth(settled, last) && performance.now() < deadline) {
    await sleep(LET_GO_EVERY);
    last = await measure(game, cdp);
  }
  return last;
}

test(`${ROUNDS} rounds in a row leave no memory, WebGL context, listener or page element of the old runs`, async () => {
  const game = await openGame(ground.browser, ground.site.url, { initScripts: [contextTap] });
  await game.waitForStill();
  const cdp = await game.page.context().newCDPSession(game.page);
  await cdp.send('HeapProfiler.enable');
  const times = [];
  let settled = null;
  for (let round = 1; round <= ROUNDS; ++round) {
    await crash(game);
    times.push(await flyAgain(game));
    if (round === SETTLED_ROUND) settled = await measure(game, cdp);
  }
  const last = await measureSettled(game, cdp, settled);
  const ms = [...times].sort((a, b) => a - b).map(Math.round);
  console.log(`fly again: click to start message ${ms[ms.length >> 1]} ms median, ${ms[0]} to ${ms.at(-1)} ms`);
  console.log(`after round ${SETTLED_ROUND}: ${JSON.stringify(settled)}; after round ${ROUNDS}: ${JSON.stringify(last)}`);
  assert.equal(growth(settled, last), null);
  // One context a run; all but the current one given back (lost) or gone.
  const contexts = await contextStates(game);
  assert.equal(contexts.length, ROUNDS + 1, 'one WebGL context a run');
  assert.deepEqual(contexts.slice(-1), ['live']);
  assert.ok(contexts.slice(0, -1).every((it) => it !== 'live'), `contexts still held: ${JSON.stringify(contexts)}`);
  assert.equal((await game.lines()).filter((line) => line === EXTENTS_LINE).length, ROUNDS + 1);
  // Chromium's words for contexts it had to lose ("Too many active WebGL
  // contexts", "WebGL: CONTEXT_LOST_WEBGL"); the sound's AudioContext is
  // no business of this count.
  assert.deepEqual((await game.console()).filter((m) => /WebGL/.test(m.text)).map((m) => m.text), []);
  assert.deepEqual(await game.errors(), []);
  await game.close();
});

test('a later run holds when put away, loses its graphics as the first, and starts offline', async () => {
  const game = await openGame(ground.browser, ground.site.url);
  await game.waitForStill();
  await crash(game);
  // No network from here: the new run starts from what the page has.
  await game.page.context().setOffline(true);
  await flyAgain(game);
  assert.equal(await game.page.evaluate(() => document.getElementById('canvas').width), 1280);
  // Put away mid-round (frozen, as a phone freezes a page in the back).
  await game.page.keyboard.press('Space');
  await game.evaluate(() => document.dispatchEvent(new Event('freeze')));
  assert.equal(await game.message(), GO_ON_MESSAGE);
  assert.equal(await game.state(), 'paused');
  assert.equal(await game.held(), true);
  const frames = await game.frames();
  await sleep(HELD_LOOKED_AT);
  assert.equal(await game.frames(), frames, 'frames went on while held');
  // Its graphics taken away: told as in the first run, "Fly again" mends it.
  await game.evaluate(() =>
    document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext());
  await game.waitForMessage(LOST_MESSAGE, 10000);
  await flyAgain(game);
  await game.page.keyboard.press('Space');
  await until(async () => await game.frames() > frames + 5, 'frames in the run after the lost graphics');
  assert.deepEqual(await game.errors(), []);
  await game.close();
});

// Each run's main, as the page tells of it: 'running' until it returns,
// then its status. At its last step of start-up, the run named by
// window.__loseAtStart ({ run, flyAgain }) loses its graphics and, if
// asked, the player's "Fly again" lands: on a slow phone the browser's word
// of the loss and that click can come while the run still starts, a moment
// a test's own click cannot be timed to hit. The page tells each step as it
// comes, so the tap acts inside it; the browser's own word of the loss
// comes in a later task, so the tap gives it at once.
function runTap() {
  window.__mains = [];
  window.__shares = [];
  addEventListener('skyhop:run', ({ detail }) => {
    if (!('starting' in detail)) {
      window.__mains[detail.run] = detail.error ? 'threw' : detail.status;
      return;
    }
    window.__mains[detail.run] ??= 'running';
    if (detail.run === 0) window.__shares.push(detail.starting);
    const lose = window.__loseAtStart;
    if (detail.run === lose?.run && detail.starting === Math.max(...window.__shares)) {
      const canvas = document.getElementById('canvas');
      canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext();
      canvas.dispatchEvent(new Event('webglcontextlost', { cancelable: true }));
      if (lose.flyAgain) document.getElementById('fly-again').click();
    }
  }, true);
}

// A round played, then "Fly again" to a run (1) that loses its graphics at
// its last step of start-up, and with it, if `flyAgain`, the next click.
async function runLosingItsGraphics(flyAgain) {
  const game = await openGame(ground.browser, ground.site.url, { initScripts: [runTap] });
  await game.waitForStill();
  await crash(game);
  await game.evaluate((click) => { window.__loseAtStart = { run: 1, flyAgain: click }; }, flyAgain);
  await game.page.click('#fly-again');
  return game;
}

// Run 1 returned 0 from main, and the run after it plays.
async function endedAndPlaysOn(game) {
  await until(async () => (await game.evaluate(() => window.__mains[1])) !== 'running',
              'the run that lost its graphics to return from main');
  await game.waitForStill();
  assert.deepEqual(await game.evaluate(() => window.__mains.slice(0, 2)), [0, 0]);
  const frames = await game.frames();
  await game.page.keyboard.press('Space');
  await until(async () => await game.frames() > frames + 5, 'frames in the run after the lost one');
  assert.equal(await game.state(), 'playing');
  assert.deepEqual(await game.errors(), []);
  await game.close();
}

test('a run that loses its graphics while it starts ends when "Fly again" comes before its first frame', async () => {
  const game = await runLosingItsGraphics(true);
  await until(async () => (await game.evaluate(() => window.__mains.length)) === 3, 'the run after the lost one');
  await endedAndPlaysOn(game);
});

// The still frame comes after the loss was told: the loss stays told, as
// the still frame's picture is of no use without the graphics.
test('a run that loses its graphics while it starts says so, and "Fly again" plays again', async () => {
  const game = await runLosingItsGraphics(false);
  await game.waitForState('failed');
  const stillFrameDrawn = async () => {
    const lines = await game.lines();
    return lines.filter((line) => line === EXTENTS_LINE).length === 2 &&
      lines.length > lines.lastIndexOf(EXTENTS_LINE) + 1;
  };
  await until(stillFrameDrawn, 'the still frame of the run that lost its graphics');
  await sleep(HELD_LOOKED_AT);
  assert.equal(await game.state(), 'failed');
  assert.equal(await game.message(), LOST_MESSAGE);
  assert.equal(await game.page.isVisible('#fly-again'), true);
  await game.page.click('#fly-again');
  await endedAndPlaysOn(game);
});

// A phone whose sound starts a moment after it is asked to (the first
// request on each audio context, and every one after it, waits that long).
// window.__onSoundAsked, if set, is called in a task of its own once the
// first request comes.
function slowSoundStart() {
  const wait = 500;  // ms, within the second a run's shutdown gives its sound
  window.__audioContexts = [];
  window.__resumes = { asked: 0, settled: 0 };
  const resume = AudioContext.prototype.resume;
  const asked = new WeakMap();
  AudioContext.prototype.resume = function () {
    if (!asked.has(this)) {
      if (window.__audioContexts.length === 0 && window.__onSoundAsked) setTimeout(window.__onSoundAsked);
      window.__audioContexts.push(this);
      asked.set(this, new Promise((resolve) => setTimeout(resolve, wait)));
    }
    ++window.__resumes.asked;
    const resumed = asked.get(this).then(() => resume.call(this));
    resumed.finally(() => ++window.__resumes.settled).catch(() => {});
    return resumed;
  };
}

// The sound starts at the first press; the graphics go and "Fly again"
// comes before it has started. Closing a sound refuses a start still waited
// for, and the sound library says so on the page: the run lets it start
// first.
test('a run whose sound is still starting when "Fly again" ends it closes its sound without errors', async () => {
  const game = await openGame(ground.browser, ground.site.url, { initScripts: [runTap, slowSoundStart] });
  await game.waitForStill();
  // The graphics go, and "Fly again" is clicked, as soon as the press has
  // asked for the sound: well within its half second of starting, however
  // late this test hears that the press was taken.
  await game.evaluate(() => {
    const canvas = document.getElementById('canvas');
    window.__soundWhenClicked = new Promise((resolve) => {
      canvas.addEventListener('webglcontextlost', () => setTimeout(() => {
        const sound = window.__audioContexts[0]?.state;
        document.getElementById('fly-again').click();
        resolve(sound);
      }), { once: true });
    });
    window.__onSoundAsked = () => canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext();
  });
  await game.page.keyboard.press('Space');
  const soundWhenClicked = await game.evaluate(() => window.__soundWhenClicked);
  assert.equal(soundWhenClicked, 'suspended', 'the sound had started before "Fly again"');
  await until(async () => (await game.evaluate(() => window.__mains[0])) !== 'running',
              'the run whose sound was starting to return from main');
  await game.waitForStill();
  assert.equal(await game.evaluate(() => window.__mains[0]), 0);
  // Every start asked for has come or been refused, and been told of.
  await until(() => game.evaluate(() => window.__resumes.settled === window.__resumes.asked),
              'the sound starts asked for to settle');
  await game.evaluate(() => new Promise((resolve) => setTimeout(resolve)));
  assert.deepEqual(await game.errors(), []);
  await game.close();
});
