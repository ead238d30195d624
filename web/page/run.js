// run.js - a run of the game: one round, as on the desktop. "Fly again"
// ends the run (the game's loop returns and main shuts down) and starts a
// new one at once: a new instance of the compiled module on a fresh
// canvas, from the files already here. Lost graphics end a run too. Each
// run's start-up steps and end are told to the document as "skyhop:run"
// events on the stage.
//
// What a run hangs on the page comes off when it ends, with its WebGL
// context, so rounds leave nothing behind: the listeners the graphics
// library adds to the window and the document while the run starts are
// tied to the run's AbortController, and its end aborts them all.
import { columnsPassed, newCount, roundCounted } from './count.js';
import { current } from './game.js';
import { fitDrawingBuffer } from './picture.js';
import { DOWNLOAD_SHARE, GAME_CONTEXT, addSounds, files, makeGraphics, nextPaint, pageTurn, progressTo } from './load.js';
import { hearGuide } from './guide.js';
import { tellGame } from './settings.js';
import { fail, moveTo, page, show, stage, tell } from './state.js';
import { word } from './words.js';

let runsStarted = 0;

// Lost graphics: the game's GPU objects go with the context, and a new
// round starts afresh. Heard on the way down to whichever canvas is the
// game's (the event does not bubble); one replaced is out of the stage.
export function watchGraphics() {
  stage.addEventListener('webglcontextlost', (event) => {
    if (event.target !== current.canvas) return;
    event.preventDefault();  // lets the browser give the context back
    fail(word('graphicsLost'), { offerFlyAgain: true });
  }, true);
}

export function startRun() {
  const thisRun = { number: runsStarted++, canvas: current.canvas, module: null, ready: false,
                    listening: new AbortController() };
  current.run = thisRun;
  thisRun.module = gameModule(thisRun);
  listenForTheRun(thisRun);
  createSkyhop(thisRun.module);
}

// The module a run of the game is made with: its files, and what the page
// hears of its start-up, its still frame and its round.
function gameModule(thisRun) {
  const isCurrent = () => current.run === thisRun;
  const tellRun = (detail) => tell('skyhop:run', { run: thisRun.number, ...detail });
  let lastLine = '';
  const module = {
    canvas: thisRun.canvas,
    noInitialRun: true,  // main is called below, so that the page hears its status
    print(line) { lastLine = line; console.log(line); },
    printErr(line) { console.warn(line); },
    getPreloadedPackage: () => files.assets,
    instantiateWasm: (imports, receive) => instantiate(thisRun, imports, receive),
    // The instance is made and its files are in place: main starts after
    // the page's next turn, not in the same task.
    onRuntimeInitialized() {
      addSounds(module);
      thisRun.ready = true;
      if (isCurrent()) tellGame();
      pageTurn()
        .then(() => module.ccall('main', 'number', [], [], { async: true }))
        .then((status) => ended(status), (error) => ended(1, error));
    },
    // The game's start-up, step by step: the rest of the bar.
    onStarting(share) {
      tellRun({ starting: share });
      if (!isCurrent()) return;
      progressTo(DOWNLOAD_SHARE + (1 - DOWNLOAD_SHARE) * Math.min(1, share));
      fitDrawingBuffer();  // the game's window, once made, has its own 1280x720
    },
    onStill: () => stillFrame(thisRun),
    onGuide(d, ahead, column, playing) {
      if (isCurrent()) hearGuide(d, ahead, column, playing);
    },
    onColumns(count) {
      if (isCurrent()) columnsPassed(count);
    },
    onRoundOver(count) {
      if (!isCurrent()) return;
      roundCounted(count);
      if (page.state === 'playing') moveTo('over');
      prepareNextCanvas();
    },
    onAbort(what) {
      if (isCurrent()) fail(word('stopped', { reason: what }));
    },
  };
  const ended = (status, error) => {
    thisRun.ready = false;  // its exports are gone with its runtime
    end(thisRun);
    tellRun({ status, error: error?.message ?? null });
    if (!isCurrent()) return;
    if (error) fail(word('stopped', { reason: error.message }));
    else if (status !== 0) fail(word('couldNotStart', { message: lastLine, status: String(status) }));
  };
  return module;
}

// The wasm compiled already, or still compiling: the game waits for it.
// Then "Starting…" is shown before the game's start-up, which gives the
// page its turn between its steps.
function instantiate(thisRun, imports, receive) {
  files.compiled.then(async (compiled) => {
    if (!compiled || current.run !== thisRun) return;
    page.starting = true;
    show();
    await nextPaint();
    receive(await WebAssembly.instantiate(compiled, imports), compiled);
  }).catch((error) => fail(word('stopped', { reason: error.message })));
  return {};
}

function stillFrame(thisRun) {
  stopListeningForTheRun(thisRun);
  // A run that failed while it started (its graphics lost) keeps telling that.
  if (current.run !== thisRun || page.state !== 'loading') return;
  page.progress = 1;
  moveTo('ready');
  // A new round flown from the keyboard ("Fly again" gone with the
  // focus): the focus goes back to the game.
  if (thisRun.number > 0 && document.activeElement === document.body) current.canvas.focus({ preventScroll: true });
}

// The graphics library hangs its key and pointer-lock listeners on the
// window and the document while the run starts, and takes off only some
// of them when it shuts down; the rest would keep the whole run (its
// memory, its canvas) for as long as the page lives. There is no other way
// to reach a library's listener than at the moment it is added, so while
// one run starts, what is added to the window and the document is tied to
// that run's signal. One run at a time: the run a new round replaces may
// end while the new one starts.
let listeningFor = null;

function listenForTheRun(thisRun) {
  listeningFor = thisRun;
  const { signal } = thisRun.listening;
  for (const target of [window, document]) {
    target.addEventListener = function (type, listener, options) {
      const tied = typeof options === 'object' && options !== null ? { ...options, signal } : { capture: !!options, signal };
      return EventTarget.prototype.addEventListener.call(this, type, listener, tied);
    };
  }
}

function stopListeningForTheRun(thisRun) {
  if (listeningFor !== thisRun) return;
  listeningFor = null;
  delete window.addEventListener;
  delete document.addEventListener;
}

// After its main has returned: nothing of the run stays on the page.
function end(thisRun) {
  stopListeningForTheRun(thisRun);
  thisRun.listening.abort();
  // Its GPU objects go now, not when the browser collects the canvas:
  // browsers keep only about 16 contexts and lose the oldest.
  if (thisRun.canvas !== current.canvas) thisRun.module.ctx?.getExtension('WEBGL_lose_context')?.loseContext();
}

// The next round's canvas, with its context made in a task of its own
// while the player looks at the crash: "Fly again" then does not wait for
// the context. Lost graphics get no spare: the next canvas is made when
// asked for, once the browser has settled.
let nextCanvas = null;

function prepareNextCanvas() {
  if (nextCanvas) return;
  const spare = current.canvas.cloneNode(false);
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
  return current.canvas.cloneNode(false);
}

// "Fly again": the run ends (the game's loop returns and main shuts down as
// on the desktop) and a new one starts on a fresh canvas at once.
export function newRound() {
  const old = current.run;
  const fresh = takeNextCanvas();
  current.canvas.replaceWith(fresh);
  current.canvas = fresh;
  Object.assign(page, { held: true, starting: false, progress: DOWNLOAD_SHARE, failure: null });
  newCount();
  moveTo('loading');  // every file is here already
  startRun();
  try {
    old?.module._skyhopClose();
  } catch {
    // A run stopped by an error has nothing left to close.
  }
}
