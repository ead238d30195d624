// frame_loop.h - who calls the frame, and when: the one place where the
// desktop and the browser differ in how the game runs.
//
// Desktop: runs frames until the window is asked to close, then returns to
// main for the shutdown. Browser: shows the first frame as a still, drawn
// at a desktop start's clock whatever the page's start-up took, runs the
// frames on the page's animation frames from the player's first gesture
// on, and returns to main for the shutdown when the page asks the window to
// close (a new round is a new run). Cannot fail. Called by main once
// start-up is done.
#pragma once

#include "frame.h"

void runFrameLoop(Game& game);
