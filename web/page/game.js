// game.js - the game as the page holds it: the current run and the canvas
// it draws on. Both change at each "Fly again" (run.js); every other part
// of the page reaches the game through here.
//
// A run: { number, module, canvas, ready, listening }. Its module's
// exports (_skyhopGoOn, _skyhopHold, _skyhopFlap, _skyhopClose,
// _skyhopSetMuted, _skyhopSetSpeed, _skyhopSetShake) are there once ready
// is true.
export const current = {
  run: null,
  canvas: document.getElementById('canvas'),
};

// A tap, click or space bar press that the page turns into a flap.
export function flap() {
  current.run.module._skyhopFlap();
}
