// fullscreen.js - the corner button that fills the screen with the game,
// and turns a phone sideways where it can. Shown only where the browser
// allows full screen (state.js), between rounds and in pauses.
import { current } from './game.js';

const fullscreen = document.getElementById('fullscreen');

async function toggleFullscreen() {
  current.canvas.focus();  // so that the space bar does not press this button again
  if (document.fullscreenElement) {
    await document.exitFullscreen().catch(() => {});
    return;
  }
  try {
    await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
    await screen.orientation.lock('landscape');
  } catch {
    // Refused, or no orientation lock (desktops): full screen as it came.
  }
}

export function offerFullscreen() {
  fullscreen.addEventListener('click', toggleFullscreen);
}
