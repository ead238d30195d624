// shutdown.h - ends the audio engine when the game closes, in bounded time.
//
// The engine is stopped before it is uninitialised: stopping wakes the
// device's worker thread, which uninit alone never does, so a sound server
// that went away mid-game cannot hold the shutdown. A server that is still
// there but no longer answers (frozen, wedged) can hold the worker anyway;
// then this gives up after audioShutdownBound seconds and reports it, and
// the engine is left to the end of the process. Called once by main after
// the frame loop, before GLFW is terminated.
#pragma once

#include <miniaudio.h>

constexpr double audioShutdownBound = 1.0;  // seconds: a close ends the game well within 2 s

// True when the engine was shut down; false when it did not finish in time.
// After false the worker still uses *engine: it must stay valid until exit.
bool shutDownAudio(ma_engine* engine);
