// The page's English words that the tests and tools look for, in the one
// place they are kept, written out apart from the page's catalogue
// (web/words/en.json) so that a change there is seen; and the game's own
// first line.
export const EXTENTS_LINE = '5.506666 -1.000000 -8.239090 7.000000';

export const START_MESSAGE = 'Click, tap or press space to fly';
export const GO_ON_MESSAGE = 'Click, tap or press space to go on';
export const STARTING_MESSAGE = 'Starting…';
// In another site's frame, until the player clicks or taps into it.
export const INVITE_MESSAGE = 'Click or tap to fly';
export const SANDBOXED_MESSAGE = 'The site showing this game keeps it from loading its files. ' +
  'Its frame needs allow-same-origin beside allow-scripts in its sandbox.';
export const LOST_MESSAGE = 'The browser took the graphics away from the game. Fly again to start a new round.';
// A file of the game's that did not come, and one of its sounds.
export const MISSING = (file, status) =>
  `Could not load ${file}${status ? ` (${status})` : ''}. Reload the page to try again.`;
export const SOUND_MISSING = (file, status) => `Could not load ${file} (${status}): it will not be heard.`;
export const NO_WEBGL2_MESSAGE = 'skyhop needs WebGL 2, which this browser does not have.';
// The game's own failure at start-up: its message and status.
export const GAME_FAILED = (message, status) => `skyhop could not start: ${message} (status ${status})`;
export const CANVAS_NAME = 'The game: an aircraft between two columns of towers. Space climbs.';

// What the live region says.
export const SPOKEN = {
  loading: /^(Loading, (0|25|50|75)%\.|Starting\.)$/,
  muted: 'Sound off.',
  guideOn: 'Audio guide on',
  guideOff: 'Audio guide off',
  speed: (percent) => `Speed ${percent}%`,
  ready: (best) => `Ready. ${START_MESSAGE}. ${best ? `${best}. ` : ''}P pauses, M mutes, G plays the audio guide, S slows the game.`,
  // The count and the best (web only).
  over: (columns, best) => `Game over: ${columns}. ${best ? `${best}. ` : ''}Press Enter to fly again.`,
  newBest: (columns) => `Game over: ${columns}, a new best. Press Enter to fly again.`,
};
// The count and the best, as said and shown.
export const COLUMNS = (count) => `${count} ${count === 1 ? 'column' : 'columns'}`;
export const BEST = (count, speed = 100) => (speed === 100 ? `Best: ${count}` : `Best at ${speed}%: ${count}`);
export const SHOWN = {
  over: (count, best) => (best === undefined ? COLUMNS(count) : `${COLUMNS(count)} · ${BEST(best)}`),
  newBest: (count) => `${COLUMNS(count)} · a new best!`,
};
