// Debian's Chromium, headless, driven by Playwright with real key presses,
// clicks and taps, WebGL 2 on SwiftShader as there is no GPU. Shared by the
// tests and the benchmark.
import { chromium } from 'playwright-core';
import { pageFacade } from './page.mjs';
import { HEIGHT, WIDTH } from './pictures.mjs';

export const CHROMIUM = process.env.SKYHOP_CHROMIUM ?? '/usr/bin/chromium';
// WebGL 2 on the CPU: Chromium's SwiftShader through ANGLE.
export const CHROMIUM_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
                              '--disable-background-networking'];

// Playwright's pages stay "visible" anyway; steady timers keep the tests' pace.
export function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: CHROMIUM,
    args: [...CHROMIUM_ARGS, '--disable-renderer-backgrounding', '--disable-background-timer-throttling',
           ...extraArgs],
  });
}

// A phone held upright, as Chromium emulates one: touch, and three device
// pixels to a CSS pixel.
export const PHONE = { viewport: { width: 390, height: 844 }, touch: true, mobile: true, scale: 3 };

// One player's page (page.mjs), with Playwright's own page as `page`.
// `cpu`: a CPU that many times slower (DevTools throttling), from before
// the page loads. `initScripts`: run before the page's own, each a file's
// path, a function, or Playwright's { content }. `reducedMotion`: 'reduce'
// for a system that asks for less motion. `waitUntil`: how much of the
// page's loading to wait for (Playwright's: 'load', 'domcontentloaded').
// `locale`: the browser's language (its navigator.languages and
// Accept-Language), English (en-US) unless given.
export async function openGame(browser, url, { viewport = { width: WIDTH, height: HEIGHT }, touch = false,
                                              mobile = false, scale = 1, initScripts = [], cpu = 1,
                                              reducedMotion = 'no-preference', waitUntil = 'load',
                                              locale = 'en-US' } = {}) {
  const context = await browser.newContext({ viewport, hasTouch: touch, isMobile: mobile,
                                             deviceScaleFactor: scale, reducedMotion, locale });
  for (const script of initScripts) {
    await context.addInitScript(typeof script === 'string' ? { path: script } : script);
  }
  const game = await pageIn(context);
  if (cpu !== 1) {
    const cdp = await context.newCDPSession(game.page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  }
  await game.page.goto(url, { waitUntil });
  return { ...game, close: () => context.close() };
}

// Whatever the page's Content-Security-Policy refuses is a page error,
// whether or not the browser says so itself.
export function policyTap() {
  addEventListener('securitypolicyviolation', (event) =>
    console.error(`refused by the page's policy (${event.violatedDirective}): ${event.blockedURI}`));
}

// A new page in a browser context, as the page facade (page.mjs), its
// console heard from now on, across reloads; Playwright's own page is
// `page`. Nothing is loaded yet.
export async function pageIn(context) {
  const page = await context.newPage();
  await page.addInitScript(policyTap);
  const entries = [];
  page.on('console', (message) => entries.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => entries.push({ type: 'pageerror', text: error.message }));
  return pageFacade({
    page,
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    consoleEntries: () => entries,
    canvasPng: () => page.locator('canvas').screenshot({ scale: 'css' }),
    pressSpace: () => page.keyboard.press('Space'),
    close: () => page.close(),
  });
}

// The game framed by another site's page (server.mjs's portal): the page
// facade over the frame, with the portal's Playwright page as `page`, and
// hostScroll() and hostKeys() telling what the portal's own page got.
export async function openEmbedded(browser, portalUrl, siteUrl) {
  const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
  const page = await context.newPage();
  const entries = [];
  page.on('console', (message) => entries.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => entries.push({ type: 'pageerror', text: error.message }));
  await page.goto(portalUrl);
  const frame = () => page.frames().find((it) => it.url().startsWith(siteUrl));
  await page.waitForFunction(() => document.getElementById('game').contentWindow !== null);
  const game = pageFacade({
    page,
    evaluate: (fn, arg) => frame().evaluate(fn, arg),
    consoleEntries: () => entries,
    canvasPng: () => frame().locator('canvas').screenshot({ scale: 'css' }),
    pressSpace: () => page.keyboard.press('Space'),
    pressKey: (name) => page.keyboard.press(name),
    // A click inside the frame, on the picture.
    clickIn: () => page.click('#game', { position: { x: 480, y: 200 } }),
    hostScroll: () => page.evaluate(() => scrollY),
    hostKeys: () => page.evaluate(() => window.__hostKeys),
  });
  return { ...game, close: () => context.close() };
}
