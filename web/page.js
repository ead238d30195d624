// page.js - the page around the game, from first paint to the first run:
// it says what is going on (on the page and to screen readers, in the
// player's language), sizes the picture, holds the game while the page is
// away or the player pauses, turns the player's presses into flaps, keeps
// their settings (the sound, and for players the picture or the pace
// leaves out, the audio guide and the game's speed) and their best count
// at each speed, offers full screen, keeps builds apart, loads the game,
// and starts a run for each round. Each of those is a module of its own in
// page/, named below in the order the page takes them up.
//
// Every failure ends in a plain message on the page, never a blank canvas.
// Bundled with page/ into one minified function at build time, so nothing
// of it is global, and loaded by index.html as a classic script: a frame
// sandboxed without its own origin may fetch no module script, and there
// the page must still run, to tell the host what it must allow. Talks to the game through the functions the game
// exports and the module callbacks of a run (page/run.js). Tells the
// document its state (page/state.js): data-state and data-held on the
// stage, "skyhop:state" and "skyhop:run" events.
import { keepBuildsApart } from './page/builds.js';
import { keepBests } from './page/count.js';
import { offerFullscreen } from './page/fullscreen.js';
import { current } from './page/game.js';
import { keepGuide } from './page/guide.js';
import { holdWhileAway } from './page/hold.js';
import { load, pageTurn } from './page/load.js';
import { fitPictureAlways } from './page/picture.js';
import { listenToPresses } from './page/presses.js';
import { startRun, watchGraphics } from './page/run.js';
import { keepSettings } from './page/settings.js';
import { keepSpeed } from './page/speed.js';
import { show } from './page/state.js';
import { translateDocument } from './page/words.js';

document.getElementById('no-script').remove();  // it runs
translateDocument();
fitPictureAlways();
holdWhileAway();
listenToPresses();
keepSettings();
keepGuide();
keepSpeed();
keepBests();
offerFullscreen();
watchGraphics();
keepBuildsApart();
// The first run, once the game's files are here, in a task of its own. The
// files are set loading before the page is first shown: its words' number
// formats take a while to make on a slow phone, and the game's compiling
// goes on meanwhile.
const loading = load(current.canvas);
show();
loading.then(async (loaded) => {
  if (!loaded) return;
  await pageTurn();
  startRun();
});
