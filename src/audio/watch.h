// watch.h - the game's sound: starts it, and brings it back when the sound
// server comes back.
//
// Owns a watcher thread and the engines it makes; main owns its own engine
// and the SoundWatch. The engine in use is always the Bird's (Bird::engine):
// the watch only offers a new one, which the frame takes between frames.
// Promises: no frame ever waits for a sound server; nothing prints and
// nothing fails outwardly (sounds asked for while there is no server are
// lost). Started by startSound, from main at start-up (in the browser from
// the page bridge, at the player's first press); ended with the rest of the
// sound by shutDownSound (audio/shutdown.h).
//
// Why: an engine's device dies with its server (a PulseAudio or PipeWire
// restart, a device unplugged) and never recovers by itself. The watcher
// reads the engine's clock, which moves only while its device plays; when
// it has stood still for a while, the watcher makes a new engine on the
// same backend, trying again every so often until the server answers, and
// offers it; the dead one is closed on the watcher's thread. Without threads
// (the browser, whose Web Audio has no server to lose) there is no watcher,
// and main's engine stays.
#pragma once

#include <atomic>
#include <thread>

#include <miniaudio.h>

struct SoundWatch {
    explicit SoundWatch(ma_engine* engine) : mainEngine(engine) {}

    ma_engine* const mainEngine;                 // main's: started here, never freed here
    bool started = false;                        // mainEngine has been started
    ma_backend backend = ma_backend_null;        // what mainEngine plays through
    std::atomic<ma_engine*> offered{nullptr};    // a new engine, not yet taken by the frame
    std::atomic<ma_engine*> handedBack{nullptr}; // the one it replaced, for the watcher to close
    std::atomic<bool> stop{false};               // set at shutdown
    std::atomic<bool> finished{false};           // the watcher has left
    std::atomic<bool> wedged{false};             // an engine could not be closed: it lives until exit
    std::thread watcher;
};

// What is printed when the engine cannot be started.
constexpr char soundFailedMessage[] = "Failed to initialize miniaudio\n";

// Starts main's engine on the default playback device and watches it from
// then on. The library's result: anything but MA_SUCCESS leaves nothing
// started. The watch must stay where it is until shutDownSound.
ma_result startSound(SoundWatch& watch);

// Between frames: the engine to play through from now on when the watcher
// has made a new one (inUse is then handed back to it), else null.
ma_engine* takeNewEngine(SoundWatch& watch, ma_engine* inUse);

// Frees an engine the watcher made, once it is closed; main's is main's.
void forgetEngine(SoundWatch& watch, ma_engine* engine);
