// Where the game's sources and its web build are, for the browser tests,
// the benchmarks and the screenshot tool: this library's source folder, and
// build-web/ in it unless SKYHOP_WEB_BUILD (the folder itself) or
// SKYHOP_WEB_BUILD_DIR (the build script's own, relative to the source)
// says.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const SOURCE_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// What scripts/build-web.sh wrote: the site, and what it was made from.
export const WEB_BUILD = process.env.SKYHOP_WEB_BUILD ??
  resolve(SOURCE_DIR, process.env.SKYHOP_WEB_BUILD_DIR ?? 'build-web');
export const SITE = join(WEB_BUILD, 'site');
export const ASSETS = join(SOURCE_DIR, 'assets');
