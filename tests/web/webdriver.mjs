// WebKitGTK's MiniBrowser driven through WebKitWebDriver (Debian's
// webkit2gtk-driver): plain W3C WebDriver over HTTP, the little of it the
// tests use. The browser runs on the display and sound server in `env`.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { endChild, sleep } from '../../harness/web/processes.mjs';

export const WEBKIT_DRIVER = process.env.SKYHOP_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = process.env.SKYHOP_MINIBROWSER ??
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const DRIVER_START_BOUND = 10000;  // ms for the driver to answer
const CLOSE_BOUND = 5000;  // ms for the session to end when asked
// Where W3C WebDriver keys a web element in its answers.
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A driver and one browser session in it. Fails naming what did not start.
export async function launchWebKit(env) {
  const port = await freePort();
  const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let driverSaid = '';
  driver.stderr.on('data', (chunk) => { driverSaid = (driverSaid + chunk).slice(-2000); });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(`${base}${path}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      // The driver's answer can be as bare as "unknown error": what it and
      // the browser last printed goes with it.
      const said = driverSaid.trim() ? ` (the driver last printed: ${driverSaid.trim().slice(-500)})` : '';
      throw new Error(`WebDriver ${method} ${path}: ${answer.value?.error}: ${answer.value?.message}${said}`);
    }
    return answer.value;
  };
  for (const deadline = performance.now() + DRIVER_START_BOUND; ;) {
    try {
      await call('GET', '/status');
      break;
    } catch (error) {
      if (performance.now() > deadline || driver.exitCode !== null) {
        await endChild(driver);
        throw new Error(`WebKitWebDriver did not start: ${error.message} ${driverSaid}`);
      }
      await sleep(100);
    }
  }
  const { sessionId } = await call('POST', '/session', {
    capabilities: { alwaysMatch: { browserName: 'MiniBrowser',
                                   'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } },
  });
  const session = (method, path, body) => call(method, `/session/${sessionId}${path}`, body);
  return {
    session,
    // The value of fn(...args) in the page, awaited if it is a promise.
    async evaluate(fn, ...args) {
      return session('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1];
                 Promise.resolve().then(() => (${fn}).apply(null, Array.from(arguments).slice(0, -1)))
                   .then(done, (error) => done({ __failed: String(error && error.stack || error) }));`,
        args,
      }).then((value) => {
        if (value && value.__failed) throw new Error(`in the page: ${value.__failed}`);
        return value;
      });
    },
    async element(css) {
      const found = await session('POST', '/element', { using: 'css selector', value: css });
      return found[ELEMENT_KEY];
    },
    // A PNG of the element as the browser shows it.
    async elementScreenshot(css) {
      return Buffer.from(await session('GET', `/element/${await this.element(css)}/screenshot`), 'base64');
    },
    actions: (actions) => session('POST', '/actions', { actions }),
    // Commands from now on act in the frame the selector finds, or again in
    // the page around it.
    async switchToFrame(css) {
      await session('POST', '/frame', { id: { [ELEMENT_KEY]: await this.element(css) } });
    },
    switchToParent: () => session('POST', '/frame/parent', {}),
    navigate: (url) => session('POST', '/url', { url }),
    refresh: () => session('POST', '/refresh', {}),
    setWindowRect: (rect) => session('POST', '/window/rect', rect),
    minimize: () => session('POST', '/window/minimize', {}),
    // Ends the session and the driver, forcibly past the bounds; never fails.
    async close() {
      await Promise.race([session('DELETE', '').catch(() => {}), sleep(CLOSE_BOUND)]);
      await endChild(driver, { gently: true });
    },
  };
}
