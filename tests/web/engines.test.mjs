// The page in the other browser engines, beside Chromium: Debian's default
// browser, Firefox ESR, and WebKit (every iPhone browser is WebKit) as
// WebKitGTK's MiniBrowser, each in a real window under Xvfb with Mesa's
// llvmpipe. The page's main paths in each; what an engine's driver cannot
// show is said in the README's table, not skipped here.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { launch, openGame } from '../../harness/web/chromium.mjs';
import { launchEngine, tappedSite } from './engines.mjs';
import { sleep, until } from '../../harness/web/processes.mjs';
import { EMBEDDINGS, playEmbedded } from './portal.mjs';
import { portal, serve } from '../../harness/web/server.mjs';
import { onePressRoundProblem } from '../../harness/web/flying.mjs';
import { BEST, COLUMNS, EXTENTS_LINE, GO_ON_MESSAGE, SHOWN, SPOKEN } from '../../harness/web/messages.mjs';
import { SITE } from '../../harness/web/paths.mjs';
import { aircraftRows, isLetter, share, towerRuns } from '../../harness/web/pictures.mjs';
import { bestMatch, heard, jumpsBetween, recordedSoFar, soundAt, stretches } from './sounds.mjs';

const LOAD_WITHIN = 30000;  // ms, a first visit compiling everything cold
const CRASH_WITHIN = 8000;  // ms
const AFTER_PRESS = 1000;  // ms listened to after each press
const HELD = 250;  // ms a button stays down
const BELOW_EVERY_TOWER = 4000;  // ms after a flap, with room to spare
const SAME_PLACE = 2;  // px: the engines' rasterisers may round an edge apart
const AWAY = 4000;  // ms hidden
const SLOW_HOST = 60e3;  // bytes a second: loading lasts several seconds
// The round of one press, by the rules 0.95 to 1.0 s of game time at a
// steady pace, as the page's clock sees it in engines whose frames here
// take up to a few tenths: the frame that finds the crash can come late,
// and long frames fly a lower arc that meets the tower early. Told apart
// from a round without its first flap (0.43 to 0.6 s) and from one that
// counts the time away (over in the first frame back); or on column 2,
// where a long frame stepped past column 1 (onePressRoundProblem). The
// fair-start test measures the round closely in Chromium.
const ONE_PRESS_ROUND = [700, 1400];  // ms

const GUIDE_HEARD_WITHIN = 3000;  // ms: a round of one press at half speed lasts about 2 s
// The loudest stretch of a recording (the recorder's chunks of 4096) and
// its pitch by zero crossings: a steady tone's, or null where nothing is
// that loud. The guide's tone, whole, is about 0.12; a stretch where it
// only comes in is far less, and its crossings too few.
const AUDIBLE = 0.05;  // RMS
function toneOf(samples, rate) {
  const CHUNK = 4096;
  let best = null;
  for (let start = 0; start + CHUNK <= samples.length; start += CHUNK) {
    const chunk = samples.slice(start, start + CHUNK);
    const rms = Math.sqrt(chunk.reduce((sum, x) => sum + x * x, 0) / CHUNK);
    let crossings = 0;
    for (let i = 1; i < CHUNK; ++i) if ((chunk[i - 1] < 0) !== (chunk[i] < 0)) crossings += 1;
    if (rms > AUDIBLE && (!best || rms > best.rms)) best = { rms, hz: crossings / 2 / (CHUNK / rate) };
  }
  return best;
}

const NAMES = { firefox: 'Firefox ESR', webkit: 'WebKitGTK (MiniBrowser)' };
// WebKitGTK's driver turns touch actions into mouse presses: a desktop
// WebKitGTK has no touch events.
const TAPS = { firefox: true, webkit: false };

// Chromium's still frame, the one every engine must show.
let chromiumStill;
let tapped;
before(async () => {
  tapped = tappedSite();
  const [browser, host] = [await launch(), await serve(SITE)];
  try {
    const game = await openGame(browser, host.url);
    await game.waitForStill();
    await game.hideMessage();
    const still = await game.picture();
    chromiumStill = { aircraft: aircraftRows(still, 1), towers: towerRuns(still) };
  } finally {
    await browser.close();
    await host.close();
  }
});
after(() => tapped?.remove());

const ends = (rows) => [rows[0], rows[rows.length - 1]];
const meanRow = (picture) => {
  const rows = aircraftRows(picture);
  return rows.length ? rows.reduce((a, b) => a + b) / rows.length : null;
};

for (const name of Object.keys(NAMES)) {
  describe(`in ${NAMES[name]}`, () => {
    let engine, site;
    before(async () => {
      site = await serve(tapped.root);
      engine = await launchEngine(name);
    });
    after(async () => {
      await engine?.close();
      await site?.close();
    });

    // A fresh visit, shown once the start message is up.
    async function visit(url = site.url) {
      const tab = await engine.open(url);
      await tab.waitForStill(LOAD_WITHIN);
      return tab;
    }
    // A failure that says where the page stood and what input it got: a
    // driver's press can go astray on a busy machine.
    const described = (tab) => async (error) => {
      const [state, held, visibility, frames, events] = [await tab.state(), await tab.held(), await tab.visibility(),
        await tab.frames(), await tab.evaluate(() => window.__events.slice(-12))];
      throw new Error(`${error.message}: the page ${state}, held ${held}, ${visibility}, ${frames} frames; ` +
                      `its last input ${JSON.stringify(events.map((e) => `${e.type} ${Math.round(e.at)}`))}`);
    };
    // The round of one press, where it is the subject, read with its frame times.
    const waitForCrash = (tab) => tab.waitForState('over', CRASH_WITHIN).catch(described(tab));
    // The certain crash (page.mjs), elsewhere.
    const crash = (tab) => tab.crash().catch(described(tab));

    test('loads on WebGL 2 without page errors and holds the still frame Chromium holds', async () => {
      const tab = await visit();
      try {
        assert.equal(await tab.evaluate(() =>
          document.getElementById('canvas').getContext('webgl2') instanceof WebGL2RenderingContext), true);
        await sleep(1000);
        assert.deepEqual(await tab.lines(), [EXTENTS_LINE, '0']);
        assert.deepEqual(await tab.errors(), []);
        await tab.hideMessage();
        const still = await tab.picture();
        assert.equal(share(still, isLetter), 0, 'the game-over text is up before any press');
        const [aircraft, towers] = [aircraftRows(still, 1), towerRuns(still)];
        assert.ok(aircraft.length > 10, 'no aircraft in the middle');
        ends(aircraft).forEach((row, i) =>
          assert.ok(Math.abs(row - ends(chromiumStill.aircraft)[i]) <= SAME_PLACE,
                    `the aircraft spans rows ${ends(aircraft)}, in Chromium ${ends(chromiumStill.aircraft)}`));
        assert.equal(towers.length, chromiumStill.towers.length, JSON.stringify([towers, chromiumStill.towers]));
        towers.forEach((run, i) => run.forEach((value, j) =>
          assert.ok(Math.abs(value - chromiumStill.towers[i][j]) <= SAME_PLACE,
                    `towers at ${JSON.stringify(towers)}, in Chromium ${JSON.stringify(chromiumStill.towers)}`)));
      } finally {
        await tab.close();
      }
    });

    test('plays under the page\'s policy, which refuses an injected inline script', async () => {
      const tab = await visit();
      try {
        await tab.press();
        await until(async () => await tab.frames() > 5, 'frames after the first press');
        assert.deepEqual(await tab.errors(), [], 'the policy refused something of the page\'s own');
        const tried = await tab.tryInlineScript();
        assert.equal(tried.ran, false, 'an inline script ran');
        // WebKitGTK names the directive script-src, the others script-src-elem.
        assert.match(tried.refused ?? '', /^script-src(-elem)?$/);
      } finally {
        await tab.close();
      }
    });

    // axe-core in each state of the page: loading (from a slow host), ready,
    // playing, held (the player's pause), over, and failed (a file lost).
    test('axe-core finds nothing wrong in any state of the page', async () => {
      // What axe finds in the state a host of its own leaves the page in.
      const auditFrom = async (serving, state, loaded) => {
        const host = await serve(tapped.root, serving);
        const tab = await engine.open(host.url, { loaded });
        try {
          await tab.waitForState(state);
          return await tab.audit();
        } finally {
          await tab.close();
          await host.close();
        }
      };
      const found = { loading: await auditFrom({ slow: SLOW_HOST }, 'loading', false) };
      const tab = await visit();
      try {
        found.ready = await tab.audit();
        // Held at once, and audited so: the round of one press lasts a
        // second, and an audit can take that long on a busy machine.
        await tab.press();
        await tab.otherKey('p');
        await tab.waitForState('paused');
        found.held = await tab.audit();
        await tab.otherKey('p');
        await tab.waitForState('playing');
        found.playing = await tab.audit();
        await crash(tab);
        found.over = await tab.audit();
      } finally {
        await tab.close();
      }
      found.failed = await auditFrom({ hide: ['skyhop.data'] }, 'failed', true);
      console.log(`axe-core in ${NAMES[name]}: ${JSON.stringify(found)}`);
      assert.deepEqual(found, { loading: [], ready: [], playing: [], held: [], over: [], failed: [] });
    });

    const gestures = [
      ['space', (tab) => tab.press()],
      ['a click', (tab) => tab.mouseClick(640, 180)],
      ...(TAPS[name] ? [['a tap', (tab) => tab.tap(640, 180)]] : []),
    ];
    for (const [gestureName, gesture] of gestures) {
      test(`${gestureName} starts the game with its first flap: the round of one press`, async () => {
        const tab = await visit();
        try {
          await tab.markRoundOver();
          await gesture(tab);
          await waitForCrash(tab);
          // From the first frame after the still one to the end of the round:
          // with the flap the aircraft clears column 1's lower tower and
          // meets it about a second later; without, it falls onto it as it
          // comes, in under half a second.
          const frames = await tab.frameTimes();
          assert.equal(onePressRoundProblem(frames.slice(1), await tab.roundOverAt(), ONE_PRESS_ROUND), null);
          assert.deepEqual(await tab.errors(), []);
        } finally {
          await tab.close();
        }
      });
    }

    test('each press is one flap, heard as one jump; other buttons and keys never flap', async () => {
      const listening = await launchEngine(name, { sound: true });
      const tab = await listening.open(site.url);
      try {
        await tab.waitForStill(LOAD_WITHIN);
        const presses = [
          ['the space bar', () => tab.press(), 1],
          ['a click', () => tab.mouseClick(640, 180), 1],
          ...(TAPS[name] ? [['a tap', () => tab.tap(640, 180), 1]] : []),
          ['a right click', () => tab.mouseClick(640, 180, 'right'), 0],
          ['a middle click', () => tab.mouseClick(640, 180, 'middle'), 0],
          ['other keys', async () => {
            // Not Enter: after the crash it flies again, "Fly again" having the focus.
            for (const key of ['a', 'ArrowUp']) await tab.otherKey(key);
          }, 0],
          ['the space bar held down', async () => {
            await tab.keyDown();
            await sleep(HELD);
            await tab.keyUp();
          }, 1],
        ];
        // Two seconds after a flap the aircraft has fallen below every tower
        // and its near box, crashed or not (a long stall here can carry it
        // past the towers at once): from then on the jumps play alone.
        await tab.press();
        await sleep(BELOW_EVERY_TOWER);
        const marks = [], pageBefore = [];
        for (const [, press] of presses) {
          marks.push(await recordedSoFar(tab));
          pageBefore.push(await tab.evaluate(() => {
            const { state, held } = document.getElementById('stage').dataset;
            return [state, held, document.visibilityState, Math.round(performance.now())];
          }));
          await press();
          await sleep(AFTER_PRESS);
        }
        marks.push(await recordedSoFar(tab));
        const recording = await heard(tab);
        const counts = jumpsBetween(recording, marks);
        const found = presses.map(([what], i) => [what, counts[i]]);
        const wanted = presses.map(([what, , n]) => [what, n]);
        if (!isDeepStrictEqual(found, wanted)) {
          // What tells a press the page never got or held from a jump not
          // heard: the page before each press, the events it got, the best
          // likeness to the jump in each stretch.
          const jump = soundAt('jump.wav');
          const best = stretches(recording, marks).map((stretch) => bestMatch(stretch, jump).score.toFixed(2));
          const events = (await tab.evaluate(() => window.__events)).filter((event) => event.at >= pageBefore[0][3]);
          assert.deepEqual(found, wanted, JSON.stringify({ pageBefore, best, events }));
        }
        assert.deepEqual(await tab.errors(), []);
      } finally {
        await tab.close();
        await listening.close();
      }
    });

    test('G, S and M answer and are told; the audio guide sounds while playing', async () => {
      const listening = await launchEngine(name, { sound: true });
      const tab = await listening.open(site.url);
      try {
        await tab.waitForStill(LOAD_WITHIN);
        const told = async (key) => {
          await tab.otherKey(key);
          return tab.evaluate(() => ['announce', 'guide', 'speed', 'mute'].map((id) => {
            const element = document.getElementById(id);
            return element.getAttribute('aria-pressed') ?? element.textContent;
          }));
        };
        assert.deepEqual(await told('m'), [SPOKEN.muted, 'false', SPOKEN.speed(100), 'true']);
        assert.deepEqual(await told('g'), [SPOKEN.guideOn, 'true', SPOKEN.speed(100), 'true']);
        assert.deepEqual(await told('s'), [SPOKEN.speed(90), 'true', SPOKEN.speed(90), 'true']);
        // At half speed the round of one press lasts about two seconds: the
        // guide's tone must come within it (the game's sounds are off, so
        // what plays is the tone), however long the browser takes to start
        // its sound.
        for (let percent = 90; percent > 50; percent -= 10) await tab.otherKey('s');
        const mark = await recordedSoFar(tab);
        await tab.press();
        let tone = null, recorded = 0;
        await until(async () => {
          const { samples, rate } = await heard(tab);
          recorded = samples.length - mark;
          tone = toneOf(samples.slice(mark), rate);
          return tone !== null;
        }, 'the guide\'s tone', GUIDE_HEARD_WITHIN).catch((error) => {
          throw new Error(`${error.message}: ${recorded} samples recorded since the press, none loud enough`);
        });
        assert.ok(tone.hz > 100 && tone.hz < 1800, `the guide's tone: ${JSON.stringify(tone)}`);
        // From here the page's state must stand while each key is told: a
        // new state's words take the place of a key's, and the round may
        // end any moment (a slow engine's tone comes late in it). Paused,
        // or over already, it stands.
        await tab.otherKey('p');
        await until(async () => ['paused', 'over'].includes(await tab.state()), 'the round paused, or over');
        assert.deepEqual(await told('s'), [SPOKEN.speed(100), 'true', SPOKEN.speed(100), 'true']);
        assert.deepEqual(await told('g'), [SPOKEN.guideOff, 'false', SPOKEN.speed(100), 'true']);
        assert.deepEqual(await tab.errors(), []);
      } finally {
        await tab.close();
        await listening.close();
      }
    });

    test('flown into a tower it crashes: the overlay, then "Fly again" starts a new round', async () => {
      const tab = await visit();
      try {
        await crash(tab);
        await sleep(500);
        assert.ok(share(await tab.picture(), isLetter) > 0.005, 'no game-over text after the crash');
        await tab.click('#fly-again');
        await tab.waitForStill(LOAD_WITHIN);
        assert.equal(share(await tab.picture(), isLetter), 0, 'the new round starts with the text up');
        const framesAtStill = await tab.frames();
        await tab.press();
        await until(async () => await tab.frames() > framesAtStill + 5, 'frames in the new round');
        assert.deepEqual(await tab.errors(), []);
      } finally {
        await tab.close();
      }
    });

    // A best needs a round through columns, which these drivers cannot fly
    // in time: one is kept as the page keeps it (the page's key at 100 %),
    // and the page reloaded to it.
    test('the count and the best are shown and said', async () => {
      const tab = await visit();
      try {
        const line = () => tab.evaluate(() => {
          const result = document.getElementById('result');
          return [result.hidden ? null : result.textContent, document.getElementById('announce').textContent];
        });
        await tab.evaluate(() => localStorage.setItem('skyhop.best.100', '5'));
        await tab.reload();
        await tab.waitForStill(LOAD_WITHIN);
        assert.deepEqual(await line(), [BEST(5), SPOKEN.ready(BEST(5))]);
        await crash(tab);
        assert.deepEqual(await line(), [SHOWN.over(0, 5), SPOKEN.over(COLUMNS(0), BEST(5))]);
        assert.deepEqual(await tab.errors(), []);
      } finally {
        await tab.close();
      }
    });

    test('after one visit it loads and plays with no network', async () => {
      const host = await serve(tapped.root);
      const tab = await visit(host.url);
      try {
        const build = await tab.evaluate(() => document.documentElement.dataset.build);
        await tab.evaluate(async (name) => {
          await navigator.serviceWorker.ready;
          while (!(await caches.keys()).includes(name)) await new Promise((resolve) => setTimeout(resolve, 100));
        }, `skyhop-${build}`);
        await host.close();  // the host is gone: nothing answers any more
        await tab.reload();
        await tab.waitForStill(LOAD_WITHIN);
        const framesAtStill = await tab.frames();
        await tab.press();
        await until(async () => await tab.frames() > framesAtStill + 5, 'frames offline');
        assert.deepEqual(await tab.errors(), []);
      } finally {
        await tab.close();
        await host.close();
      }
    });

    test('hidden mid-round, the page holds the game and goes on where it stopped', async () => {
      const tab = await visit();
      try {
        await tab.evaluate(() => {
          addEventListener('visibilitychange', () => { window.__hiddenAt ??= performance.now(); });
        });
        await tab.markRoundOver();
        // Hidden at once: the round of one press lasts only a second, and a
        // driver's command can take a few tenths to act here.
        await tab.press();
        await tab.hide();
        assert.equal(await tab.visibility(), 'hidden');
        const framesWhenHidden = await tab.frames();
        await sleep(AWAY);
        assert.equal(await tab.frames(), framesWhenHidden, 'frames ran while the page was hidden');
        await tab.show();
        assert.equal(await tab.visibility(), 'visible');
        // Hidden mid-round, so it waits for the player, the held picture up.
        assert.equal(await tab.message(), GO_ON_MESSAGE);
        assert.ok(meanRow(await tab.picture()) !== null, 'no aircraft in the held picture');
        await sleep(1000);
        assert.equal(await tab.frames(), framesWhenHidden, 'frames ran before the player went on');
        await tab.press();
        await waitForCrash(tab);
        // The round's game time leaves out the time away and the time the
        // start message was up: it is the round of one press. Counted, the
        // time away would end it in the first frame after going on; a flap
        // on going on would have it end elsewhere (0.7 to 0.93 s or 1.7 s on).
        const frames = await tab.frameTimes();
        const overAt = await tab.roundOverAt();
        const [hiddenAt, events] = await tab.evaluate(() => [window.__hiddenAt, window.__events]);
        const before = framesWhenHidden > 1 ? hiddenAt - frames[1] : 0;  // no frame yet: no game time
        const after = overAt - frames[framesWhenHidden];
        // The round's frames on its own clock: the time away taken out.
        const away = frames[framesWhenHidden] - (framesWhenHidden > 1 ? hiddenAt : frames[framesWhenHidden]);
        const onRoundClock = frames.slice(1).map((at, i) => (i + 1 < framesWhenHidden ? at : at - away));
        // What the page got, from the round's first frame, for a round of the wrong length.
        const got = events.map((e) => `${e.type}${e.repeat ? ' (repeat)' : ''} ${Math.round(e.at - frames[1])}`);
        assert.ok(onePressRoundProblem(onRoundClock, overAt - away, ONE_PRESS_ROUND) === null,
                  `the round lasted ${Math.round(before + after)} ms of game time ` +
                  `(${Math.round(before)} before the page was hidden, ${Math.round(after)} after going on); ` +
                  `the page got, in ms from its first frame: ${got.join(', ')}; ` +
                  `going on at ${Math.round(frames[framesWhenHidden] - frames[1])}; ` +
                  `errors: ${JSON.stringify(await tab.errors())}`);
        assert.deepEqual(await tab.errors(), []);
      } finally {
        await tab.close();
      }
    });

    // As game portals frame it (portal.mjs): a page on localhost framing the site on 127.0.0.1.
    for (const embedding of EMBEDDINGS) {
      test(`embedded by a game portal: ${embedding.name}`, async () => {
        const host = await portal(site.url, embedding.frame);
        const tab = await engine.embed(host.url, site.url);
        try {
          await playEmbedded(tab, embedding);
        } finally {
          await tab.close();
          await host.close();
        }
      });
    }
  });
}
