// speed.js - the game's speed, web only, for a player who cannot react at
// the game's own: S or its button steps it down by tenths to half, and
// from half back to full. The whole game moves at it (the game's clock is
// scaled, in the game's browser loop); kept like the other settings.
import { onSwitch, stored, store, tellGame } from './settings.js';
import { FULL_SPEED, SPOKEN, page, say, speedButton } from './state.js';

const SPEED_KEY = 'skyhop.speed';
const STEP = 10;
const SLOWEST = 50;
const isStep = (percent) => percent >= SLOWEST && percent <= FULL_SPEED && percent % STEP === 0;
// Every speed there is, the game's own first.
export const SPEEDS = Array.from({ length: (FULL_SPEED - SLOWEST) / STEP + 1 }, (_, i) => FULL_SPEED - i * STEP);

export function stepSpeed() {
  page.speed = page.speed <= SLOWEST ? FULL_SPEED : page.speed - STEP;
  store(SPEED_KEY, String(page.speed));
  tellGame();
  say(SPOKEN.speed(page.speed));
}

export function keepSpeed() {
  const kept = Number(stored(SPEED_KEY));
  page.speed = isStep(kept) ? kept : FULL_SPEED;
  onSwitch(speedButton, stepSpeed);
}
