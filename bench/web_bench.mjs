// The web build's figures: the site's transfer size, the time from
// navigation to the first frame, and the frame rate against the bare page
// (the same window cleared and swapped, built the same way), side by side.
//   node bench/web_bench.mjs [build-web]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serve } from '../tests/web/server.mjs';
import { launch, openGame, SOURCE_DIR, sleep } from '../tests/web/skyhop.mjs';

const BUILD = process.argv[2] ?? join(SOURCE_DIR, 'build-web');
const PAIRS = 3;
const SECONDS = 8;
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;

// ---- Size ------------------------------------------------------------------------
const siteDir = join(BUILD, 'site');
let raw = 0, gzipped = 0;
for (const name of readdirSync(siteDir)) {
  const bytes = readFileSync(join(siteDir, name));
  raw += bytes.length;
  gzipped += gzipSync(bytes, { level: 9 }).length;
  console.log(`site: ${name.padEnd(12)} ${kb(bytes.length).padStart(9)}`);
}
console.log(`site: all ${(raw / 1e6).toFixed(2)} MB raw, ${(gzipped / 1e6).toFixed(2)} MB gzip (goal: at most 1.5 MB raw)`);
console.log(`zip: ${(statSync(join(BUILD, 'skyhop-web.zip')).size / 1e6).toFixed(2)} MB`);

// ---- Time to the first frame and frame rate --------------------------------------
const site = await serve(siteDir);
const bare = await serve(join(BUILD, 'bench'));

async function firstFrame(browser) {
  const started = Date.now();
  const game = await openGame(browser, site.url);
  await game.waitForStill();
  const ms = Date.now() - started;
  await game.close();
  return ms;
}

async function rate(browser, url, start) {
  const game = await openGame(browser, url);
  if (start) {
    await game.waitForStill();
    await game.page.keyboard.press('Space');
  } else {
    await game.page.waitForFunction(() => window.Module && Module.calledRun);
  }
  await sleep(1000);
  const before = game.frames();
  await sleep(SECONDS * 1000);
  const frames = game.frames() - before;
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
  const games = [], bares = [];
  for (let i = 0; i < PAIRS; ++i) {
    games.push(await rate(browser, site.url, true));
    bares.push(await rate(browser, bare.url + 'bare.html', false));
  }
  const pairs = games.map((g, i) => (g / bares[i]).toFixed(2));
  console.log(`frames ${mode}: game ${median(games).toFixed(1)}/s, bare page ${median(bares).toFixed(1)}/s, ` +
              `ratio ${(median(games) / median(bares)).toFixed(2)} (goal: at least 0.6; pairs ${pairs.join(', ')})`);
  console.log(`frames ${mode}: game runs ${games.map((v) => v.toFixed(1)).join(', ')}; ` +
              `bare runs ${bares.map((v) => v.toFixed(1)).join(', ')}`);
  await browser.close();
}
await site.close();
await bare.close();
