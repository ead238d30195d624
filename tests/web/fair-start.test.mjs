// A fair start on every device: the page's start-up is no time in the game.
// Over fresh loads on a CPU slowed 1, 4 and 6 times and on a busy machine,
// the still frame is the same picture as on an idle machine at full speed,
// with no overlay; the round is on after the first press, and one press
// then nothing plays the round a desktop start plays: the aircraft climbs,
// falls, and meets the lower tower of column 1 about a second after the
// press (the unit test Round.OneFlapFromAStartAtHalfASecond... has it from
// the rules).
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { openGame } from '../../harness/web/chromium.mjs';
import { CONSOLE_TAP, playground } from './fixture.mjs';
import { busyLoops, sleep } from '../../harness/web/processes.mjs';
import { onePressRoundProblem } from '../../harness/web/flying.mjs';
import { START_MESSAGE } from '../../harness/web/messages.mjs';
import { aircraftRows, isLetter, share, towerRuns } from '../../harness/web/pictures.mjs';

// When the round of one press ends, after its first frame, by the rules:
// 0.95 to 1.0 s at a steady pace. The page sees it at the end of the frame
// that crosses it, which on a slowed CPU can come a frame later (a frame
// there takes up to about 0.25 s), and a long frame can overshoot a little
// early; a long frame can also step past column 1, or make the aircraft
// meet it earlier still (onePressRoundProblem).
const ONE_PRESS_CRASH = [850, 1400];  // ms
const STILL_ON_AT = 400;  // ms after the press: the aircraft is still climbing
const CRASH_WITHIN = 8000;  // ms
const SHAKE_SETTLES = 3000;  // ms, until the shake is down to a pixel or two
const STANDING_TOLERANCE = 70;  // px: how far one more frame's scroll moves a column on a slowed CPU

const ground = playground();

// The still frame, as the player sees it (the start message taken away),
// and the round one press plays, on a fresh page.
async function oneLoad(options) {
  const game = await openGame(ground.browser, ground.site.url, { ...options, initScripts: [CONSOLE_TAP] });
  try {
    await game.waitForStill();
    const frames = await game.frames();
    const message = await game.message();
    await game.hideMessage();
    const still = await game.picture();
    // When the press and the end of the round happen, on the page's clock.
    await game.evaluate(() => {
      addEventListener('keydown', (event) => { window.__pressedAt ??= event.timeStamp; }, true);
    });
    await game.markRoundOver();
    await game.page.keyboard.press('Space');
    await game.waitForState('over', CRASH_WITHIN);
    const [pressedAt, overAt, frameTimes] =
      [await game.evaluate(() => window.__pressedAt), await game.roundOverAt(), await game.frameTimes()];
    const crashAfter = overAt - pressedAt;
    const roundFrames = frameTimes.filter((at) => at > pressedAt);
    const roundProblem = onePressRoundProblem(roundFrames, overAt, ONE_PRESS_CRASH);
    const onColumn1 = overAt - roundFrames[0] <= ONE_PRESS_CRASH[1];
    await sleep(SHAKE_SETTLES);
    // Held first (the page frozen, as a browser freezes it): a picture of
    // a page that draws no more comes at once, where one of a page drawing
    // on a CPU 6 times slower beside busy processes took over 30 s.
    await game.evaluate(() => document.dispatchEvent(new Event('freeze')));
    const standing = towerRuns(await game.picture());
    return {
      frames, message, crashAfter, roundProblem, onColumn1, standing,
      digest: createHash('sha256').update(still.data).digest('hex'),
      aircraft: aircraftRows(still, 1),
      towers: towerRuns(still),
      letters: share(still, isLetter),
      errors: await game.errors(),
    };
  } finally {
    await game.close();
  }
}

const span = (rows) => rows.length ? [rows[0], rows[rows.length - 1]] : null;

describe('a fair start', () => {
  let reference;
  before(async () => {
    reference = await oneLoad({});
  });

  const conditions = [
    ['at full speed', 3, {}, false],
    ['on a CPU 4 times slower', 2, { cpu: 4 }, false],
    ['on a CPU 6 times slower', 2, { cpu: 6 }, false],
    ['on a machine kept busy by two spinning processes', 2, {}, true],
  ];
  for (const [name, loads, options, busy] of conditions) {
    test(`${name}: the same still frame on every fresh load, and one press plays the desktop's round`, async (t) => {
      const stopBusy = busy ? busyLoops(2) : null;
      try {
        for (let load = 1; load <= loads; ++load) {
          const seen = await oneLoad(options);
          t.diagnostic(`load ${load}: aircraft rows ${span(seen.aircraft)}, towers ${JSON.stringify(seen.towers)}, ` +
                       `round over ${Math.round(seen.crashAfter)} ms after the press`);
          // One frame, under the start message, with nothing over it.
          assert.equal(seen.frames, 1);
          assert.equal(seen.message, START_MESSAGE);
          assert.equal(seen.letters, 0, 'the game-over text is up before any press');
          assert.deepEqual(seen.errors, []);
          // The same picture as the idle machine's: the aircraft at its start
          // height, the columns where a desktop start puts them.
          assert.deepEqual(span(seen.aircraft), span(reference.aircraft), 'the aircraft stands elsewhere');
          assert.deepEqual(seen.towers, reference.towers, 'the columns stand elsewhere');
          assert.equal(seen.digest, reference.digest, 'the still frame differs from the idle machine\'s');
          // The round is on after the press, and ends as the rules say. Both
          // on the page's clock: on a busy machine this test's own timers
          // can wake a second late.
          assert.ok(seen.crashAfter >= STILL_ON_AT, `the round ended within ${STILL_ON_AT} ms of the press`);
          assert.equal(seen.roundProblem, null);
          // On the same tower: the columns stand where they stood on the idle
          // machine (unless a long frame stepped past it).
          if (seen.onColumn1) {
            assert.equal(seen.standing.length, reference.standing.length, JSON.stringify([seen.standing, reference.standing]));
            seen.standing.forEach(([y, x0, x1], i) => {
              const [ry, rx0, rx1] = reference.standing[i];
              assert.ok(y === ry && Math.abs(x0 - rx0) <= STANDING_TOLERANCE && Math.abs(x1 - rx1) <= STANDING_TOLERANCE,
                        `the towers stand at ${JSON.stringify(seen.standing)}, not ${JSON.stringify(reference.standing)}`);
            });
          }
        }
      } finally {
        await stopBusy?.();
      }
    });
  }
});
