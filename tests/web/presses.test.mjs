// One press is one flap, told by what the player hears: each flap plays the
// jump once, so the jumps in the recording after a press count its flaps.
// On an emulated phone held upright, where the picture is a strip with
// black bars above and below it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { AUDIO_TAP, playground } from './fixture.mjs';
import { PHONE, openGame } from '../../harness/web/chromium.mjs';
import { sleep } from '../../harness/web/processes.mjs';
import { heard, jumpsBetween, recordedSoFar } from './sounds.mjs';

const AFTER_PRESS = 1000;  // ms listened to after each press
const HELD = 250;  // ms a finger or button stays down: a tap, not a long press

const ground = playground();

// A finger down for a while, then up, through the browser's own touch input
// (Playwright's tap lifts it at once).
async function touch(cdp, x, y, ms) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

test('each press flaps once: a tap anywhere, the primary button, the space bar; other buttons never', async () => {
  const game = await openGame(ground.browser, ground.site.url, { ...PHONE, initScripts: [AUDIO_TAP] });
  const cdp = await game.page.context().newCDPSession(game.page);
  await game.waitForStill();
  const box = await game.page.locator('canvas').boundingBox();
  const inPicture = [box.x + box.width / 2, box.y + box.height * 0.3];
  const onBar = [box.x + box.width / 2, box.y / 2];
  assert.ok(box.y > 100, `no bar above the picture: it begins at ${box.y}`);
  const mouse = (button) => async ([x, y]) => {
    await game.page.mouse.move(x, y);
    await game.page.mouse.down({ button });
    await sleep(HELD);
    await game.page.mouse.up({ button });
  };
  const presses = [
    ['a tap on the picture', ([x, y]) => touch(cdp, x, y, HELD), inPicture, 1],
    ['a tap on the bar above it', ([x, y]) => touch(cdp, x, y, HELD), onBar, 1],
    ['a click', mouse('left'), inPicture, 1],
    ['a right click', mouse('right'), inPicture, 0],
    ['a middle click', mouse('middle'), inPicture, 0],
    ['the space bar held down', async () => {
      for (let i = 0; i < 5; ++i) await game.page.keyboard.down('Space');  // the key repeats
      await sleep(HELD);
      await game.page.keyboard.up('Space');
    }, null, 1],
  ];

  // After the crash the aircraft falls far below every tower: from then on
  // the jumps play alone, with no near-miss call or explosion over them.
  await game.crash();
  await game.settle();
  const marks = [];
  for (const [, press, where] of presses) {
    marks.push(await recordedSoFar(game));
    await press(where);
    await sleep(AFTER_PRESS);
  }
  marks.push(await recordedSoFar(game));
  const recording = await heard(game);
  await game.close();

  const counts = jumpsBetween(recording, marks);
  assert.deepEqual(presses.map(([name], i) => [name, counts[i]]), presses.map(([name, , , flaps]) => [name, flaps]));
});
