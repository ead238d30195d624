// shutdown.h - ends an audio engine in bounded time.
//
// The engine is stopped before it is uninitialised: stopping wakes the
// device's worker thread, which uninit alone never does, so a sound server
// that went away cannot hold the shutdown. A server that is still there but
// no longer answers (frozen, wedged) can hold the worker anyway; then this
// gives up when the given time is over and reports it, and the engine is
// left to the end of the process. The browser build, which has no threads,
// shuts its Web Audio engine down directly, once a start the player's
// gesture asked for has come (within the time given). Called by the sound watch
// (audio/watch.h) for engines that died, and at the game's shutdown.
#pragma once

#include <miniaudio.h>

constexpr double audioShutdownBound = 1.0;  // seconds: a close ends the game well within 2 s

// True when the engine was shut down within `seconds`; false when it did not
// finish in time (or there was no time at all). After false the worker may
// still use *engine: it must stay valid until the process ends.
bool shutDownAudio(ma_engine* engine, double seconds);
