// One player's page, whatever drives the browser: Playwright's Chromium
// (chromium.mjs), Chromium over the DevTools protocol alone (cdp.mjs),
// Firefox ESR over WebDriver BiDi and WebKitGTK over W3C WebDriver
// (engines.mjs). What the page shows and tells is read from the document
// only: its message, and the state and hold the page writes on its stage
// (data-state, data-held, and the "skyhop:state" event).
//
// A driver gives: evaluate(fn, arg) in the page (awaited if it returns a
// promise), consoleEntries() ({ type, text, at? } as Playwright names the
// types: 'log', 'warning', 'error', 'pageerror'), canvasPng() (the canvas
// as the player sees it), pressSpace() (a real press and release), and
// whatever else it offers (keys, clicks, the raw page), passed on as they
// are. Every reading is a promise.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { CLIMB_EVERY, CRASH_WITHIN, FALLEN_WITHIN, FALLS_BELOW, SHAKE_DIES } from './flying.mjs';
import { isFrameLine } from './frames.mjs';
import { START_MESSAGE } from './messages.mjs';
import { aircraftRows, decodePng } from './pictures.mjs';
import { sleep, until } from './processes.mjs';

const isFrameEntry = (entry) => entry.type === 'log' && isFrameLine(entry.text);
const STILL_WITHIN = 30000;  // ms: a first visit compiles everything cold
// axe-core, the engine behind most accessibility checkers, put into the
// page by the driver (the page's own policy would refuse it as a script):
// its source as a function's body, which every driver can run.
const AXE = new Function(readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8'));
// WCAG 2.2 A and AA, and axe's best practices.
const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa', 'best-practice'];

export function pageFacade(driver) {
  const entries = async () => driver.consoleEntries();
  const message = () => driver.evaluate(() => {
    const shown = document.getElementById('message');
    return shown && !shown.hidden ? shown.textContent : null;
  });
  const facade = {
    ...driver,
    console: entries,
    lines: async () => (await entries()).filter((entry) => entry.type === 'log').map((entry) => entry.text),
    frames: async () => (await entries()).filter(isFrameEntry).length,
    errors: async () => (await entries()).filter((entry) => entry.type === 'error' || entry.type === 'pageerror'),
    // The page's clock at each frame line (needs the console-tap.js init script).
    frameTimes: async () => (await driver.evaluate(() => window.__console))
      .filter(isFrameEntry).map((entry) => entry.at),
    message,
    state: () => driver.evaluate(() => document.getElementById('stage')?.dataset.state ?? null),
    held: () => driver.evaluate(() => document.getElementById('stage')?.dataset.held === 'true'),
    visibility: () => driver.evaluate(() => document.visibilityState),
    picture: async () => decodePng(await driver.canvasPng()),
    // The message taken off the picture, so that a picture shows the game
    // alone (the page shows it again at its next change).
    hideMessage: () => driver.evaluate(() => { document.getElementById('message').hidden = true; }),
    waitForMessage: (text, timeout = STILL_WITHIN) =>
      until(async () => await message() === text, `the message "${text}"`, timeout),
    waitForStill: (timeout = STILL_WITHIN) => facade.waitForMessage(START_MESSAGE, timeout),
    waitForState: async (state, timeout = STILL_WITHIN) => {
      let last = null;
      await until(async () => (last = await facade.state()) === state, `the page's state ${state}`, timeout)
        .catch((error) => { throw new Error(`${error.message} (it stayed ${last})`); });
    },
    // From the start message (or mid-round): space pressed at the climbing
    // pace until the round is over, which makes the crash certain. The
    // presses keep their pace while the state is read. At a slower game
    // speed, the same pace in game time is climbEvery / speed.
    climbEvery: CLIMB_EVERY,
    crash: async (timeout = CRASH_WITHIN, every = CLIMB_EVERY) => {
      let over = false;
      const pressing = (async () => {
        for (let next = performance.now(); !over; next += every) {
          await sleep(Math.max(0, next - performance.now()));
          if (!over) await driver.pressSpace();
        }
      })();
      try {
        await facade.waitForState('over', timeout);
      } finally {
        over = true;
        await pressing;
      }
    },
    // After crash(): the aircraft fallen out through the bottom of the
    // picture, past every tower, and its last crash's shake and explosion
    // over. The climb can carry it over the top for a moment; by
    // FALLS_BELOW after the crash it is below, wherever it was.
    settle: async () => {
      await sleep(FALLS_BELOW);
      await until(async () => aircraftRows(await facade.picture()).length === 0, 'the aircraft fallen away',
                  FALLEN_WITHIN);
      await sleep(SHAKE_DIES);
    },
    // From now on the page's clock when the round ends is kept, and
    // roundOverAt() gives it (null before).
    markRoundOver: () => driver.evaluate(() => {
      document.getElementById('stage').addEventListener('skyhop:state', (event) => {
        if (event.detail.state === 'over') window.__overAt ??= performance.now();
      });
    }),
    roundOverAt: () => driver.evaluate(() => window.__overAt ?? null),
    // What axe-core finds wrong with the page as it stands: each violation
    // as "rule: the elements it found" (none: []).
    audit: async () => {
      await driver.evaluate(AXE);
      return driver.evaluate((tags) => window.axe.run(document, { runOnly: { type: 'tag', values: tags } })
        .then((result) => result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)),
      AXE_TAGS);
    },
    // An inline script put into the page, as an injection would: whether it
    // ran, and the directive of the page's policy that refused it (null if
    // none did, within a second).
    tryInlineScript: () => driver.evaluate(() => new Promise((resolve) => {
      window.__injectedRan = false;
      const told = (directive) => resolve({ ran: window.__injectedRan, refused: directive });
      addEventListener('securitypolicyviolation', (event) => told(event.effectiveDirective), { once: true });
      setTimeout(() => told(null), 1000);
      const script = document.createElement('script');
      script.textContent = 'window.__injectedRan = true;';
      document.head.appendChild(script);
    })),
  };
  return facade;
}
