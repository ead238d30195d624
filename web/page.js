// page.js - the page around the game: loads it, says what is going on,
// turns the player's presses into flaps, holds the game while the page is
// away, and offers full screen.
//
// Every failure ends in a plain message on the page, never a blank canvas.
// Loaded by index.html; talks to the game through the functions it exports
// (_skyhopGoOn, _skyhopHold, _skyhopFlap) and the Module callbacks below.
'use strict';

const BUILD = document.documentElement.dataset.build;
const START_MESSAGE = 'Click, tap or press space to fly';
const GO_ON_MESSAGE = 'Click, tap or press space to go on';
const LOST_MESSAGE = 'The browser took the graphics away from the game. Fly again to start a new round.';

const stage = document.getElementById('stage');
const canvas = document.getElementById('canvas');
const message = document.getElementById('message');
const flyAgain = document.getElementById('fly-again');
const fullscreen = document.getElementById('fullscreen');
const progress = document.getElementById('progress');

// loading -> ready (the still frame) -> playing <-> paused (away mid-round)
// -> over (after the crash); failed from anywhere.
let state = 'loading';
let held = true;  // the game starts held on its still frame
let lastLine = '';

// ---- The picture's size -----------------------------------------------------------
// The stage is as large as the screen allows at 16:9; the canvas, laid out
// at the game's own 1280x720, is scaled to fill it. Laid out any other size,
// newer GLFW for the web shrinks the game's drawing to it.

function fitPicture() {
  canvas.style.setProperty('--fit', String(stage.clientWidth / canvas.offsetWidth));
}
fitPicture();
new ResizeObserver(fitPicture).observe(stage);

// ---- Messages and controls -----------------------------------------------------

function setState(next) {
  state = next;
  // Full screen is offered between rounds and in pauses, never in the way of play.
  fullscreen.hidden = !fullscreenAvailable() || !['ready', 'paused', 'over'].includes(state);
}

function say(text) {
  message.textContent = text;
  message.hidden = false;
}

function fail(text, { offerFlyAgain = false } = {}) {
  if (state === 'failed') return;  // the first failure is the one to tell
  hold();
  setState('failed');
  say(text);
  message.classList.add('error');
  progress.hidden = true;
  flyAgain.hidden = !offerFlyAgain;
}

// One round per run, as on the desktop: a new round is a new page.
flyAgain.addEventListener('click', () => location.reload());

// ---- Holding the game ------------------------------------------------------------

const gameRunning = () => ['ready', 'playing', 'paused', 'over'].includes(state);

function hold() {
  if (held || !gameRunning()) return;
  held = true;
  Module._skyhopHold();
}

function goOn() {
  if (!held) return;
  held = false;
  Module._skyhopGoOn();
}

function play() {
  message.hidden = true;
  setState('playing');
  goOn();
}

// Hidden, frozen or put in the back-forward cache: the time away is no time
// in the game. Mid-round it waits for the player on return: their eyes may
// not be on it yet, and it goes on exactly where it stopped.
function away() {
  if (state === 'playing') {
    setState('paused');
    say(GO_ON_MESSAGE);
  }
  hold();
}

function back() {
  if (document.visibilityState === 'visible' && state === 'over') goOn();  // nothing left to lose
}

document.addEventListener('visibilitychange', () => (document.hidden ? away() : back()));
document.addEventListener('freeze', away);
window.addEventListener('pagehide', away);
window.addEventListener('pageshow', back);

// ---- The player's presses ------------------------------------------------------------
// Caught on the way down, before the game's own key listener sees them.

const onControl = (event) => event.target instanceof Element && event.target.closest('button') !== null;

// The space bar: the game hears the press itself. Held down, it flaps once.
window.addEventListener('keydown', (event) => {
  if (event.code !== 'Space' || onControl(event)) return;
  event.preventDefault();  // no scrolling
  const toGame = !event.repeat && (state === 'playing' || state === 'over' || state === 'ready');
  if (state === 'ready' && !event.repeat) {
    canvas.focus();
    play();  // and the press goes on to the game: the first flap
  } else if (state === 'paused' && !event.repeat) {
    play();
  }
  if (!toGame) event.stopImmediatePropagation();
}, true);

// Taps and clicks anywhere on the page, letterbox included, but on the
// page's own controls: a touch flaps as it comes down, a mouse on its
// primary button only.
window.addEventListener('pointerdown', (event) => {
  if (onControl(event) || state === 'failed') return;
  if (event.pointerType === 'mouse' && event.button !== 0) return;
  event.preventDefault();  // no mouse events after a touch, no second flap
  if (state === 'ready') {
    canvas.focus();
    play();
    Module._skyhopFlap();
  } else if (state === 'paused') {
    play();
  } else if (state === 'playing' || state === 'over') {
    Module._skyhopFlap();
  }
}, true);

window.addEventListener('contextmenu', (event) => {
  if (state !== 'failed') event.preventDefault();  // no menu on a long press or right click
});
// Safari's pinch zoom ignores touch-action.
document.addEventListener('gesturestart', (event) => event.preventDefault());

// ---- Full screen -------------------------------------------------------------------

function fullscreenAvailable() {
  return document.fullscreenEnabled === true;
}

fullscreen.addEventListener('click', async () => {
  canvas.focus();  // so that the space bar does not press this button again
  if (document.fullscreenElement) {
    await document.exitFullscreen().catch(() => {});
    return;
  }
  try {
    await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
    await screen.orientation.lock('landscape');
  } catch {
    // Refused, or no orientation lock (desktops): full screen as it came.
  }
});

// ---- Lost graphics ---------------------------------------------------------------
// The game's GPU objects go with the context: a new round starts afresh.

canvas.addEventListener('webglcontextlost', (event) => {
  event.preventDefault();  // lets the browser give the context back
  fail(LOST_MESSAGE, { offerFlyAgain: true });
});

// ---- Loading the game ------------------------------------------------------------
// Every file the game needs to start is asked for at once (index.html
// already asked the browser to fetch them), and the wasm compiles while it
// arrives. The progress counts the bytes as they arrive against the sizes
// the build wrote into the page, whatever the host compresses; the last
// part of it is the game starting, so it is full only when the start
// message comes.

const DOWNLOAD_SHARE = 0.9;
const ofThisBuild = (name) => `${name}?v=${BUILD}`;

// What the build wrote: "skyhop.js 135016 skyhop.wasm 440642 ...".
function gameFileSizes() {
  const words = document.documentElement.dataset.sizes.split(' ');
  const sizes = new Map();
  for (let i = 0; i + 1 < words.length; i += 2) sizes.set(words[i], Number(words[i + 1]));
  return sizes;
}

function startProgress(sizes) {
  const total = [...sizes.values()].reduce((a, b) => a + b, 0);
  let received = 0;
  const show = (share) => { progress.value = Math.max(progress.value, Math.round(share * progress.max)); };
  return {
    bytes(count) {
      received += count;
      show(DOWNLOAD_SHARE * Math.min(1, received / total));
    },
    starting() {
      if (state === 'loading') say('Starting…');
    },
    done() {
      show(1);
      progress.hidden = true;
    },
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

// Compiled while it downloads, where the browser can; the MIME type is ours,
// so a host that sends the wrong one does not stop it.
async function compile(count) {
  const body = counted(await request('skyhop.wasm'), count);
  const response = new Response(body, { headers: { 'Content-Type': 'application/wasm' } });
  if (WebAssembly.compileStreaming) return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
}

// After the page has painted what it shows now; a hidden page paints
// nothing, so it waits a moment at most.
const PAINT_WAIT = 100;  // ms
const nextPaint = () => new Promise((resolve) => {
  requestAnimationFrame(() => setTimeout(resolve));
  setTimeout(resolve, PAINT_WAIT);
});

const failedToLoad = (name) => (error) => {
  if (!(error instanceof LoadFailure)) throw error;
  fail(`Could not load ${name} (${error.message}). Reload the page to try again.`);
  return null;
};

async function load() {
  if (!window.WebGL2RenderingContext) {
    fail('skyhop needs WebGL 2, which this browser does not have.');
    return;
  }
  const sizes = gameFileSizes();
  const loading = startProgress(sizes);
  const count = (bytes) => loading.bytes(bytes);
  const compiled = compile(count).catch(failedToLoad('skyhop.wasm'));
  const assets = await download('skyhop.data', count).catch(failedToLoad('skyhop.data'));
  if (state === 'failed') return;
  let gameUp;
  const up = new Promise((resolve) => { gameUp = resolve; });
  window.Module = {
    canvas,
    print(line) { lastLine = line; console.log(line); },
    printErr(line) { console.warn(line); },
    getPreloadedPackage: () => assets,
    // The wasm compiled already, or still compiling: the game waits for it.
    // Then "Starting…" is shown before the game's start-up, which holds the
    // page until its first frame.
    instantiateWasm(imports, receive) {
      compiled.then(async (module) => {
        if (!module) return;
        loading.starting();
        await nextPaint();
        receive(await WebAssembly.instantiate(module, imports), module);
      }).catch((error) => fail(`skyhop stopped: ${error.message}`));
      return {};
    },
    onRuntimeInitialized() { gameUp(); },
    onStill() {
      loading.done();
      setState('ready');
      say(START_MESSAGE);
    },
    onRoundOver() {
      if (state === 'playing') setState('over');
      flyAgain.hidden = false;
    },
    onExit(status) {
      if (status !== 0) fail(`skyhop could not start: ${lastLine} (status ${status})`);
    },
    onAbort(what) { fail(`skyhop stopped: ${what}`); },
  };
  // The script came with the page's preloads; it may run only now that the
  // assets are here, as it asks for them at once. Loaded as a file of its
  // own rather than put into the page as text, it costs the page's thread
  // less. Its bytes count when it has run.
  const script = document.createElement('script');
  script.src = ofThisBuild('skyhop.js');
  script.onload = () => {
    count(sizes.get('skyhop.js'));
    addSounds(up);
  };
  script.onerror = () => fail('Could not load skyhop.js. Reload the page to try again.');
  document.body.appendChild(script);
}

// The game opens a sound only when it plays it, so the sounds come while
// it starts, after the files it cannot start without. They go into its
// files once it is up (`up`): before that it has no memory to hold them,
// and a sound that came early waits. One that does not come is not heard;
// nothing else changes, as on the desktop.
function addSounds(up) {
  const names = document.documentElement.dataset.sounds.split(' ').filter(Boolean);
  const folder = up.then(() => Module.FS_createPath('/', 'assets/sounds', true, true));
  for (const name of names) {
    Promise.all([request(name).then((response) => response.arrayBuffer()), folder])
      .then(([bytes]) => Module.FS_createDataFile(`/assets/${name}`, null, new Uint8Array(bytes), true, false, false))
      .catch((error) => console.warn(`Could not load ${name} (${error.message}): it will not be heard.`));
  }
}

// ---- Offline and new builds ---------------------------------------------------------
// sw.js keeps this build for visits without a network. A new build's worker
// takes over at once; a page that has not started playing yet then reloads
// into it, so the new build shows on this visit, never mixed with the old.

if ('serviceWorker' in navigator) {
  const hadController = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (hadController && (state === 'loading' || state === 'ready')) location.reload();
  });
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').then((registration) => registration.update()).catch(() => {});
  });
}

setState('loading');
load();
