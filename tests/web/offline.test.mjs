// After one visit the game loads and plays with no network at all, from
// what the service worker kept; a new upload of the site shows on the next
// visit, never mixed with the old one.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeSite, writeSite } from '../../tools/web-site/site.mjs';
import { playground } from './fixture.mjs';
import { SOURCE_DIR, START_MESSAGE, WEB_BUILD, until } from './skyhop.mjs';

const ground = playground();
let scratch;
before(() => { scratch = mkdtempSync(join(tmpdir(), 'skyhop-site-')); });
after(() => rmSync(scratch, { recursive: true, force: true }));

async function visit(context) {
  const page = await context.newPage();
  const problems = [];
  let frames = 0;
  page.on('console', (message) => {
    if (message.type() === 'log' && /^[01]$/.test(message.text())) frames += 1;
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(ground.site.url);
  return {
    page, problems,
    frames: () => frames,
    ready: () => page.waitForFunction((text) => document.getElementById('message')?.textContent === text,
                                      START_MESSAGE, { timeout: 20000 }),
    build: () => page.evaluate(() => document.documentElement.dataset.build),
  };
}

// A first visit, once the worker has kept its build.
async function firstVisit(context) {
  const first = await visit(context);
  await first.ready();
  const build = await first.build();
  await first.page.evaluate(async (name) => {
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
  const reloading = Date.now();
  await first.page.reload();
  await first.ready();
  t.diagnostic(`offline reload to the start message: ${Date.now() - reloading} ms`);
  assert.equal(await first.build(), build);
  const framesAtStill = first.frames();
  await first.page.keyboard.press('Space');
  await until(() => first.frames() > framesAtStill + 5, 'frames offline');
  assert.deepEqual(first.problems, []);
  await first.page.close();
  await context.setOffline(false);

  const next = rebuild();
  assert.notEqual(next.build, build);
  ground.site.setRoot(next.out);
  const second = await visit(context);
  // It may open on the kept build and then go over to the new one.
  await second.page.waitForFunction(({ wanted, start }) => document.documentElement.dataset.build === wanted &&
                                      document.getElementById('message')?.textContent === start,
                                    { wanted: next.build, start: START_MESSAGE }, { timeout: 20000 });
  const keys = await second.page.evaluate(() => caches.keys());
  assert.deepEqual(keys, [`skyhop-${next.build}`], 'the old build is still kept');
  assert.deepEqual(second.problems, []);
  await context.close();
});

test('a new build taking over mid-round: the round plays on, and "Fly again" opens the new build', async () => {
  const context = await ground.browser.newContext({ viewport: { width: 1280, height: 720 } });
  const { first, build } = await firstVisit(context);
  // A second visit, under the worker, plays a round.
  await first.page.reload();
  await first.ready();
  await first.page.evaluate(() => { window.__samePage = true; });
  await first.page.keyboard.press('Space');

  const next = rebuild('a build uploaded mid-round');
  ground.site.setRoot(next.out);
  const changed = await first.page.evaluate(async () => {
    const seen = new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
    await (await navigator.serviceWorker.getRegistration()).update();
    await seen;
    return state;
  });
  // Played (the round on, or over with "Fly again" offered): no reload then.
  assert.ok(['playing', 'over'].includes(changed), `the new build took over in state ${changed}`);
  assert.equal(await first.page.evaluate(() => window.__samePage), true, 'the page reloaded mid-round');
  assert.equal(await first.build(), build);
  await first.page.waitForSelector('#fly-again:not([hidden])', { timeout: 10000 });
  await first.page.click('#fly-again');
  await first.page.waitForFunction(({ wanted, start }) => document.documentElement.dataset.build === wanted &&
                                     document.getElementById('message')?.textContent === start,
                                   { wanted: next.build, start: START_MESSAGE }, { timeout: 20000 });
  assert.deepEqual(first.problems, []);
  await context.close();
});
