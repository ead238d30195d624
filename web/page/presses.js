// presses.js - the player's presses: space, taps and clicks become flaps
// (and start and go on), M mutes, G switches the audio guide, S steps the
// speed, P or Escape pauses, Tab moves between the page's controls. Caught
// on the way down, before the game's own key listener sees them. Web
// only: the desktop game has no key but space.
import { current, flap } from './game.js';
import { pauseOrGoOn, play } from './hold.js';
import { toggleGuide } from './guide.js';
import { toggleMute } from './settings.js';
import { stepSpeed } from './speed.js';
import { flyAgain, page, show } from './state.js';

const onControl = (event) => event.target instanceof Element && event.target.closest('button') !== null;
// Space is the game's key, also on "Fly again", which has the focus when
// the round ends: a player flapping on at the crash must not fly again
// unawares. Enter flies again. Space keeps its own meaning on the other
// buttons, which a player has tabbed to.
const spaceForTheGame = (event) => !onControl(event) || event.target.closest('button') === flyAgain;
const plainKey = (event) => !event.repeat && !event.ctrlKey && !event.metaKey && !event.altKey;
// A letter key, as the player's keyboard names it: the help tells of M,
// G, S and P, which a French keyboard has elsewhere than an English one
// (its M where the English ";" is), so the Latin letter a key types counts.
// Where it types another letter (a Russian keyboard's M types "ь"), or an
// input method has it, the key in the English letter's place does. A key
// that types no letter, such as the French "," where the English M is,
// is no letter key.
function letter(event, name) {
  const key = event.key ?? '';
  if (/^[a-z]$/i.test(key)) return key.toLowerCase() === name;
  if (key.length === 1 && !/\p{L}/u.test(key)) return false;
  return event.code === `Key${name.toUpperCase()}`;
}

function pageKeys(event) {
  // Tab moves the focus between the page's controls: the graphics library
  // would stop it (it keeps Tab from the browser), and the game has no use
  // for it.
  if (event.code === 'Tab') {
    event.stopImmediatePropagation();
    return;
  }
  if (letter(event, 'm') && plainKey(event)) toggleMute();
  if (letter(event, 'g') && plainKey(event)) toggleGuide();
  if (letter(event, 's') && plainKey(event)) stepSpeed();
  if ((letter(event, 'p') || (event.code === 'Escape' && !document.fullscreenElement)) && plainKey(event)) {
    pauseOrGoOn();
  }
}

// The space bar: the game hears the press itself. Held down, it flaps once.
function spaceBar(event) {
  if (event.code !== 'Space' || !spaceForTheGame(event)) return;
  event.preventDefault();  // no scrolling, no click
  const toGame = !event.repeat && ['ready', 'playing', 'over'].includes(page.state);
  if (!event.repeat && page.state === 'ready') {
    current.canvas.focus();
    play();  // and the press goes on to the game: the first flap
  } else if (!event.repeat && page.state === 'paused') {
    play();  // going on is no flap
  }
  if (!toGame) event.stopImmediatePropagation();
}

// Taps and clicks anywhere on the page, letterbox included, but on the
// page's own controls: a touch flaps as it comes down, a mouse on its
// primary button only.
function pointerDown(event) {
  if (onControl(event) || page.state === 'failed') return;
  if (event.pointerType === 'mouse' && event.button !== 0) return;
  event.preventDefault();  // no mouse events after a touch, no second flap
  if (page.state === 'ready') {
    current.canvas.focus();
    play();
    flap();
  } else if (page.state === 'paused') {
    play();
  } else if (page.state === 'playing' || page.state === 'over') {
    flap();
  }
}

// The page in another site's frame: until the player clicks or taps into
// it, keys go to the other page, and the page invites a click or tap.
function followFocus() {
  const embedded = window.self !== window.top;
  const invite = embedded && !document.hasFocus();
  if (page.invite === invite) return;
  page.invite = invite;
  show();
}

export function listenToPresses() {
  followFocus();
  window.addEventListener('focus', followFocus);
  window.addEventListener('blur', followFocus);
  window.addEventListener('keydown', pageKeys, true);
  window.addEventListener('keyup', (event) => {
    if (event.code === 'Space' && spaceForTheGame(event)) event.preventDefault();  // no click on "Fly again"
  }, true);
  window.addEventListener('keydown', spaceBar, true);
  window.addEventListener('pointerdown', pointerDown, true);
  window.addEventListener('contextmenu', (event) => {
    if (page.state !== 'failed') event.preventDefault();  // no menu on a long press or right click
  });
  // Safari's pinch zoom ignores touch-action.
  document.addEventListener('gesturestart', (event) => event.preventDefault());
}
