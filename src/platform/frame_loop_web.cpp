// frame_loop_web.cpp - the browser's loop: frames on the page's animation
// frames, held on a still frame until the player's first gesture.
//
// The page (web/index.html) calls skyhopStart on that gesture, and learns
// through Module.onRoundOver that the round has ended.
#include "platform/frame_loop.h"

#include <emscripten.h>
#include <GLFW/glfw3.h>

#include "input/flap.h"

// What the page hears from the game, if it listens.
EM_JS(void, tellPageStill, (), { if (Module.onStill) Module.onStill(); });
EM_JS(void, tellPageRoundOver, (), { if (Module.onRoundOver) Module.onRoundOver(); });
// miniaudio unlocks Web Audio on clicks and touches only; a space press
// starts the game too.
EM_JS(void, unlockAudio, (), { if (window.miniaudio) window.miniaudio.unlock(); });

namespace {

bool started = false;
bool roundOverTold = false;
double clockAtStill = 0.0;

// A tap or click on the canvas flaps exactly as the space bar does.
void tapCallback(GLFWwindow* window, int /*button*/, int action, int mods)
{
    if (action == GLFW_PRESS) flapCallback(window, GLFW_KEY_SPACE, 0, GLFW_PRESS, mods);
}

void animationFrame(void* game)
{
    if (!started) return;  // the still frame stays on the canvas
    Game& g = *static_cast<Game*>(game);
    runFrame(g);
    if (!g.playing && !roundOverTold) {
        roundOverTold = true;
        tellPageRoundOver();
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void skyhopStart()
{
    if (started) return;
    // The wait for the player is no time in the game: the clock goes on
    // from the still frame, so nothing jumps in the first frame of play.
    glfwSetTime(clockAtStill);
    unlockAudio();
    started = true;
}

void runFrameLoop(Game& game)
{
    glfwSetMouseButtonCallback(game.window, tapCallback);
    runFrame(game);  // the still frame under the page's start message
    clockAtStill = glfwGetTime();
    tellPageStill();
    // 0: on the browser's animation frames. true: main does not go on.
    emscripten_set_main_loop_arg(animationFrame, &game, 0, true);
}
