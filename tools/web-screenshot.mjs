// Takes the web build's screenshots in docs/, in headless Chromium, each on
// the still frame under the start message:
//   screenshot-web.png             a 1280x800 desktop window, letterboxed
//   screenshot-phone-upright.png   a phone held upright (390x844, 3 pixels to a point)
//   screenshot-phone-sideways.png  the same phone held sideways
// Needs scripts/build-web.sh first.
//   node tools/web-screenshot.mjs
import { join } from 'node:path';
import { serve } from '../harness/web/server.mjs';
import { launch, openGame, PHONE } from '../harness/web/chromium.mjs';
import { SITE, SOURCE_DIR } from '../harness/web/paths.mjs';

const shots = [
  ['screenshot-web.png', { viewport: { width: 1280, height: 800 } }],
  ['screenshot-phone-upright.png', PHONE],
  ['screenshot-phone-sideways.png', { ...PHONE, viewport: { width: 844, height: 390 } }],
];
const browser = await launch();
const site = await serve(SITE);
for (const [name, device] of shots) {
  const game = await openGame(browser, site.url, device);
  await game.waitForStill();
  // Phones are shown at their points, not their pixels: a readable size here.
  await game.page.screenshot({ path: join(SOURCE_DIR, 'docs', name), scale: 'css' });
  await game.close();
}
await browser.close();
await site.close();
