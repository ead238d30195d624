// guide.js - the audio guide, web only, for a player who cannot see: off
// unless asked for (G or its button), kept like the other settings. While
// a round is in play it sounds one steady tone whose pitch says where the
// aircraft should go: 440 Hz when it is where the guide asks, a semitone
// higher for each unit it should climb, f = 440 * 2^(d/12) with d held to
// two octaves either way. A player keeps it low and steady by pressing
// when it rises. The game works out d each frame from the same boxes that
// decide a crash (its rules' guideReading) and hands it here
// (Module.onGuide); nothing is read from the picture. While the guide is
// on, each reading is told to the document as a "skyhop:guide" event on
// the stage ({ d, ahead, column, playing, hz }).
//
// Round the tone: a gentle wobble in its loudness that quickens as the
// next towers come near and is fastest while passing them (never down to
// silence, so the pitch is always there to follow), and a short high
// chime as each column is cleared. Silent after the crash, while held or
// paused, and while the page is hidden. The game's sounds have their own
// switch (M): the guide is not one of them.
//
// Its own Web Audio context, made at the first press of a round with the
// guide on (or at G during one), inside the gesture, as browsers ask.
import { SPOKEN, guideButton, page, say, stage, tell } from './state.js';
import { onSwitch, stored, store } from './settings.js';

const GUIDE_KEY = 'skyhop.guide';

const CENTRE_HZ = 440;
const SEMITONES_PER_OCTAVE = 12;
const D_LIMIT = 24;  // world units, two octaves: 110 to 1760 Hz
const TONE_LEVEL = 0.22;
const PITCH_GLIDE = 0.012;  // s, time constant: smooth, yet a frame behind at most
const FADE = 0.03;  // s, time constant of going silent and coming back
// The wobble: its share of the loudness, and how fast it goes, from far
// (a column just cleared) to near (the next column's towers reached).
const WOBBLE_DEPTH = { far: 0.1, near: 0.3 };
const WOBBLE_HZ = { far: 2, near: 9 };
// x from the aircraft's nose to the next towers just after the last were
// cleared: columns stand 50 apart, less both boxes' widths.
const FAR_AHEAD = 25.76;
const CHIME_HZ = [1318.5, 1760];  // E6 then A6: a bright "ting-ting", above the tone's usual range
const CHIME_NOTE = 0.07;  // s each
const CHIME_LEVEL = 0.3;  // of the tone's: the tone stays the loudest sound
const CHIME_DECAY = 0.06;  // s, time constant

let audio = null;
let lastColumn = null;

function makeAudio() {
  const Context = window.AudioContext ?? window.webkitAudioContext;
  if (!Context) return null;
  const context = new Context();
  const out = context.createGain();
  out.gain.value = 0;
  out.connect(context.destination);
  const wobble = context.createGain();
  wobble.gain.value = 1 - WOBBLE_DEPTH.far;
  wobble.connect(out);
  const tone = context.createOscillator();
  // Nearly a sine: a trace of the octave above makes it less shrill.
  tone.setPeriodicWave(context.createPeriodicWave(new Float32Array([0, 0, 0]), new Float32Array([0, 1, 0.08])));
  tone.frequency.value = CENTRE_HZ;
  tone.connect(wobble);
  const beat = context.createOscillator();
  beat.frequency.value = WOBBLE_HZ.far;
  const depth = context.createGain();
  depth.gain.value = WOBBLE_DEPTH.far;
  beat.connect(depth).connect(wobble.gain);
  tone.start();
  beat.start();
  return { context, out, wobble, tone, beat, depth };
}

// Inside a gesture: the context made, or woken after the browser put it
// to sleep.
function wake() {
  if (!page.guide || page.state !== 'playing') return;
  audio ??= makeAudio();
  if (audio?.context.state === 'suspended') audio.context.resume();
}

const sounding = (playing) => page.guide && playing && page.state === 'playing' && !page.held && !document.hidden;

function level(on) {
  if (audio) audio.out.gain.setTargetAtTime(on ? TONE_LEVEL : 0, audio.context.currentTime, FADE);
}

function chime() {
  const { context, out } = audio;
  const start = context.currentTime;
  CHIME_HZ.forEach((hz, i) => {
    const at = start + i * CHIME_NOTE;
    const note = context.createOscillator();
    note.frequency.value = hz;
    const envelope = context.createGain();
    envelope.gain.setValueAtTime(0, at);
    envelope.gain.linearRampToValueAtTime(CHIME_LEVEL, at + 0.005);
    envelope.gain.setTargetAtTime(0, at + 0.01, CHIME_DECAY);
    note.connect(envelope).connect(out);
    note.start(at);
    note.stop(at + CHIME_NOTE + 5 * CHIME_DECAY);
  });
}

const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

const pitchOf = (d) => CENTRE_HZ * 2 ** (clamp(d, -D_LIMIT, D_LIMIT) / SEMITONES_PER_OCTAVE);

// A frame's reading from the game: d, how far the next towers are, which
// column they are, and whether the round is still on.
export function hearGuide(d, ahead, column, playing) {
  const on = sounding(playing);
  const hz = pitchOf(d);
  if (page.guide) tell('skyhop:guide', { d, ahead, column, playing, hz });
  if (!audio) return;
  const now = audio.context.currentTime;
  const near = ahead < 0 ? 1 : clamp(1 - ahead / FAR_AHEAD, 0, 1);
  audio.tone.frequency.setTargetAtTime(hz, now, PITCH_GLIDE);
  audio.beat.frequency.setTargetAtTime(WOBBLE_HZ.far + (WOBBLE_HZ.near - WOBBLE_HZ.far) * near, now, FADE);
  const depth = WOBBLE_DEPTH.far + (WOBBLE_DEPTH.near - WOBBLE_DEPTH.far) * near;
  audio.depth.gain.setTargetAtTime(depth, now, FADE);
  audio.wobble.gain.setTargetAtTime(1 - depth, now, FADE);
  if (on && lastColumn !== null && column !== lastColumn) chime();
  lastColumn = playing ? column : null;
  level(on);
}

export function toggleGuide() {
  page.guide = !page.guide;
  store(GUIDE_KEY, page.guide ? '1' : '0');
  wake();
  if (!page.guide) level(false);
  say(page.guide ? SPOKEN.guideOn : SPOKEN.guideOff);
}

export function keepGuide() {
  page.guide = stored(GUIDE_KEY) === '1';
  onSwitch(guideButton, toggleGuide);
  // The round's first press starts it; a hold or the round's end silences
  // it at once, not at the next frame (a held game has none).
  stage.addEventListener('skyhop:state', ({ detail }) => {
    if (detail.state === 'playing' && !detail.held) wake();
    else level(false);
  });
}
