// load.js - loading the game, once for every run. Every file the game
// needs to start is asked for at once (index.html already asked the
// browser to fetch them), and the wasm compiles while it arrives. The
// progress counts the bytes as they arrive against the sizes the build
// wrote into the page, whatever the host compresses; the last part of it
// is the game starting (run.js), so it is full only when the start message
// comes. A file that does not come ends in a message naming it.
import { fail, page, show } from './state.js';
import { word } from './words.js';

export const DOWNLOAD_SHARE = 0.9;
const BUILD = document.documentElement.dataset.build;
const ofThisBuild = (name) => `${name}?v=${BUILD}`;

// What the build wrote: "skyhop.js 135016 skyhop.wasm 440642 ...".
function gameFileSizes() {
  const words = document.documentElement.dataset.sizes.split(' ');
  const sizes = new Map();
  for (let i = 0; i + 1 < words.length; i += 2) sizes.set(words[i], Number(words[i + 1]));
  return sizes;
}

export function progressTo(share) {
  if (share <= page.progress) return;
  page.progress = share;
  show();
}

// The bytes of the game's files as they come: the first part of the bar.
function byteCounter(sizes) {
  const total = [...sizes.values()].reduce((a, b) => a + b, 0);
  let received = 0;
  return (count) => {
    received += count;
    progressTo(DOWNLOAD_SHARE * Math.min(1, received / total));
  };
}

class LoadFailure extends Error {}

// The file's response, or a LoadFailure that names what went wrong.
async function request(name) {
  let response;
  try {
    response = await fetch(ofThisBuild(name));
  } catch (error) {
    throw new LoadFailure(error.message);
  }
  if (!response.ok) throw new LoadFailure(`${response.status} ${response.statusText}`.trim());
  return response;
}

// A response's body as it arrives, each piece counted.
function counted(response, count) {
  const reader = response.body.getReader();
  return new ReadableStream({
    async pull(controller) {
      const { done, value } = await reader.read();
      if (done) {
        controller.close();
        return;
      }
      count(value.byteLength);
      controller.enqueue(value);
    },
  });
}

async function download(name, count) {
  return new Response(counted(await request(name), count)).arrayBuffer();
}

// Compiled while it downloads, where the browser can. The response goes to
// the compiler as it came, so that the browser keeps the compiled code
// with it and a later visit skips the compiling; its copy is counted. A
// host that sends the wrong MIME type gets the body passed on as ours.
async function compile(count) {
  const response = await request('skyhop.wasm');
  if (!WebAssembly.compileStreaming) return WebAssembly.compile(await new Response(counted(response, count)).arrayBuffer());
  if (response.headers.get('Content-Type')?.split(';')[0].trim() !== 'application/wasm') {
    const body = counted(response, count);
    return WebAssembly.compileStreaming(new Response(body, { headers: { 'Content-Type': 'application/wasm' } }));
  }
  new Response(counted(response.clone(), count)).arrayBuffer().catch(() => {});  // the progress only
  return WebAssembly.compileStreaming(response);
}

// After the page has painted what it shows now; a hidden page paints
// nothing, so it waits a moment at most.
const PAINT_WAIT = 100;  // ms
export const nextPaint = () => new Promise((resolve) => {
  requestAnimationFrame(() => setTimeout(resolve));
  setTimeout(resolve, PAINT_WAIT);
});

// The page's turn to paint and answer, without a timer's delay. The game's
// start-up has the same four lines (startup_web.cpp): sharing them would
// make the game depend on the page.
export const pageTurn = () => new Promise((resolve) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve();
  channel.port2.postMessage(null);
});

// A page in a frame sandboxed without its own origin (an iframe's sandbox
// without allow-same-origin) may ask its own site for files only where the
// site allows every origin (Access-Control-Allow-Origin): it tries, and
// where it may not, the player and the host are told what the host must
// allow.
const SANDBOXED = self.origin === 'null';
const failedToLoad = (name) => (error) => {
  if (!(error instanceof LoadFailure)) throw error;
  fail(SANDBOXED ? word('sandboxed') : word('notLoaded', { file: name, reason: error.message }));
  return null;
};

// Making a WebGL context is start-up's longest single step: a tenth of a
// second or more on a slow device, in one call that holds the page. The
// page makes it in a task of its own while the files download, and the
// game's window then finds it made on its canvas (a canvas gives the
// context it has). Asked for as the game's window asks: GLFW's defaults,
// one sample. A context refused here is asked for again by the game, which
// says so if it fails.
export const GAME_CONTEXT = { antialias: false, alpha: true, depth: true, stencil: true };
export const makeGraphics = (target) => target.getContext('webgl2', GAME_CONTEXT);

// What every run starts from, loaded once: the compiled game, the files it
// opens at start-up, and its sounds (name -> bytes, or null if lost).
export const files = { compiled: null, assets: null, sounds: new Map() };

// True once the game's script has run and a run can start; false after
// the page has said what failed.
export async function load(canvas) {
  if (!window.WebGL2RenderingContext) {
    fail(word('noWebGL2'));
    return false;
  }
  const sizes = gameFileSizes();
  const count = byteCounter(sizes);
  files.compiled = compile(count).catch(failedToLoad('skyhop.wasm'));
  nextPaint().then(() => makeGraphics(canvas));
  files.assets = await download('skyhop.data', count).catch(failedToLoad('skyhop.data'));
  if (page.state === 'failed') return false;
  // The script came with the page's preloads; it may run only now that the
  // assets are here, as its first run asks for them at once. Loaded as a
  // file of its own rather than put into the page as text, it costs the
  // page's thread less. Its bytes count when it has run.
  const ran = await new Promise((resolve) => {
    const script = document.createElement('script');
    script.src = ofThisBuild('skyhop.js');
    script.onload = () => resolve(true);
    script.onerror = () => resolve(false);
    document.body.appendChild(script);
  });
  if (!ran) {
    fail(word('scriptNotLoaded', { file: 'skyhop.js' }));
    return false;
  }
  count(sizes.get('skyhop.js'));
  loadSounds();
  return true;
}

// The game opens a sound only when it plays it, so the sounds come while
// it starts, after the files it cannot start without, once for every run.
// They go into a run's files once it is up: before that it has no memory
// to hold them, and a sound that came early waits. One that does not come
// is not heard; nothing else changes, as on the desktop.
function loadSounds() {
  for (const name of document.documentElement.dataset.sounds.split(' ').filter(Boolean)) {
    files.sounds.set(name, request(name).then((response) => response.arrayBuffer()).catch((error) => {
      console.warn(`Could not load ${name} (${error.message}): it will not be heard.`);
      return null;
    }));
  }
}

export function addSounds(module) {
  module.FS_createPath('/', 'assets/sounds', true, true);
  for (const [name, bytes] of files.sounds) {
    bytes.then((loaded) => {
      if (loaded) module.FS_createDataFile(`/assets/${name}`, null, new Uint8Array(loaded), true, false, false);
    });
  }
}
