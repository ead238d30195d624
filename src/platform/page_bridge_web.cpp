// page_bridge_web.cpp - the page and the game, both ways: what the game
// tells the page (web/page/run.js listens), and the functions the page
// calls (hold and go on, a flap, the close, and the player's settings).
//
// The sound starts at the player's first gesture, inside it (skyhopGoOn):
// Web Audio would not play before one anyway, and making its context takes
// a good share of start-up on a slow phone. The mute is the engine's volume
// at 0: sounds still start, so unmuting is heard at once. Settings may
// come before the run's loop begins, and are kept for it.
#include <cstdio>

#include <emscripten.h>
#include <GLFW/glfw3.h>
#include <miniaudio.h>

#include "audio/watch.h"
#include "input/flap.h"
#include "platform/web_run.h"

WebRun webRun;

EM_JS(void, tellStill, (), { if (Module.onStill) Module.onStill(); });
// The columns flown through so far, at each one and at the round's end.
EM_JS(void, tellColumns, (int columns), { if (Module.onColumns) Module.onColumns(columns); });
EM_JS(void, tellRoundOver, (int columns), { if (Module.onRoundOver) Module.onRoundOver(columns); });
// d (the guide's height less the aircraft's middle), how far the next
// column is, which it is, and whether the round is still in play.
EM_JS(void, tellGuide, (float offset, float ahead, int column, int playing), {
    if (Module.onGuide) Module.onGuide(offset, ahead, column, playing !== 0);
});
// miniaudio unlocks Web Audio on clicks and touches only; a space press
// starts the game too.
EM_JS(void, unlockAudio, (), { if (window.miniaudio) window.miniaudio.unlock(); });
EM_JS(void, wakeTheLoop, (), { if (Module.wakeLoop) Module.wakeLoop(); });

void tellPageStill() { tellStill(); }
void tellPageColumns(int columns) { tellColumns(columns); }
void tellPageRoundOver(int columns) { tellRoundOver(columns); }
void tellPageGuide(const GuideReading& reading, bool playing)
{
    tellGuide(reading.offset, reading.ahead, reading.column, playing ? 1 : 0);
}
void wakeLoop() { wakeTheLoop(); }

namespace {

constexpr float soundOn = 1.0f, soundOff = 0.0f;  // the engine's volume

void applyVolume(Bird& bird)
{
    if (bird.engine) ma_engine_set_volume(bird.engine, webRun.muted ? soundOff : soundOn);
}

// The sound, started at the first gesture; false when it cannot start, and
// the run then ends as a desktop start without sound ends.
bool soundStarted(Game& game)
{
    Bird& bird = game.world.bird;
    if (bird.engine) return true;
    const ma_result result = startSound(game.soundWatch);
    if (result != MA_SUCCESS) {
        printf("%s", soundFailedMessage);
        fflush(stdout);
        webRun.status = result;
        glfwSetWindowShouldClose(game.window, GLFW_TRUE);
        return false;
    }
    bird.engine = game.soundWatch.mainEngine;
    applyVolume(bird);
    return true;
}

}  // namespace

// No more frames, and the clock stops, until skyhopGoOn.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopHold() { holdClock(webRun.clock, glfwGetTime()); }

// Frames again, the clock going on from where it stopped: the next frame's
// deltaTime is the time from the last frame to the hold, nothing more.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopGoOn()
{
    if (!webRun.clock.held || !webRun.game) return;
    if (!soundStarted(*webRun.game)) {
        wakeLoop();
        return;
    }
    unlockAudio();
    goOnClock(webRun.clock);
}

// A tap or click: a flap, exactly as the space bar gives one.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopFlap()
{
    if (webRun.game && !webRun.clock.held) flapCallback(webRun.game->window, GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
}

// The page's close request: the run ends after the frame under way.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopClose()
{
    if (!webRun.game) {
        webRun.closeAsked = true;
        return;
    }
    glfwSetWindowShouldClose(webRun.game->window, GLFW_TRUE);
    wakeLoop();
}

// The camera shake's strength: fullShake, or noShake for a player who
// asked for reduced motion; from the next frame on.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopSetShake(float strength) { webRun.shakeStrength = strength; }

// Every sound silent (1) or heard (0), at once and from then on.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopSetMuted(int silent)
{
    webRun.muted = silent != 0;
    if (webRun.game) applyVolume(webRun.game->world.bird);
}

// The game's speed, a share of the browser's time (1 is the game's own,
// 0.5 half); from now on, held or not.
extern "C" EMSCRIPTEN_KEEPALIVE void skyhopSetSpeed(double share)
{
    setClockSpeed(webRun.clock, glfwGetTime(), share);
}
