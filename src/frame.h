// frame.h - one frame of the game, the same on every platform: time it, run
// the rules' step, play its sounds, print its line, draw the passes,
// present, take input.
//
// Cannot fail: a sound that will not play or a program that did not build
// draws on. Called once a frame by the frame loop (platform/frame_loop.h),
// on the thread that owns the GL context.
#pragma once

#include "game/step.h"
#include "platform/present.h"
#include "render/passes.h"

struct GLFWwindow;
struct SoundWatch;

// The camera shake intensity, 1 at a crash, then dying away: the game's one
// global, defined by main.
extern float shaking;

// main's state that a frame reads and moves on. main owns every object;
// this only names them for the frame.
struct Game {
    GLFWwindow* window;
    // The GLFW clock (glfwGetTime), every read of the frame; the browser
    // runs its own game clock here (platform/web_clock.h).
    double (*clock)();
    Presenter& presenter;
    World& world;  // its Bird's engine is where every sound goes
    SoundWatch& soundWatch;
    const PassResources& passes;
    float& lastFrame;  // the clock at the last frame, as a float
};

// shakeStrength: fullShake, or the browser's noShake for reduced motion.
// Returns what the rules' step gave (the browser's loop reads the round's
// end and the towers from it; the desktop has no use for it).
StepResult runFrame(Game& game, float shakeStrength);
