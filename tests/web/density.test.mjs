// The picture drawn at the screen's density: the canvas's drawing buffer as
// many device pixels as the picture covers (never under 1280x720, never over
// the picture at the screen's density, at most 2560x1440), with the whole
// scene in it, as on a scaled Wayland output; at a density of 1 the
// 1280x720 of old in any window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { playground } from './fixture.mjs';
import { openGame } from '../../harness/web/chromium.mjs';
import { aircraftRows, decodePng, towerRuns } from '../../harness/web/pictures.mjs';

const ground = playground();
// Where the aircraft and towers stand, as shares of the picture, may differ
// between densities by the rounding of a pixel or two of the smaller one.
const PLACE_TOLERANCE = 0.006;

// The canvas as the screen shows it, in device pixels.
async function devicePicture(game) {
  await game.hideMessage();
  return decodePng(await game.page.locator('canvas').screenshot({ scale: 'device' }));
}

// The aircraft's top row and the towers' edges, as shares of the picture.
function places(picture) {
  const rows = aircraftRows(picture, 1);
  assert.ok(rows.length > 0, 'no aircraft in the picture');
  return [rows[0] / picture.height,
          ...towerRuns(picture).flatMap(([, x0, x1]) => [x0 / picture.width, x1 / picture.width])];
}

const screens = [
  // name, page options, drawing buffer
  ['a desktop at density 1', { viewport: { width: 1280, height: 720 } }, [1280, 720]],
  ['a large window at density 1', { viewport: { width: 1920, height: 1080 } }, [1280, 720]],
  ['a desktop at density 2', { viewport: { width: 1280, height: 720 }, scale: 2 }, [2560, 1440]],
  ['a large window at density 2: capped', { viewport: { width: 1920, height: 1080 }, scale: 2 }, [2560, 1440]],
  ['a phone at 3 held sideways', { viewport: { width: 844, height: 390 }, scale: 3, touch: true, mobile: true },
   [2080, 1170]],
  ['a phone at 3 held upright: the picture small', { viewport: { width: 390, height: 844 }, scale: 3, touch: true,
                                                     mobile: true }, [1280, 720]],
];

test('the drawing buffer fits the screen, with the whole scene in it', async () => {
  let reference = null;
  for (const [name, options, buffer] of screens) {
    const game = await openGame(ground.browser, ground.site.url, options);
    await game.waitForStill();
    assert.deepEqual(await game.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]),
                     buffer, name);
    const picture = await devicePicture(game);
    const found = places(picture);
    reference ??= found;
    assert.equal(found.length, reference.length, `${name}: ${JSON.stringify([found, reference])}`);
    found.forEach((share, i) => assert.ok(Math.abs(share - reference[i]) <= PLACE_TOLERANCE,
                                          `${name}: ${JSON.stringify([found, reference])}`));
    assert.deepEqual(await game.errors(), []);
    await game.close();
  }
});

test('turned while held the picture stays; the buffer follows once frames run', async () => {
  const game = await openGame(ground.browser, ground.site.url,
                              { viewport: { width: 844, height: 390 }, scale: 3, touch: true, mobile: true });
  await game.waitForStill();
  await game.page.setViewportSize({ width: 390, height: 844 });
  await game.page.waitForFunction((fit) =>
    Math.abs(parseFloat(document.getElementById('canvas').style.getPropertyValue('--fit')) - fit) < 1e-3,
                                   390 / 1280);
  const buffer = () => game.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(await buffer(), [2080, 1170],
                   'the buffer changed under the still frame');
  places(await devicePicture(game));  // the still frame is still there
  await game.page.touchscreen.tap(195, 422);
  await game.page.waitForFunction(() => document.getElementById('canvas').width === 1280);
  assert.deepEqual(await buffer(), [1280, 720]);
  assert.deepEqual(await game.errors(), []);
  await game.close();
});
