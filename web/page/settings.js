// settings.js - what the player chose, told to the game: the sound's
// switch (M and the corner button) and the game's speed (speed.js), kept
// with the audio guide's switch (guide.js) in local storage across rounds,
// reloads and offline visits; where a page may not keep anything for long
// (a private window, a frame on another site's page) for the tab's session,
// and where it may keep nothing at all (a sandboxed frame) for the visit.
// And the camera's calm for a player whose system asks for reduced motion,
// followed live.
import { current } from './game.js';
import { FULL_SPEED, SPOKEN, mute, page, say } from './state.js';

const MUTED_KEY = 'skyhop.muted';

// The longest-lived storage the page is allowed, else the visit's memory.
// Reaching a storage the page may not use throws.
const kept = new Map();
const usable = (name) => {
  try {
    const storage = window[name];
    storage.getItem(MUTED_KEY);
    return storage;
  } catch {
    return null;
  }
};
const storage = usable('localStorage') ?? usable('sessionStorage') ??
  { getItem: (key) => kept.get(key) ?? null, setItem: (key, value) => kept.set(key, value) };

export const stored = (key) => kept.get(key) ?? storage.getItem(key);

export function store(key, value) {
  try {
    storage.setItem(key, value);
  } catch {
    kept.set(key, value);  // full, or taken away meanwhile: kept for the visit
  }
}

const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');

// The sound's switch, the speed and the shake's strength, to the current
// run, once its exports are there (before its main runs) and at each change.
const FULL_SHAKE = 1;
const NO_SHAKE = 0;
export function tellGame() {
  if (!current.run?.ready) return;
  try {
    current.run.module._skyhopSetMuted(page.muted ? 1 : 0);
    current.run.module._skyhopSetSpeed(page.speed / FULL_SPEED);
    current.run.module._skyhopSetShake(reducedMotion.matches ? NO_SHAKE : FULL_SHAKE);
  } catch {
    // A run that stopped on an error hears nothing more.
  }
}

// Every game sound at once (the audio guide has a switch of its own). A
// muted game still starts its sound at the first press, so that sound on is
// heard at once.
export function toggleMute() {
  page.muted = !page.muted;
  store(MUTED_KEY, page.muted ? '1' : '0');
  tellGame();
  say(page.muted ? SPOKEN.muted : SPOKEN.unmuted);
}

// A corner button that does what its key does. Clicked (not pressed from
// the keyboard), it hands the focus back: the space bar stays the game's.
export function onSwitch(button, act) {
  button.addEventListener('click', (event) => {
    act();
    if (event.detail > 0) current.canvas.focus();
  });
}

export function keepSettings() {
  page.muted = stored(MUTED_KEY) === '1';
  onSwitch(mute, toggleMute);
  reducedMotion.addEventListener('change', () => tellGame());
}
