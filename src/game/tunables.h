// tunables.h - the numbers the game is tuned with, compiled in: the window,
// the camera and its light, the flight, the tower course, the collision
// boxes, the crash shake and the browser's audio guide.
//
// There are no settings files or arguments: a modder changes a value here and
// rebuilds. Pure constants. The asset paths stand with the code that opens
// them, the picture's own colours with the passes (render/passes.cpp), and
// the page's timings with the browser's code (platform/web_clock.h).
#pragma once

// ---- Window and viewports --------------------------------------------------
constexpr int winX = 1280;        // window width, and scene viewport width
constexpr int winY = 720;         // window height, and scene viewport height
constexpr float aspectRatio = static_cast<float>(winX) / static_cast<float>(winY);
constexpr int shadowSize = 256;   // the light's depth map is shadowSize squared

// ---- Camera and light ------------------------------------------------------
constexpr float fov = 50.0f;      // vertical field of view, degrees
constexpr float nearPlane = 0.1f;
constexpr float farPlane = 500.0f;
// The one directional light: where it stands, where it looks, and its box.
constexpr float lightEyeX = 50.0f, lightEyeY = 50.0f, lightEyeZ = -35.0f;
constexpr float lightTargetX = 0.0f, lightTargetY = -20.0f, lightTargetZ = -50.0f;
constexpr float lightHalfExtent = 22.0f;
constexpr float lightNear = 0.1f;
constexpr float lightFar = 500.0f;

// ---- Flight ----------------------------------------------------------------
constexpr float gravity = -65.0f;      // world units per second squared
constexpr float flapVelocity = 30.0f;  // a flap sets the climb speed to this
constexpr float playPlaneZ = -50.0f;   // the aircraft and towers fly in z = -50
constexpr float initialTilt = 0.1f;
constexpr float tiltKeep = 0.9f;           // share of last frame's tilt kept
constexpr float tiltFromVelocity = 0.9f;   // weight of -velocity; both are 0.9 on purpose
constexpr float tiltPerRadian = 768.0f;    // tilt / 768 is the model's pitch in radians
constexpr float planeScale = 0.5f;

// ---- Tower course ----------------------------------------------------------
constexpr float towerScale = 5.0f;
constexpr float upperTowerRise = 75.0f;   // upper tower centre above the lower
constexpr double bobAmplitude = 5.0;
constexpr double bobCentre = -35.0;       // lower tower centre, mid-bob
constexpr double column2BobPhase = 1.5;   // radians ahead of column 1
constexpr float scrollSpeed = 40.0f;      // world units per second, towards -x
constexpr float coursePeriod = 100.0f;    // x distance before a column wraps
constexpr float courseStart = 50.0f;      // x where a column (re)enters
constexpr float column2Lead = 50.0f;      // column 2 runs half a pass ahead

// ---- Collision boxes, relative to their object's centre --------------------
// The aircraft's box is what the aircraft model's extents give at half
// scale, turned half a turn; the near box encloses the tower's on every side.
constexpr float planeBoxLeft = -7.0f, planeBoxRight = 8.23909f;
constexpr float planeBoxTop = 5.506666f, planeBoxBottom = -1.0f;
constexpr float towerBoxHalfWidth = 4.50279f, towerBoxHalfHeight = 26.59452f;
constexpr float nearBoxHalfWidth = 9.906138f;
constexpr float nearBoxTop = 31.453972f, nearBoxBottom = -29.253971f;

// ---- Crash shake -----------------------------------------------------------
constexpr float crashShake = 1.0f;       // the shake's intensity at a crash
constexpr int shakeRandRange = 100;      // rand() % 100 ...
constexpr float shakeRandScale = 50.0f;  // ... / 50 gives 0, 0.02, ..., 1.98

// ---- Audio guide (the browser's; guide.h says why these) --------------------
// While passing a column, how far below and above its gap's middle the
// guide may lean towards the next gap: the gap's half-height for the
// aircraft's middle (7.65) less a late listener's dip and peak, and a
// little to spare.
constexpr float guideLeanBelow = 1.0f;
constexpr float guideLeanAbove = 1.0f;
// The share of a column's pass over which the lean comes in, from none
// as the aircraft's nose reaches the towers: gradually, so no press is
// asked for at the towers' edge.
constexpr float guideLeanShare = 0.8f;
// How far ahead, in the player's time: about a quick listener's delay
// (the browser's loop scales it to game time at the game's speed).
constexpr float guideLead = 0.06f;  // seconds
