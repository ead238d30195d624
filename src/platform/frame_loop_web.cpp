// frame_loop_web.cpp - the browser's loop: frames on the page's animation
// frames, held while the player is away.
//
// The game is held on its still frame until the player's first gesture,
// and again whenever the page is hidden, frozen or put away (another tab, a
// phone's app switch, the back-forward cache) or loses its graphics. While
// held no frame runs and the game's clock stands still, so the time away is
// no time in the game: it goes on exactly where it stopped. The page
// (web/page.js) decides when to hold and go on, and turns taps and clicks
// into flaps; it learns through Module.onRoundOver that the round has ended.
//
// The sound starts at the player's first gesture, inside it: Web Audio
// would not play before one anyway, and making its context takes a good
// share of start-up on a slow phone. The still frame asks for no sound.
//
// The run ends when the page asks the window to close (skyhopClose, for a
// new round): the loop returns to main, which shuts down as on the desktop.
// Between frames main waits for the page's next animation frame, carried
// over by Asyncify, so its locals stay where they are for the whole run.
//
// Two comforts of the page's, web only: a player who asked the system for
// reduced motion gets no camera shake (the rule's strength set to noShake;
// the shake itself decays as ever), and the page can mute every sound at
// once (the engine's volume at 0: sounds still start, so unmuting is heard
// at once). Both may come before the run's loop begins, and are kept.
//
// Two more for players the one speed and the picture leave out, web only,
// both off unless the page asks: the game's speed, a share of the
// browser's time that becomes game time (gameClock: the one scale, so the
// aircraft, the towers, their bob and the shake all move at it, and the
// rules never know), and the audio guide, whose reading of each frame goes
// to the page (Module.onGuide) to be played as a tone.
//
// The browser's start-up is no game time either. It takes from a fraction
// of a second to several, by device and load, and the still frame would
// carry all of it: the aircraft fallen, the columns anywhere. So the still
// frame is drawn at the clock where a desktop start draws its first frame,
// not yet fallen, the same picture on every load, and the first press
// starts the round from exactly there.
#include "platform/frame_loop.h"

#include <cstdio>

#include <emscripten.h>
#include <GLFW/glfw3.h>
#include <miniaudio.h>

#include "audio/watch.h"
#include "game/bird.h"
#include "game/camera.h"
#include "game/guide.h"
#include "input/flap.h"

// What the page hears from the game, if it listens.
EM_JS(void, tellPageStill, (), { if (Module.onStill) Module.onStill(); });
EM_JS(void, tellPageRoundOver, (), { if (Module.onRoundOver) Module.onRoundOver(); });
// The audio guide's reading of the frame just run: d (the guide's height
// less the aircraft's middle), how far the next column is, which it is,
// and whether the round is still in play.
EM_JS(void, tellPageGuide, (float offset, float ahead, int column, int playing), {
    if (Module.onGuide) Module.onGuide(offset, ahead, column, playing !== 0);
});
// miniaudio unlocks Web Audio on clicks and touches only; a space press
// starts the game too.
EM_JS(void, unlockAudio, (), { if (window.miniaudio) window.miniaudio.unlock(); });

// Returns at the page's next animation frame, or at once when the page asks
// the run to end (a hidden page has no animation frames).
EM_ASYNC_JS(void, nextAnimationFrame, (), {
    await new Promise((resolve) => {
        Module.wakeLoop = resolve;
        requestAnimationFrame(() => resolve());
    });
});
EM_JS(void, wakeLoop, (), { if (Module.wakeLoop) Module.wakeLoop(); });

namespace {

// The GLFW clock at a desktop start's first frame: GLFW, the window, the
// programs and the assets take about half a second (0.45 to 0.49 s measured
// under Xvfb). Exact as a float, as lastFrame holds it.
constexpr double stillFrameClock = 0.5;

// The clock the still frame reads: standing still, so that neither the
// start-up nor the still frame's own work (its first calls compile, slowly
// on a slow phone) moves anything in it.
double stoppedClock() { return stillFrameClock; }

// The game's speed: game time runs at this share of the browser's. From
// the last change (of the speed, or a going on), the game clock goes on
// from speedFrom as the GLFW clock goes on from realFrom.
double speed = 1.0;
double speedFrom = stillFrameClock;
double realFrom = stillFrameClock;

// The clock every frame reads: the game's time, at its speed.
double gameClock() { return speedFrom + (glfwGetTime() - realFrom) * speed; }

// From now on at the new speed, the game clock going on unbroken.
void speedFromNow(double gameTime, double share)
{
    speedFrom = gameTime;
    realFrom = glfwGetTime();
    speed = share;
}

// The browser's loop state, not the game's: the page calls in with no
// arguments, so these cannot be locals of main.
Game* running = nullptr;
bool held = true;  // from the still frame until the first gesture
double clockWhenHeld = 0.0;
bool goingOn = false;  // gone on, and no frame run since
bool roundOverTold = false;
// The page asked the run to end before its loop began (its graphics lost
// while it started, and "Fly again" clicked): it ends as its loop begins.
bool closeAsked = false;
int status = 0;  // main's, once the loop returns
float shakeStrength = fullShake;  // what the page last asked for
bool muted = false;

constexpr float soundOn = 1.0f, soundOff = 0.0f;  // the engine's volume

void applyVolume(Game& game)
{
    if (game.bird.engine) ma_engine_set_volume(game.bird.engine, muted ? soundOff : soundOn);
}

// The sound, started at the first gesture; false when it cannot start, and
// the run then ends as a desktop start without sound ends.
bool soundStarted(Game& game)
{
    if (game.bird.engine) return true;
    const ma_result result = startSound(game.soundWatch, &game.engine);
    if (result != MA_SUCCESS) {
        printf("%s", soundFailedMessage);
        fflush(stdout);
        status = result;
        glfwSetWindowShouldClose(game.window, GLFW_TRUE);
        return false;
    }
    game.bird.engine = &game.engine;
    applyVolume(game);
    return true;
}

// While held nothing of the game moves: a press is no flap then.
void keyWhileMaybeHeld(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    if (!held) flapCallback(window, key, scancode, action, mods);
}

void animationFrame(Game& game)
{
    if (held) return;  // the last frame drawn stays on the canvas
    // The clock goes on from the hold at the first frame after going on,
    // not at the press: what the browser does in between (starting its
    // sound at the first gesture can take half a second) is no game time.
    if (goingOn) {
        speedFromNow(clockWhenHeld, speed);
        goingOn = false;
    }
    const TowerLayout layout = runFrame(game);
    const GuideReading guide = guideReading(game.templates, layout, game.bird.height, game.bird.velocity,
                                            guideLead * static_cast<float>(speed));
    tellPageGuide(guide.offset, guide.ahead, guide.column, game.playing ? 1 : 0);
    if (!game.playing && !roundOverTold) {
        roundOverTold = true;
        tellPageRoundOver();
    }
}

}  // namespace

// No more frames, and the clock stops, until skyhopGoOn.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopHold()
{
    if (held) return;
    // Gone on with no frame since, the clock has not gone on yet: the
    // time until then (a still frame looked at) is no game time either.
    if (!goingOn) clockWhenHeld = gameClock();
    held = true;
}

// Frames again, the clock going on from where it stopped: the next frame's
// deltaTime is the time from the last frame to the hold, nothing more.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopGoOn()
{
    if (!held || !running) return;
    if (!soundStarted(*running)) {
        wakeLoop();
        return;
    }
    unlockAudio();
    goingOn = true;
    held = false;
}

// A tap or click: a flap, exactly as the space bar gives one.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopFlap()
{
    if (running && !held) flapCallback(running->window, GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
}

// The page's close request: the run ends after the frame under way.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopClose()
{
    if (!running) {
        closeAsked = true;
        return;
    }
    glfwSetWindowShouldClose(running->window, GLFW_TRUE);
    wakeLoop();
}

// The camera shake's strength: fullShake, or noShake for a player who
// asked for reduced motion; from the next frame on.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopSetShake(float strength)
{
    shakeStrength = strength;
    if (running) running->shakeStrength = strength;
}

// Every sound silent (1) or heard (0), at once and from then on.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopSetMuted(int silent)
{
    muted = silent != 0;
    if (running) applyVolume(*running);
}

// The game's speed, a share of the browser's time (1 is the game's own,
// 0.5 half); from now on, held or not.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopSetSpeed(double share)
{
    speedFromNow(held || goingOn ? speedFrom : gameClock(), share);
}

int runFrameLoop(Game& game)
{
    running = &game;
    game.shakeStrength = shakeStrength;
    if (closeAsked) glfwSetWindowShouldClose(game.window, GLFW_TRUE);
    glfwSetKeyCallback(game.window, keyWhileMaybeHeld);
    // The still frame under the page's start message: at a desktop start's
    // clock, and no time since the last frame, so the aircraft has not
    // fallen yet. The first press goes on from this clock.
    game.clock = stoppedClock;
    game.lastFrame = static_cast<float>(stillFrameClock);
    runFrame(game);
    game.clock = gameClock;
    clockWhenHeld = stillFrameClock;
    tellPageStill();
    while (!glfwWindowShouldClose(game.window)) {
        nextAnimationFrame();
        if (!glfwWindowShouldClose(game.window)) animationFrame(game);
    }
    running = nullptr;
    return status;
}
