// builds.js - offline and new builds. sw.js keeps this build for visits
// without a network. A new build's worker takes over at once; a page that
// has not started playing yet then reloads into it, so the new build shows
// on this visit, never mixed with the old; a page mid-round reloads at its
// "Fly again" instead of starting a new run.
import { newRound } from './run.js';
import { flyAgain, page } from './state.js';

let newBuildWaiting = false;

export function keepBuildsApart() {
  flyAgain.addEventListener('click', () => {
    if (newBuildWaiting) location.reload();
    else newRound();
  });
  const workers = serviceWorkers();
  if (!workers) return;
  const hadController = workers.controller !== null;
  workers.addEventListener('controllerchange', () => {
    if (!hadController) return;
    if (page.state === 'loading' || page.state === 'ready') location.reload();
    else newBuildWaiting = true;
  });
  window.addEventListener('load', () => {
    workers.register('sw.js').then((registration) => registration.update()).catch(() => {});
  });
}

// The browser's service workers, or null where the page may have none: an
// old browser, or a frame sandboxed without its own origin, where even
// asking throws. It then plays online only.
function serviceWorkers() {
  try {
    return navigator.serviceWorker ?? null;
  } catch {
    return null;
  }
}
