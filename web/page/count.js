// count.js - the columns flown through this round, and the best at each
// speed, web only (the desktop game keeps no score): a reason to fly again,
// and for a player who cannot see, the only account of a round. The rules
// count a column when the aircraft has flown through its gap (the game's
// count, told through Module.onColumns and onRoundOver); the page shows it
// in a corner while the round is on, and shows and says it with the best at
// the round's end. The best is kept for each speed (a best at 50 % is not
// one at 100 %), like the settings: in local storage, else the session's,
// else the visit's.
import { SPEEDS } from './speed.js';
import { stored, store } from './settings.js';
import { page, show } from './state.js';

const bestKey = (speed) => `skyhop.best.${speed}`;

// A column flown through: the corner's count follows.
export function columnsPassed(count) {
  page.columns = count;
  show();
}

// The round's end, before the page shows it: its count, and a new best
// kept. A round of no columns sets no best.
export function roundCounted(count) {
  page.columns = count;
  const best = page.bests[page.speed] ?? 0;
  page.newBest = count > best;
  if (!page.newBest) return;
  page.bests[page.speed] = count;
  store(bestKey(page.speed), String(count));
}

// "Fly again": a new count.
export function newCount() {
  page.columns = 0;
  page.newBest = false;
}

export function keepBests() {
  for (const speed of SPEEDS) {
    const kept = Number(stored(bestKey(speed)));
    if (Number.isInteger(kept) && kept > 0) page.bests[speed] = kept;
  }
}
