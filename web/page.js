// page.js - the page around the game: loads it, says what is going on (on
// the page and to screen readers), turns the player's presses into flaps,
// holds the game while the page is away or the player pauses, mutes it,
// calms its camera for players who asked for reduced motion, offers full
// screen, and starts a new run for each round.
//
// Every failure ends in a plain message on the page, never a blank canvas.
// Loaded by index.html as a module, so nothing of it is global. Talks to
// the game through the functions the game exports (_skyhopGoOn,
// _skyhopHold, _skyhopFlap, _skyhopClose) and the module callbacks of
// startRun. Tells the document its state: the stage carries data-state and
// data-held, and every change comes as a "skyhop:state" event on it; each
// run's start-up steps and end come as "skyhop:run" events.
//
// The page's states (page.state), and what moves it from one to the next:
//
//              still frame          first press              crash
//   loading -------------> ready -------------> playing -------------> over
//    ^   ^                                        |  ^                  |
//    |   |             P, Escape, hidden, frozen  |  |a press, P, Esc   |
//    |   |                       or put away      v  |(no flap)         |
//    |   |                                       paused                 |
//    |   |                                                              |
//    |   +------- "Fly again": the run ends and a new one starts <------+
//    |
//    +---- "Fly again" ---- failed <---- from any state: a file not loaded,
//                                        no WebGL 2, the game's own failure,
//                                        lost graphics (only these offer
//                                        "Fly again")
//
// A new build taking over reloads the page: at once in loading or ready,
// at the next "Fly again" from over (or failed), instead of a new run.
//
// Held (page.held): no frame runs and the game's clock stands still. From
// loading until the first press, while paused or failed, and while the page
// is away in any state (over included, which goes on by itself on return).
//
// Keys: space flaps (and starts, and goes on); M mutes and unmutes; P, or
// Escape out of full screen, pauses and goes on; Enter on the focused
// "Fly again" flies again. Web only: the desktop game has no key but space.

const BUILD = document.documentElement.dataset.build;
const LOADING_MESSAGE = 'Loading…';
const STARTING_MESSAGE = 'Starting…';
const START_MESSAGE = 'Click, tap or press space to fly';
const GO_ON_MESSAGE = 'Click, tap or press space to go on';
const LOST_MESSAGE = 'The browser took the graphics away from the game. Fly again to start a new round.';
// What the live region says of each state (screen readers speak it).
const SPOKEN = {
  loading: (percent) => `Loading, ${percent} percent.`,
  starting: 'Starting.',
  ready: `Ready. ${START_MESSAGE}. P pauses, M mutes.`,
  playing: 'Flying.',
  paused: `Paused. ${GO_ON_MESSAGE}.`,
  over: 'Game over. Press Enter to fly again.',
  muted: 'Sound off.',
  unmuted: 'Sound on.',
};
const SPOKEN_STEPS = 4;  // loading is told in quarters: a calm pace, not every byte
const MUTED_KEY = 'skyhop.muted';  // local storage: kept across rounds, reloads and offline visits

const stage = document.getElementById('stage');
let canvas = document.getElementById('canvas');  // the current run's
const message = document.getElementById('message');
const flyAgain = document.getElementById('fly-again');
const fullscreen = document.getElementById('fullscreen');
const progress = document.getElementById('progress');
const version = document.getElementById('version');
const announce = document.getElementById('announce');
const mute = document.getElementById('mute');

// ---- The page's state, and what it shows ----------------------------------------

let run = null;  // the current run of the game (see "A run of the game")

const page = {
  state: 'loading',
  held: true,  // the game starts held on its still frame
  starting: false,  // loading: the files are here and the game starts
  progress: 0,  // loading: 0 to 1, never back
  failure: null,  // failed: { text, flyAgain }
  muted: storedMuted(),  // every game sound silent
  note: null,  // said once in place of the state, until the state changes (the sound's switch)
};

function storedMuted() {
  try {
    return localStorage.getItem(MUTED_KEY) === '1';
  } catch {
    return false;  // no storage (a private window may refuse it): sound on
  }
}

// Where each state may go: the diagram above.
const NEXT = {
  loading: ['ready', 'failed'],
  ready: ['playing', 'failed'],
  playing: ['paused', 'over', 'failed'],
  paused: ['playing', 'failed'],
  over: ['loading', 'failed'],
  failed: ['loading'],
};

function moveTo(next) {
  if (!NEXT[page.state].includes(next)) throw new Error(`page: no way from ${page.state} to ${next}`);
  page.state = next;
  page.note = null;
  show();
}

function messageOf({ state, starting, failure }) {
  switch (state) {
    case 'loading': return starting ? STARTING_MESSAGE : LOADING_MESSAGE;
    case 'ready': return START_MESSAGE;
    case 'paused': return GO_ON_MESSAGE;
    case 'failed': return failure.text;
    default: return null;
  }
}

function spokenOf({ state, starting, progress: share, failure, note }) {
  if (note) return note;
  if (state === 'loading') {
    return starting ? SPOKEN.starting : SPOKEN.loading(Math.floor(share * SPOKEN_STEPS) * 100 / SPOKEN_STEPS);
  }
  return state === 'failed' ? failure.text : SPOKEN[state];
}

// The page's state, drawn: the one place that changes what the page shows
// and what it says to screen readers.
function show() {
  const text = messageOf(page);
  if (text !== null && message.textContent !== text) message.textContent = text;
  shown(message, text !== null);
  message.classList.toggle('error', page.state === 'failed');
  shown(progress, page.state === 'loading');
  progress.value = Math.round(page.progress * progress.max);
  const spoken = spokenOf(page);
  if (announce.textContent !== spoken) announce.textContent = spoken;
  mute.setAttribute('aria-pressed', String(page.muted));
  // "Fly again" takes the focus as it comes, so that Enter flies again.
  if (shown(flyAgain, page.state === 'over' || (page.state === 'failed' && page.failure.flyAgain))) {
    flyAgain.focus({ preventScroll: true });
  }
  // Full screen is offered between rounds and in pauses, never in the way of play.
  shown(fullscreen, fullscreenAvailable() && ['ready', 'paused', 'over'].includes(page.state));
  // The version where a player looks for it: while the game loads, and
  // beside a failure, for the report; never over the picture in play.
  shown(version, page.state === 'loading' || page.state === 'failed');
  const told = stage.dataset.state !== page.state || stage.dataset.held !== String(page.held);
  stage.dataset.state = page.state;
  stage.dataset.held = String(page.held);
  if (told) tell('skyhop:state', { state: page.state, held: page.held });
}

// Told to the document as events on the stage, which bubble up to it.
function tell(type, detail) {
  stage.dispatchEvent(new CustomEvent(type, { detail, bubbles: true }));
}

// Only what changes is written: an element's attributes rewritten unchanged
// would still be news to whoever watches them. True when it comes into view.
function shown(element, visible) {
  if (element.hidden !== visible) return false;
  element.hidden = !visible;
  return visible;
}

function fail(text, { offerFlyAgain = false } = {}) {
  if (page.state === 'failed') return;  // the first failure is the one to tell
  hold();
  page.failure = { text, flyAgain: offerFlyAgain };
  moveTo('failed');
}

// ---- The picture's size -----------------------------------------------------------
// The stage is as large as the screen allows at 16:9; the canvas, laid out
// at the game's own 1280x720, is scaled to fill it. Laid out any other size,
// newer GLFW for the web shrinks the game's drawing to it.

function fitPicture() {
  canvas.style.setProperty('--fit', String(stage.clientWidth / canvas.offsetWidth));
  if (framesRunning()) fitDrawingBuffer();
}

// The game draws its picture into as many pixels as it covers on the
// screen (its shown size times devicePixelRatio), as the desktop game does
// on a scaled screen: never fewer than its own 1280x720, never more than
// the picture at the screen's density (so at a density of 1 it stays
// 1280x720 in any window), and at most 2560x1440. The game reads the size
// at every frame. Resizing clears the buffer, so it changes only while
// frames run or before the still frame: a picture held stays as it is.
const PICTURE_WIDTH = 1280;
const PICTURE_HEIGHT = 720;
const SHARPEST_WIDTH = 2560;

function fitDrawingBuffer() {
  const density = window.devicePixelRatio || 1;
  const shown = stage.getBoundingClientRect().width * density;
  const width = Math.round(Math.max(PICTURE_WIDTH, Math.min(SHARPEST_WIDTH, PICTURE_WIDTH * density, shown)));
  const height = Math.round(width * PICTURE_HEIGHT / PICTURE_WIDTH);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
}

fitPicture();
new ResizeObserver(fitPicture).observe(stage);
window.addEventListener('resize', fitPicture);  // the density alone can change: zoom, another screen

// ---- Holding the game ------------------------------------------------------------
// hold and goOn change page.held; their callers show the page once whole.

function gameRunning() {
  return ['ready', 'playing', 'paused', 'over'].includes(page.state);
}

function framesRunning() {
  return gameRunning() && !page.held;
}

function hold() {
  if (page.held || !gameRunning()) return;
  page.held = true;
  run.module._skyhopHold();
}

function goOn() {
  if (!page.held) return;
  page.held = false;
  fitDrawingBuffer();  // the window may have changed while the picture was held
  run.module._skyhopGoOn();
}

function play() {
  goOn();
  moveTo('playing');
}

// Hidden, frozen or put in the back-forward cache: the time away is no time
// in the game. Mid-round it waits for the player on return: their eyes may
// not be on it yet, and it goes on exactly where it stopped.
function away() {
  hold();
  if (page.state === 'playing') moveTo('paused');
  else show();
}

function back() {
  if (document.visibilityState !== 'visible' || page.state !== 'over') return;
  goOn();  // nothing left to lose
  show();
}

// The player's own pause (P, or Escape out of full screen): the hold a
// hidden page gets, with its go-on message. Pressed again, it goes on.
function pauseOrGoOn() {
  if (page.state === 'playing') {
    hold();
    moveTo('paused');
  } else if (page.state === 'paused') {
    play();
  }
}

document.addEventListener('visibilitychange', () => (document.hidden ? away() : back()));
document.addEventListener('freeze', away);
window.addEventListener('pagehide', away);
window.addEventListener('pageshow', back);

// ---- The player's presses ------------------------------------------------------------
// Caught on the way down, before the game's own key listener sees them.

const onControl = (event) => event.target instanceof Element && event.target.closest('button') !== null;
// Space is the game's key, also on "Fly again", which has the focus when
// the round ends: a player flapping on at the crash must not fly again
// unawares. Enter flies again. Space keeps its own meaning on the other
// buttons, which a player has tabbed to.
const spaceForTheGame = (event) => !onControl(event) || event.target.closest('button') === flyAgain;
const plainKey = (event) => !event.repeat && !event.ctrlKey && !event.metaKey && !event.altKey;

window.addEventListener('keydown', (event) => {
  // Tab moves the focus between the page's controls: the graphics library
  // would stop it (it keeps Tab from the browser), and the game has no use
  // for it.
  if (event.code === 'Tab') {
    event.stopImmediatePropagation();
    return;
  }
  if (event.code === 'KeyM' && plainKey(event)) toggleMute();
  if ((event.code === 'KeyP' || (event.code === 'Escape' && !document.fullscreenElement)) && plainKey(event)) {
    pauseOrGoOn();
  }
}, true);

window.addEventListener('keyup', (event) => {
  if (event.code === 'Space' && spaceForTheGame(event)) event.preventDefault();  // no click on "Fly again"
}, true);

// The space bar: the game hears the press itself. Held down, it flaps once.
window.addEventListener('keydown', (event) => {
  if (event.code !== 'Space' || !spaceForTheGame(event)) return;
  event.preventDefault();  // no scrolling, no click
  const toGame = !event.repeat && ['ready', 'playing', 'over'].includes(page.state);
  if (!event.repeat && page.state === 'ready') {
    canvas.focus();
    play();  // and the press goes on to the game: the first flap
  } else if (!event.repeat && page.state === 'paused') {
    play();  // going on is no flap
  }
  if (!toGame) event.stopImmediatePropagation();
}, true);

// Taps and clicks anywhere on the page, letterbox included, but on the
// page's own controls: a touch flaps as it comes down, a mouse on its
// primary button only.
window.addEventListener('pointerdown', (event) => {
  if (onControl(event) || page.state === 'failed') return;
  if (event.pointerType === 'mouse' && event.button !== 0) return;
  event.preventDefault();  // no mouse events after a touch, no second flap
  if (page.state === 'ready') {
    canvas.focus();
    play();
    run.module._skyhopFlap();
  } else if (page.state === 'paused') {
    play();
  } else if (page.state === 'playing' || page.state === 'over') {
    run.module._skyhopFlap();
  }
}, true);

window.addEventListener('contextmenu', (event) => {
  if (page.state !== 'failed') event.preventDefault();  // no menu on a long press or right click
});
// Safari's pinch zoom ignores touch-action.
document.addEventListener('gesturestart', (event) => event.preventDefault());

// ---- Sound on and off ------------------------------------------------------------
// Every game sound at once, kept across rounds, reloads and offline visits.
// A muted game still starts its sound at the first press, so that sound on
// is heard at once.

function toggleMute() {
  page.muted = !page.muted;
  try {
    localStorage.setItem(MUTED_KEY, page.muted ? '1' : '0');
  } catch {
    // No storage: muted for this visit only.
  }
  page.note = page.muted ? SPOKEN.muted : SPOKEN.unmuted;
  tellGame();
  show();
}

mute.addEventListener('click', (event) => {
  toggleMute();
  if (event.detail > 0) canvas.focus();  // clicked: the space bar stays the game's
});

// ---- Reduced motion ---------------------------------------------------------------
// A player whose system asks for less motion gets no camera shake after the
// crash (the game's own rule, at no strength); followed live.

const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
reducedMotion.addEventListener('change', () => tellGame());

// The sound's switch and the shake's strength, to the current run, once
// its exports are there (before its main runs) and at each change.
const FULL_SHAKE = 1;
const NO_SHAKE = 0;
function tellGame() {
  if (!run?.ready) return;
  try {
    run.module._skyhopSetMuted(page.muted ? 1 : 0);
    run.module._skyhopSetShake(reducedMotion.matches ? NO_SHAKE : FULL_SHAKE);
  } catch {
    // A run that stopped on an error hears nothing more.
  }
}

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

function onContextLost(event) {
  event.preventDefault();  // lets the browser give the context back
  fail(LOST_MESSAGE, { offerFlyAgain: true });
}
canvas.addEventListener('webglcontextlost', onContextLost);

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

function progressTo(share) {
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
const nextPaint = () => new Promise((resolve) => {
  requestAnimationFrame(() => setTimeout(resolve));
  setTimeout(resolve, PAINT_WAIT);
});

// The page's turn to paint and answer, without a timer's delay. The game's
// start-up has the same four lines (startup_web.cpp): sharing them would
// make the game depend on the page.
const pageTurn = () => new Promise((resolve) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve();
  channel.port2.postMessage(null);
});

const failedToLoad = (name) => (error) => {
  if (!(error instanceof LoadFailure)) throw error;
  fail(`Could not load ${name} (${error.message}). Reload the page to try again.`);
  return null;
};

// Making a WebGL context is start-up's longest single step: a tenth of a
// second or more on a slow device, in one call that holds the page. The
// page makes it in a task of its own while the files download, and the
// game's window then finds it made on its canvas (a canvas gives the
// context it has). Asked for as the game's window asks: GLFW's defaults,
// one sample. A context refused here is asked for again by the game, which
// says so if it fails.
const GAME_CONTEXT = { antialias: false, alpha: true, depth: true, stencil: true };
const makeGraphics = (target) => target.getContext('webgl2', GAME_CONTEXT);

// What every run starts from, loaded once: the compiled game, the files it
// opens at start-up, and its sounds (name -> bytes, or null if lost).
const files = { compiled: null, assets: null, sounds: new Map() };

async function load() {
  if (!window.WebGL2RenderingContext) {
    fail('skyhop needs WebGL 2, which this browser does not have.');
    return;
  }
  const sizes = gameFileSizes();
  const count = byteCounter(sizes);
  files.compiled = compile(count).catch(failedToLoad('skyhop.wasm'));
  nextPaint().then(() => makeGraphics(canvas));
  files.assets = await download('skyhop.data', count).catch(failedToLoad('skyhop.data'));
  if (page.state === 'failed') return;
  // The script came with the page's preloads; it may run only now that the
  // assets are here, as its first run asks for them at once. Loaded as a
  // file of its own rather than put into the page as text, it costs the
  // page's thread less. Its bytes count when it has run.
  const script = document.createElement('script');
  script.src = ofThisBuild('skyhop.js');
  script.onload = () => {
    count(sizes.get('skyhop.js'));
    loadSounds();
    pageTurn().then(startRun);  // not in the task that ran the script
  };
  script.onerror = () => fail('Could not load skyhop.js. Reload the page to try again.');
  document.body.appendChild(script);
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

function addSounds(module) {
  module.FS_createPath('/', 'assets/sounds', true, true);
  for (const [name, bytes] of files.sounds) {
    bytes.then((loaded) => {
      if (loaded) module.FS_createDataFile(`/assets/${name}`, null, new Uint8Array(loaded), true, false, false);
    });
  }
}

// ---- A run of the game -----------------------------------------------------------
// One round per run, as on the desktop: "Fly again" ends the run (the
// game's loop returns and main shuts down) and starts a new one at once: a
// new instance of the compiled module on a fresh canvas, from the files
// already here. What a run hangs on the page while it starts (the graphics
// library's key and pointer-lock listeners) comes off when it ends, with
// its WebGL context, so rounds leave nothing behind.

let runsStarted = 0;

const tellRun = (detail) => tell('skyhop:run', detail);

function startRun() {
  const thisRun = { number: runsStarted++, listeners: [], canvas, module: null, ready: false };
  run = thisRun;
  const current = () => run === thisRun;
  let lastLine = '';
  const ended = (status, error) => {
    thisRun.ready = false;  // its exports are gone with its runtime
    end(thisRun);
    tellRun({ run: thisRun.number, status, error: error?.message ?? null });
    if (!current()) return;
    if (error) fail(`skyhop stopped: ${error.message}`);
    else if (status !== 0) fail(`skyhop could not start: ${lastLine} (status ${status})`);
  };
  const module = {
    canvas,
    noInitialRun: true,  // main is called below, so that the page hears its status
    print(line) { lastLine = line; console.log(line); },
    printErr(line) { console.warn(line); },
    getPreloadedPackage: () => files.assets,
    // The wasm compiled already, or still compiling: the game waits for it.
    // Then "Starting…" is shown before the game's start-up, which gives the
    // page its turn between its steps.
    instantiateWasm(imports, receive) {
      files.compiled.then(async (compiled) => {
        if (!compiled || !current()) return;
        page.starting = true;
        show();
        await nextPaint();
        receive(await WebAssembly.instantiate(compiled, imports), compiled);
      }).catch((error) => fail(`skyhop stopped: ${error.message}`));
      return {};
    },
    // The instance is made and its files are in place: main starts after
    // the page's next turn, not in the same task.
    onRuntimeInitialized() {
      addSounds(module);
      thisRun.ready = true;
      if (current()) tellGame();
      pageTurn()
        .then(() => module.ccall('main', 'number', [], [], { async: true }))
        .then((status) => ended(status), (error) => ended(1, error));
    },
    // The game's start-up, step by step: the rest of the bar.
    onStarting(share) {
      tellRun({ run: thisRun.number, starting: share });
      if (!current()) return;
      progressTo(DOWNLOAD_SHARE + (1 - DOWNLOAD_SHARE) * Math.min(1, share));
      fitDrawingBuffer();  // the game's window, once made, has its own 1280x720
    },
    onStill() {
      stopNoting(thisRun);
      // A run that failed while it started (its graphics lost) keeps telling that.
      if (!current() || page.state !== 'loading') return;
      page.progress = 1;
      moveTo('ready');
      // A new round flown from the keyboard ("Fly again" gone with the
      // focus): the focus goes back to the game.
      if (thisRun.number > 0 && document.activeElement === document.body) canvas.focus({ preventScroll: true });
    },
    onRoundOver() {
      if (!current()) return;
      if (page.state === 'playing') moveTo('over');
      prepareNextCanvas();
    },
    onAbort(what) {
      if (current()) fail(`skyhop stopped: ${what}`);
    },
  };
  thisRun.module = module;
  startNoting(thisRun);
  createSkyhop(module);
}

// The listeners a run adds to the window and the document while it starts.
// One run is noted at a time: the run a new round replaces may end while
// the new one starts.
let noting = null;

function startNoting(thisRun) {
  noting = thisRun;
  for (const target of [window, document]) {
    target.addEventListener = function (type, listener, options) {
      thisRun.listeners.push([target, type, listener, options]);
      return EventTarget.prototype.addEventListener.call(this, type, listener, options);
    };
  }
}

function stopNoting(thisRun) {
  if (noting !== thisRun) return;
  noting = null;
  delete window.addEventListener;
  delete document.addEventListener;
}

// After its main has returned: nothing of the run stays on the page.
function end(thisRun) {
  stopNoting(thisRun);
  for (const [target, type, listener, options] of thisRun.listeners) {
    target.removeEventListener(type, listener, options);
  }
  thisRun.listeners = [];
  // Its GPU objects go now, not when the browser collects the canvas:
  // browsers keep only about 16 contexts and lose the oldest.
  if (thisRun.canvas !== canvas) thisRun.module.ctx?.getExtension('WEBGL_lose_context')?.loseContext();
}

// The next round's canvas, with its context made in a task of its own
// while the player looks at the crash: "Fly again" then does not wait for
// the context. Lost graphics get no spare: the next canvas is made when
// asked for, once the browser has settled.
let nextCanvas = null;

function prepareNextCanvas() {
  if (nextCanvas) return;
  const spare = canvas.cloneNode(false);
  nextCanvas = spare;
  pageTurn().then(() => {
    if (nextCanvas === spare) makeGraphics(spare);
  });
}

// The spare if it is sound, else a fresh canvas.
function takeNextCanvas() {
  const spare = nextCanvas;
  nextCanvas = null;
  if (spare && !spare.getContext('webgl2', GAME_CONTEXT)?.isContextLost()) return spare;
  return canvas.cloneNode(false);
}

// "Fly again": the run ends (the game's loop returns and main shuts down as
// on the desktop) and a new one starts on a fresh canvas at once.
function newRound() {
  const old = run;
  const fresh = takeNextCanvas();
  canvas.removeEventListener('webglcontextlost', onContextLost);
  canvas.replaceWith(fresh);
  canvas = fresh;
  canvas.addEventListener('webglcontextlost', onContextLost);
  Object.assign(page, { held: true, starting: false, progress: DOWNLOAD_SHARE, failure: null });
  moveTo('loading');  // every file is here already
  startRun();
  try {
    old?.module._skyhopClose();
  } catch {
    // A run stopped by an error has nothing left to close.
  }
}

// ---- Offline and new builds ---------------------------------------------------------
// sw.js keeps this build for visits without a network. A new build's worker
// takes over at once; a page that has not started playing yet then reloads
// into it, so the new build shows on this visit, never mixed with the old;
// a page mid-round reloads at its "Fly again".

let newBuildWaiting = false;
flyAgain.addEventListener('click', () => {
  if (newBuildWaiting) location.reload();
  else newRound();
});

if ('serviceWorker' in navigator) {
  const hadController = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadController) return;
    if (page.state === 'loading' || page.state === 'ready') location.reload();
    else newBuildWaiting = true;
  });
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').then((registration) => registration.update()).catch(() => {});
  });
}

show();
load();
