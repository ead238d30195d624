// After one visit the game loads and plays with no network at all, from
// what the service worker kept; a new upload of the site shows on the next
// visit, never mixed with the old one.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeSite, writeSite } from '../../cmake/steps/site.mjs';
import { pageIn } from '../../harness/web/chromium.mjs';
import { playground } from './fixture.mjs';
import { until } from '../../harness/web/processes.mjs';
import { START_MESSAGE } from '../../harness/web/messages.mjs';
import { SOURCE_DIR, WEB_BUILD } from '../../harness/web/paths.mjs';

const ground = playground();
let scratch;
before(() => { scratch = mkdtempSync(join(tmpdir(), 'skyhop-site-')); });
after(() => rmSync(scratch, { recursive: true, force: true }));

const STILL_WITHIN = 20000;  // ms

// A visit in this browser context: the page facade, with the build it shows.
async function visit(context) {
  const game = await pageIn(context);
  await game.page.goto(ground.site.url);
  return { ...game, build: () => game.evaluate(() => document.documentElement.dataset.build) };
}

// Shows the start message of the build `wanted` (it may open on the kept
// build and then go over to the new one).
const showsBuild = (game, wanted) => game.page.waitForFunction(({ build, start }) =>
  document.documentElement.dataset.build === build && document.getElementById('message')?.textContent === start,
{ build: wanted, start: START_MESSAGE }, { timeout: STILL_WITHIN });

// A first visit, once the worker has kept its build.
async function firstVisit(context) {
  const first = await visit(context);
  await first.waitForStill(STILL_WITHIN);
  const build = await first.build();
  await first.evaluate(async (name) => {
    await navigator.serviceWorker.ready;
    while (!(await caches.keys()).includes(name)) await new Promise((resolve) => setTimeout(resolve, 100));
  }, `skyhop-${build}`);
  return { first, build };
}

// The same site as the one built, but for one line: a new build.
function rebuild(line = 'the next build') {
  const pageDir = join(scratch, line, 'web');
  cpSync(join(SOURCE_DIR, 'web'), pageDir, { recursive: true });
  const index = join(pageDir, 'index.html');
  writeFileSync(index, `${readFileSync(index, 'utf8')}<!-- ${line} -->\n`);
  const { build, site } = makeSite(join(WEB_BUILD, 'skyhop'), pageDir, join(WEB_BUILD, 'icons'));
  const out = join(scratch, line, 'site');
  writeSite(site, out);
  return { build, out };
}

test('after one visit it plays with no network; the next build shows on the next visit', async (t) => {
  const context = await ground.browser.newContext({ viewport: { width: 1280, height: 720 } });
  const { first, build } = await firstVisit(context);

  await context.setOffline(true);
  const reloading = performance.now();
  await first.page.reload();
  await first.waitForStill(STILL_WITHIN);
  t.diagnostic(`offline reload to the start message: ${Math.round(performance.now() - reloading)} ms`);
  assert.equal(await first.build(), build);
  const framesAtStill = await first.frames();
  await first.page.keyboard.press('Space');
  await until(async () => await first.frames() > framesAtStill + 5, 'frames offline');
  assert.deepEqual(await first.errors(), []);
  await first.close();
  await context.setOffline(false);

  const next = rebuild();
  assert.notEqual(next.build, build);
  ground.site.setRoot(next.out);
  const second = await visit(context);
  await showsBuild(second, next.build);
  const keys = await second.evaluate(() => caches.keys());
  assert.deepEqual(keys, [`skyhop-${next.build}`], 'the old build is still kept');
  assert.deepEqual(await second.errors(), []);
  await context.close();
});

test('a new build taking over mid-round: the round plays on, and "Fly again" opens the new build', async () => {
  const context = await ground.browser.newContext({ viewport: { width: 1280, height: 720 } });
  const { first, build } = await firstVisit(context);
  // A second visit, under the worker, plays a round.
  await first.page.reload();
  await first.waitForStill(STILL_WITHIN);
  await first.evaluate(() => { window.__samePage = true; });
  await first.page.keyboard.press('Space');

  const next = rebuild('a build uploaded mid-round');
  ground.site.setRoot(next.out);
  const changed = await first.evaluate(async () => {
    const seen = new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
    await (await navigator.serviceWorker.getRegistration()).update();
    await seen;
    return document.getElementById('stage').dataset.state;
  });
  // Played (the round on, or over with "Fly again" offered): no reload then.
  assert.ok(['playing', 'over'].includes(changed), `the new build took over in state ${changed}`);
  assert.equal(await first.evaluate(() => window.__samePage), true, 'the page reloaded mid-round');
  assert.equal(await first.build(), build);
  await first.crash();
  await first.page.click('#fly-again');
  await showsBuild(first, next.build);
  assert.deepEqual(await first.errors(), []);
  await context.close();
});
