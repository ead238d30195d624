// The game's pictures as a player sees them: a screenshot's pixels, the
// sky, the aircraft, the towers and the overlay's letters.
import pngjs from 'pngjs';

const { PNG } = pngjs;

export const WIDTH = 1280;
export const HEIGHT = 720;

// A screenshot as width, height, its RGBA bytes and an RGB reader.
export function decodePng(png) {
  const { width, height, data } = PNG.sync.read(png);
  return {
    width, height, data,
    pixel: (x, y) => {
      const i = (y * width + x) * 4;
      return [data[i], data[i + 1], data[i + 2]];
    },
  };
}

const SKY_RGB = [113, 183, 221];  // the scene's clear colour
const LETTER_RGB = [255, 214, 46];  // the overlay's letters
const near = (rgb, want, tolerance) => rgb.every((c, i) => Math.abs(c - want[i]) <= tolerance);
export const isSky = (rgb) => near(rgb, SKY_RGB, 6);
export const isLetter = (rgb) => near(rgb, LETTER_RGB, 12);
export const isAircraft = ([r, g, b]) => r > 110 && r > 2 * g && r > 2 * b;
const isScenery = (rgb) => !isSky(rgb) && !isLetter(rgb);

export function share(picture, keep, step = 4) {
  let kept = 0, all = 0;
  for (let y = 0; y < picture.height; y += step) {
    for (let x = 0; x < picture.width; x += step) {
      all += 1;
      if (keep(picture.pixel(x, y))) kept += 1;
    }
  }
  return kept / all;
}

// Screen rows (top = 0) with aircraft red in the middle band.
export function aircraftRows(picture, step = 2) {
  const rows = [];
  const middle = picture.width >> 1;
  for (let y = 0; y < picture.height; y += step) {
    for (let x = middle - 160; x < middle + 160; x += step) {
      if (isAircraft(picture.pixel(x, y))) {
        rows.push(y);
        break;
      }
    }
  }
  return rows;
}

// Tower runs [x0, x1) at least 20 wide in the top and the bottom row.
export function towerRuns(picture) {
  const found = [];
  for (const y of [2, picture.height - 3]) {
    let start = null;
    for (let x = 0; x <= picture.width; ++x) {
      const keep = x < picture.width && isScenery(picture.pixel(x, y));
      if (keep && start === null) start = x;
      if (!keep && start !== null) {
        if (x - start >= 20) found.push([y, start, x]);
        start = null;
      }
    }
  }
  return found;
}
