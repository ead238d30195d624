// shutdown.h - ends an audio engine in bounded time.
//
// Owns nothing: the engine stays its caller's. Promises to return within
// the time given, saying whether the engine was shut down; when it was
// not (a sound server still there but answering nothing holds the device's
// worker), the engine may still be used by that worker and must stay valid
// until the process ends. Called by the sound watch (audio/watch.h) for
// engines that died, and at the game's shutdown.
//
// Why it stops the engine before uninitialising it: stopping wakes the
// device's worker thread, which uninit alone never does, so a sound server
// that went away cannot hold the shutdown. The browser build, which has no
// threads, shuts its Web Audio engine down directly, once a start the
// player's gesture asked for has come (within the time given): closing a
// context whose start is pending refuses it, and the library reports the
// refusal as an error on the page.
#pragma once

#include <miniaudio.h>

constexpr double audioShutdownBound = 1.0;  // seconds: a close ends the game well within 2 s

// True when the engine was shut down within `seconds`; false when it did not
// finish in time (or there was no time at all). After false the worker may
// still use *engine: it must stay valid until the process ends.
bool shutDownAudio(ma_engine* engine, double seconds);
