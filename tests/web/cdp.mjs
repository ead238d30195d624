// Debian's Chromium driven through the Chrome DevTools Protocol alone, with
// none of Playwright's emulation: a tab really goes hidden when another tab
// comes to the front, and its animation frames really stop, as when a
// player switches tabs. Needs a global WebSocket (Node.js 22, or 20 with
// --experimental-websocket).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { CHROMIUM, CHROMIUM_ARGS } from '../../harness/web/chromium.mjs';
import { pageFacade } from '../../harness/web/page.mjs';
import { endChild } from '../../harness/web/processes.mjs';

const LISTENING = /DevTools listening on ws:\/\/127\.0\.0\.1:(\d+)\//;
const PROFILE_REMOVAL_TRIES = 5;  // a folder just emptied can be busy a moment

export async function launchCdp() {
  if (typeof WebSocket !== 'function') {
    throw new Error('no WebSocket in this Node.js: run it with --experimental-websocket (Node.js 20)');
  }
  const profile = mkdtempSync(join(tmpdir(), 'skyhop-cdp-'));
  const chromium = spawn(CHROMIUM, [...CHROMIUM_ARGS, '--headless=new', '--remote-debugging-port=0',
                                    `--user-data-dir=${profile}`, '--window-size=1280,720', 'about:blank'],
                         // Its own process group: closing ends its helpers too.
                         { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    chromium.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = LISTENING.exec(seen);
      if (found) resolve(Number(found[1]));
    });
    chromium.on('exit', (code) => reject(new Error(`chromium ended (status ${code}): ${seen.slice(-500)}`)));
  });
  const http = async (path, method = 'GET') => {
    const response = await fetch(`http://127.0.0.1:${port}${path}`, { method });
    if (!response.ok) throw new Error(`${path}: ${response.status}`);
    const text = await response.text();
    return text.startsWith('{') ? JSON.parse(text) : text;
  };
  return {
    // A new tab in front, showing url.
    async newTab(url) {
      const target = await http(`/json/new?${encodeURI(url)}`, 'PUT');
      return openTab(target, http);
    },
    // Ends the browser and its helpers (a helper can outlive the browser
    // and still write into the profile as it goes, so the whole group goes
    // first), then removes its profile; never fails.
    async close() {
      await endChild(chromium, { gently: true, group: true });
      try {
        rmSync(profile, { recursive: true, force: true, maxRetries: PROFILE_REMOVAL_TRIES });
      } catch (error) {
        process.stderr.write(`cdp: the browser profile ${profile} stays: ${error.message}\n`);
      }
    },
  };
}

async function openTab(target, http) {
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Error(`cannot reach tab ${target.id}`));
  });
  let nextId = 1;
  const waiting = new Map();
  const listeners = [];
  socket.onmessage = ({ data }) => {
    const message = JSON.parse(data);
    if (message.id && waiting.has(message.id)) {
      const { resolve, reject, method } = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.error) reject(new Error(`${method}: ${message.error.message}`));
      else resolve(message.result);
    } else if (message.method) {
      for (const listener of listeners) listener(message.method, message.params);
    }
  };
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject, method });
    socket.send(JSON.stringify({ id, method, params }));
  });
  // What the page writes to its console from now on, as Playwright names it.
  const entries = [];
  listeners.push((method, params) => {
    if (method === 'Runtime.consoleAPICalled') {
      const type = params.type === 'warn' ? 'warning' : params.type;
      entries.push({ type, text: params.args.map((arg) => arg.value).join(' ') });
    }
    if (method === 'Runtime.exceptionThrown') entries.push({ type: 'pageerror', text: params.exceptionDetails.text });
  });
  await send('Runtime.enable');
  // The value of fn(arg) in the page (awaited if it is a promise).
  const evaluate = async (fn, arg) => {
    const expression = `(${fn})(${arg === undefined ? '' : JSON.stringify(arg)})`;
    const { result, exceptionDetails } = await send('Runtime.evaluate',
                                                   { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description}`);
    return result.value;
  };
  const screenshot = async () => {
    const { data } = await send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  };
  // The page facade; the window is the picture's size, so the whole
  // screenshot is the canvas.
  const tab = pageFacade({
    id: target.id,
    send,
    on: (listener) => listeners.push(listener),
    evaluate,
    consoleEntries: () => entries,
    canvasPng: screenshot,
    screenshot,
    // Brings this tab to the front; the tab that was there goes hidden.
    activate: () => http(`/json/activate/${target.id}`),
    pressSpace: () => tab.key('Space', ' ', 32),
    async key(code, key, keyCode) {
      const common = { code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
      await send('Input.dispatchKeyEvent', { type: 'keyDown', ...common });
      await send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
    },
    close: () => {
      socket.close();
      return http(`/json/close/${target.id}`);
    },
  });
  return tab;
}
