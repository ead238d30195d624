// The game where game portals put it: the iframes they frame it with, and
// what a player gets in each, whatever the engine. The tab is the page
// facade over the game's frame (chromium.mjs's openEmbedded, an engine's
// embed), with pressKey(name), clickIn(), hostKeys() and hostScroll().
//
// Where it may play, a click inside starts the round, space climbs and
// never scrolls the portal's page, the round ends and "Fly again" (Enter,
// as the focus is on it) plays again, full screen is offered only where
// the frame allows it, and no page error comes. Until the frame has the
// focus, keys go to the portal's page and the game asks for a click or tap.
// Sandboxed without its own origin, it may not load its files: it says so,
// naming what the portal must allow, on the page and to screen readers.
import assert from 'node:assert/strict';
import { sleep, until } from '../../harness/web/processes.mjs';
import { INVITE_MESSAGE, SANDBOXED_MESSAGE, START_MESSAGE } from '../../harness/web/messages.mjs';

export const EMBEDDINGS = [
  { name: 'plainly', frame: 'allow="fullscreen; autoplay"', plays: true, fullscreen: true },
  { name: 'without full screen', frame: '', plays: true, fullscreen: false },
  { name: 'sandboxed with its own origin',
    frame: 'sandbox="allow-scripts allow-same-origin allow-pointer-lock" allow="fullscreen; autoplay"',
    plays: true, fullscreen: true },
  { name: 'sandboxed without its own origin', frame: 'sandbox="allow-scripts"', plays: false },
];

const NOTED_WITHIN = 15000;  // ms: a refused file is told at once, a script that never ran after 10 s
const READY_WITHIN = 30000;  // ms: a first visit compiles everything cold
const KEYS_LOOKED_AT = 500;  // ms

const fullscreenOffered = (game) => game.evaluate(() => !document.getElementById('fullscreen').hidden);
const spoken = (game) => game.evaluate(() => document.getElementById('announce').textContent);

export async function playEmbedded(game, { plays, fullscreen }) {
  if (!plays) {
    // WebKit runs none of the page's own scripts there (its policy's
    // 'self' matches nothing in a frame without an origin): the page's
    // script-free note says it. The others run the script, which says it.
    const noted = () => game.evaluate(() => {
      const note = document.getElementById('no-script');
      if (note === null || getComputedStyle(note).visibility !== 'visible') return false;
      const box = note.getBoundingClientRect();  // come up over the picture, not left below it
      return box.top >= 0 && box.bottom <= innerHeight && box.height > 0;
    });
    await until(async () => await game.state() === 'failed' || await noted(),
                'the page telling what the portal must allow', NOTED_WITHIN);
    if (await game.state() === 'failed') {
      assert.equal(await game.message(), SANDBOXED_MESSAGE);
      assert.equal(await spoken(game), SANDBOXED_MESSAGE);
    } else {
      const note = await game.evaluate(() => document.getElementById('no-script').textContent);
      assert.match(note, /allow-same-origin beside allow-scripts/);
    }
    return;
  }
  // WebKit's driver gives the frame the focus as it switches into it: the
  // page then asks for space as it does on its own.
  const focused = await game.evaluate(() => document.hasFocus());
  await game.waitForMessage(focused ? START_MESSAGE : INVITE_MESSAGE, READY_WITHIN);
  const hostKeys = focused ? [] : ['KeyA'];
  if (!focused) {
    // Keys before a click are the portal's: the game stays ready.
    await game.pressKey('KeyA');
    await sleep(KEYS_LOOKED_AT);
    assert.deepEqual(await game.hostKeys(), hostKeys);
    assert.equal(await game.state(), 'ready');
  }
  assert.equal(await fullscreenOffered(game), fullscreen, 'full screen offered');
  await game.clickIn();
  await game.waitForState('playing');
  await game.crash();  // space, in the frame now, climbs into a tower
  assert.deepEqual(await game.hostKeys(), hostKeys, 'space reached the portal\'s page');
  assert.equal(await game.hostScroll(), 0, 'the portal\'s page scrolled');
  assert.equal(await fullscreenOffered(game), fullscreen, 'full screen offered after the crash');
  await game.pressKey('Enter');
  await game.waitForState('ready', READY_WITHIN);
  const frames = await game.frames();
  await game.pressKey('Space');
  await until(async () => await game.frames() > frames + 3, 'frames in the next round');
  assert.deepEqual(await game.errors(), []);
}
