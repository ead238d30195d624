// bird.h - the aircraft: its flight state, one physics step, its tilt and
// its matrices.
//
// Pure rules: no GL, windowing or audio code runs here (the engine pointer is
// only carried for Bird::flap, which lives with the input code because it
// plays a sound). Nothing here fails. Called by the rules step (step.h) once
// a frame, in the order tick, tilt, matrices.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "game/tunables.h"

struct ma_engine;

struct Bird {
    float height;       // world y of the aircraft's centre
    float velocity;     // world units per second, positive up
    // Where its sounds go, not owned: main's engine, or the one the sound
    // watch made after the sound server came back.
    ma_engine* engine;

    Bird();
    // Semi-implicit Euler: velocity first, then height with the new velocity.
    void tick(float dt);
    // Sets the climb velocity and plays the jump sound (in src/input/flap.cpp,
    // with the audio code).
    void flap();
};

constexpr char jumpSound[] = "./assets/sounds/jump.wav";

// One frame's tilt update, not scaled by the frame time.
float tiltStep(float tilt, float velocity);

// T(0, height, -50) * Ry(pi) * R(tilt / 768 about (0.5, 0, 1)) * S(0.5).
glm::mat4 planeModelMatrix(float height, float tilt);

// Upper-left 3x3 of transpose(inverse(model)).
glm::mat3 normalMatrix(const glm::mat4& model);
