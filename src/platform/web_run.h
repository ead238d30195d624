// web_run.h - the browser's run as the page reaches it: its clock, what
// the page asked for, and the game while its loop runs.
//
// Web only. The page calls in with no arguments, so this cannot be main's
// locals: one instance, webRun, defined with the page bridge
// (page_bridge_web.cpp), read by the loop (frame_loop_web.cpp). Each fact
// is kept here once: the shake's strength and the mute are the page's
// wishes, which the frame and the engine follow, and the round's end and
// its count are the rules' step's own news.
#pragma once

#include "frame.h"
#include "game/guide.h"
#include "platform/web_clock.h"

struct WebRun {
    Game* game = nullptr;              // while the loop runs
    WebClock clock;                    // held on the still frame until the first gesture
    float shakeStrength = fullShake;   // noShake for a player who asked for reduced motion
    bool muted = false;                // every sound silent
    // The page asked the run to end before its loop began (its graphics
    // lost while it started, and "Fly again" clicked): it ends as its loop
    // begins.
    bool closeAsked = false;
    int status = 0;                    // main's, once the loop returns
};

extern WebRun webRun;

// What the page hears from the game, if it listens.
void tellPageStill();
// The columns flown through this round (the rules' count): at each one,
// and at the round's end.
void tellPageColumns(int columns);
void tellPageRoundOver(int columns);
// The audio guide's reading of the frame just run.
void tellPageGuide(const GuideReading& reading, bool playing);
// Ends the wait for the next animation frame at once (a close request).
void wakeLoop();
