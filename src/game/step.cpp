// step.cpp - the rules' stages, in the order the game has always run them.
#include "game/step.h"

StepResult stepWorld(World& world, float& shaking, const StepInput& in)
{
    StepResult out;

    // Aircraft.
    world.bird.tick(in.deltaTime);
    world.tilt = tiltStep(world.tilt, world.bird.velocity);

    // Camera: the shake decays, then the frame's three draws move the view.
    shaking = shakeDecay(shaking, in.deltaTime);
    out.matrices.view = shakeView(shaking, shakeVector(in.randZ, in.randY, in.randX), in.shakeStrength);

    out.matrices.planeModel = planeModelMatrix(world.bird.height, world.tilt);
    out.matrices.planeNrmModel = normalMatrix(out.matrices.planeModel);

    // Towers bob on the clock; they scroll only while the round is on.
    if (world.playing) world.towerTime = static_cast<float>(in.towerClock);
    out.layout = towerLayout(in.bobClock1, in.bobClock2, world.towerTime);
    out.matrices.towers = towerMatrices(out.layout);

    // Collision: neither test looks at playing, so events go on after the crash.
    const bool wasPlaying = world.playing;
    out.events = collisionStep(world.templates, world.flags, world.bird.height, out.layout, world.playing, shaking);
    out.frameLine = static_cast<unsigned>(world.flags.inNear[0]);
    out.roundEnded = wasPlaying && !world.playing;
    out.columnPassed = countColumns(world.count, world.templates, world.bird.height, out.layout, world.playing);
    out.columnsPassed = world.count.passed;
    return out;
}
