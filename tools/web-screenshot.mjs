// Takes docs/screenshot-web.png: the web build's page in headless Chromium,
// letterboxed in a 1280x800 window, on its still frame under the start
// message. Needs scripts/build-web.sh first.
//   node tools/web-screenshot.mjs
import { join } from 'node:path';
import { serve } from '../tests/web/server.mjs';
import { launch, openGame, SITE, SOURCE_DIR } from '../tests/web/skyhop.mjs';

const browser = await launch();
const site = await serve(SITE);
const game = await openGame(browser, site.url, { viewport: { width: 1280, height: 800 } });
await game.waitForStill();
await game.page.screenshot({ path: join(SOURCE_DIR, 'docs', 'screenshot-web.png') });
await browser.close();
await site.close();
