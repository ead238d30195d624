// Flying the game in the browser: the paces a test presses at and how long
// a flight takes, in the one place they are kept; the round of one press
// by the rules; whether the aircraft is in view.
import { aircraftRows } from './pictures.mjs';
import { sleep } from './processes.mjs';

// The certain crash (the page facade's crash()): space at this pace climbs at about 27
// units a second, into column 1's upper tower, 53 units tall, 0.45 s into
// the round, while the column passes for 0.6 s: no frame shorter than that
// steps past it. Frames of 0.3 s or more climb too slowly for column 1 and
// meet column 2's instead (the rules' unit test, Round.APressEvery...).
export const CLIMB_EVERY = 100;  // ms
export const CRASH_WITHIN = 10000;  // ms: a round of climbing ends within 2.5 s
// After the crash the aircraft falls through the gap into the lower tower
// (a second crash, a second or so later) and on inside it, out of the
// picture: no tower is left to meet. The shake and the explosion of that
// last crash are then over within this.
export const FALLEN_WITHIN = 10000;  // ms
export const SHAKE_DIES = 3000;  // ms: to a pixel or two; the explosion lasts 1.6 s
// Game time after a climbing crash, and so ours, until the aircraft is
// below the picture: the last presses carry it at most 30 units up, and it
// falls the 59 units from there to below the picture in 1.35 s.
export const FALLS_BELOW = 2500;  // ms

// Flaps at this pace keep the aircraft about level: a flap climbs for 0.46 s
// and is back at its height after 0.92 s. Without them it falls out of the
// picture in about a second.
export const HOVER_PERIOD = 850;

// Calls flap() every HOVER_PERIOD in the background, on one schedule
// whatever the test does meanwhile: a screenshot takes a quarter of a
// second here. The first one comes at once. Gives the stop.
export function hover(flap) {
  let stopped = false;
  const flapping = (async () => {
    for (let next = performance.now(); !stopped; next += HOVER_PERIOD) {
      await sleep(Math.max(0, next - performance.now()));
      if (!stopped) await flap();
    }
  })();
  return async () => {
    stopped = true;
    await flapping;
  };
}

// The round of one press, in ms of game time from its first frame. By the
// rules it meets column 1's lower tower 0.95 to 1.0 s in, only grazing its
// corner, from about 0.97 to 1.04 s at a steady pace: a frame of 0.07 s or
// more across that moment (a slowed CPU or a busy machine draws such
// frames; 104 ms from 0.95 s on a CPU 6 times slower) steps past it, as the
// rules step (no frame time is cut short), and the round ends on column 2
// instead, 1.68 to 1.73 s in. A long frame earlier on drops the aircraft
// further than short ones would (each step falls at the step's end speed),
// so it meets column 1 early: by the rules 0.79 s in after the frames of
// 59 31 45 17 28 404 ms seen beside two busy processes, and no earlier than
// 0.56 s after any single frame. `frames`: the times of the round's frames,
// the first one its start; `over`: when it ended. Gives what is wrong, or
// null. `within`: the first window, widened where frames are coarse.
const GRAZES_COLUMN_1 = [800, 1050];  // ms of game time
const STEPS_PAST = 65;  // ms: a frame at least this long may step past column 1 (0.071 s by the rules)
const ENDS_ON_COLUMN_2 = [1600, 1950];  // ms
const EARLY_AFTER_A_LONG_FRAME = 550;  // ms
export function onePressRoundProblem(frames, over, within) {
  const length = over - frames[0];
  if (length >= within[0] && length <= within[1]) return null;
  const longFrame = (i) => i > 0 && frames[i] - frames[i - 1] >= STEPS_PAST;
  const steppedPast = frames.some((at, i) => longFrame(i) &&
    at - frames[0] >= GRAZES_COLUMN_1[0] && frames[i - 1] - frames[0] <= GRAZES_COLUMN_1[1]);
  if (steppedPast && length >= ENDS_ON_COLUMN_2[0] && length <= ENDS_ON_COLUMN_2[1]) return null;
  const fellFurther = frames.some((at, i) => longFrame(i) && at <= over);
  if (fellFurther && length >= EARLY_AFTER_A_LONG_FRAME && length < within[0]) return null;
  const gaps = frames.slice(1).map((at, i) => Math.round(at - frames[i]));
  return `the round of one press lasted ${Math.round(length)} ms of game time (frame gaps ${gaps.join(' ')})`;
}

// Whether the aircraft is in the picture (picture() gives one) in any of a
// few looks a hover apart: a tower standing still after a crash can hide it
// for a moment.
export async function aircraftSeen(picture) {
  for (let look = 0; look < 3; ++look) {
    if (aircraftRows(await picture()).length > 5) return true;
    await sleep(HOVER_PERIOD);
  }
  return false;
}
