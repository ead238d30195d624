// The page's own words that the tests and tools look for, in the one place
// they are kept; and the game's own first line.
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
  loading: /^(Loading, (0|25|50|75) percent\.|Starting\.)$/,
  muted: 'Sound off.',
  guideOn: 'Audio guide on',
  guideOff: 'Audio guide off',
  speed: (percent) => `Speed ${percent} %`,
};
