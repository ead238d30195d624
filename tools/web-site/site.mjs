// site.mjs - puts the web version's site together from the build's outputs:
// the game (skyhop.js, skyhop.wasm, skyhop.data), the page's files from
// web/ and the icons. The build gets an id from the content of everything
// that goes in; the page loads its files by that id and the service worker
// names its cache after it and learns every file's SHA-256, so a new build
// is told from the old and never mixed with it. Same inputs, same bytes.
//
// Fails with "site: <what>" and status 1 when an input is missing or a
// page file lacks its placeholder. Called by scripts/build-web.sh.
//   node tools/web-site/site.mjs GAME_DIR PAGE_DIR ICON_DIR OUT_DIR
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const GAME = ['skyhop.js', 'skyhop.wasm', 'skyhop.data'];
const PAGE = ['index.html', 'page.js', 'manifest.webmanifest'];
const ICONS = ['icon-192.png', 'icon-512.png'];
const WORKER = 'sw.js';
const BUILD_MARK = '@BUILD@';
const FILES_MARK = '/* @FILES@ */ {}';
const BUILD_ID_LENGTH = 16;  // hex digits: plenty to tell builds apart

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function die(what) {
  console.error(`site: ${what}`);
  process.exit(1);
}

function read(dir, name) {
  const path = join(dir, name);
  if (!existsSync(path)) die(`${path}: missing`);
  return readFileSync(path);
}

function fill(name, text, mark, value) {
  if (!text.includes(mark)) die(`${name}: no ${mark} to fill in`);
  return text.replaceAll(mark, value);
}

export function makeSite(gameDir, pageDir, iconDir) {
  const inputs = new Map([
    ...GAME.map((name) => [name, read(gameDir, name)]),
    ...[...PAGE, WORKER].map((name) => [name, read(pageDir, name)]),
    ...ICONS.map((name) => [name, read(iconDir, name)]),
  ]);
  const build = sha256([...inputs].map(([name, bytes]) => `${name} ${sha256(bytes)}\n`).join(''))
    .slice(0, BUILD_ID_LENGTH);

  const site = new Map(inputs);
  site.delete(WORKER);
  site.set('index.html', Buffer.from(fill('index.html', inputs.get('index.html').toString(), BUILD_MARK, build)));
  const digests = Object.fromEntries([...site].map(([name, bytes]) => [name, sha256(bytes)]));
  let worker = fill(WORKER, inputs.get(WORKER).toString(), BUILD_MARK, build);
  worker = fill(WORKER, worker, FILES_MARK, JSON.stringify(digests, null, 2));
  site.set(WORKER, Buffer.from(worker));
  return { build, site };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [gameDir, pageDir, iconDir, outDir] = process.argv.slice(2);
  if (!outDir) die('usage: node tools/web-site/site.mjs GAME_DIR PAGE_DIR ICON_DIR OUT_DIR');
  const { build, site } = makeSite(gameDir, pageDir, iconDir);
  rmSync(outDir, { recursive: true, force: true });
  mkdirSync(outDir, { recursive: true });
  for (const [name, bytes] of site) writeFileSync(join(outDir, name), bytes);
  console.log(`site: build ${build}, ${site.size} files in ${outDir}`);
}
