// frame.h - one frame of the game, the same on every platform: time it, run
// the rules, print the frame's line, draw the passes, present, take input.
//
// Cannot fail: a sound that will not play or a program that did not build
// draws on. Called once a frame by the frame loop (platform/frame_loop.h),
// on the thread that owns the GL context.
#pragma once

#include "game/collision.h"
#include "platform/present.h"
#include "render/passes.h"

struct Bird;
struct GLFWwindow;
struct SoundWatch;
struct ma_engine;

// The camera shake intensity, 1 at a crash, then dying away: the game's one
// global, defined by main.
extern float shaking;

// main's state that a frame reads and moves on. main owns every object;
// this only names them for the frame.
struct Game {
    GLFWwindow* window;
    // The GLFW clock (glfwGetTime), every read of the frame; the browser
    // runs it at the game's speed, and stops it while it draws its still
    // frame.
    double (*clock)();
    Presenter& presenter;
    Bird& bird;  // its engine pointer is where every sound goes
    ma_engine& engine;  // main's, started by main or, in the browser, by the frame loop
    SoundWatch& soundWatch;
    const PassResources& passes;
    const BoxTemplates& templates;
    CollisionFlags& flags;
    float& lastFrame;
    float& tilt;
    float& towerTime;
    bool& playing;
    // fullShake, but in a browser whose player asked for reduced motion
    // (the browser's loop sets it from the page).
    float& shakeStrength;
};

// Returns where the towers stood in it (the browser's audio guide reads
// them; the desktop has no use for them).
TowerLayout runFrame(Game& game);
