// frame.cpp - one frame, stage by stage, in the order the rules need.
#include "frame.h"

#include <cstdio>
#include <cstdlib>

#include <GLFW/glfw3.h>

#include "audio/sound.h"
#include "audio/watch.h"
#include "game/bird.h"
#include "game/camera.h"
#include "game/towers.h"
#include "platform/framebuffer.h"

TowerLayout runFrame(Game& game)
{
    // Timing: the gap between the two clock reads belongs to no frame.
    const float deltaTime = static_cast<float>(game.clock() - static_cast<double>(game.lastFrame));
    game.lastFrame = static_cast<float>(game.clock());

    // Aircraft.
    game.bird.tick(deltaTime);
    game.tilt = tiltStep(game.tilt, game.bird.velocity);

    // Camera: the shake decays, then the frame's three draws move the view.
    FrameMatrices frame;
    shaking = shakeDecay(shaking, deltaTime);
    const int randZ = rand();
    const int randY = rand();
    const int randX = rand();
    frame.view = shakeView(shaking, shakeVector(randZ, randY, randX), game.shakeStrength);

    frame.planeModel = planeModelMatrix(game.bird.height, game.tilt);
    frame.planeNrmModel = normalMatrix(frame.planeModel);

    // Towers bob on the clock; they scroll only while the round is on. The
    // clock is read afresh for each column and for the scroll, not once a
    // frame: each read is a moment later, and the course's exact numbers
    // (and the tests that hold them) come from those separate reads.
    const double bobClock1 = game.clock();
    const double bobClock2 = game.clock();
    if (game.playing) game.towerTime = static_cast<float>(game.clock());
    const TowerLayout layout = towerLayout(bobClock1, bobClock2, game.towerTime);
    frame.towers = towerMatrices(layout);

    // Sound: once the sound server is back, its new engine from now on.
    if (ma_engine* fresh = takeNewEngine(game.soundWatch, game.bird.engine)) game.bird.engine = fresh;

    // Collision: events become sound requests in the order they happened.
    const FrameEvents events =
        collisionStep(game.templates, game.flags, game.bird.height, layout, game.playing, shaking);
    for (int i = 0; i < events.count; ++i) {
        playSound(game.bird.engine, eventSound(events.events[i]));
    }
    printf("%u\n", static_cast<unsigned>(game.flags.inNear[0]));
    fflush(stdout);  // one line a frame, seen as it happens even through a pipe

    // Drawing, into as many framebuffer pixels as the window's picture has.
    int windowWidth = 0, windowHeight = 0, framebufferWidth = 0, framebufferHeight = 0;
    glfwGetWindowSize(game.window, &windowWidth, &windowHeight);
    framebufferSize(game.window, &framebufferWidth, &framebufferHeight);
    drawShadowPass(game.passes, frame);
    drawScenePass(game.passes, frame, sceneViewport(windowWidth, windowHeight, framebufferWidth, framebufferHeight));
    if (!game.playing) drawOverlay(game.passes);

    presentFrame(game.presenter, game.window);
    glfwPollEvents();  // key presses reach flapCallback here
    return layout;
}
