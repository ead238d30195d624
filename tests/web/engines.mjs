// The other browser engines, played as players meet them: Debian's Firefox
// ESR over WebDriver BiDi (puppeteer-core), and WebKitGTK's MiniBrowser over
// W3C WebDriver (WebKitWebDriver), each in a real window on a private Xvfb
// with Mesa's llvmpipe, and a private PulseAudio null sink as the speakers
// where a test listens.
// Both get one interface, a tab: load a page, run script in it, real keys,
// clicks and taps, the canvas as a picture, and the tab hidden and shown
// again as far as the engine lets a driver do it.
//
// The page they load is the built site with test-only taps in its head
// (console-tap.js, audio-tap.js, as files of the site: the page's policy
// runs no inline script), made a site of its own with its own build id and
// digests, so its service worker keeps it as it keeps the real one: W3C
// WebDriver has no init scripts and cannot hear the console.
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { makeSite, writeSite } from '../../cmake/steps/site.mjs';
import { pageFacade } from '../../harness/web/page.mjs';
import { endChild, sleep, until } from '../../harness/web/processes.mjs';
import { SOURCE_DIR, WEB_BUILD } from '../../harness/web/paths.mjs';
import { HEIGHT, WIDTH } from '../../harness/web/pictures.mjs';
import { MINIBROWSER, WEBKIT_DRIVER, launchWebKit } from './webdriver.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
export const FIREFOX = process.env.SKYHOP_FIREFOX ?? '/usr/bin/firefox-esr';
const XVFB_START_BOUND = 10000;  // ms
const PULSE_START_BOUND = 10000;  // ms

// What each engine needs on this system; a missing one fails its tests by
// name (the set-up installs them), never skips them.
export const ENGINES = {
  firefox: { needs: [FIREFOX], launch: launchFirefox },
  webkit: { needs: [WEBKIT_DRIVER, MINIBROWSER], launch: launchMiniBrowser },
};

// ---- The page with its taps -------------------------------------------------------

const TAPS = ['console-tap.js', 'audio-tap.js'];

export function tappedSite() {
  const scratch = mkdtempSync(join(tmpdir(), 'skyhop-tapped-'));
  const pageDir = join(scratch, 'web');
  cpSync(join(SOURCE_DIR, 'web'), pageDir, { recursive: true });
  for (const name of TAPS) cpSync(join(HERE, name), join(pageDir, name));
  const index = join(pageDir, 'index.html');
  const page = readFileSync(index, 'utf8');
  // After the policy, which must come before any script to cover it.
  const policy = /<meta http-equiv="Content-Security-Policy"[^>]*>\n/.exec(page);
  if (!policy) throw new Error(`${index}: no policy to put the taps after`);
  const taps = TAPS.map((name) => `<script src="${name}"></script>\n`).join('');
  writeFileSync(index, page.replace(policy[0], `${policy[0]}${taps}`));
  const { site } = makeSite(join(WEB_BUILD, 'skyhop'), pageDir, join(WEB_BUILD, 'icons'), { pageFiles: TAPS });
  writeSite(site, join(scratch, 'site'));
  return { root: join(scratch, 'site'), remove: () => rmSync(scratch, { recursive: true, force: true }) };
}

// ---- Display and speakers ------------------------------------------------------------

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${WIDTH + 320}x${HEIGHT + 280}x24`, '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    const bound = setTimeout(() => reject(new Error('Xvfb did not start')), XVFB_START_BOUND);
    let said = '';
    xvfb.stderr.on('data', (chunk) => { said = (said + chunk).slice(-1000); });
    xvfb.on('error', (error) => reject(new Error(`Xvfb: ${error.message}`)));
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (status ${code}): ${said}`)));
    xvfb.stdio[3].on('data', (chunk) => {
      clearTimeout(bound);
      resolve({ display: `:${String(chunk).trim()}`, stop: () => endChild(xvfb) });
    });
  });
}

async function startPulse() {
  const runtime = mkdtempSync(join(tmpdir(), 'skyhop-pulse-'));
  const env = { XDG_RUNTIME_DIR: runtime, PULSE_SERVER: `unix:${runtime}/pulse/native` };
  const pulse = spawn('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '-n', '--load=module-null-sink',
                                     '--load=module-native-protocol-unix'],
                      { env: { ...process.env, ...env }, stdio: 'ignore' });
  const failed = new Promise((resolve) => pulse.on('error', resolve).on('exit', resolve));
  for (const deadline = performance.now() + PULSE_START_BOUND; !existsSync(join(runtime, 'pulse', 'native'));) {
    if (performance.now() > deadline) throw new Error('PulseAudio did not start');
    if (await Promise.race([failed, sleep(50)])) throw new Error('PulseAudio did not start');
  }
  return {
    env,
    stop: async () => {
      await endChild(pulse);
      rmSync(runtime, { recursive: true, force: true });
    },
  };
}

// A machine with no sound: a sound server address where none answers.
const NO_SOUND = { env: { PULSE_SERVER: 'unix:/nonexistent/skyhop/pulse' }, stop: async () => {} };

// The engine's browser on its own display, with speakers (`sound`) or
// without: { name, open(url, { viewport, loaded }), embed(portalUrl,
// siteUrl), close }; open waits for the page's load unless loaded is false
// (then only for its document); embed opens another site's page framing the
// game (server.mjs's portal) and gives the game's frame as a tab, with
// pressKey(name) for any key, clickIn() for a click on its picture and
// hostKeys() and hostScroll() for what the portal's page got.
// Without speakers the browser has no sound to start at the first gesture;
// with, starting it holds a page's main thread up to a second or two here,
// so the tests that need no sound go without.
// `language`: the browser's language with its region (de-DE; its
// navigator.languages), the system's unless given: Firefox's preference;
// WebKit's from the process's locale, as a desktop sets it (made for it
// here: the machine may have none but C).
export async function launchEngine(name, { sound = false, language = null } = {}) {
  const missing = ENGINES[name].needs.filter((path) => !existsSync(path));
  if (missing.length) throw new Error(`${name}: not installed: ${missing.join(', ')} (scripts/setup.sh installs it)`);
  const xvfb = await startXvfb();
  const pulse = sound ? await startPulse().catch(async (error) => {
    await xvfb.stop();
    throw error;
  }) : NO_SOUND;
  const env = { ...process.env, ...pulse.env, DISPLAY: xvfb.display, ...(language ? localeFor(language) : {}) };
  delete env.WAYLAND_DISPLAY;
  try {
    const browser = await ENGINES[name].launch(env, language);
    return {
      name,
      open: browser.open,
      embed: browser.embed,
      async close() {
        await browser.close();
        await pulse.stop();
        await xvfb.stop();
      },
    };
  } catch (error) {
    await pulse.stop();
    await xvfb.stop();
    throw error;
  }
}

// A process's locale for a language (its POSIX name: de-AT is de_AT),
// compiled with glibc's localedef from Debian's locale data into a folder
// of its own, which the process is pointed at (LOCPATH).
let localesMade = null;
function localeFor(language) {
  if (!localesMade) {
    localesMade = mkdtempSync(join(tmpdir(), 'skyhop-locales-'));
    process.on('exit', () => rmSync(localesMade, { recursive: true, force: true }));
  }
  const [code, region] = language.split('-');
  if (!region) throw new Error(`${language}: a locale needs its region (de-DE)`);
  const name = `${code}_${region}`;
  if (!existsSync(join(localesMade, `${name}.UTF-8`))) {
    execFileSync('localedef', ['-i', name, '-f', 'UTF-8', join(localesMade, `${name}.UTF-8`)]);
  }
  return { LOCPATH: localesMade, LANG: `${name}.UTF-8`, LANGUAGE: code };
}

// ---- Firefox ---------------------------------------------------------------------------

async function launchFirefox(env, language) {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: FIREFOX, headless: false, env,
    defaultViewport: null,
    // Firefox keeps WebGL from Mesa's software renderer unless told.
    extraPrefsFirefox: { 'webgl.force-enabled': true, ...(language ? { 'intl.accept_languages': language } : {}) },
  });
  return {
    async open(url, { viewport = { width: WIDTH, height: HEIGHT }, loaded = true } = {}) {
      // Another tab beside it, to bring to the front when the page must be
      // hidden: opened now, as opening a tab takes a while.
      const other = await browser.newPage();
      const page = await browser.newPage();
      await page.setViewport(viewport);
      await page.goto(url, { waitUntil: loaded ? 'load' : 'domcontentloaded' });
      return tab({
        evaluate: (fn, ...args) => page.evaluate(fn, ...args),
        keyDown: () => page.keyboard.down(' '),
        keyUp: () => page.keyboard.up(' '),
        otherKey: (key) => page.keyboard.press(key),
        mouseDown: async (x, y, button) => {
          await page.mouse.move(x, y);
          await page.mouse.down({ button });
        },
        mouseUp: (button) => page.mouse.up({ button }),
        tap: (x, y) => page.touchscreen.tap(x, y),
        canvasPng: async () => Buffer.from(await (await page.$('canvas')).screenshot()),
        click: (selector) => page.click(selector),
        // The other tab in front: this one is hidden, as when a player
        // switches tabs.
        hide: () => other.bringToFront(),
        show: () => page.bringToFront(),
        reload: () => page.reload(),
        close: async () => {
          await other.close();
          await page.close();
        },
      });
    },
    async embed(portalUrl, siteUrl) {
      const page = await browser.newPage();
      await page.setViewport({ width: WIDTH, height: HEIGHT });
      await page.goto(portalUrl, { waitUntil: 'load' });
      const frame = () => page.frames().find((it) => it.url().startsWith(siteUrl));
      return tab({
        evaluate: (fn, ...args) => frame().evaluate(fn, ...args),
        keyDown: () => page.keyboard.down(' '),
        keyUp: () => page.keyboard.up(' '),
        pressKey: (name) => page.keyboard.press({ Space: ' ', KeyA: 'a' }[name] ?? name),
        clickIn: () => page.click('#game', { offset: { x: 480, y: 200 } }),
        canvasPng: async () => Buffer.from(await (await frame().$('canvas')).screenshot()),
        hostKeys: () => page.evaluate(() => window.__hostKeys),
        hostScroll: () => page.evaluate(() => scrollY),
        close: () => page.close(),
      });
    },
    close: () => browser.close(),
  };
}

// ---- WebKit ---------------------------------------------------------------------------

const KEYBOARD = 'keyboard';
const MOUSE = 'mouse';
const BUTTONS = { left: 0, middle: 1, right: 2 };

async function launchMiniBrowser(env) {
  const driver = await launchWebKit(env);
  let open = false;
  // Sets the window so that the page gets the viewport asked for.
  const fit = async ({ width, height }) => {
    await driver.setWindowRect({ width, height });
    const [outerW, outerH, innerW, innerH] = await driver.evaluate(
      () => [outerWidth, outerHeight, innerWidth, innerHeight]);
    await driver.setWindowRect({ width: width + outerW - innerW, height: height + outerH - innerH });
  };
  const key = (type, value) => driver.actions([{ type: 'key', id: KEYBOARD, actions: [{ type, value }] }]);
  const pointer = (pointerType, actions) =>
    driver.actions([{ type: 'pointer', id: pointerType, parameters: { pointerType }, actions }]);
  return {
    // One window, one tab: a new page is a new visit in the same window.
    async open(url, { viewport = { width: WIDTH, height: HEIGHT }, loaded = true } = {}) {
      if (open) throw new Error('WebKit: one tab at a time');
      open = true;
      await driver.navigate('about:blank');
      await fit(viewport);
      if (loaded) {
        await driver.navigate(url);
      } else {
        // W3C WebDriver's navigation waits for the load, preloads and all.
        await driver.evaluate((to) => { location.assign(to); }, url);
        await until(() => driver.evaluate(() => document.getElementById('stage') !== null).catch(() => false),
                    `${url} to begin loading`);
      }
      return tab({
        evaluate: (fn, ...args) => driver.evaluate(fn, ...args),
        keyDown: () => key('keyDown', ' '),
        keyUp: () => key('keyUp', ' '),
        otherKey: async (name) => {
          const value = { Enter: '\uE007', ArrowUp: '\uE013', Escape: '\uE00C' }[name] ?? name;
          await key('keyDown', value);
          await key('keyUp', value);
        },
        mouseDown: (x, y, button) => pointer(MOUSE, [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
                                                     { type: 'pointerDown', button: BUTTONS[button] }]),
        mouseUp: (button) => pointer(MOUSE, [{ type: 'pointerUp', button: BUTTONS[button] }]),
        tap: (x, y) => pointer('touch', [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
                                         { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]),
        canvasPng: () => driver.elementScreenshot('canvas'),
        click: async (selector) => {
          const [x, y] = await driver.evaluate((css) => {
            const box = document.querySelector(css).getBoundingClientRect();
            return [box.left + box.width / 2, box.top + box.height / 2];
          }, selector);
          await pointer(MOUSE, [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
                                { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
        },
        // MiniBrowser opens no second tab a driver can bring to the front:
        // the window is minimised instead, which hides the page as a
        // minimised window or a phone's app switch does.
        hide: () => driver.minimize(),
        show: () => fit(viewport),
        reload: () => driver.refresh(),
        close: async () => {
          await driver.navigate('about:blank');
          open = false;
        },
      });
    },
    // The commands after a switch into the frame act in it: its scripts,
    // and the keys and clicks the page there gets. The click lands on the
    // frame's picture whether the driver counts from the window or from
    // the frame (the frame stands at the window's left, 50 px down at most).
    async embed(portalUrl) {
      if (open) throw new Error('WebKit: one tab at a time');
      open = true;
      await driver.navigate('about:blank');
      await fit({ width: WIDTH, height: HEIGHT });
      await driver.navigate(portalUrl);
      const inHost = async (read) => {
        await driver.switchToParent();
        try {
          return await driver.evaluate(read);
        } finally {
          await driver.switchToFrame('#game');
        }
      };
      await driver.switchToFrame('#game');
      const named = { Space: ' ', Enter: '\uE007', KeyA: 'a' };
      return tab({
        evaluate: (fn, ...args) => driver.evaluate(fn, ...args),
        keyDown: () => key('keyDown', ' '),
        keyUp: () => key('keyUp', ' '),
        pressKey: async (name) => {
          await key('keyDown', named[name]);
          await key('keyUp', named[name]);
        },
        clickIn: () => pointer(MOUSE, [{ type: 'pointerMove', x: 480, y: 250 },
                                       { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]),
        canvasPng: () => driver.elementScreenshot('canvas'),
        hostKeys: () => inHost(() => window.__hostKeys),
        hostScroll: () => inHost(() => scrollY),
        close: async () => {
          await driver.switchToParent();
          await driver.navigate('about:blank');
          open = false;
        },
      });
    },
    close: () => driver.close(),
  };
}

// ---- One tab, whatever the engine ------------------------------------------------------

// The page facade (page.mjs) over an engine's raw tab, with a whole press
// and click made of its halves. The console is the console tap's.
function tab(raw) {
  const press = async () => {
    await raw.keyDown();
    await raw.keyUp();
  };
  return pageFacade({
    ...raw,
    consoleEntries: () => raw.evaluate(() => window.__console ?? []),
    press,
    pressSpace: press,
    mouseClick: async (x, y, button = 'left') => {
      await raw.mouseDown(x, y, button);
      await raw.mouseUp(button);
    },
  });
}
