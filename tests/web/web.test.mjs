// The web build played in a real browser: Debian's Chromium, headless, with
// WebGL 2 on SwiftShader, the site served from 127.0.0.1.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openGame } from '../../harness/web/chromium.mjs';
import { AUDIO_TAP, CONSOLE_TAP, PROGRESS_TAP, playground } from './fixture.mjs';
import { sleep, until } from '../../harness/web/processes.mjs';
import { serve } from '../../harness/web/server.mjs';
import { HOVER_PERIOD, aircraftSeen, hover, onePressRoundProblem } from '../../harness/web/flying.mjs';
import { freezeAfterFrames, isFrameLine, tapFrames } from '../../harness/web/frames.mjs';
import {
  EXTENTS_LINE, GAME_FAILED, GO_ON_MESSAGE, LOST_MESSAGE, MISSING, NO_WEBGL2_MESSAGE, SOUND_MISSING, STARTING_MESSAGE,
  START_MESSAGE,
} from '../../harness/web/messages.mjs';
import { SITE } from '../../harness/web/paths.mjs';
import { HEIGHT, WIDTH, aircraftRows, isLetter, isSky, share, towerRuns } from '../../harness/web/pictures.mjs';
import { MATCH_RATE, bestMatch, heard, recordedSoFar, resample, soundAt } from './sounds.mjs';

const CRASH_WITHIN = 8000;  // ms: a free fall meets a tower in well under that
const STILL_LOOKED_AT = 2000;  // ms
// The game's frames while it runs, as a share of the page's own animation
// frames over the same time: one frame each, but for a few lost to a busy
// machine; a game that stalls or runs only now and then falls far below.
const FRAMES_SHARE = 0.5;
const STARTED_FRAMES = 3;  // into the round: the aircraft has flapped, not yet far
// The round of one press from the still frame: 0.95 to 1.0 s by the rules,
// seen at the end of the frame that finds it.
const ONE_PRESS_ROUND = [850, 1300];  // ms
const SLOW_HOST = 200e3;  // bytes a second: over two seconds for what the game starts with
const DOWNLOAD_SHARE = 0.9;  // of the progress bar: the files; the rest is start-up's steps

const ground = playground();

const waitForCrash = (game) => game.waitForState('over', CRASH_WITHIN);

describe('the page', () => {
  test('loads on WebGL 2 without errors, holds a still frame under the start message, letterboxed', async () => {
    const game = await openGame(ground.browser, ground.site.url, { viewport: { width: 1000, height: 800 } });
    await game.waitForStill();
    assert.equal(await game.page.title(), 'Why');
    assert.equal(await game.evaluate(() =>
      document.getElementById('canvas').getContext('webgl2') instanceof WebGL2RenderingContext), true);
    // 1280x720 drawn, scaled to the window's width at 16:9, centred.
    const canvas = await game.page.evaluate(() => {
      const c = document.getElementById('canvas');
      const box = c.getBoundingClientRect();
      return [c.width, c.height, box.left, box.top, box.width, box.height];
    });
    assert.deepEqual(canvas, [1280, 720, 0, 118.75, 1000, 562.5]);
    // One frame, then nothing until the player's gesture.
    await sleep(1000);
    const lines = await game.lines();
    assert.equal(lines.length, 2, JSON.stringify(lines));
    assert.equal(lines[0], EXTENTS_LINE);
    assert.ok(isFrameLine(lines[1]), lines[1]);
    assert.equal(await game.message(), START_MESSAGE);
    assert.deepEqual(await game.errors(), []);
    await game.close();
  });

  test('the still frame, and the game once started, show sky, the aircraft and towers', async () => {
    const game = await openGame(ground.browser, ground.site.url);
    await game.waitForStill();
    await game.hideMessage();
    const still = await game.picture();
    // The page put away a few frames into the round, so that the game holds:
    // the picture then is the round just started, however late this test's
    // screenshot comes on a busy machine.
    await game.evaluate(tapFrames);
    await game.evaluate(freezeAfterFrames, STARTED_FRAMES);
    await game.page.keyboard.press('Space');
    await until(async () => await game.frames() >= 1 + STARTED_FRAMES, 'the frames after the press');
    await game.waitForState('paused');  // and not over: the round did not end at once
    const started = await game.picture();
    for (const [name, picture] of [['still', still], ['started', started]]) {
      assert.deepEqual([picture.width, picture.height], [WIDTH, HEIGHT]);
      assert.ok(share(picture, isSky) > 0.5, `${name}: less than half of it is sky`);
      assert.ok(aircraftRows(picture).length > 10, `${name}: no aircraft in the middle`);
      assert.ok(towerRuns(picture).length >= 2, `${name}: no towers at the top or bottom`);
    }
    assert.equal(share(still, isLetter), 0, 'the game-over text is up before any crash');
    await game.close();
  });
});

describe('playing', () => {
  const gestures = [
    ['space', false, (game) => game.page.keyboard.press('Space')],
    ['a click', false, (game) => game.page.mouse.click(WIDTH / 2, HEIGHT / 4)],
    ['a tap', true, (game) => game.page.touchscreen.tap(WIDTH / 2, HEIGHT / 4)],
  ];
  for (const [name, touch, gesture] of gestures) {
    test(`${name} starts the game and keeps the aircraft in the air`, async (t) => {
      const game = await openGame(ground.browser, ground.site.url, { touch });
      await game.waitForStill();
      await game.evaluate(() => {
        window.__ticks = 0;
        const tick = () => {
          window.__ticks += 1;
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      const stopHovering = hover(() => gesture(game));  // the first one starts the game
      await sleep(4 * HOVER_PERIOD);
      assert.equal(await game.message(), null);
      assert.ok(await aircraftSeen(game.picture), 'the aircraft fell out of the picture');
      await stopHovering();
      // Frame lines only, after the extents line, as many as the page had
      // animation frames since the still one (a frame missed now and then).
      const [lines, ticks] = [await game.lines(), await game.evaluate(() => window.__ticks)];
      t.diagnostic(`${lines.length - 2} frames in ${ticks} of the page's animation frames`);
      assert.ok(ticks > 0 && lines.length - 2 >= FRAMES_SHARE * ticks,
                `${lines.length - 2} frames, ${ticks} animation frames`);
      assert.equal(lines[0], EXTENTS_LINE);
      assert.deepEqual(lines.slice(1).filter((line) => !isFrameLine(line)), []);
      assert.deepEqual(await game.errors(), []);
      await game.close();
    });
  }

  // Not the page's own keys either (M, P, Escape), nor Enter once the round
  // is over, when "Fly again" has the focus.
  test('other keys neither start the game nor flap', async () => {
    const game = await openGame(ground.browser, ground.site.url);
    await game.waitForStill();
    const otherKeys = async () => {
      for (const key of ['a', 'ArrowUp']) await game.page.keyboard.press(key);
    };
    await game.page.keyboard.press('Enter');
    await otherKeys();
    await sleep(500);
    assert.equal(await game.message(), START_MESSAGE);
    assert.equal(await game.frames(), 1);
    await game.page.keyboard.press('Space');
    const stopHovering = hover(otherKeys);
    await sleep(3 * HOVER_PERIOD);
    assert.equal(await aircraftSeen(game.picture), false, 'the aircraft stayed in the air');
    await stopHovering();
    await game.close();
  });

  test('flown into a tower it crashes: overlay, towers stand, and "Fly again" starts a new round', async () => {
    const game = await openGame(ground.browser, ground.site.url);
    await game.waitForStill();
    await game.crash();
    await game.settle();
    const first = await game.picture();
    await sleep(1200);
    const second = await game.picture();
    assert.ok(share(first, isLetter) > 0.005, 'no game-over text after the crash');
    const [a, b] = [towerRuns(first), towerRuns(second)];
    assert.ok(a.length >= 1 && a.length === b.length, JSON.stringify([a, b]));
    a.forEach(([y, x0, x1], i) => {
      assert.equal(y, b[i][0]);
      assert.ok(Math.abs(x0 - b[i][1]) <= 4 && Math.abs(x1 - b[i][2]) <= 4, JSON.stringify([a, b]));
    });
    await game.page.click('#fly-again');
    await game.waitForStill();
    const lines = await game.lines();
    assert.equal(lines.filter((line) => line === EXTENTS_LINE).length, 2);
    assert.equal(lines.length - lines.lastIndexOf(EXTENTS_LINE), 2,
                 'the new run starts with a new start-up and holds its first frame');
    // A new round: no text, no button, and frames again from the next gesture.
    assert.equal(share(await game.picture(), isLetter), 0, 'the new round starts with the text up');
    assert.equal(await game.page.isHidden('#fly-again'), true);
    const framesAtStill = await game.frames();
    await game.page.keyboard.press('Space');
    await until(async () => await game.frames() > framesAtStill + 5, 'frames after the new start');
    assert.deepEqual(await game.errors(), []);
    await game.close();
  });
});

// The sounds come while the game starts, or before it is up when its
// program is slow to come.
const SLOW_PROGRAM = { late: { 'skyhop.wasm': 1500 } };  // ms
const soundTimings = [
  ['', null],
  [', with sounds that came before the game was up', SLOW_PROGRAM],
];
for (const [when, serving] of soundTimings) {
  test(`a flap is heard: the jump, played when the flap comes${when}`, async () => {
    const host = serving ? await serve(SITE, serving) : ground.site;
    const game = await openGame(ground.browser, host.url, { initScripts: [AUDIO_TAP] });
    await game.waitForStill();
    await game.crash();
    // The explosion over and the aircraft far below every tower: the next
    // flap's jump plays alone, with no near-miss call or explosion over it.
    await game.settle();
    const beforeFlap = await recordedSoFar(game);
    await game.page.keyboard.press('Space');
    await sleep(1000);
    const recorded = await heard(game);
    const problems = (await game.console()).filter((m) => m.type === 'error' || m.text.startsWith('Could not load'));
    await game.close();
    if (serving) await host.close();
    assert.deepEqual(problems, []);
    assert.ok(recorded.samples.length > recorded.rate, 'less than a second was recorded');
    const jump = soundAt('jump.wav');
    const recording = resample(recorded.samples, recorded.rate, MATCH_RATE);
    const flapAt = Math.floor(beforeFlap * MATCH_RATE / recorded.rate);
    const quietSecond = recording.subarray(Math.max(0, flapAt - MATCH_RATE), flapAt);
    const afterFlap = recording.subarray(flapAt);
    const before = bestMatch(quietSecond, jump), after = bestMatch(afterFlap, jump);
    assert.ok(before.score < 0.3, `a jump was heard before the flap (match ${before.score.toFixed(2)})`);
    assert.ok(after.score >= 0.6, `jump.wav not heard after the flap (best match ${after.score.toFixed(2)})`);
    assert.ok(after.at < 0.5 * MATCH_RATE, `the jump came ${(after.at / MATCH_RATE).toFixed(2)} s after the flap`);
  });
}

test('put away in the same moment as the first press: the time the start message stood is no game time', async () => {
  const game = await openGame(ground.browser, ground.site.url, { initScripts: [CONSOLE_TAP] });
  await game.waitForStill();
  await sleep(STILL_LOOKED_AT);
  // The first press and the page frozen (a phone switching apps) in one
  // task, before the game has run a frame.
  await game.page.evaluate(() => {
    dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ', keyCode: 32, bubbles: true }));
    dispatchEvent(new KeyboardEvent('keyup', { code: 'Space', key: ' ', keyCode: 32, bubbles: true }));
    document.dispatchEvent(new Event('freeze'));
  });
  assert.equal(await game.message(), GO_ON_MESSAGE);
  const framesHeld = (await game.frameTimes()).length;
  await game.markRoundOver();
  await game.page.keyboard.press('Space');  // goes on: no flap
  await waitForCrash(game);
  // The round of the first press, from going on; counted, the seconds the
  // start message stood drop the aircraft below every tower at once.
  const frameTimes = (await game.frameTimes()).slice(framesHeld);
  assert.ok(frameTimes.length > 0);
  assert.equal(onePressRoundProblem(frameTimes, await game.roundOverAt(), ONE_PRESS_ROUND), null);
  await game.close();
});

// A device that cannot keep up: every animation frame comes 0.3 s late.
// The page steps the game by at most 0.1 s a frame (game time), so the
// round of one press is the same round as at 60 frames a second, slowed:
// it meets column 1's lower tower 1.0 s of game time in, in the frame
// after the going-on frame and ten of 0.1 s. Stepped 0.3 s at a time, it
// would have ended in 4 frames, 0.9 s in, the aircraft dropped 20 units a
// step (the rules' own steps, which the desktop keeps).
const SLOW_FRAME = 300;  // ms
const CAPPED_ROUND_FRAMES = [10, 12];  // the going-on frame and 0.95 to 1.0 s of 0.1 s steps
function lateFrames(late) {
  const next = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => setTimeout(() => next(callback), late);
}

test('frames 0.3 s apart: the game steps 0.1 s a frame, and the round ends in the tower it flies into', async (t) => {
  const game = await openGame(ground.browser, ground.site.url,
                              { initScripts: [CONSOLE_TAP, { content: `(${lateFrames})(${SLOW_FRAME});` }] });
  await game.waitForStill();
  const framesHeld = (await game.frameTimes()).length;
  await game.markRoundOver();
  await game.page.keyboard.press('Space');
  await game.waitForState('over', 20 * SLOW_FRAME * CAPPED_ROUND_FRAMES[1]);
  const overAt = await game.roundOverAt();
  const frames = (await game.frameTimes()).slice(framesHeld).filter((at) => at <= overAt);
  const gaps = frames.slice(1).map((at, i) => Math.round(at - frames[i]));
  t.diagnostic(`${frames.length} frames to the crash, ${gaps.join(' ')} ms apart`);
  assert.ok(gaps.every((gap) => gap >= SLOW_FRAME - 1), `frames came sooner: ${gaps}`);
  assert.ok(frames.length >= CAPPED_ROUND_FRAMES[0] && frames.length <= CAPPED_ROUND_FRAMES[1],
            `the round took ${frames.length} frames`);
  assert.deepEqual(await game.errors(), []);
  await game.close();
});

test('lost graphics are told, with "Fly again"; the message stays when the browser gives them back', async () => {
  const game = await openGame(ground.browser, ground.site.url);
  await game.waitForStill();
  await game.page.keyboard.press('Space');
  await sleep(300);
  const lose = await game.page.evaluateHandle(() =>
    document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context'));
  const told = async () => {
    assert.equal(await game.message(), LOST_MESSAGE);
    assert.equal(await game.state(), 'failed');
    assert.equal(await game.held(), true);
    assert.equal(await game.evaluate(() => document.getElementById('message').classList.contains('error')), true);
    assert.equal(await game.page.isVisible('#fly-again'), true);
  };
  await lose.evaluate((extension) => extension.loseContext());
  await game.waitForState('failed');
  await told();
  const framesWhenLost = await game.frames();
  await sleep(500);
  assert.equal(await game.frames(), framesWhenLost, 'frames ran on without graphics');

  await game.page.evaluate((extension) => new Promise((restored) => {
    document.getElementById('canvas').addEventListener('webglcontextrestored', restored, { once: true });
    extension.restoreContext();
  }), lose);
  await sleep(300);
  await told();
  assert.equal(await game.frames(), framesWhenLost);

  await game.page.click('#fly-again');
  await game.waitForStill();
  await game.page.keyboard.press('Space');
  await until(async () => await game.frames() > framesWhenLost + 5, 'frames in the new round');
  assert.deepEqual(await game.errors(), []);
  await game.close();
});

test('the progress shows from the first paint, only goes forward, and is full when the start message comes', async () => {
  // A host slow enough to watch it: the files trickle in over a few seconds.
  const host = await serve(SITE, { slow: SLOW_HOST });
  const game = await openGame(ground.browser, host.url, { initScripts: [PROGRESS_TAP] });
  await game.waitForStill();
  const seen = await game.evaluate(() => window.__progress);
  const errors = await game.errors();
  await game.close();
  await host.close();
  const values = seen.filter((s) => s.shown).map((s) => s.value);
  // The first paint shows the files coming. How much has come by then is
  // the machine's: a busy one paints its first frame later.
  assert.equal(seen[0].shown, true, 'no progress at the first paint');
  assert.ok(values[0] < DOWNLOAD_SHARE, `the first paint came when the files were all here: ${values}`);
  assert.ok(values.every((v, i) => i === 0 || v >= values[i - 1]), `the progress went back: ${values}`);
  assert.ok(values.filter((v) => v > 0 && v < DOWNLOAD_SHARE).length >= 3, `no progress in between: ${values}`);
  assert.ok(values.every((v) => v < 1), 'the progress looked finished before the start message');
  assert.ok(seen.some((s) => s.text === STARTING_MESSAGE), 'no word while the game starts');
  assert.equal(seen[seen.length - 1].shown, false, 'the progress stays up over the start message');
  assert.deepEqual(errors, []);
});

test('a sound the host lost is not heard, and named in the console; the game plays', async () => {
  const host = await serve(SITE, { hide: ['sounds/jump.wav'] });
  const game = await openGame(ground.browser, host.url);
  await game.waitForStill();
  const framesAtStill = await game.frames();
  await game.page.keyboard.press('Space');
  await until(async () => await game.frames() > framesAtStill + 5, 'frames');
  assert.deepEqual((await game.console()).filter((m) => m.type === 'warning' && m.text.startsWith('Could not load'))
    .map((m) => m.text), [SOUND_MISSING('sounds/jump.wav', '404 Not Found')]);
  assert.deepEqual((await game.errors()).filter((m) => !m.text.includes('404')), []);
  await game.close();
  await host.close();
});

test('a host that sends the compiled game as any other file: the game starts and plays', async () => {
  const host = await serve(SITE, { types: { '.wasm': 'application/octet-stream' } });
  const game = await openGame(ground.browser, host.url);
  await game.waitForStill();
  await game.page.keyboard.press('Space');
  await until(async () => await game.frames() > 5, 'frames after the first press');
  assert.deepEqual(await game.errors(), []);
  await game.close();
  await host.close();
});

// The sound starts at the first press, so a browser without Web Audio shows
// its still frame and ends the run at that press, with the sound library's
// message and result, as a desktop start without sound ends.
test('a browser without sound: the first press ends the run with the sound\'s message and status', async () => {
  const noSound = () => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  };
  const game = await openGame(ground.browser, ground.site.url, { initScripts: [noSound] });
  await game.waitForStill();
  const framesAtStill = await game.frames();
  await game.page.keyboard.press('Space');
  await game.waitForState('failed');
  assert.equal(await game.message(), 'skyhop could not start: Failed to initialize miniaudio (status -203)');
  assert.equal(await game.frames(), framesAtStill, 'frames after the failed start of the sound');
  await game.close();
});

// The page's own policy, as its meta element states it, and the header
// HOSTING.txt gives for hosts that set headers.
const POLICY = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/;
const pagePolicy = () => POLICY.exec(readFileSync(join(SITE, 'index.html'), 'utf8'))[1];
const hosts = [
  ['', () => ({})],
  [', sent by the host as a header too',
   () => ({ headers: { 'Content-Security-Policy': `${pagePolicy()}; frame-ancestors 'self'` } })],
];
for (const [how, serving] of hosts) {
  test(`under the page's policy${how}, the game plays and an injected inline script does not run`, async () => {
    const host = await serve(SITE, serving());
    const game = await openGame(ground.browser, host.url);
    await game.waitForStill();
    await game.page.keyboard.press('Space');
    await until(async () => await game.frames() > 5, 'frames after the first press');
    assert.deepEqual(await game.errors(), [], 'the policy refused something of the page\'s own');
    assert.deepEqual(await game.tryInlineScript(), { ran: false, refused: 'script-src-elem' });
    await game.close();
    await host.close();
  });
}

describe('what the page says when it cannot play', () => {
  const cases = [
    ['the data file is missing', { hide: ['skyhop.data'] }, [],
     MISSING('skyhop.data', '404 Not Found')],
    ['the program is missing', { hide: ['skyhop.js'] }, [],
     MISSING('skyhop.js')],
    ['the compiled game is missing', { hide: ['skyhop.wasm'] }, [],
     MISSING('skyhop.wasm', '404 Not Found')],
    ['the browser has no WebGL 2', {}, ['delete window.WebGL2RenderingContext;'],
     NO_WEBGL2_MESSAGE],
    // WebGL 2 known but refused (a blocked GPU): the game's own start-up fails.
    ['no WebGL 2 context can be made', {},
     ["{ const get = HTMLCanvasElement.prototype.getContext;\n" +
      "  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {\n" +
      "    return kind === 'webgl2' ? null : get.call(this, kind, ...rest); }; }"],
     GAME_FAILED('GLFW window failed to open', 1)],
  ];
  for (const [name, serving, scripts, expected] of cases) {
    test(name, async () => {
      const host = await serve(SITE, serving);
      const game = await openGame(ground.browser, host.url);
      for (const script of scripts) await game.page.addInitScript(script);
      if (scripts.length) await game.page.reload();
      await game.waitForState('failed');
      assert.equal(await game.message(), expected);
      await game.close();
      await host.close();
    });
  }
});
