// The page's modules import one way, from the bottom up: game.js and
// words.js, then state.js, then picture.js, then hold.js, then the rest,
// then page.js on top, with no cycle anywhere. A cycle works only while
// every use across it sits inside a function, and the bottom layers, which
// every module imports, would drag the rest in. Read from the sources; no
// browser.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { SOURCE_DIR } from '../../harness/web/paths.mjs';

const WEB = join(SOURCE_DIR, 'web');
const LAYERS = [['page/game.js', 'page/words.js'], ['page/state.js'], ['page/picture.js'], ['page/hold.js']];
const TOP = 'page.js';

// Every module of the page and the page modules it imports.
function importGraph() {
  const modules = [TOP, ...readdirSync(join(WEB, 'page')).filter((name) => name.endsWith('.js')).map((name) => `page/${name}`)];
  const graph = new Map();
  for (const module of modules) {
    const source = readFileSync(join(WEB, module), 'utf8');
    const from = module.includes('/') ? 'page/' : '';
    const imported = [...source.matchAll(/^import\s[^;]*?from\s+'\.\/([^']+)'/gms)]
      .map((match) => (from + match[1]).replace('page/page/', 'page/'));
    graph.set(module, imported);
  }
  return graph;
}

// The layer a module belongs to: its place in LAYERS, the rest above them,
// page.js at the top.
const layerOf = (module) => {
  if (module === TOP) return LAYERS.length + 1;
  const layer = LAYERS.findIndex((modules) => modules.includes(module));
  return layer < 0 ? LAYERS.length : layer;
};

test('each module imports only modules below its layer, or beside it among the rest', () => {
  const wrong = [];
  for (const [module, imported] of importGraph()) {
    for (const target of imported) {
      const sideways = layerOf(module) === LAYERS.length && layerOf(target) === LAYERS.length;
      if (layerOf(target) >= layerOf(module) && !sideways) wrong.push(`${module} imports ${target}`);
    }
  }
  assert.deepEqual(wrong, []);
});

test('no import cycle', () => {
  const graph = importGraph();
  const cycles = [];
  const walk = (module, path) => {
    if (path.includes(module)) {
      cycles.push([...path.slice(path.indexOf(module)), module].join(' -> '));
      return;
    }
    for (const target of graph.get(module) ?? []) walk(target, [...path, module]);
  };
  for (const module of graph.keys()) walk(module, []);
  assert.deepEqual(cycles, []);
});
