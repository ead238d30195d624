// The web build's figures: the site's transfer size; how soon it is ready
// to play on a phone's network, first visit and second; Lighthouse's mobile
// scores; the longest task while the page starts and the time "Fly again"
// takes, at CPU 1x and 4x; the time from navigation to the first frame; and
// the frame rate against the bare page (the same window cleared and
// swapped, built the same way), side by side, at densities 1 and 2.
//   node bench/web_bench.mjs [build-web] [--load]    (--load: size, load and Lighthouse only)
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serve } from '../harness/web/server.mjs';
import { launch, openGame, PHONE } from '../harness/web/chromium.mjs';
import { sleep } from '../harness/web/processes.mjs';
import { START_MESSAGE } from '../harness/web/messages.mjs';
import { SOURCE_DIR } from '../harness/web/paths.mjs';

const args = process.argv.slice(2);
const LOAD_ONLY = args.includes('--load');
const BUILD = args.find((arg) => !arg.startsWith('--')) ?? join(SOURCE_DIR, 'build-web');
const PAIRS = 3;
const SECONDS = 8;
const LOADS = 3;
const DENSITIES = [1, 2];
const RATES = [1, 4];  // CPU slowdowns for the page's own work
const AGAIN_ROUNDS = 5;
const LONG_TASK = 50;  // ms: the browser's own line for a task that holds the page
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;

// ---- Size ------------------------------------------------------------------------
const siteDir = join(BUILD, 'site');
let raw = 0, gzipped = 0;
const served = readdirSync(siteDir, { recursive: true }).filter((name) => /\.[a-z]+$/.test(name) && !/\.(gz|br)$/.test(name));
for (const name of served.sort()) {
  const bytes = readFileSync(join(siteDir, name));
  const packed = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzipped += packed;
  console.log(`site: ${name.padEnd(24)} ${kb(bytes.length).padStart(9)} raw ${kb(packed).padStart(9)} gzip -9`);
}
console.log(`site: all ${(raw / 1e6).toFixed(2)} MB raw, ${(gzipped / 1e6).toFixed(2)} MB gzip (goal: at most 1.5 MB raw)`);
const zip = readdirSync(BUILD).find((name) => /^skyhop-.*-web\.zip$/.test(name));
console.log(`zip: ${(statSync(join(BUILD, zip)).size / 1e6).toFixed(2)} MB`);

// ---- Ready to play on a phone's network -------------------------------------------
// Lighthouse's "slow 4G" (150 ms round trip, 1.6 Mbit/s down, 750 kbit/s
// up) and a CPU four times slower, on a phone held sideways, from a server
// that gzips every file as common static hosts do. Ready: the page says
// the start message. Progress: the page's first paint with content.
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const CPU_SLOWDOWN = 4;
const KEEP_WITHIN = 60000;  // ms for the service worker to keep the build

async function visit(context, url) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', SLOW_4G);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
  await page.goto(url, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.__ready !== undefined, null, { timeout: 120000, polling: 100 });
  const times = await page.evaluate(() => ({
    ready: window.__ready,
    paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
  }));
  await page.close();
  return times;
}

async function loadFigures(browser, url) {
  const firsts = [], seconds = [];
  for (let run = 0; run < LOADS; ++run) {
    const context = await browser.newContext({ ...PHONE, viewport: { width: 844, height: 390 }, hasTouch: true,
                                               isMobile: true, deviceScaleFactor: PHONE.scale });
    // When the start message comes, on the page's own clock from navigation.
    await context.addInitScript((start) => {
      new MutationObserver(() => {
        if (window.__ready === undefined && document.getElementById('message')?.textContent === start) {
          window.__ready = performance.now();
        }
      }).observe(document, { subtree: true, childList: true, characterData: true });
    }, START_MESSAGE);
    firsts.push(await visit(context, url));
    // The second visit once the service worker has kept the build.
    const page = await context.newPage();
    await page.goto(url);
    const kept = await page.evaluate(async (within) => {
      if (!(await navigator.serviceWorker?.getRegistration())) return false;  // a site without one
      const deadline = performance.now() + within;
      while (!(await caches.keys()).some((name) => name.startsWith('skyhop-'))) {
        // A worker that refused the files (not all of one build) keeps nothing.
        if (performance.now() > deadline) return false;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      return true;
    }, KEEP_WITHIN);
    await page.close();
    if (!kept) console.log('load: the service worker kept no build; the second visit is from the network');
    seconds.push(await visit(context, url));
    await context.close();
  }
  const show = (what, runs, key) => {
    const values = runs.map((run) => run[key]).filter((v) => v !== undefined);
    console.log(`load: ${what} ${(median(values) / 1000).toFixed(2)} s (runs ${values.map((v) => (v / 1000).toFixed(2)).join(', ')})`);
  };
  show('first visit, ready to play', firsts, 'ready');
  show('first visit, first paint', firsts, 'paint');
  show('second visit, ready to play', seconds, 'ready');
}

{
  const browser = await launch();
  const gzipping = await serve(siteDir, { gzip: true });
  console.log('load: slow 4G (150 ms, 1.6 Mbit/s), CPU 4x slower, gzipping host');
  await loadFigures(browser, gzipping.url);
  await gzipping.close();
  await browser.close();
}
// ---- Lighthouse, on its mobile profile (simulated slow 4G, CPU 4x slower) ----------
// From bench/lighthouse (installed by scripts/bench.sh, pinned in its own lock
// file), run against the gzipping host with Debian's Chromium.
const LIGHTHOUSE = join(SOURCE_DIR, 'bench', 'lighthouse', 'node_modules', '.bin', 'lighthouse');
const AUDITS = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'speed-index'];

async function lighthouse(url) {
  const report = join(tmpdir(), `skyhop-lighthouse-${process.pid}.json`);
  const flags = ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                 '--disable-background-networking'];
  const run = spawn(LIGHTHOUSE, [url, '--chrome-path=/usr/bin/chromium', `--chrome-flags=${flags.join(' ')}`,
                                 '--only-categories=performance,accessibility,best-practices,seo',
                                 '--output=json', `--output-path=${report}`, '--quiet'], { stdio: 'inherit' });
  const status = await new Promise((resolve) => run.on('exit', resolve));
  if (status !== 0) return null;
  const result = JSON.parse(readFileSync(report, 'utf8'));
  rmSync(report);
  return result;
}

if (existsSync(LIGHTHOUSE)) {
  const gzipping = await serve(siteDir, { gzip: true });
  const result = await lighthouse(gzipping.url);
  await gzipping.close();
  if (result) {
    const scores = Object.values(result.categories).map((c) => `${c.title} ${c.score.toFixed(2)}`);
    console.log(`lighthouse ${result.lighthouseVersion}, mobile: ${scores.join(', ')}`);
    console.log(`lighthouse: ${AUDITS.map((a) => `${result.audits[a].title} ${result.audits[a].displayValue}`).join(', ')}`);
    const failing = Object.values(result.categories).flatMap((c) => c.auditRefs)
      .map((ref) => result.audits[ref.id]).filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== 'informative');
    console.log(`lighthouse: below 0.9: ${failing.map((a) => `${a.id} (${a.score})`).join(', ') || 'none'}`);
  } else {
    console.log('lighthouse: the run failed');
  }
} else {
  console.log('lighthouse: not installed (scripts/bench.sh installs it in bench/lighthouse)');
}
if (LOAD_ONLY) process.exit(0);

// ---- Time to the first frame and frame rate --------------------------------------
const site = await serve(siteDir);
const bare = await serve(join(BUILD, 'bench'));

// ---- The page's turn while it starts, and "Fly again" ------------------------------
// The longest main-thread task from navigation to the start message (the
// page answers nothing during one), and the time from a click on "Fly again"
// to the next round's start message, on the page's clock, at each CPU rate.
function longTaskTap() {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
  }).observe({ type: 'longtask', buffered: true });
}

function againTap() {
  document.addEventListener('click', (event) => {
    if (event.target.id !== 'fly-again') return;
    window.__clicked = performance.now();
    window.__again = undefined;
  }, true);
  new MutationObserver(() => {
    // The page is 'ready' from its start message on.
    if (window.__clicked !== undefined && window.__again === undefined &&
        document.getElementById('stage')?.dataset.state === 'ready') {
      window.__again = performance.now() - window.__clicked;
    }
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

const spread = (values, unit = 'ms') => {
  const sorted = [...values].sort((a, b) => a - b).map(Math.round);
  return `median ${median(sorted)} ${unit}, ${sorted[0]} to ${sorted.at(-1)} ${unit}`;
};

{
  const browser = await launch();
  for (const cpu of RATES) {
    const longest = [], again = [];
    for (let run = 0; run < LOADS; ++run) {
      const game = await openGame(browser, site.url, { cpu, initScripts: [longTaskTap, againTap] });
      await game.waitForStill();
      longest.push(Math.max(0, ...await game.evaluate(() => window.__longTasks)));
      for (let round = 0; round < AGAIN_ROUNDS; ++round) {
        await game.page.keyboard.press('Space');
        await game.waitForState('over', 30000);
        await game.page.click('#fly-again');
        await game.page.waitForFunction(() => window.__again !== undefined, null, { timeout: 30000 });
        again.push(await game.evaluate(() => window.__again));
      }
      await game.close();
    }
    console.log(`start-up, CPU ${cpu}x: longest task ${spread(longest)} (goal at 4x: under 200 ms; ` +
                `a task under ${LONG_TASK} ms is not counted)`);
    console.log(`fly again, CPU ${cpu}x: click to start message ${spread(again)} over ${again.length} rounds ` +
                `(goal: at most ${cpu === 1 ? 200 : 600} ms)`);
  }
  await browser.close();
}

async function firstFrame(browser) {
  const started = Date.now();
  const game = await openGame(browser, site.url);
  await game.waitForStill();
  const ms = Date.now() - started;
  await game.close();
  return ms;
}

async function rate(browser, url, start, scale = 1) {
  const game = await openGame(browser, url, { scale });
  if (start) {
    await game.waitForStill();
    await game.page.keyboard.press('Space');
  } else {
    await game.page.waitForFunction(() => window.Module && Module.calledRun);
  }
  await sleep(1000);
  const before = await game.frames();
  await sleep(SECONDS * 1000);
  const frames = await game.frames() - before;
  await game.close();
  return frames / SECONDS;
}

// Paced: frames at the display's rate, as a player gets them. Unpaced: as
// fast as they can be made, which measures a frame's work.
const modes = [['paced', []], ['unpaced', ['--disable-gpu-vsync', '--disable-frame-rate-limit']]];
for (const [mode, flags] of modes) {
  const browser = await launch(flags);
  if (mode === 'paced') {
    const firsts = [];
    for (let i = 0; i < 3; ++i) firsts.push(await firstFrame(browser));
    console.log(`first frame: ${median(firsts)} ms after navigation (runs: ${firsts.join(', ')} ms)`);
  }
  // At a density of 2 the game draws 2560x1440 (the bare page its 1280x720).
  for (const scale of mode === 'paced' ? DENSITIES : [1]) {
    const games = [], bares = [];
    for (let i = 0; i < PAIRS; ++i) {
      games.push(await rate(browser, site.url, true, scale));
      bares.push(await rate(browser, bare.url + 'bare.html', false, scale));
    }
    const pairs = games.map((g, i) => (g / bares[i]).toFixed(2));
    const what = `frames ${mode}, density ${scale}`;
    console.log(`${what}: game ${median(games).toFixed(1)}/s, bare page ${median(bares).toFixed(1)}/s, ` +
                `ratio ${(median(games) / median(bares)).toFixed(2)} (goal: at least 0.6; pairs ${pairs.join(', ')})`);
    console.log(`${what}: game runs ${games.map((v) => v.toFixed(1)).join(', ')}; ` +
                `bare runs ${bares.map((v) => v.toFixed(1)).join(', ')}`);
  }
  await browser.close();
}
await site.close();
await bare.close();
