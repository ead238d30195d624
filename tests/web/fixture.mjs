// What each browser test file plays with: a Chromium and the built site on
// a local server, started before the file's tests and closed after them;
// and the init scripts that record what the page plays and shows.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from '../../harness/web/chromium.mjs';
import { serve } from '../../harness/web/server.mjs';
import { SITE } from '../../harness/web/paths.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
// Test-only init scripts: what the page plays (audio-tap.js), what its
// progress bar and message show at each painted frame (progress-tap.js),
// and its console with the page's clock at each line (console-tap.js).
export const AUDIO_TAP = join(HERE, 'audio-tap.js');
export const PROGRESS_TAP = join(HERE, 'progress-tap.js');
export const CONSOLE_TAP = join(HERE, 'console-tap.js');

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
