// watch.cpp - the sound server watcher and the sound's bounded shutdown.
#include "audio/watch.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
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
constexpr std::chrono::milliseconds stopPoll{5};

// An engine the watcher made, with the context that keeps it on one backend.
struct Spare {
    ma_context context;
    ma_engine engine;
};

Spare* spareOf(ma_engine* engine)
{
    return reinterpret_cast<Spare*>(reinterpret_cast<char*>(engine) - offsetof(Spare, engine));
}

double secondsUntil(Clock::time_point deadline)
{
    return std::chrono::duration<double>(deadline - Clock::now()).count();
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

// Closes an engine within `seconds`; one that is wedged is left running,
// never freed, and marks the watch.
bool closeEngine(SoundWatch& w, ma_engine* engine, double seconds)
{
    if (!shutDownAudio(engine, seconds)) {
        w.wedged = true;
        return false;
    }
    if (engine != w.first) {
        Spare* spare = spareOf(engine);
        ma_context_uninit(&spare->context);
        delete spare;
    }
    return true;
}

void watch(SoundWatch& w)
{
    ma_uint64 lastTime = ma_engine_get_time_in_pcm_frames(w.watched);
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
        const ma_uint64 time = ma_engine_get_time_in_pcm_frames(w.watched);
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
        w.watched = fresh;
        w.offered = fresh;
    }
    w.finished = true;
}

}  // namespace

ma_result startSound(SoundWatch& w, ma_engine* engine)
{
    const ma_result result = ma_engine_init(nullptr, engine);
    if (result != MA_SUCCESS) return result;
    w.first = engine;
    w.watched = engine;
    w.backend = ma_engine_get_device(engine)->pContext->backend;
    // The null backend plays to nothing, so it has nothing to lose. Trying
    // other backends meanwhile is left out: each failed try of ALSA or JACK
    // writes its complaints to standard error.
    if (threadsToWatchWith && w.backend != ma_backend_null) w.watcher = std::thread(watch, std::ref(w));
    return MA_SUCCESS;
}

ma_engine* takeNewEngine(SoundWatch& w, ma_engine* inUse)
{
    ma_engine* fresh = w.offered.exchange(nullptr);
    if (fresh) w.handedBack = inUse;
    return fresh;
}

bool shutDownSound(SoundWatch& w, ma_engine* inUse)
{
    if (!w.first) return true;
    // Without threads nothing watches and nothing can wedge, so no deadline:
    // the browser's steady clock may not even be there (newer emscripten
    // aborts on asking it).
    if (!threadsToWatchWith) return closeEngine(w, inUse, audioShutdownBound) && !w.wedged;
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(audioShutdownBound));
    bool clean = true;
    if (w.watcher.joinable()) {
        w.stop = true;
        while (!w.finished && Clock::now() < deadline) std::this_thread::sleep_for(stopPoll);
        if (w.finished) {
            w.watcher.join();
        } else {
            w.watcher.detach();  // caught in a wedged server: left to the process end
            clean = false;
        }
    }
    // What the watcher left: an engine not yet taken, one not yet closed.
    if (clean) {
        for (ma_engine* left : {w.offered.exchange(nullptr), w.handedBack.exchange(nullptr)}) {
            if (left) clean = closeEngine(w, left, secondsUntil(deadline)) && clean;
        }
    }
    clean = closeEngine(w, inUse, secondsUntil(deadline)) && clean;
    return clean && !w.wedged;
}
