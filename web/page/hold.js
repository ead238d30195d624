// hold.js - holding the game and going on: while the page is away
// (hidden, frozen, put in the back-forward cache) and at the player's own
// pause. Held, no frame runs and the game's clock stands still, so the
// time away is no time in the game. hold (state.js) and goOn change
// page.held; their callers show the page once it is whole.
import { current } from './game.js';
import { fitDrawingBuffer } from './picture.js';
import { hold, moveTo, page, show } from './state.js';

function goOn() {
  if (!page.held) return;
  page.held = false;
  fitDrawingBuffer();  // the window may have changed while the picture was held
  current.run.module._skyhopGoOn();
}

export function play() {
  goOn();
  moveTo('playing');
}

// Mid-round it waits for the player on return: their eyes may not be on it
// yet, and it goes on exactly where it stopped.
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
export function pauseOrGoOn() {
  if (page.state === 'playing') {
    hold();
    moveTo('paused');
  } else if (page.state === 'paused') {
    play();
  }
}

export function holdWhileAway() {
  document.addEventListener('visibilitychange', () => (document.hidden ? away() : back()));
  document.addEventListener('freeze', away);
  window.addEventListener('pagehide', away);
  window.addEventListener('pageshow', back);
}
