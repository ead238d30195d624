// site.mjs - puts the web version's site together from the build's outputs:
// the game (skyhop.js, skyhop.wasm, skyhop.data, and its sounds from
// web-sounds/, which go to sounds/), the page's files from web/ and the
// icons. The page's words (words/, a catalogue a language) go into
// page.js as text, and index.html gets its own from them. The build gets
// an id from the content of everything that goes in; the page loads its
// files by that id and the service worker names its cache after it and
// learns every file's SHA-256, so a new build
// is told from the old and never mixed with it. The page also learns the
// game files' sizes, to show its progress, and the sounds' names; the page
// and the manifest carry the version the game's build was made with
// (version.txt, written by CMake). The page's script and its modules
// (page/) go out as one file, and the page's scripts minified, each with
// its source map beside it, by Debian's esbuild. Same inputs, same bytes.
//
// Fails with "site: <what>" and status 1 when an input is missing or a
// page file lacks its placeholder. Called by scripts/build-web.sh.
//   node cmake/steps/site.mjs GAME_DIR PAGE_DIR ICON_DIR OUT_DIR
// writes the site, and beside each file that compresses its .gz and .br.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const GAME = ['skyhop.js', 'skyhop.wasm', 'skyhop.data'];
const PAGE = ['index.html', 'page.js', 'manifest.webmanifest'];
const MODULES_DIR = 'page';  // page.js's modules, bundled into it
const WORDS_DIR = 'words';  // the page's words, a catalogue a language, bundled into it
const ENGLISH = 'en';  // the words index.html carries before its script runs
const ESBUILD = process.env.SKYHOP_ESBUILD ?? 'esbuild';
// Syntax every engine the page is played in reads: newer forms are
// written out the old way.
const SCRIPT_TARGET = 'es2020';
const ICONS = ['icon-192.png', 'icon-512.png'];
const WORKER = 'sw.js';
const BUILD_MARK = '@BUILD@';
const FILES_MARK = '/* @FILES@ */ {}';
const SIZES_MARK = '@SIZES@';
const SOUNDS_MARK = '@SOUNDS@';
const VERSION_MARK = '@VERSION@';
const STYLE_HASH_MARK = '@STYLE_HASH@';
const WORD_MARK = /@W:(\w+)@/g;
const NO_SCRIPT_MARK = '@NO_SCRIPT@';
const VERSION_FILE = 'version.txt';
const SOUNDS_DIR = 'web-sounds';
const BUILD_ID_LENGTH = 16;  // hex digits: plenty to tell builds apart
const ALREADY_COMPRESSED = /\.png$/;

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

// The sounds the page fetches while the game starts, as the site names them.
function sounds(gameDir) {
  const dir = join(gameDir, SOUNDS_DIR);
  if (!existsSync(dir)) die(`${dir}: missing`);
  return readdirSync(dir).filter((name) => name.endsWith('.wav')).sort()
    .map((name) => [`sounds/${name}`, read(dir, name)]);
}

// `pageFiles`: more of the page's own files, beside the usual ones (the
// tests' taps).
// Debian 12's emscripten names the data package in skyhop.js with a random
// id (used only by a preload cache this game does not use), so two builds
// of the same sources would differ; the site names it after the data's
// SHA-256, as newer emscripten itself does.
const PACKAGE_ID = /"package_uuid":"[^"]*"/g;
function samePackageId(script, data) {
  const text = script.toString();
  const found = text.match(PACKAGE_ID) ?? [];
  if (found.length > 1) die(`skyhop.js: ${found.length} data package ids; expected one at most`);
  return Buffer.from(text.replace(PACKAGE_ID, `"package_uuid":"sha256-${sha256(data)}"`));
}

// The page's one inline style, as its Content-Security-Policy allows it:
// 'sha256-' and the base64 SHA-256 of the text between <style> and </style>.
function styleHash(page) {
  const styles = [...page.matchAll(/<style>([^]*?)<\/style>/g)];
  if (styles.length !== 1) die(`index.html: ${styles.length} <style> elements; the policy allows one`);
  return `sha256-${createHash('sha256').update(styles[0][1]).digest('base64')}`;
}

// The page's modules, as the site's inputs name them ("page/state.js").
function modules(pageDir) {
  const dir = join(pageDir, MODULES_DIR);
  if (!existsSync(dir)) return [];
  return readdirSync(dir).filter((name) => name.endsWith('.js')).sort().map((name) => `${MODULES_DIR}/${name}`);
}

// The page's catalogues of words, as the site's inputs name them
// ("words/en.json").
function catalogues(pageDir) {
  const dir = join(pageDir, WORDS_DIR);
  if (!existsSync(dir)) die(`${dir}: missing`);
  return readdirSync(dir).filter((name) => name.endsWith('.json')).sort().map((name) => `${WORDS_DIR}/${name}`);
}

const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  .replace(/"/g, '&quot;');

// index.html's own words: English where the script puts the player's
// language at once, and the note for a page whose script never runs in
// every language (nothing else can tell which).
function pageWords(name, text, inputs) {
  const words = (file) => JSON.parse(inputs.get(`${WORDS_DIR}/${file}`).toString());
  const english = words(`${ENGLISH}.json`);
  const filled = text.replace(WORD_MARK, (mark, key) => {
    if (typeof english[key] !== 'string') die(`${name}: ${mark}: no such word in ${ENGLISH}.json`);
    return escapeHtml(english[key]);
  });
  const notes = [...inputs.keys()].filter((input) => input.startsWith(`${WORDS_DIR}/`)).map((input) => {
    const language = input.slice(WORDS_DIR.length + 1, -'.json'.length);
    return `<p lang="${language}">${escapeHtml(words(`${language}.json`).noScript)}</p>`;
  });
  return fill(name, filled, NO_SCRIPT_MARK, notes.join(''));
}

// esbuild on one script of pageDir: the minified script and its source map,
// the map naming the sources as the page's folder does, so that no build
// path goes into the site. `bundle`: with everything it imports.
function minified(pageDir, name, { bundle = false, source = null } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), 'skyhop-site-'));
  try {
    const entry = source === null ? name : join(scratch, `source-${name}`);
    if (source !== null) writeFileSync(entry, source);
    const out = join(scratch, name);
    execFileSync(ESBUILD, [entry, ...(bundle ? ['--bundle', '--format=iife', '--loader:.json=text'] : []), '--minify',
                          '--banner:js="use strict";', `--target=${SCRIPT_TARGET}`, '--sourcemap=linked', '--sources-content=true',
                          '--charset=utf8', '--log-level=warning', `--outfile=${out}`],
                 { cwd: pageDir, stdio: ['ignore', 'ignore', 'inherit'] });
    const map = JSON.parse(readFileSync(`${out}.map`, 'utf8'));
    map.sources = map.sources.map((path) => (source === null ? relative(pageDir, resolve(scratch, path)) : name));
    return [[name, readFileSync(out)], [`${name}.map`, Buffer.from(JSON.stringify(map))]];
  } catch (error) {
    return die(`${name}: ${ESBUILD} failed (${error.message.split('\n')[0]})`);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

const isMap = (name) => name.endsWith('.map');

export function makeSite(gameDir, pageDir, iconDir, { pageFiles = [] } = {}) {
  const soundFiles = sounds(gameDir);
  const version = read(gameDir, VERSION_FILE).toString().trim();
  const game = new Map(GAME.map((name) => [name, read(gameDir, name)]));
  game.set('skyhop.js', samePackageId(game.get('skyhop.js'), game.get('skyhop.data')));
  const bundled = [...modules(pageDir), ...catalogues(pageDir)];  // into page.js, not shipped alone
  const inputs = new Map([
    ...game,
    ...soundFiles,
    ...[...PAGE, ...bundled, ...pageFiles, WORKER]
      .map((name) => [name, read(pageDir, name)]),
    ...ICONS.map((name) => [name, read(iconDir, name)]),
  ]);
  const build = sha256([...inputs, [VERSION_FILE, Buffer.from(version)]]
    .map(([name, bytes]) => `${name} ${sha256(bytes)}\n`).join('')).slice(0, BUILD_ID_LENGTH);

  const site = new Map(inputs);
  site.delete(WORKER);
  for (const name of bundled) site.delete(name);
  for (const [name, bytes] of minified(pageDir, 'page.js', { bundle: true })) site.set(name, bytes);
  const sizes = GAME.map((name) => `${name} ${inputs.get(name).length}`).join(' ');
  let index = fill('index.html', inputs.get('index.html').toString(), BUILD_MARK, build);
  index = fill('index.html', index, SIZES_MARK, sizes);
  index = fill('index.html', index, SOUNDS_MARK, soundFiles.map(([name]) => name).join(' '));
  index = fill('index.html', index, VERSION_MARK, version);
  index = pageWords('index.html', index, inputs);
  index = fill('index.html', index, STYLE_HASH_MARK, styleHash(index));
  site.set('index.html', Buffer.from(index));
  const manifest = fill('manifest.webmanifest', inputs.get('manifest.webmanifest').toString(), VERSION_MARK, version);
  site.set('manifest.webmanifest', Buffer.from(manifest));
  // The worker keeps what a visit without a network needs: not the maps,
  // which only a developer's tools ask for.
  const digests = Object.fromEntries([...site].filter(([name]) => !isMap(name))
    .map(([name, bytes]) => [name, sha256(bytes)]));
  let worker = fill(WORKER, inputs.get(WORKER).toString(), BUILD_MARK, build);
  worker = fill(WORKER, worker, FILES_MARK, JSON.stringify(digests, null, 2));
  for (const [name, bytes] of minified(pageDir, WORKER, { source: worker })) site.set(name, bytes);
  return { build, site };
}

// For hosts that serve a file's .gz or .br beside it: every file that
// compresses, at each format's best.
export function precompressed(site) {
  const packed = new Map();
  for (const [name, bytes] of site) {
    if (ALREADY_COMPRESSED.test(name)) continue;
    packed.set(`${name}.gz`, gzipSync(bytes, { level: constants.Z_BEST_COMPRESSION }));
    packed.set(`${name}.br`, brotliCompressSync(bytes, {
      params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
                [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }));
  }
  return packed;
}

// Writes the site into a new outDir, with the precompressed files.
export function writeSite(site, outDir) {
  rmSync(outDir, { recursive: true, force: true });
  for (const [name, bytes] of [...site, ...precompressed(site)]) {
    mkdirSync(dirname(join(outDir, name)), { recursive: true });
    writeFileSync(join(outDir, name), bytes);
  }
}

// Run as a command (not imported by the tests), wherever its path leads.
if (fileURLToPath(import.meta.url) === resolve(process.argv[1] ?? '')) {
  const [gameDir, pageDir, iconDir, outDir] = process.argv.slice(2);
  if (!outDir) die('usage: node cmake/steps/site.mjs GAME_DIR PAGE_DIR ICON_DIR OUT_DIR');
  const { build, site } = makeSite(gameDir, pageDir, iconDir);
  writeSite(site, outDir);
  console.log(`site: build ${build}, ${site.size} files in ${outDir}, with .gz and .br beside them`);
}
