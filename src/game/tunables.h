// tunables.h - every number the game is tuned with, compiled in.
//
// There are no settings files or arguments: a modder changes a value here and
// rebuilds. Pure constants; included by the rules in src/game, the passes and
// main.
#pragma once

// ---- Window and viewports --------------------------------------------------
constexpr int winX = 1280;        // window width, and scene viewport width
constexpr int winY = 720;         // window height, and scene viewport height
constexpr float aspectRatio = static_cast<float>(winX) / static_cast<float>(winY);
constexpr int shadowSize = 256;   // the light's depth map is shadowSize squared

// ---- Camera ----------------------------------------------------------------
constexpr float fov = 50.0f;      // vertical field of view, degrees
constexpr float nearPlane = 0.1f;
constexpr float farPlane = 500.0f;

// ---- Flight ----------------------------------------------------------------
constexpr float gravity = -65.0f;      // world units per second squared
constexpr float flapVelocity = 30.0f;  // a flap sets the climb speed to this
constexpr float playPlaneZ = -50.0f;   // the aircraft and towers fly in z = -50
