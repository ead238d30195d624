// frame_loop.h - who calls the frame, and when: the one place where the
// desktop and the browser differ in how the game runs.
//
// Desktop: runs frames until the window is asked to close, then returns to
// main for the shutdown. Browser: shows the first frame as a still, drawn
// at a desktop start's clock whatever the page's start-up took, starts the
// sound at the player's first gesture and runs the frames on the page's
// animation frames from then on, and returns to main for the shutdown when
// the page asks the window to close (a new round is a new run). Called by
// main once start-up is done.
//
// Returns main's exit status: 0, or in the browser the audio library's
// result when the sound could not start at the first gesture (its message
// printed; the run ends there, as a desktop start ends without sound).
#pragma once

#include "frame.h"

// Web Audio plays only after a gesture of the player's, and making its
// context is one of start-up's longest steps on a slow phone: the browser
// starts the sound at the first gesture, inside it, instead of at start-up.
#ifdef __EMSCRIPTEN__
constexpr bool soundAtStartup = false;
#else
constexpr bool soundAtStartup = true;
#endif

int runFrameLoop(Game& game);
