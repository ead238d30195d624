// state.js - the page's state and what it shows: the one place that
// changes what the page shows and says to screen readers. Tells the
// document too: the stage carries data-state and data-held, and every
// change comes as a "skyhop:state" event on it.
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
import { current } from './game.js';
import { percent, word } from './words.js';

// The page's words, in the player's language (words.js). In a frame on
// another site's page, keys go to that page until the player clicks or
// taps into this one: until then the page invites a click or tap.
const MESSAGES = {
  loading: word('loading'),
  starting: word('starting'),
  start: word('start'),
  goOn: word('goOn'),
  invite: word('invite'),
  inviteGoOn: word('inviteGoOn'),
};
export const FULL_SPEED = 100;  // percent
export const speedWords = (speed) => percent(speed / FULL_SPEED);
// The count of columns flown through, and the best (the page's, web only).
const columns = (count) => word('columns', { count });
const best = (speed, count) =>
  (speed === FULL_SPEED ? word('best', { count }) : word('bestAtSpeed', { speed: speedWords(speed), count }));
// What the live region says of each state (screen readers speak it).
export const SPOKEN = {
  loading: (share) => word('loadingSaid', { percent: percent(share) }),
  starting: word('startingSaid'),
  ready: (bestSaid) => word('readySaid', { start: MESSAGES.start, best: bestSaid }),
  invited: (bestSaid) => word('invitedSaid', { invite: MESSAGES.invite, best: bestSaid }).trimEnd(),
  playing: word('playingSaid'),
  paused: word('pausedSaid', { goOn: MESSAGES.goOn }),
  over: (count, bestSaid) => word('overSaid', { columns: columns(count), best: bestSaid }),
  newBest: (count) => word('newBestSaid', { columns: columns(count) }),
  best: (speed, count) => word('bestSaid', { best: best(speed, count) }),
  muted: word('muted'),
  unmuted: word('unmuted'),
  guideOn: word('guideOn'),
  guideOff: word('guideOff'),
  speed: (speed) => word('speed', { speed: speedWords(speed) }),
};
// What the page shows of the count and the best.
const SHOWN = {
  best,
  over: (count, bestShown) => (bestShown ? word('overShown', { columns: columns(count), best: bestShown }) : columns(count)),
  newBest: (count) => word('newBestShown', { columns: columns(count) }),
};
const SPOKEN_STEPS = 4;  // loading is told in quarters: a calm pace, not every byte

export const stage = document.getElementById('stage');
const message = document.getElementById('message');
export const flyAgain = document.getElementById('fly-again');
const fullscreen = document.getElementById('fullscreen');
const progress = document.getElementById('progress');
const version = document.getElementById('version');
const announce = document.getElementById('announce');
export const mute = document.getElementById('mute');
export const guideButton = document.getElementById('guide');
export const speedButton = document.getElementById('speed');
const speedShown = document.getElementById('speed-shown');
const help = document.getElementById('help');
const countBox = document.getElementById('count');
const countShown = document.getElementById('count-shown');
const resultLine = document.getElementById('result');

export const page = {
  state: 'loading',
  held: true,  // the game starts held on its still frame
  starting: false,  // loading: the files are here and the game starts
  progress: 0,  // loading: 0 to 1, never back
  failure: null,  // failed: { text, flyAgain }
  muted: false,  // every game sound silent (settings.js reads what was kept)
  guide: false,  // the audio guide on (guide.js)
  speed: 100,  // the game's speed in percent, 100 to 50 (speed.js)
  invite: false,  // in another page's frame, without the keys yet (presses.js)
  note: null,  // said once in place of the state, until the state changes (a switch's word)
  columns: 0,  // flown through this round (count.js)
  bests: {},  // the best count at each speed kept so far, by percent (count.js)
  newBest: false,  // over: this round's count is a new best
};

// Where each state may go: the diagram above.
const NEXT = {
  loading: ['ready', 'failed'],
  ready: ['playing', 'failed'],
  playing: ['paused', 'over', 'failed'],
  paused: ['playing', 'failed'],
  over: ['loading', 'failed'],
  failed: ['loading'],
};

export function moveTo(next) {
  if (!NEXT[page.state].includes(next)) throw new Error(`page: no way from ${page.state} to ${next}`);
  page.state = next;
  page.note = null;
  show();
}

// Said once, in place of the state, until the state changes.
export function say(note) {
  page.note = note;
  show();
}

function messageOf({ state, starting, failure, invite }) {
  switch (state) {
    case 'loading': return starting ? MESSAGES.starting : MESSAGES.loading;
    case 'ready': return invite ? MESSAGES.invite : MESSAGES.start;
    case 'paused': return invite ? MESSAGES.inviteGoOn : MESSAGES.goOn;
    case 'failed': return failure.text;
    default: return null;
  }
}

// The best for the game's speed, said before the round and at its end,
// where there is one.
const bestNow = ({ bests, speed }) => bests[speed] ?? null;
const bestSaid = (p) => (bestNow(p) === null ? '' : SPOKEN.best(p.speed, bestNow(p)));

function spokenOf(p) {
  const { state, starting, progress: share, failure, note, invite } = p;
  if (note) return note;
  switch (state) {
    case 'loading':
      return starting ? SPOKEN.starting : SPOKEN.loading(Math.floor(share * SPOKEN_STEPS) / SPOKEN_STEPS);
    case 'ready': return invite ? SPOKEN.invited(bestSaid(p)) : SPOKEN.ready(bestSaid(p));
    case 'over': return p.newBest ? SPOKEN.newBest(p.columns) : SPOKEN.over(p.columns, bestSaid(p));
    case 'failed': return failure.text;
    default: return SPOKEN[state];
  }
}

// The line of the count and the best: the best before the round, the
// count and the best after it.
function resultOf(p) {
  if (p.state === 'ready') return bestNow(p) === null ? null : SHOWN.best(p.speed, bestNow(p));
  if (p.state !== 'over') return null;
  if (p.newBest) return SHOWN.newBest(p.columns);
  return SHOWN.over(p.columns, bestNow(p) === null ? null : SHOWN.best(p.speed, bestNow(p)));
}

// The page's state, drawn.
export function show() {
  const text = messageOf(page);
  if (text !== null && message.textContent !== text) message.textContent = text;
  shown(message, text !== null);
  message.classList.toggle('error', page.state === 'failed');
  shown(progress, page.state === 'loading');
  progress.value = Math.round(page.progress * progress.max);
  const spoken = spokenOf(page);
  if (announce.textContent !== spoken) announce.textContent = spoken;
  mute.setAttribute('aria-pressed', String(page.muted));
  guideButton.setAttribute('aria-pressed', String(page.guide));
  const speedText = speedWords(page.speed);
  if (speedShown.textContent !== speedText) speedShown.textContent = speedText;
  // The keys, for whoever looks for them: before the round and in pauses.
  shown(help, ['ready', 'paused'].includes(page.state));
  // The count in a corner while a round is on; not spoken at each column
  // (the audio guide's chime marks each), but at the round's end.
  const counted = String(page.columns);
  if (countShown.textContent !== counted) countShown.textContent = counted;
  shown(countBox, ['playing', 'paused'].includes(page.state));
  const resultText = resultOf(page);
  if (resultText !== null && resultLine.textContent !== resultText) resultLine.textContent = resultText;
  shown(resultLine, resultText !== null);
  // "Fly again" takes the focus as it comes, so that Enter flies again.
  if (shown(flyAgain, page.state === 'over' || (page.state === 'failed' && page.failure.flyAgain))) {
    flyAgain.focus({ preventScroll: true });
  }
  // Full screen is offered between rounds and in pauses, never in the way of play.
  shown(fullscreen, document.fullscreenEnabled === true && ['ready', 'paused', 'over'].includes(page.state));
  // The version where a player looks for it: while the game loads, and
  // beside a failure, for the report; never over the picture in play.
  shown(version, page.state === 'loading' || page.state === 'failed');
  const told = stage.dataset.state !== page.state || stage.dataset.held !== String(page.held);
  stage.dataset.state = page.state;
  stage.dataset.held = String(page.held);
  if (told) tell('skyhop:state', { state: page.state, held: page.held });
}

// Told to the document as events on the stage, which bubble up to it.
export function tell(type, detail) {
  stage.dispatchEvent(new CustomEvent(type, { detail, bubbles: true }));
}

// Only what changes is written: an element's attributes rewritten unchanged
// would still be news to whoever watches them. True when it comes into view.
function shown(element, visible) {
  if (element.hidden !== visible) return false;
  element.hidden = !visible;
  return visible;
}

// ---- Running and held -------------------------------------------------------
// Whether the game is there to run, whether its frames run, and the hold:
// no more frames and the game's clock stands still (going on is hold.js's,
// with the picture's size).

export function gameRunning() {
  return ['ready', 'playing', 'paused', 'over'].includes(page.state);
}

export function framesRunning() {
  return gameRunning() && !page.held;
}

export function hold() {
  if (page.held || !gameRunning()) return;
  page.held = true;
  current.run.module._skyhopHold();
}

// Every failure ends here, in a plain message on the page, never a blank
// canvas; the first failure is the one to tell.
export function fail(text, { offerFlyAgain = false } = {}) {
  if (page.state === 'failed') return;
  hold();
  page.failure = { text, flyAgain: offerFlyAgain };
  moveTo('failed');
}
