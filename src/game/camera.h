// camera.h - the fixed camera's projection, its crash shake and view, and
// the shadow light's matrix.
//
// Pure rules: the three rand() draws of a frame come in as numbers, so the
// platform's generator stays with the frame. Nothing here fails. Called by
// main at start-up (projection, light) and by the rules step (step.h) once a
// frame (shake, view).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

// How much of the shake moves the view: all of it, but in a browser whose
// player asked for reduced motion, where the page sets none.
constexpr float fullShake = 1.0f;
constexpr float noShake = 0.0f;

// The perspective projection, fixed for the run whatever the window's size.
glm::mat4 cameraProjection();

// One frame of decay: shaking * (1 - dt) unless it is exactly 0.
float shakeDecay(float shaking, float deltaTime);

// The frame's random vector from its three draws: first z, then y, then x.
glm::vec3 shakeVector(int randZ, int randY, int randX);

// The identity translated by shakeVector * shaking, times strength (fullShake
// or noShake); shaking itself decays the same whatever the strength.
glm::mat4 shakeView(float shaking, glm::vec3 randomVector, float strength);

// Light projection times light view, for the shadow map; fixed for the run.
glm::mat4 lightSpaceMatrix();
