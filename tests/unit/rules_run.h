// rules_run.h - a round by the rules' step, frame by frame, for the tests
// that fly one: from the start the browser's still frame and a desktop's
// first frame share (the clock at half a second), with the first press
// given. A frame reads the clock once, at its end, for all its reads.
#pragma once

#include "game/step.h"

struct RulesRun {
    static constexpr double start = 0.5;

    World world;
    float shaking = 0.0f;
    double clock = start;

    RulesRun() { world.bird.velocity = flapVelocity; }  // the first press (its sound is the input code's)

    StepResult frame(double dt)
    {
        clock += dt;
        StepInput in;
        in.deltaTime = static_cast<float>(dt);
        in.bobClock1 = in.bobClock2 = in.towerClock = clock;
        return stepWorld(world, shaking, in);
    }

    // A press between frames: the next frame's flap (presses between two
    // frames reach it as one, as GLFW delivers them).
    void press() { world.bird.velocity = flapVelocity; }

    double sinceStart() const { return clock - start; }
};
