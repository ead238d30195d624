// collision.h - boxes in the plane of play, and the frame's crash and
// near-miss events.
//
// Pure rules: the step returns its events as data, in the order they happen
// (crash 1, near 1, crash 2, ...); the frame turns them into sound requests.
// Nothing here fails. Called by the rules step (step.h) once a frame after
// the towers move; main keeps the templates (in its World).
#pragma once

#include <glm/vec2.hpp>

#include "game/towers.h"
#include "game/tunables.h"

struct BoundingBox {
    float left;    // smallest x
    float right;   // largest x
    float top;     // largest y
    float bottom;  // smallest y
};

// Inclusive on all four sides: touching edges or corners overlap; NaN never does.
bool AABBintersect(BoundingBox* a, BoundingBox* b);
void AABBtranslate(BoundingBox* box, glm::vec2 offset);

// Box templates, relative to their object's centre (their numbers are
// tunables).
struct BoxTemplates {
    BoundingBox planeBox;
    BoundingBox towerBox;
    BoundingBox nearBox;  // encloses towerBox on every side
};
constexpr BoxTemplates boxTemplates = {
    {planeBoxLeft, planeBoxRight, planeBoxTop, planeBoxBottom},
    {-towerBoxHalfWidth, towerBoxHalfWidth, towerBoxHalfHeight, -towerBoxHalfHeight},
    {-nearBoxHalfWidth, nearBoxHalfWidth, nearBoxTop, nearBoxBottom},
};

// True while the aircraft overlaps that box and its event has been raised.
struct CollisionFlags {
    bool inTower[towerCount];
    bool inNear[towerCount];
};

enum class EventKind { Crash, NearMiss };
struct GameEvent {
    EventKind kind;
    int tower;  // 0..3, in tower order
};

struct FrameEvents {
    GameEvent events[2 * towerCount];
    int count;
};

constexpr char explosionSound[] = "./assets/sounds/explosion.wav";
constexpr char nearMissSound[] = "./assets/sounds/near-miss.wav";
const char* eventSound(const GameEvent& event);

// One frame of collision: moves fresh boxes into place, updates the flags and
// returns the events raised. A crash sets shaking to 1 and clears playing;
// neither test looks at playing, so events go on after the round has ended.
FrameEvents collisionStep(const BoxTemplates& templates, CollisionFlags& flags,
                          float birdHeight, const TowerLayout& layout,
                          bool& playing, float& shaking);
