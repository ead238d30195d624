// What each browser test file plays with: a Chromium and the built site on
// a local server, started before the file's tests and closed after them;
// and the init script that records what the page plays.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './server.mjs';
import { SITE, launch } from './skyhop.mjs';

export const AUDIO_TAP = join(dirname(fileURLToPath(import.meta.url)), 'audio-tap.js');

// { browser, site } once the file's tests run.
export function playground() {
  const ground = { browser: null, site: null };
  before(async () => {
    assert.ok(existsSync(join(SITE, 'index.html')), `the site is not built: ${SITE} (scripts/build-web.sh)`);
    ground.browser = await launch();
    ground.site = await serve(SITE);
  });
  after(async () => {
    await ground.browser?.close();
    await ground.site?.close();
  });
  return ground;
}
