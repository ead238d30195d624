// What the browser tests accept as the round of one press, from the page's
// frame times: the rules' round at a steady pace, and the two ways a long
// frame changes it (stepping past column 1, or meeting it early). Recorded
// frame gaps where a run showed them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { onePressRoundProblem } from '../../harness/web/flying.mjs';

const WITHIN = [850, 1400];  // ms, the fair-start test's window
const STEADY = 16;  // ms a frame

// Frame times from gaps, the first frame at 0.
const framesOf = (gaps) => gaps.reduce((times, gap) => [...times, times.at(-1) + gap], [0]);
const steady = (until, gap = STEADY) => framesOf(Array(Math.ceil(until / gap)).fill(gap));

const cases = [
  // [what, frames, over, accepted]
  ['the rules\' round at a steady pace', steady(1100), 990, true],
  ['over too soon at a steady pace', steady(1100), 700, false],
  ['early after a 404 ms frame (CPU 4x beside busy processes)',
    framesOf([59, 31, 45, 17, 28, 404, 3, 85, 93, 28, 27, 52, 117, 40, 43, 48, 30, 35]), 834, true],
  ['earlier than any single long frame brings it', framesOf([100, 400, 30, 30]), 500, false],
  ['on column 2 after a frame stepped past column 1', framesOf([...Array(56).fill(STEADY), 200, ...Array(50).fill(STEADY)]),
    1720, true],
  ['on column 2 after a 104 ms frame from 0.95 s (CPU 6x)',
    framesOf([24, 58, 64, 60, 17, 10, 38, 27, 34, 37, 26, 28, 44, 36, 12, 39, 42, 26, 28, 29, 14, 24, 39, 52, 31, 15,
      26, 70, 104, 41, 41, 27, 3, 31, 38, 56, 10, 32, 41, 19, 36, 57, 11, 21, 44, 38, 31, 25, 43, 43, 14, 77, 60, 24,
      30, 19, 49, 38, 49, 37, 21, 8]), 1708, true],
  ['on column 2 at a steady pace', steady(1900), 1720, false],
  ['on column 2 at a steady 60 ms pace', steady(1900, 60), 1720, false],
];

for (const [what, frames, over, accepted] of cases) {
  test(what, () => {
    const problem = onePressRoundProblem(frames, over, WITHIN);
    if (accepted) assert.equal(problem, null);
    else assert.match(problem, /^the round of one press lasted \d+ ms of game time \(frame gaps [\d ]+\)$/);
  });
}
