// watch.cpp - the sound server watcher.
#include "audio/watch.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <new>

#include "audio/shutdown.h"

namespace {

using Clock = std::chrono::steady_clock;

#ifdef __EMSCRIPTEN__
constexpr bool threadsToWatchWith = false;  // the browser build has no threads
#else
constexpr bool threadsToWatchWith = true;
#endif

constexpr std::chrono::milliseconds watchStep{50};     // how soon a stop or a handed-back engine is seen
constexpr std::chrono::milliseconds checkPeriod{250};  // how often the engine's clock is read
constexpr std::chrono::milliseconds stallLimit{1500};  // a clock that stood this long: the device is gone
// A new device may take a while to ask for its first samples (a PulseAudio
// null sink waits more than a second): before that it is given longer.
constexpr std::chrono::milliseconds startGrace{5000};
constexpr std::chrono::milliseconds retryPeriod{1000}; // between tries to reach the server again

// An engine the watcher made, with the context that keeps it on one backend.
struct Spare {
    ma_context context;
    ma_engine engine;
};

Spare* spareOf(ma_engine* engine)
{
    return reinterpret_cast<Spare*>(reinterpret_cast<char*>(engine) - offsetof(Spare, engine));
}

// A new engine on the backend the game started with, or null while no
// server answers. Connecting can take as long as a wedged server keeps it.
ma_engine* makeEngine(ma_backend backend)
{
    Spare* spare = new (std::nothrow) Spare;
    if (!spare) return nullptr;
    if (ma_context_init(&backend, 1, nullptr, &spare->context) != MA_SUCCESS) {
        delete spare;
        return nullptr;
    }
    ma_engine_config config = ma_engine_config_init();
    config.pContext = &spare->context;
    if (ma_engine_init(&config, &spare->engine) != MA_SUCCESS) {
        ma_context_uninit(&spare->context);
        delete spare;
        return nullptr;
    }
    return &spare->engine;
}

// The watcher's thread. `watched`: the engine whose clock it reads, the one
// in use or the one it offered last.
void watch(SoundWatch& w, ma_engine* watched)
{
    ma_uint64 lastTime = ma_engine_get_time_in_pcm_frames(watched);
    bool moved = false;  // the watched engine's clock has moved at all
    Clock::time_point lastMove = Clock::now();
    Clock::time_point nextCheck = lastMove + checkPeriod;
    Clock::time_point nextTry = lastMove;
    while (!w.stop) {
        std::this_thread::sleep_for(watchStep);
        if (ma_engine* old = w.handedBack.exchange(nullptr)) closeEngine(w, old, audioShutdownBound);
        const Clock::time_point now = Clock::now();
        // One offer at a time, made only once the last replaced engine is closed.
        if (w.stop || now < nextCheck || w.offered.load() || w.handedBack.load()) continue;
        nextCheck = now + checkPeriod;
        const ma_uint64 time = ma_engine_get_time_in_pcm_frames(watched);
        if (time != lastTime) {
            lastTime = time;
            lastMove = now;
            moved = true;
            continue;
        }
        if (now - lastMove < (moved ? stallLimit : startGrace) || now < nextTry) continue;
        ma_engine* fresh = makeEngine(w.backend);
        nextTry = Clock::now() + retryPeriod;
        if (!fresh) continue;
        if (w.stop) {  // the game is closing meanwhile: the process end takes it
            w.wedged = true;
            break;
        }
        lastTime = ma_engine_get_time_in_pcm_frames(fresh);
        moved = false;
        lastMove = Clock::now();
        watched = fresh;
        w.offered = fresh;
    }
    w.finished = true;
}

}  // namespace

ma_result startSound(SoundWatch& w)
{
    const ma_result result = ma_engine_init(nullptr, w.mainEngine);
    if (result != MA_SUCCESS) return result;
    w.started = true;
    w.backend = ma_engine_get_device(w.mainEngine)->pContext->backend;
    // The null backend plays to nothing, so it has nothing to lose. Trying
    // other backends meanwhile is left out: each failed try of ALSA or JACK
    // writes its complaints to standard error.
    if (threadsToWatchWith && w.backend != ma_backend_null) {
        w.watcher = std::thread(watch, std::ref(w), w.mainEngine);
    }
    return MA_SUCCESS;
}

ma_engine* takeNewEngine(SoundWatch& w, ma_engine* inUse)
{
    ma_engine* fresh = w.offered.exchange(nullptr);
    if (fresh) w.handedBack = inUse;
    return fresh;
}

void forgetEngine(SoundWatch& w, ma_engine* engine)
{
    if (engine == w.mainEngine) return;
    Spare* spare = spareOf(engine);
    ma_context_uninit(&spare->context);
    delete spare;
}
