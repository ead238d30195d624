// The page on an emulated phone, held upright and sideways: the picture as
// large as the screen allows at 16:9, messages and buttons big enough to
// read and hit, the count clear of them, full screen on offer between
// rounds, and a page that never scrolls or zooms under the player's
// fingers.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { playground } from './fixture.mjs';
import { PHONE, openGame } from '../../harness/web/chromium.mjs';
import { sleep } from '../../harness/web/processes.mjs';
import { START_MESSAGE } from '../../harness/web/messages.mjs';

const SMALLEST_TEXT = 16;  // CSS px
const SMALLEST_TARGET = 44;  // CSS px, a fingertip

const ground = playground();

// Where an element is, how large its text is, and whether its text fits.
const look = (game, selector) => game.page.locator(selector).evaluate((element) => {
  const box = element.getBoundingClientRect();
  const range = document.createRange();
  range.selectNodeContents(element);
  const text = range.getBoundingClientRect();
  return {
    box: [box.left, box.top, box.width, box.height],
    text: [text.left, text.top, text.right, text.bottom],
    fontSize: parseFloat(getComputedStyle(element).fontSize),
    shown: element.checkVisibility(),
  };
});

// Fingers down, moved in ten steps (step(i) gives every finger's place),
// and lifted, through the browser's own touch input.
async function fingers(cdp, step) {
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent',
                                          { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  await send('touchStart', step(0));
  for (let i = 1; i <= 10; ++i) {
    await send('touchMove', step(i));
    await sleep(16);
  }
  await send('touchEnd', []);
  await sleep(300);
}

const within = ([left, top, right, bottom], [x, y, width, height]) =>
  left >= x - 0.5 && top >= y - 0.5 && right <= x + width + 0.5 && bottom <= y + height + 0.5;

// The page's words that lie over the picture (its count, or the count and
// the best) against every control shown: whatever covers one, and what
// runs off the picture or does not fit its own box.
const covering = (game, selector) => game.page.evaluate((words) => {
  const element = document.querySelector(words);
  const box = element.getBoundingClientRect();
  const stage = document.getElementById('stage').getBoundingClientRect();
  const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  const covered = [...document.querySelectorAll('button')].filter((button) => button.checkVisibility() &&
    meets(box, button.getBoundingClientRect())).map((button) => button.id);
  const onPicture = box.left >= stage.left - 0.5 && box.right <= stage.right + 0.5 &&
    box.top >= stage.top - 0.5 && box.bottom <= stage.bottom + 0.5;
  return { shown: element.checkVisibility(), covered, onPicture, fits: element.scrollWidth <= element.clientWidth + 1 };
}, selector);

const orientations = [['upright', { width: 390, height: 844 }], ['sideways', { width: 844, height: 390 }]];

describe('on a phone', () => {
  for (const [name, viewport] of orientations) {
    test(`held ${name}: the largest 16:9 picture, readable messages and buttons`, async () => {
      const game = await openGame(ground.browser, ground.site.url, { ...PHONE, viewport });
      await game.waitForStill();
      const [x, y, width, height] = (await look(game, 'canvas')).box;
      assert.ok(Math.abs(width / height - 16 / 9) < 0.01, `the picture is ${width}x${height}`);
      assert.ok(Math.abs(width - viewport.width) < 0.5 || Math.abs(height - viewport.height) < 0.5,
                `the picture (${width}x${height}) touches neither pair of the screen's edges`);
      assert.ok(Math.abs(x + width / 2 - viewport.width / 2) < 0.5 && Math.abs(y + height / 2 - viewport.height / 2) < 50,
                'the picture is not in the middle');
      // The largest 16:9 picture this screen can hold.
      const widest = Math.min(viewport.width, viewport.height * 16 / 9);
      const most = (widest * widest * 9 / 16) / (viewport.width * viewport.height);
      const share = (width * height) / (viewport.width * viewport.height);
      assert.ok(share >= 0.99 * most, `the picture covers ${share.toFixed(3)} of the screen, of ${most.toFixed(3)}`);

      const start = await look(game, '#message');
      assert.equal(await game.message(), START_MESSAGE);
      assert.ok(start.fontSize >= SMALLEST_TEXT, `start message at ${start.fontSize} px`);
      assert.ok(within(start.text, [x, y, width, height]), 'the start message runs off the picture');

      // The corner's controls: full screen before the round, the sound's
      // switch, the audio guide and the speed always; a fingertip each, on
      // the screen.
      for (const control of ['#fullscreen', '#mute', '#guide', '#speed']) {
        const { shown, box: [left, top, wide, high] } = await look(game, control);
        assert.ok(shown, `no ${control} before the round`);
        assert.ok(wide >= SMALLEST_TARGET && high >= SMALLEST_TARGET, `${control} is ${wide}x${high}`);
        assert.ok(within([left, top, left + wide, top + high], [0, 0, viewport.width, viewport.height]), control);
      }

      await game.page.keyboard.press('Space');
      const [playing, controlShown, muteShown] = await game.page.evaluate(
        () => [document.getElementById('stage').dataset.state === 'playing',
              document.getElementById('fullscreen').checkVisibility(), document.getElementById('mute').checkVisibility()]);
      assert.ok(!(playing && controlShown), 'the full-screen control is up during play');
      assert.ok(muteShown, 'no sound switch during play');
      // The count in its corner, clear of every control.
      assert.deepEqual(await covering(game, '#count'), { shown: true, covered: [], onPicture: true, fits: true });
      // A pinch on the bar and a swipe move nothing: the page has nowhere to go.
      const cdp = await game.page.context().newCDPSession(game.page);
      const [middle, bar] = [viewport.width / 2, Math.max(y / 2, 10)];
      await fingers(cdp, (i) => [[middle - 15 - 10 * i, bar], [middle + 15 + 10 * i, bar]]);
      await fingers(cdp, (i) => [[middle, viewport.height - 20 - 25 * i]]);
      const moved = await game.page.evaluate(() => [scrollX, scrollY, visualViewport.scale]);
      assert.deepEqual(moved, [0, 0, 1]);

      await game.crash();
      // The count and the best, clear of every control, "Fly again" included.
      assert.deepEqual(await covering(game, '#result'), { shown: true, covered: [], onPicture: true, fits: true });
      const result = await look(game, '#result');
      assert.ok(result.fontSize >= SMALLEST_TEXT, `the count at ${result.fontSize} px`);
      const again = await look(game, '#fly-again');
      assert.ok(again.fontSize >= SMALLEST_TEXT, `"Fly again" at ${again.fontSize} px`);
      assert.ok(again.box[2] >= SMALLEST_TARGET && again.box[3] >= SMALLEST_TARGET, `"Fly again" is ${again.box}`);
      assert.ok(within(again.text, again.box), '"Fly again" does not fit its button');
      assert.ok(within([again.box[0], again.box[1], again.box[0] + again.box[2], again.box[1] + again.box[3]],
                       [x, y, width, height]), '"Fly again" is off the picture');
      assert.deepEqual(await game.errors(), []);
      await game.close();
    });
  }

  test('the full-screen control fills the screen, and a second press leaves it; it is no flap', async () => {
    const game = await openGame(ground.browser, ground.site.url, { ...PHONE, viewport: { width: 844, height: 390 } });
    await game.waitForStill();
    await game.page.click('#fullscreen');
    await game.page.waitForFunction(() => document.fullscreenElement === document.documentElement);
    assert.equal(await game.message(), START_MESSAGE, 'the press started the round');
    await sleep(300);
    assert.equal(await game.frames(), 1, 'frames ran after the full-screen press');
    await game.page.click('#fullscreen');
    await game.page.waitForFunction(() => document.fullscreenElement === null);
    assert.deepEqual(await game.errors(), []);
    await game.close();
  });
});
