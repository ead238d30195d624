// frame.cpp - one frame: the rules' step, then what it asks of the
// machine, in the order the game has always done it.
#include "frame.h"

#include <cstdio>
#include <cstdlib>

#include <GLFW/glfw3.h>

#include "audio/sound.h"
#include "audio/watch.h"
#include "platform/framebuffer.h"

namespace {

// The frame's clock readings and random draws. Timing: the gap between the
// first two reads belongs to no frame. Then the clock is read afresh for
// each column's bob and for the scroll, not once a frame: each read is a
// moment later, and the course's exact numbers (and the tests that hold
// them) come from those separate reads.
StepInput measure(Game& game, float shakeStrength)
{
    StepInput in;
    in.deltaTime = static_cast<float>(game.clock() - static_cast<double>(game.lastFrame));
    game.lastFrame = static_cast<float>(game.clock());
    in.randZ = rand();
    in.randY = rand();
    in.randX = rand();
    in.bobClock1 = game.clock();
    in.bobClock2 = game.clock();
    in.towerClock = game.clock();
    in.shakeStrength = shakeStrength;
    return in;
}

}  // namespace

StepResult runFrame(Game& game, float shakeStrength)
{
    const StepResult step = stepWorld(game.world, shaking, measure(game, shakeStrength));
    Bird& bird = game.world.bird;

    // Sound: once the sound server is back, its new engine from now on; the
    // step's events become sound requests in the order they happened.
    if (ma_engine* fresh = takeNewEngine(game.soundWatch, bird.engine)) bird.engine = fresh;
    for (int i = 0; i < step.events.count; ++i) {
        playSound(bird.engine, eventSound(step.events.events[i]));
    }
    printf("%u\n", step.frameLine);
    fflush(stdout);  // one line a frame, seen as it happens even through a pipe

    // Drawing, into as many framebuffer pixels as the window's picture has.
    int windowWidth = 0, windowHeight = 0, framebufferWidth = 0, framebufferHeight = 0;
    glfwGetWindowSize(game.window, &windowWidth, &windowHeight);
    framebufferSize(game.window, &framebufferWidth, &framebufferHeight);
    drawShadowPass(game.passes, step.matrices);
    drawScenePass(game.passes, step.matrices,
                  sceneViewport(windowWidth, windowHeight, framebufferWidth, framebufferHeight));
    if (!game.world.playing) drawOverlay(game.passes);

    presentFrame(game.presenter, game.window);
    glfwPollEvents();  // key presses reach flapCallback here
    return step;
}
