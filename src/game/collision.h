// collision.h - boxes in the plane of play, and the frame's crash and
// near-miss events.
//
// Pure rules: the step returns its events as data, in the order they happen
// (crash 1, near 1, crash 2, ...); the frame turns them into sound requests.
// Nothing here fails. Called by main for the templates at start-up, and by
// the frame (frame.cpp) once a frame after the towers move.
#pragma once

#include <glm/vec2.hpp>

#include "game/towers.h"

struct BoundingBox {
    float left;    // smallest x
    float right;   // largest x
    float top;     // largest y
    float bottom;  // smallest y
};

// Inclusive on all four sides: touching edges or corners overlap; NaN never does.
bool AABBintersect(BoundingBox* a, BoundingBox* b);
void AABBtranslate(BoundingBox* box, glm::vec2 offset);

// Box templates, relative to their object's centre. The aircraft's box is
// what the aircraft model's extents give at half scale, turned half a turn.
struct BoxTemplates {
    BoundingBox planeBox;
    BoundingBox towerBox;
    BoundingBox nearBox;  // encloses towerBox on every side
};
constexpr BoxTemplates boxTemplates = {
    {-7.0f, 8.23909f, 5.506666f, -1.0f},
    {-4.50279f, 4.50279f, 26.59452f, -26.59452f},
    {-9.906138f, 9.906138f, 31.453972f, -29.253971f},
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
