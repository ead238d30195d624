// picture.js - the picture's size. The stage is as large as the screen
// allows at 16:9; the canvas, laid out at the game's own 1280x720, is
// scaled to fill it. Laid out any other size, newer GLFW for the web
// shrinks the game's drawing to it.
import { current } from './game.js';
import { framesRunning, stage } from './state.js';

// The game draws its picture into as many pixels as it covers on the
// screen (its shown size times devicePixelRatio), as the desktop game does
// on a scaled screen: never fewer than its own 1280x720, never more than
// the picture at the screen's density (so at a density of 1 it stays
// 1280x720 in any window), and at most 2560x1440. The game reads the size
// at every frame. Resizing clears the buffer, so it changes only while
// frames run or before the still frame: a picture held stays as it is.
const PICTURE_WIDTH = 1280;
const PICTURE_HEIGHT = 720;
const SHARPEST_WIDTH = 2560;

export function fitDrawingBuffer() {
  const { canvas } = current;
  const density = window.devicePixelRatio || 1;
  const shown = stage.getBoundingClientRect().width * density;
  const width = Math.round(Math.max(PICTURE_WIDTH, Math.min(SHARPEST_WIDTH, PICTURE_WIDTH * density, shown)));
  const height = Math.round(width * PICTURE_HEIGHT / PICTURE_WIDTH);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
}

function fitPicture() {
  current.canvas.style.setProperty('--fit', String(stage.clientWidth / current.canvas.offsetWidth));
  if (framesRunning()) fitDrawingBuffer();
}

export function fitPictureAlways() {
  fitPicture();
  new ResizeObserver(fitPicture).observe(stage);
  window.addEventListener('resize', fitPicture);  // the density alone can change: zoom, another screen
}
