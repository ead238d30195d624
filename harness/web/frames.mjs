// The game's frames as the page shows them: the line it prints once a
// frame, and in-page taps that time the frames and freeze the page after a
// count of them.

// A line the game prints once a frame ("0" or "1").
export const isFrameLine = (text) => /^[01]$/.test(String(text));

// Runs in the page (game.evaluate(tapFrames)): from now on every frame
// line the game prints is timed on the page's clock (window.__frames.at),
// and then, if window.__frames.then is set, handed to it with the page's
// state. Once a page; more taps change nothing.
export function tapFrames() {
  if (window.__frames) return;
  const frames = { at: [], then: null };
  window.__frames = frames;
  const log = console.log;
  console.log = (...line) => {
    log(...line);
    if (!/^[01]$/.test(String(line[0]))) return;  // isFrameLine, which the page has not got
    frames.at.push(performance.now());
    frames.then?.(document.getElementById('stage').dataset.state);
  };
}

// Runs in the page after tapFrames: once `count` more frames have been
// drawn, freezes the page as a browser freezes one it puts away, so the
// game holds on that frame and a picture taken after is of it, however
// late the screenshot comes on a busy machine.
export function freezeAfterFrames(count) {
  let left = count;
  window.__frames.then = () => {
    if (--left === 0) document.dispatchEvent(new Event('freeze'));
  };
}
