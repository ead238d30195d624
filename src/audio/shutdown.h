// shutdown.h - ends the game's sound in bounded time: the watcher and
// every engine it left, then the engine in use.
//
// Owns nothing: the engines stay their owners' (main's, or the watch's
// spares, which it frees once closed). Promises to return within
// audioShutdownBound, saying whether all of it was shut down; when it was
// not (a sound server still there but answering nothing holds a device's
// worker), that engine may still be used by its worker and must stay valid
// until the process ends. main calls shutDownSound after the frame loop;
// the watcher closes a dead engine with closeEngine.
//
// Why it stops an engine before uninitialising it: stopping wakes the
// device's worker thread, which uninit alone never does, so a sound server
// that went away cannot hold the shutdown. The browser build, which has no
// threads, shuts its Web Audio engine down directly, once a start the
// player's gesture asked for has come (within the time given): closing a
// context whose start is pending refuses it, and the library reports the
// refusal as an error on the page.
#pragma once

#include <miniaudio.h>

#include "audio/watch.h"

constexpr double audioShutdownBound = 1.0;  // seconds: a close ends the game well within 2 s

// Closes one engine within `seconds` and frees it if the watch made it;
// false (and the watch marked wedged) when it did not finish in time, or
// there was no time at all.
bool closeEngine(SoundWatch& watch, ma_engine* engine, double seconds);

// Stops the watcher and closes every engine, the one in use last, together
// within audioShutdownBound; a watch whose sound never started has nothing
// to end. False when something was left running: main's engine must then
// stay valid until the process ends.
bool shutDownSound(SoundWatch& watch, ma_engine* inUse);
