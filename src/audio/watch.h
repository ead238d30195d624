// watch.h - the game's sound: starts it, brings it back when the sound
// server comes back, and ends it.
//
// Owns a watcher thread and the engines it makes; main owns the first
// engine and the SoundWatch. Promises: no frame ever waits for a sound
// server; nothing prints and nothing fails outwardly (sounds asked for while
// there is no server are lost); shutting down takes at most
// audioShutdownBound, a wedged engine being left to the end of the process.
// Started by startSound, from main at start-up (in the browser from the
// frame loop, at the player's first press); the frame calls takeNewEngine
// between frames; main calls shutDownSound after the frame loop instead of
// shutting the engine down itself.
//
// Why: an engine's device dies with its server (a PulseAudio or PipeWire
// restart, a device unplugged) and never recovers by itself. The watcher
// reads the engine's clock, which moves only while its device plays; when
// it has stood still for a while, the watcher makes a new engine on the
// same backend, trying again every so often until the server answers, and
// offers it; the dead one is closed on the watcher's thread. Without threads
// (the browser, whose Web Audio has no server to lose) there is no watcher,
// and the first engine stays.
#pragma once

#include <atomic>
#include <thread>

#include <miniaudio.h>

struct SoundWatch {
    ma_engine* first = nullptr;                     // main's engine once started; null before
    ma_backend backend = ma_backend_null;           // what the first engine plays through
    std::atomic<ma_engine*> watched{nullptr};       // the engine in use, or about to be
    std::atomic<ma_engine*> offered{nullptr};       // a new engine, not yet taken by the frame
    std::atomic<ma_engine*> handedBack{nullptr};    // the one it replaced, for the watcher to close
    std::atomic<bool> stop{false};                  // set at shutdown
    std::atomic<bool> finished{false};              // the watcher has left
    std::atomic<bool> wedged{false};                // an engine could not be closed: it lives until exit
    std::thread watcher;
};

// What is printed when the engine cannot be started.
constexpr char soundFailedMessage[] = "Failed to initialize miniaudio\n";

// Starts main's engine on the default playback device and watches it from
// then on. The library's result: anything but MA_SUCCESS leaves nothing
// started. The watch must stay where it is until shutDownSound.
ma_result startSound(SoundWatch& watch, ma_engine* engine);

// Between frames: the engine to play through from now on when the watcher
// has made a new one (inUse is then handed back to it), else null.
ma_engine* takeNewEngine(SoundWatch& watch, ma_engine* inUse);

// Stops the watcher and shuts down the engine in use, together within
// audioShutdownBound seconds; a watch whose sound never started has nothing
// to end. False when something was left running (a
// wedged engine or watcher): main's engine must then stay valid until the
// process ends.
bool shutDownSound(SoundWatch& watch, ma_engine* inUse);
