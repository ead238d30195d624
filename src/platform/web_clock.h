// web_clock.h - the browser's game clock: the time every frame in the page
// reads, in place of the GLFW clock.
//
// Owns only its own numbers. Pure: the browser's time (the GLFW clock, in
// seconds) comes in as a number, so the tests drive it with any time they
// like. Cannot fail. Used by the browser's loop and its page bridge
// (frame_loop_web.cpp, page_bridge_web.cpp), and by the unit tests; the
// desktop reads the GLFW clock as it is.
//
// What it adds to the GLFW clock, all web only:
// - The still frame: drawn at stillFrameClock whatever the page's start-up
//   took (from a fraction of a second to several, by device and load), the
//   clock a desktop start draws its first frame at, so the picture under the
//   start message is the same on every load, and the first press starts the
//   round from exactly there.
// - The hold: while the page is away or paused no frame runs and the game's
//   time stands still; going on, it goes on from where it stopped, at the
//   first frame after going on, not at the press (what the browser does in
//   between, such as starting its sound, is no game time).
// - The speed: game time runs at a share of the browser's (1 the game's
//   own, 0.5 half), one scale for all of it, so the aircraft, the towers,
//   their bob and the shake all move at it and the rules never know.
// - The cap: a frame advances the game by at most maxFrameStep. A device
//   that cannot keep up plays in slow motion instead of in leaps: a long
//   frame would drop the aircraft 20 units at once, or step it past a tower
//   so that the round never ends. (The desktop never clamps a frame: its
//   rules are as they have always been.)
#pragma once

// The GLFW clock at a desktop start's first frame: GLFW, the window, the
// programs and the assets take about half a second (0.45 to 0.49 s measured
// under Xvfb). Exact as a float, as the frame's lastFrame holds it.
constexpr double stillFrameClock = 0.5;
// At most this much game time a frame: in 0.1 s the towers move 4 units,
// against the 24 units their boxes and the aircraft's span together, so no
// tower can be stepped past.
constexpr double maxFrameStep = 0.1;

struct WebClock {
    // From the last anchoring (a speed change, a going on, a capped frame)
    // game time goes on from gameFrom as the browser's from realFrom, times
    // speed.
    double speed = 1.0;
    double gameFrom = stillFrameClock;
    double realFrom = stillFrameClock;
    bool held = true;               // from the still frame until the first gesture
    double heldAt = stillFrameClock;  // the game time it stands at while held
    bool goingOn = false;           // gone on, and no frame since
};

// The game's time at the browser's time `real`; while held or gone on
// without a frame since, the time it stands at.
double gameTime(const WebClock& clock, double real);

// No more game time until goOn; the time it stood at is kept.
void holdClock(WebClock& clock, double real);
// Frames again: the clock goes on from where it stood at the next frameStarts.
void goOnClock(WebClock& clock);
// From now on at share of the browser's speed, the game's time going on
// unbroken, held or not.
void setClockSpeed(WebClock& clock, double real, double share);

// At the start of each frame in play, before the frame reads the clock:
// goes on from a hold, and caps the frame. lastFrame: the game time the
// last frame stored (the frame's lastFrame). After it, gameTime(real) is
// at most lastFrame + maxFrameStep.
void frameStarts(WebClock& clock, double real, double lastFrame);
