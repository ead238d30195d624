// A tab really hidden mid-round: another tab brought to the front through
// the DevTools protocol, in a Chromium that Playwright does not drive (its
// pages would stay "visible"). The time away must be no time in the game.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchCdp } from './cdp.mjs';
import { sleep, until } from '../../harness/web/processes.mjs';
import { serve } from '../../harness/web/server.mjs';
import { freezeAfterFrames, tapFrames } from '../../harness/web/frames.mjs';
import { GO_ON_MESSAGE } from '../../harness/web/messages.mjs';
import { SITE } from '../../harness/web/paths.mjs';
import { aircraftRows, decodePng } from '../../harness/web/pictures.mjs';

const AWAY = 6000;  // ms
// A flap climbs for about 0.46 s (30 units/s against 65 units/s²); hidden
// after its top, going on can only fall, so any climb would be a flap.
const PAST_FLAP_TOP = 550;  // ms
// By the rules a second press that reaches the game 0.57 to 0.96 s into the
// round carries the aircraft past column 1 at 30 to 60 frames a second
// (0.57 to 0.87 s with frames of up to 0.125 s, 0.57 to 0.75 s up to 0.2 s).
// A press can only come later than it is sent, so it is sent at the
// window's start: a busy machine delivered it up to 0.3 s late here.
const SECOND_PRESS = 590;  // ms into the round
const GONE_ON_FRAMES = 3;  // frames run after going on before the picture is looked at
// A hidden tab's screenshot is the last picture Chromium composited, which
// can be one frame older than the last the game drew (a frame takes up to
// about 0.15 s in a slow root): past the top that is at most about 2.5 units
// of fall, 40 rows. The time away counted drops the aircraft out of the picture.
const HIDDEN_SHOT_LAG_ROWS = 40;
const SAME_ROW = 3;  // rows of difference in the same frame's picture
const SPACE = ['Space', ' ', 32];

let browser, site;
before(async () => {
  site = await serve(SITE);
  browser = await launchCdp();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

const meanRow = (png) => {
  const rows = aircraftRows(decodePng(png));
  return rows.length ? rows.reduce((a, b) => a + b) / rows.length : null;
};

test('a tab hidden mid-round holds the game and goes on where it stopped', async () => {
  // The tab to switch to is there first: hiding the game is then one
  // request, not a tab's opening, however slow the machine.
  const other = await browser.newTab('about:blank');
  const game = await browser.newTab(site.url);

  // Mid-round: just past a flap's top. Every round starts from the same
  // still frame: one press ends it about a second later, on column 1; a
  // second press in time carries the aircraft past column 1, to meet
  // column 2 about two seconds in. Hidden past that second flap's top,
  // going on leaves over half a second before the crash, whose shake would
  // move the picture.
  await game.waitForStill();
  assert.equal(await game.visibility(), 'visible');
  // The round's clock starts at its first frame, and a flap at the press's
  // arrival: both are timed in the page.
  await game.evaluate(tapFrames);
  await game.evaluate(() => {
    window.__pressesAt = [];
    window.addEventListener('keydown', (event) => {
      if (event.code === 'Space') window.__pressesAt.push(performance.now());
    }, true);
  });
  // Times in the page as times on this machine's clock, so that this
  // process keeps them: a page busy drawing answers a moment late. Both
  // clocks count on from their time origin, and never step as the wall
  // clock can.
  const now = () => performance.timeOrigin + performance.now();
  const onClock = (moment) => game.evaluate((name) => new Promise((resolve) => {
    const check = () => {
      const at = name === 'first frame' ? window.__frames.at[0] : window.__pressesAt[1];
      if (Number.isFinite(at)) resolve(performance.timeOrigin + at);
      else setTimeout(check, 5);
    };
    check();
  }), moment);
  await game.key(...SPACE);
  const roundStart = await onClock('first frame');
  await sleep(roundStart + SECOND_PRESS - now());
  await game.key(...SPACE);
  const secondPressAt = await onClock('second press');
  const secondPress = secondPressAt - roundStart;
  await sleep(secondPressAt + PAST_FLAP_TOP - now());

  await other.activate();
  assert.equal(await game.visibility(), 'hidden');
  const round = await game.evaluate(() => ({
    state: document.getElementById('stage').dataset.state,
    hiddenAt: performance.now() - window.__frames.at[0],
    gaps: window.__frames.at.slice(1).map((at, i) => Math.round(at - window.__frames.at[i])).join(' '),
  }));
  assert.equal(round.state, 'paused', `the round ended before it could be hidden, at ${Math.round(round.hiddenAt)} ms ` +
               `(second press at ${Math.round(secondPress)} ms; frame gaps ${round.gaps})`);
  // The page holds as the tab goes hidden, so from here on no frame may run;
  // frames logged before come in ahead of the answer above.
  assert.equal(await game.held(), true);
  const framesWhenHidden = await game.frames();
  const heldRow = meanRow(await game.screenshot());  // the last frame drawn, or the one before
  await sleep(AWAY);
  assert.equal(await game.frames(), framesWhenHidden, 'frames ran while the tab was hidden');

  await game.activate();
  assert.equal(await game.visibility(), 'visible');
  const backRow = meanRow(await game.screenshot());
  assert.ok(heldRow !== null && backRow !== null, `aircraft rows ${heldRow} and ${backRow}`);
  assert.ok(backRow - heldRow >= -SAME_ROW && backRow - heldRow <= HIDDEN_SHOT_LAG_ROWS,
            `the aircraft moved from row ${heldRow} to ${backRow}`);
  // Held on return, until the player is ready.
  assert.equal(await game.message(), GO_ON_MESSAGE);
  const framesWhenBack = await game.frames();
  await sleep(1000);
  assert.equal(await game.frames(), framesWhenBack, 'frames ran before the player went on');

  // Going on is no flap: the aircraft goes on from where it was, still in
  // the picture a few frames later. Without the hold, six seconds of fall
  // in one frame put it a thousand units below the picture. The page is
  // frozen (as a browser freezes it) at the third frame after going on, so
  // that the picture is that frame's however late the screenshot comes.
  await game.evaluate(tapFrames);
  await game.evaluate(freezeAfterFrames, GONE_ON_FRAMES);
  await game.evaluate(() => {
    window.__statesGoingOn = [];
    document.getElementById('stage').addEventListener('skyhop:state', ({ detail }) => {
      window.__statesGoingOn.push(detail.state);
    });
  });
  await game.key(...SPACE);
  await until(async () => await game.frames() >= framesWhenBack + GONE_ON_FRAMES && await game.held(),
              'the frames after going on, then the hold', 5000);
  const goneOnRow = meanRow(await game.screenshot());
  assert.ok(goneOnRow !== null, 'the aircraft left the picture at once when the game went on');
  assert.ok(goneOnRow > backRow - 10, `going on flapped: the aircraft rose from row ${backRow} to ${goneOnRow}`);
  assert.deepEqual(await game.evaluate(() => window.__statesGoingOn), ['playing', 'paused'],
                   'the page did not go on, or did not hold when frozen');

  // Gone on again, the round plays on to its end.
  await game.crash();
  assert.deepEqual(await game.errors(), []);
  await other.close();
  await game.close();
});
