// collision.cpp - overlap tests and the events they raise.
#include "game/collision.h"

#include "game/tunables.h"

bool AABBintersect(BoundingBox* a, BoundingBox* b)
{
    return a->left <= b->right && a->right >= b->left &&
           a->bottom <= b->top && a->top >= b->bottom;
}

void AABBtranslate(BoundingBox* box, glm::vec2 offset)
{
    box->left += offset.x;
    box->right += offset.x;
    box->top += offset.y;
    box->bottom += offset.y;
}

const char* eventSound(const GameEvent& event)
{
    return event.kind == EventKind::Crash ? explosionSound : nearMissSound;
}

// Raises an event on the first frame of an overlap and re-arms on the first
// frame without one. Returns whether the event fires.
static bool entered(BoundingBox* planeBox, BoundingBox* box, bool& inside)
{
    if (AABBintersect(planeBox, box)) {
        if (inside) return false;
        inside = true;
        return true;
    }
    inside = false;
    return false;
}

FrameEvents collisionStep(const BoxTemplates& templates, CollisionFlags& flags,
                          float birdHeight, const TowerLayout& layout,
                          bool& playing, float& shaking)
{
    BoundingBox planeBox = templates.planeBox;
    AABBtranslate(&planeBox, glm::vec2(0.0f, birdHeight));

    FrameEvents out{};
    for (int k = 0; k < towerCount; ++k) {
        // Every near box, tower 2's included, moves with its own tower.
        const glm::vec2 offset(towerCentreX(layout, k), towerCentreY(layout, k));
        BoundingBox towerBox = templates.towerBox;
        BoundingBox nearBox = templates.nearBox;
        AABBtranslate(&towerBox, offset);
        AABBtranslate(&nearBox, offset);

        if (entered(&planeBox, &towerBox, flags.inTower[k])) {
            out.events[out.count++] = GameEvent{EventKind::Crash, k};
            shaking = crashShake;
            playing = false;
        }
        if (entered(&planeBox, &nearBox, flags.inNear[k])) {
            out.events[out.count++] = GameEvent{EventKind::NearMiss, k};
        }
    }
    return out;
}
