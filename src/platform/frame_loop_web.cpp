// frame_loop_web.cpp - the browser's loop: frames on the page's animation
// frames, on the game clock (web_clock.h), held while the player is away.
//
// The game is held on its still frame until the player's first gesture,
// and again whenever the page is hidden, frozen or put away (another tab, a
// phone's app switch, the back-forward cache) or loses its graphics. While
// held no frame runs and the game's clock stands still. The page
// (web/page.js) decides when to hold and go on, and turns taps and clicks
// into flaps, through the page bridge (page_bridge_web.cpp); it learns of
// the still frame, the columns flown through, the round's end and the
// audio guide's readings from here.
//
// The run ends when the page asks the window to close (skyhopClose, for a
// new round): the loop returns to main, which shuts down as on the desktop.
// Between frames main waits for the page's next animation frame, carried
// over by Asyncify, so its locals stay where they are for the whole run.
#include "platform/frame_loop.h"

#include <emscripten.h>
#include <GLFW/glfw3.h>

#include "game/guide.h"
#include "input/flap.h"
#include "platform/web_run.h"

// Returns at the page's next animation frame, or at once when the page asks
// the run to end (a hidden page has no animation frames).
EM_ASYNC_JS(void, nextAnimationFrame, (), {
    await new Promise((resolve) => {
        Module.wakeLoop = resolve;
        requestAnimationFrame(() => resolve());
    });
});

namespace {

// The clock every frame reads.
double gameClock() { return gameTime(webRun.clock, glfwGetTime()); }

// While held nothing of the game moves: a press is no flap then.
void keyWhileMaybeHeld(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    if (!webRun.clock.held) flapCallback(window, key, scancode, action, mods);
}

void animationFrame(Game& game)
{
    frameStarts(webRun.clock, glfwGetTime(), game.lastFrame);
    if (webRun.clock.held) return;  // the last frame drawn stays on the canvas
    const StepResult step = runFrame(game, webRun.shakeStrength);
    const World& world = game.world;
    // The guide looks ahead in the player's time, which runs at the game's speed.
    const float lead = guideLead * static_cast<float>(webRun.clock.speed);
    tellPageGuide(guideReading(world.templates, step.layout, world.bird.height, world.bird.velocity, lead),
                  world.playing);
    if (step.columnPassed) tellPageColumns(step.columnsPassed);
    if (step.roundEnded) tellPageRoundOver(step.columnsPassed);
}

}  // namespace

int runFrameLoop(Game& game)
{
    webRun.game = &game;
    if (webRun.closeAsked) glfwSetWindowShouldClose(game.window, GLFW_TRUE);
    glfwSetKeyCallback(game.window, keyWhileMaybeHeld);
    // The still frame under the page's start message, drawn on the held
    // clock at a desktop start's first frame, with no time since the last
    // frame: the aircraft has not fallen yet. The first press goes on from
    // this clock.
    game.clock = gameClock;
    game.lastFrame = static_cast<float>(stillFrameClock);
    runFrame(game, webRun.shakeStrength);
    tellPageStill();
    while (!glfwWindowShouldClose(game.window)) {
        nextAnimationFrame();
        if (!glfwWindowShouldClose(game.window)) animationFrame(game);
    }
    webRun.game = nullptr;
    return webRun.status;
}
