// The site's assembly (cmake/steps/site.mjs), on small stand-in files:
// the build id follows every input, the worker knows every file it keeps
// by its digest, the precompressed files are the files, and a broken input
// is refused with its name. And the web build's recompressed picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import vm from 'node:vm';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import pngjs from 'pngjs';
import { makeSite, precompressed } from '../../cmake/steps/site.mjs';
import { SOURCE_DIR, WEB_BUILD } from '../../harness/web/paths.mjs';

const { PNG } = pngjs;

const TOOL = join(SOURCE_DIR, 'cmake', 'steps', 'site.mjs');
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The real page files, and a stand-in game and icons.
function inputs() {
  const dir = mkdtempSync(join(tmpdir(), 'skyhop-site-test-'));
  const [game, page, icons] = ['game', 'page', 'icons'].map((name) => join(dir, name));
  cpSync(join(SOURCE_DIR, 'web'), page, { recursive: true });
  mkdirSync(game);
  mkdirSync(icons);
  for (const name of ['skyhop.js', 'skyhop.wasm', 'skyhop.data']) writeFileSync(join(game, name), `${name} v1`);
  writeFileSync(join(game, 'version.txt'), '1.2.3\n');
  mkdirSync(join(game, 'web-sounds'));
  for (const name of ['jump.wav', 'explosion.wav']) writeFileSync(join(game, 'web-sounds', name), name);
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
  assert.ok(index.includes('data-sizes="skyhop.js 12 skyhop.wasm 14 skyhop.data 14"'), 'the game files\' sizes');
  assert.ok(index.includes('data-sounds="sounds/explosion.wav sounds/jump.wav"'), 'the sounds');
  assert.ok(first.site.has('sounds/jump.wav') && first.site.has('sounds/explosion.wav'));
  assert.ok(index.includes('skyhop 1.2.3'), 'the version where a player sees it');
  // The policy allows the page's one style by its hash, and nothing inline else.
  const style = /<style>([^]*?)<\/style>/.exec(index)[1];
  assert.ok(index.includes(`style-src 'sha256-${createHash('sha256').update(style).digest('base64')}'`),
            'the style\'s hash in the policy');
  assert.equal(JSON.parse(first.site.get('manifest.webmanifest')).version, '1.2.3');
  assert.ok(!['@BUILD@', '@SIZES@', '@SOUNDS@', '@VERSION@'].some((mark) => index.includes(mark)));
  // The worker as a browser runs it (minified): its build, and every file
  // kept for a visit without a network, by its digest; not the maps.
  const worker = vm.createContext({ self: { addEventListener() {} } });
  vm.runInContext(first.site.get('sw.js').toString(), worker);
  const [build, kept] = vm.runInContext('[BUILD, FILES]', worker);
  assert.equal(build, first.build);
  assert.deepEqual(Object.keys(kept).sort(),
                   [...first.site.keys()].filter((name) => name !== 'sw.js' && !name.endsWith('.map')).sort());
  for (const [name, digest] of Object.entries(kept)) assert.equal(digest, sha256(first.site.get(name)), name);

  for (const [folder, name] of [[game, 'skyhop.wasm'], [join(game, 'web-sounds'), 'jump.wav'], [page, 'page.js'],
                                 [join(page, 'page'), 'run.js'], [page, 'sw.js'], [icons, 'icon-512.png']]) {
    const path = join(folder, name);
    const before = readFileSync(path);
    writeFileSync(path, Buffer.concat([before, Buffer.from(' ')]));
    assert.notEqual(makeSite(game, page, icons).build, first.build, `a changed ${name} kept the build id`);
    writeFileSync(path, before);
  }
  writeFileSync(join(game, 'version.txt'), '1.2.4\n');
  assert.notEqual(makeSite(game, page, icons).build, first.build, 'another version kept the build id');
  rmSync(dir, { recursive: true, force: true });
});

test("the page's modules go out as one minified script, its map naming them as the source does", () => {
  const { dir, game, page, icons } = inputs();
  const { site } = makeSite(game, page, icons);
  const modules = readdirSync(join(SOURCE_DIR, 'web', 'page')).map((name) => `page/${name}`);
  assert.deepEqual([...site.keys()].filter((name) => name.startsWith('page/')), [], 'a module shipped on its own');
  const script = site.get('page.js').toString();
  const source = readFileSync(join(page, 'page.js'), 'utf8');
  const bytes = (names) => names.reduce((n, name) => n + readFileSync(join(page, name)).length, 0);
  // The catalogues of words go in as text, as they are; the code at less
  // than half its size.
  const catalogues = readdirSync(join(page, 'words')).map((name) => `words/${name}`);
  assert.ok(script.length < (source.length + bytes(modules)) / 2 + bytes(catalogues),
            `page.js is ${script.length} bytes: not minified`);
  assert.ok(!/^import |\bimport\s*\{/m.test(script), 'page.js still imports its modules');
  assert.match(script, /\/\/# sourceMappingURL=page\.js\.map\n?$/);
  const map = JSON.parse(site.get('page.js.map'));
  // Debian 13's esbuild names the catalogues among the sources too, 12's not.
  assert.deepEqual(map.sources.filter((name) => !catalogues.includes(name)).sort(), ['page.js', ...modules].sort());
  assert.equal(map.sourcesContent[map.sources.indexOf('page.js')], source);
  assert.ok(!site.get('page.js.map').includes(dir) && !site.get('sw.js.map').includes(dir), 'a build path in a map');
  rmSync(dir, { recursive: true, force: true });
});

test('a random data package id in the game\'s script leaves the site as it was', () => {
  const { dir, game, page, icons } = inputs();
  const withId = (id) => {
    writeFileSync(join(game, 'skyhop.js'), `loadPackage({"files":[],"package_uuid":"${id}"})`);
    return makeSite(game, page, icons);
  };
  const first = withId('db664e37-9cb6-4ce7-bb06-152882cc7a86');
  assert.deepEqual(withId('32eac472-470b-43c4-adeb-dd4ac09954b3'), first);
  assert.match(first.site.get('skyhop.js').toString(), /"package_uuid":"sha256-[0-9a-f]{64}"/);
  rmSync(dir, { recursive: true, force: true });
});

test('what a host serves beside each file decompresses to the file, and pictures are left alone', () => {
  const { dir, game, page, icons } = inputs();
  const { site } = makeSite(game, page, icons);
  const packed = precompressed(site);
  for (const [name, bytes] of site) {
    if (name.endsWith('.png')) {
      assert.ok(!packed.has(`${name}.gz`) && !packed.has(`${name}.br`), name);
      continue;
    }
    assert.deepEqual(gunzipSync(packed.get(`${name}.gz`)), bytes, `${name}.gz`);
    assert.deepEqual(brotliDecompressSync(packed.get(`${name}.br`)), bytes, `${name}.br`);
  }
  rmSync(dir, { recursive: true, force: true });
});

test("the web build's tower picture has the source's pixels, in fewer bytes", () => {
  const source = readFileSync(join(SOURCE_DIR, 'assets', 'textures', 'tower.png'));
  const built = readFileSync(join(WEB_BUILD, 'skyhop', 'web-assets', 'textures', 'tower.png'));
  const [a, b] = [source, built].map((png) => PNG.sync.read(png));
  assert.deepEqual([b.width, b.height], [a.width, a.height]);
  assert.ok(a.data.equals(b.data), 'the pixels differ');
  assert.ok(built.length < source.length, `${built.length} bytes, from ${source.length}`);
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
