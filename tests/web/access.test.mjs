// Every player in the browser: what the page says to a screen reader, read
// back from Chromium's accessibility tree; what axe-core finds in each of
// the page's states; the whole loop by keyboard alone; sound off and on;
// the player's own pause; and a still camera for players whose system asks
// for reduced motion. All of it the page's: the desktop game has none.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame } from '../../harness/web/chromium.mjs';
import { AUDIO_TAP, playground } from './fixture.mjs';
import { sleep, until } from '../../harness/web/processes.mjs';
import { serve } from '../../harness/web/server.mjs';
import { tapFrames } from '../../harness/web/frames.mjs';
import { CANVAS_NAME, GO_ON_MESSAGE, MISSING, SPOKEN, START_MESSAGE } from '../../harness/web/messages.mjs';
import { SITE } from '../../harness/web/paths.mjs';
import { isLetter, share, towerRuns } from '../../harness/web/pictures.mjs';
import { MATCH_RATE, bestMatch, heard, jumpsBetween, recordedSoFar, resample, soundAt } from './sounds.mjs';

const SLOW_HOST = 60e3;  // bytes a second: loading lasts several seconds
const AFTER_PRESS = 1000;  // ms listened to after a press
const HELD_LOOKED_AT = 500;  // ms
// What a screen reader must hear in each state, whatever the words: what
// the page shows there, and the keys that act there.
const TELLS = {
  ready: [START_MESSAGE, /\bP\b/, /\bM\b/, /\bG\b/, /\bS\b/],
  playing: [/\w/],
  paused: [GO_ON_MESSAGE],
  muted: [/sound off/i],
  over: [/fly again/i, /\bEnter\b/],
};
const tells = (state, said) =>
  TELLS[state].every((heard) => (typeof heard === 'string' ? said.includes(heard) : heard.test(said)));
const MISSING_DATA = MISSING('skyhop.data', '404 Not Found');
const LOADED_WITHIN = 60000;  // ms, from the slow host

const ground = playground();

// The page's live regions and the game's canvas, as Chromium's accessibility
// tree gives them to a screen reader: { regions: [{ role, live, text }],
// canvas: { role, name } }.
async function accessibilityTree(game) {
  const cdp = await game.page.context().newCDPSession(game.page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const text = (node) => (node.role?.value === 'StaticText' ? node.name?.value ?? '' :
    (node.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(text).join(''));
  const property = (node, name) => node.properties?.find((p) => p.name === name)?.value?.value;
  // A region's own node, not the nodes within it, which carry its liveness.
  const live = (node) => !node.ignored && ['polite', 'assertive'].includes(property(node, 'live'));
  const regions = nodes.filter((node) => live(node) && !(node.parentId && live(byId.get(node.parentId))))
    .map((node) => ({ role: node.role?.value, live: property(node, 'live'), text: text(node) }));
  const canvas = nodes.find((node) => node.role?.value === 'application');
  return { regions, canvas: canvas && { role: canvas.role.value, name: canvas.name?.value } };
}

// What the one polite live region says now.
async function spoken(game) {
  const { regions } = await accessibilityTree(game);
  assert.equal(regions.length, 1, `live regions: ${JSON.stringify(regions)}`);
  assert.deepEqual([regions[0].role, regions[0].live], ['status', 'polite']);
  return regions[0].text;
}

const press = (game, key) => game.page.keyboard.press(key);

// Keys pressed one after another as quickly as fingers can, each sent to
// the browser without waiting until the page has taken the one before (as
// Playwright's presses wait): on a busy machine the page takes each key a
// frame or more late, and the round of one flap lasts about a second.
const KEYS = {
  Space: { key: ' ', code: 'Space', windowsVirtualKeyCode: 32, text: ' ' },
  KeyP: { key: 'p', code: 'KeyP', windowsVirtualKeyCode: 80, text: 'p' },
  KeyM: { key: 'm', code: 'KeyM', windowsVirtualKeyCode: 77, text: 'm' },
  Escape: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
};
async function pressInTurn(game, ...names) {
  const cdp = await game.page.context().newCDPSession(game.page);
  const events = names.flatMap((name) => {
    const { text, ...key } = KEYS[name];
    return [{ type: text ? 'keyDown' : 'rawKeyDown', text, ...key }, { type: 'keyUp', ...key }];
  });
  await Promise.all(events.map((event) => cdp.send('Input.dispatchKeyEvent', event)));
  await cdp.detach();
}
const crash = (game) => game.crash();

describe('to a screen reader', () => {
  test('one polite live region tells each state, loading in quarters; the canvas has a name', async () => {
    const host = await serve(SITE, { slow: SLOW_HOST });
    const game = await openGame(ground.browser, host.url, { waitUntil: 'domcontentloaded' });
    // All that is told until the game is ready.
    const loading = new Set();
    await until(async () => {
      const said = await spoken(game);
      if (tells('ready', said)) return true;
      loading.add(said);
      return false;
    }, 'the game ready', LOADED_WITHIN);
    for (const said of loading) assert.match(said, SPOKEN.loading);
    assert.ok(loading.size >= 2, `loading told ${JSON.stringify([...loading])}`);
    await game.waitForStill();
    const { canvas } = await accessibilityTree(game);
    assert.deepEqual(canvas, { role: 'application',
                               name: CANVAS_NAME });
    const seen = [['ready', await spoken(game)]];
    await press(game, 'Space');
    await game.waitForState('playing');
    seen.push(['playing', await spoken(game)]);
    await press(game, 'KeyP');
    await game.waitForState('paused');
    seen.push(['paused', await spoken(game)]);
    await press(game, 'KeyM');
    await until(async () => tells('muted', await spoken(game)), 'the sound off told');
    seen.push(['muted', await spoken(game)]);
    await press(game, 'Space');  // goes on, and left alone it crashes
    await crash(game);
    seen.push(['over', await spoken(game)]);
    for (const [state, said] of seen) assert.ok(tells(state, said), `${state} told as "${said}"`);
    assert.equal(new Set(seen.map(([, said]) => said)).size, seen.length, `a state told as another: ${JSON.stringify(seen)}`);
    console.log(`told: ${JSON.stringify([...loading, ...seen.map(([, said]) => said)])}`);
    assert.deepEqual(await game.errors(), []);
    await game.close();
    await host.close();
  });

  test('a failure is told as the page shows it', async () => {
    const host = await serve(SITE, { hide: ['skyhop.data'] });
    const game = await openGame(ground.browser, host.url);
    await game.waitForState('failed');
    assert.equal(await spoken(game), MISSING_DATA);
    await game.close();
    await host.close();
  });
});

// axe-core in each state of the page: loading (from a slow host), ready,
// playing, held (the player's pause), over, and failed (a file lost).
describe('axe-core', () => {
  test('finds nothing wrong in any state of the page', async () => {
    const found = {};
    const slow = await serve(SITE, { slow: SLOW_HOST });
    let game = await openGame(ground.browser, slow.url, { waitUntil: 'domcontentloaded' });
    await game.waitForState('loading');
    found.loading = await game.audit();
    await game.close();
    await slow.close();

    game = await openGame(ground.browser, ground.site.url);
    await game.waitForStill();
    found.ready = await game.audit();
    // Held at once, and audited so: the round of one press lasts a second,
    // and an audit can take that long on a busy machine.
    await press(game, 'Space');
    await press(game, 'KeyP');
    await game.waitForState('paused');
    found.held = await game.audit();
    await press(game, 'KeyP');
    await game.waitForState('playing');
    found.playing = await game.audit();
    await crash(game);
    found.over = await game.audit();
    await game.close();

    const lost = await serve(SITE, { hide: ['skyhop.data'] });
    game = await openGame(ground.browser, lost.url);
    await game.waitForState('failed');
    found.failed = await game.audit();
    await game.close();
    await lost.close();
    console.log(`axe-core in Chromium: ${JSON.stringify(found)}`);
    assert.deepEqual(found, { loading: [], ready: [], playing: [], held: [], over: [], failed: [] });
  });
});

describe('by keyboard alone', () => {
  const focused = (game) => game.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    return { id: element.id, ring: element.matches(':focus-visible') && style.outlineStyle === 'solid' &&
             parseFloat(style.outlineWidth) >= 2 };
  });
  // Tab until `id` has the focus.
  async function tabTo(game, id) {
    for (let tabs = 0; tabs < 8 && (await focused(game)).id !== id; ++tabs) await press(game, 'Tab');
    assert.deepEqual(await focused(game), { id, ring: true });
  }

  test('start, guide, speed, full screen, pause, go on, mute, fly again: every control named, with a ring', async () => {
    const game = await openGame(ground.browser, ground.site.url);
    await game.waitForStill();
    const unnamed = await game.evaluate(() => [...document.querySelectorAll('button')]
      .filter((button) => !(button.getAttribute('aria-label') || button.textContent.trim())).map((b) => b.id));
    assert.deepEqual(unnamed, []);
    // The audio guide and the speed from their buttons.
    await tabTo(game, 'guide');
    await press(game, 'Enter');
    await tabTo(game, 'speed');
    await press(game, 'Enter');
    assert.deepEqual(await game.evaluate(() => [document.getElementById('guide').getAttribute('aria-pressed'),
      document.getElementById('speed').textContent, document.getElementById('announce').textContent]),
    ['true', SPOKEN.speed(90), SPOKEN.speed(90)]);
    // Full screen, and back, from its button.
    await tabTo(game, 'fullscreen');
    await press(game, 'Enter');
    await game.page.waitForFunction(() => document.fullscreenElement !== null);
    await tabTo(game, 'fullscreen');
    await press(game, 'Enter');
    await game.page.waitForFunction(() => document.fullscreenElement === null);
    // The round: space starts it, P holds it, space goes on, M mutes.
    await pressInTurn(game, 'Space', 'KeyP');
    await game.waitForState('paused');
    assert.equal(await game.held(), true);
    await pressInTurn(game, 'Space', 'KeyM');
    assert.equal(await game.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed')), 'true');
    // Over, which only a round gone on reaches: "Fly again" has the focus,
    // with its ring; Enter flies again.
    await crash(game);
    assert.deepEqual(await focused(game), { id: 'fly-again', ring: true });
    await press(game, 'Enter');
    await game.waitForStill();
    assert.equal((await focused(game)).id, 'canvas', 'the focus did not go back to the game');
    await press(game, 'Space');
    assert.equal(await game.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed')), 'true',
                 'the sound came back on with the new round');
    await crash(game);  // the new round was on
    assert.deepEqual(await game.errors(), []);
    await game.close();
  });

  test('space on "Fly again" still flaps: a player flapping at the crash flies on, Enter flies again', async () => {
    const game = await openGame(ground.browser, ground.site.url, { initScripts: [AUDIO_TAP] });
    await game.waitForStill();
    await press(game, 'Space');
    await crash(game);
    assert.equal((await focused(game)).id, 'fly-again');
    await game.settle();  // the jumps play alone
    const marks = [await recordedSoFar(game)];
    await press(game, 'Space');
    await sleep(AFTER_PRESS);
    marks.push(await recordedSoFar(game));
    assert.deepEqual(jumpsBetween(await heard(game), marks), [1]);
    assert.equal(await game.state(), 'over', 'space flew again');
    await game.close();
  });
});

describe('sound off and on', () => {
  test('M mutes every sound at once and back; muted, the sound still starts; kept across rounds and reloads',
       async () => {
         const game = await openGame(ground.browser, ground.site.url, { initScripts: [AUDIO_TAP] });
         await game.waitForStill();
         const muteButton = () => game.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed'));
         // Muted before the first press: the sound starts with it all the same.
         await press(game, 'KeyM');
         assert.equal(await muteButton(), 'true');
         await press(game, 'Space');
         await crash(game);
         await game.settle();  // the jumps play alone
         const marks = [await recordedSoFar(game)];
         for (const key of [null, 'KeyM']) {  // a flap muted, then one after M again
           if (key) await press(game, key);
           await press(game, 'Space');
           await sleep(AFTER_PRESS);
           marks.push(await recordedSoFar(game));
         }
         const recording = await heard(game);
         assert.ok(recording.samples.length > recording.rate, 'the sound did not start muted');
         assert.deepEqual(jumpsBetween(recording, marks), [0, 1], 'jumps heard muted, then after M');
         assert.equal(await muteButton(), 'false');
         // Muted again: the next round and the next visit stay muted.
         await game.page.click('#mute');
         await game.page.click('#fly-again');
         await game.waitForStill();
         assert.equal(await muteButton(), 'true');
         await game.page.reload();
         await game.waitForStill();
         assert.equal(await muteButton(), 'true');
         assert.ok(tells('ready', await spoken(game)));
         assert.deepEqual(await game.errors(), []);
         await game.close();
       });
});

describe('the player\'s pause', () => {
  test('P and Escape hold the game as a hidden page is held; any press goes on, and is no flap', async () => {
    const game = await openGame(ground.browser, ground.site.url, { initScripts: [AUDIO_TAP] });
    await game.waitForStill();
    const heldAsHidden = async (key) => {
      await game.waitForState('paused');
      assert.deepEqual([await game.held(), await game.message()], [true, GO_ON_MESSAGE], key);
      const frames = await game.frames();
      await sleep(HELD_LOOKED_AT);  // the first flap's jump plays out meanwhile
      assert.equal(await game.frames(), frames, `frames ran while paused by ${key}`);
    };
    await pressInTurn(game, 'Space', 'KeyP');  // the first flap, and the pause
    await heldAsHidden('P');
    // Gone on with space, then held with Escape: no jump heard in between.
    // A flap plays its jump at the press, whether or not a frame runs before
    // the hold.
    const from = await recordedSoFar(game);
    await pressInTurn(game, 'Space', 'Escape');
    await heldAsHidden('Escape');
    const recording = await heard(game);
    const goingOn = resample(recording.samples.slice(from), recording.rate, MATCH_RATE);
    assert.ok(bestMatch(goingOn, soundAt('jump.wav')).score < 0.3, 'going on flapped');
    await press(game, 'KeyP');  // P goes on too: the round plays on to its end
    await crash(game);
    assert.deepEqual(await game.errors(), []);
    await game.close();
  });
});

describe('reduced motion', () => {
  const LOOKS = 6;  // frames after the crash, looked at one at a time
  const SHAKE_SEEN = 4;  // px the shake moves the scene at the least, over those frames
  const STILL = 1;  // px: a scene at rest, but for rounding
  const TOP_ROW = 2;  // where towerRuns looks at the top

  // The game put away after each frame drawn once the round is over, and
  // brought back for the next (as a frozen page and its return are), so
  // each picture is a frame of its own, a fraction of a frame's game time
  // after the last however slowly a busy machine takes it: the shake,
  // which fades within a few seconds, is still strong in every one.
  const stepAfterTheCrash = async (game) => {
    await game.evaluate(tapFrames);
    await game.evaluate(() => {
      window.__holdAfterNextFrame = true;
      window.__frames.then = (state) => {
        if (state !== 'over' || !window.__holdAfterNextFrame) return;
        window.__holdAfterNextFrame = false;
        document.dispatchEvent(new Event('freeze'));
      };
    });
  };
  async function nextFrameHeld(game) {
    await game.evaluate(() => {
      window.__holdAfterNextFrame = true;
      dispatchEvent(new Event('pageshow'));
    });
    await until(() => game.held(), 'the next frame, held');
  }

  // The frames after the crash: the towers' edges inside the picture, in
  // its top row (the aircraft falls through the bottom one), and how far the
  // scene moved sideways across the frames (the towers stand still then, and
  // bob only up and down: only the shake moves them sideways); then the
  // game-over text. (The explosion is the same request in the same frame
  // whatever the shake's strength; how like it a browser's recording of the
  // round's mixed sounds is varied from 0.25 to 0.8 here either way, too
  // loose to tell one from the other.)
  async function afterTheCrash(game) {
    const looks = [];
    let picture = null;
    for (let look = 0; look < LOOKS; ++look) {
      await nextFrameHeld(game);
      picture = await game.picture();
      looks.push(towerRuns(picture).filter(([y]) => y === TOP_ROW).flatMap(([, x0, x1]) => [x0, x1])
        .filter((x) => x > 0 && x < picture.width));
    }
    const moved = Math.max(...looks.map((edges) => (edges.length === looks[0].length ?
      Math.max(...edges.map((x, i) => Math.abs(x - looks[0][i]))) : Infinity)));
    const letters = share(picture, isLetter);
    await game.close();
    return { edges: looks.map((edges) => edges[0]), moved, letters };
  }

  async function crashed({ reduce = false, reduceOnceCrashed = false } = {}) {
    const game = await openGame(ground.browser, ground.site.url,
                                { reducedMotion: reduce ? 'reduce' : 'no-preference' });
    await game.waitForStill();
    await stepAfterTheCrash(game);
    await press(game, 'Space');
    await crash(game);
    await until(() => game.held(), 'the first frame after the crash, held');
    if (reduceOnceCrashed) {
      // Followed live: mid-shake, once the page has heard of the change
      // (its own listener comes first).
      await game.evaluate(() => {
        matchMedia('(prefers-reduced-motion: reduce)').addEventListener('change', () => { window.__calmed = true; });
      });
      await game.page.emulateMedia({ reducedMotion: 'reduce' });
      await until(() => game.evaluate(() => window.__calmed === true), 'the change of setting');
    }
    return afterTheCrash(game);
  }

  test('the crash does not move the camera, followed live; the overlay as before', async () => {
    const shaken = await crashed();
    const still = await crashed({ reduce: true });
    const calmed = await crashed({ reduceOnceCrashed: true });
    console.log(`after the crash: shaken ${JSON.stringify(shaken)}, reduced motion ${JSON.stringify(still)}, ` +
                `reduced mid-shake ${JSON.stringify(calmed)}`);
    assert.ok(shaken.moved >= SHAKE_SEEN, `the shake did not move the scene: ${JSON.stringify(shaken)}`);
    for (const [how, seen] of [['with reduced motion', still], ['reduced mid-shake', calmed]]) {
      assert.ok(seen.moved <= STILL, `the scene moved ${how}: ${JSON.stringify(seen)}`);
      assert.equal(seen.letters, shaken.letters, `the game-over text ${how}`);
    }
  });
});
