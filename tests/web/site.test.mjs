// The site's assembly (tools/web-site/site.mjs), on small stand-in files:
// the build id follows every input, the worker knows every file it keeps
// by its digest, and a broken input is refused with its name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeSite } from '../../tools/web-site/site.mjs';
import { SOURCE_DIR } from './skyhop.mjs';

const TOOL = join(SOURCE_DIR, 'tools', 'web-site', 'site.mjs');
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The real page files, and a stand-in game and icons.
function inputs() {
  const dir = mkdtempSync(join(tmpdir(), 'skyhop-site-test-'));
  const [game, page, icons] = ['game', 'page', 'icons'].map((name) => join(dir, name));
  cpSync(join(SOURCE_DIR, 'web'), page, { recursive: true });
  mkdirSync(game);
  mkdirSync(icons);
  for (const name of ['skyhop.js', 'skyhop.wasm', 'skyhop.data']) writeFileSync(join(game, name), `${name} v1`);
  for (const name of ['icon-192.png', 'icon-512.png']) writeFileSync(join(icons, name), name);
  return { dir, game, page, icons };
}

test('the build id follows every input, and the worker knows each kept file by its digest', () => {
  const { dir, game, page, icons } = inputs();
  const first = makeSite(game, page, icons);
  assert.match(first.build, /^[0-9a-f]{16}$/);
  assert.deepEqual(makeSite(game, page, icons), first, 'the same inputs made another site');

  const index = first.site.get('index.html').toString();
  assert.ok(index.includes(`data-build="${first.build}"`) && index.includes(`page.js?v=${first.build}`));
  assert.ok(!index.includes('@BUILD@'));
  const worker = first.site.get('sw.js').toString();
  assert.ok(worker.includes(`const BUILD = '${first.build}';`));
  const kept = JSON.parse(/const FILES = (\{[^}]*\});/.exec(worker)[1]);
  assert.deepEqual(Object.keys(kept).sort(), [...first.site.keys()].filter((name) => name !== 'sw.js').sort());
  for (const [name, digest] of Object.entries(kept)) assert.equal(digest, sha256(first.site.get(name)), name);

  for (const [folder, name] of [[game, 'skyhop.wasm'], [page, 'page.js'], [page, 'sw.js'], [icons, 'icon-512.png']]) {
    const path = join(folder, name);
    const before = readFileSync(path);
    writeFileSync(path, Buffer.concat([before, Buffer.from(' ')]));
    assert.notEqual(makeSite(game, page, icons).build, first.build, `a changed ${name} kept the build id`);
    writeFileSync(path, before);
  }
  rmSync(dir, { recursive: true, force: true });
});

test('a missing input or a page without its placeholder is refused by name', () => {
  const cases = [
    ['skyhop.wasm is missing', ({ game }) => rmSync(join(game, 'skyhop.wasm')),
     ({ game }) => `site: ${join(game, 'skyhop.wasm')}: missing\n`],
    ['index.html has no build id to fill in', ({ page }) => writeFileSync(join(page, 'index.html'), '<!doctype html>'),
     () => 'site: index.html: no @BUILD@ to fill in\n'],
    ['sw.js has no file list to fill in', ({ page }) => writeFileSync(join(page, 'sw.js'), "const BUILD = '@BUILD@';"),
     () => 'site: sw.js: no /* @FILES@ */ {} to fill in\n'],
  ];
  for (const [name, breakIt, expected] of cases) {
    const folders = inputs();
    breakIt(folders);
    const out = join(folders.dir, 'site');
    const run = spawnSync(process.execPath, [TOOL, folders.game, folders.page, folders.icons, out], { encoding: 'utf8' });
    assert.deepEqual([run.status, run.stdout, run.stderr], [1, '', expected(folders)], name);
    rmSync(folders.dir, { recursive: true, force: true });
  }
});
