// step.h - one frame of the rules: the aircraft and its tilt, the shake's
// decay and the view, the aircraft's matrices, the towers, the collision,
// and the count of columns flown through.
//
// Owns nothing: the World is main's, and the shake's intensity is the
// game's one global, handed in by the caller. Pure: the frame's clock
// readings and random draws come in as numbers, and what happened comes out
// as data (the events in the order they happened, the frame's console line,
// the matrices to draw with, where the towers stood, the round's end, the
// count); the caller plays the sounds, prints and draws. Cannot fail.
// Called by the frame (frame.cpp) once a frame, and by the unit tests and
// skyhop-still: every one of them runs this same step, so a stage added
// here is a stage they all see.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "game/bird.h"
#include "game/camera.h"
#include "game/collision.h"
#include "game/count.h"
#include "game/towers.h"

// The rules' state for the whole run, one of main's locals. A new World is
// the state the first frame starts from.
struct World {
    Bird bird;
    float tilt = initialTilt;
    BoxTemplates templates = boxTemplates;
    CollisionFlags flags = {};
    float towerTime = 0.0f;  // the tower clock: follows the clock while playing
    bool playing = true;     // cleared by the first crash, never set again
    ColumnCount count;       // the columns flown through (the page's; the desktop shows none)
};

// What the frame measured for the step, set field by field by name.
struct StepInput {
    float deltaTime = 0.0f;  // since the last frame, never clamped by the rules
    // The clock read three times, one read after the other: once for each
    // column's bob, then for the tower clock (used only while playing).
    double bobClock1 = 0.0;
    double bobClock2 = 0.0;
    double towerClock = 0.0;
    // The frame's three rand() draws, in the order drawn.
    int randZ = 0;
    int randY = 0;
    int randX = 0;
    float shakeStrength = fullShake;  // noShake in a browser that asks for reduced motion
};

// The frame's matrices, for the passes.
struct FrameMatrices {
    glm::mat4 view;
    glm::mat4 planeModel;
    glm::mat3 planeNrmModel;
    TowerMatrices towers;
};

struct StepResult {
    FrameEvents events;      // crash and near-miss events, in the order they happened
    unsigned frameLine;      // the frame's console line: inNear of column 1's lower tower
    FrameMatrices matrices;
    TowerLayout layout;      // where the towers stood
    bool roundEnded;         // this step's crash ended the round
    bool columnPassed;       // a column was flown through in this step
    int columnsPassed;       // the columns flown through this round so far
};

// Advances world by one frame. A crash sets shaking to crashShake.
StepResult stepWorld(World& world, float& shaking, const StepInput& in);
