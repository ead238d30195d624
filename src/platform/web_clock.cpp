// web_clock.cpp - the browser's game clock.
#include "platform/web_clock.h"

namespace {

// From now on the game's time goes on from `game` as the browser's from `real`.
void anchor(WebClock& clock, double game, double real)
{
    clock.gameFrom = game;
    clock.realFrom = real;
}

}  // namespace

double gameTime(const WebClock& clock, double real)
{
    if (clock.held || clock.goingOn) return clock.heldAt;
    return clock.gameFrom + (real - clock.realFrom) * clock.speed;
}

void holdClock(WebClock& clock, double real)
{
    if (clock.held) return;
    clock.heldAt = gameTime(clock, real);
    clock.held = true;
    clock.goingOn = false;
}

void goOnClock(WebClock& clock)
{
    if (!clock.held) return;
    clock.held = false;
    clock.goingOn = true;
}

void setClockSpeed(WebClock& clock, double real, double share)
{
    if (!clock.held && !clock.goingOn) anchor(clock, gameTime(clock, real), real);
    clock.speed = share;
}

void frameStarts(WebClock& clock, double real, double lastFrame)
{
    if (clock.goingOn) {
        anchor(clock, clock.heldAt, real);
        clock.goingOn = false;
    }
    if (clock.held) return;
    // Behind the browser from now on: the time it could not keep up with
    // is never made up.
    if (gameTime(clock, real) - lastFrame > maxFrameStep) anchor(clock, lastFrame + maxFrameStep, real);
}
