// Navigation to the start message, for sites side by side: each load of
// each site in turn, alternating which goes first, on a CPU slowed by
// DevTools throttling, in a browser set to one language. For comparing two
// builds of the page in one run.
//   node bench/page_start.mjs [--loads N] [--cpu RATE] [--locale TAG] SITE_DIR...
import { launch, openGame } from '../harness/web/chromium.mjs';
import { serve } from '../harness/web/server.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const [, value] = args.splice(at, 2);
  return value;
};
const loads = Number(option('--loads', 16));
const cpu = Number(option('--cpu', 4));
const locale = option('--locale', 'en-US');
if (args.length === 0) {
  console.error('usage: node bench/page_start.mjs [--loads N] [--cpu RATE] [--locale TAG] SITE_DIR...');
  process.exit(2);
}

// The page's clock when the start message first shows: the page is ready,
// in whatever language, and its message is in (the page sets both at once).
function readyTap() {
  new MutationObserver(() => {
    const stage = document.getElementById('stage');
    if (window.__ready === undefined && stage?.dataset.state === 'ready' &&
        document.getElementById('message')?.textContent) {
      window.__ready = performance.now();
    }
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

const hosts = await Promise.all(args.map((dir) => serve(dir)));
const browser = await launch();
const times = args.map(() => []);
for (let load = 0; load < loads; ++load) {
  for (let k = 0; k < args.length; ++k) {
    const site = (k + load) % args.length;
    const game = await openGame(browser, hosts[site].url,
                                { cpu, locale, initScripts: [{ content: `(${readyTap})()` }] });
    await game.page.waitForFunction(() => window.__ready !== undefined, null, { timeout: 60000 });
    times[site].push(await game.evaluate(() => window.__ready));
    await game.close();
  }
}
await browser.close();
await Promise.all(hosts.map((host) => host.close()));
args.forEach((dir, site) => {
  const sorted = [...times[site]].sort((a, b) => a - b).map(Math.round);
  console.log(`${dir}: navigation to the start message at CPU ${cpu}x in ${locale}, median ${sorted[sorted.length >> 1]} ms ` +
              `(${sorted[0]} to ${sorted.at(-1)}, ${loads} loads)`);
});
