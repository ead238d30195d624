// shutdown.cpp - the sound's bounded shutdown.
#include "audio/shutdown.h"

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A browser starts a sound's audio context only at the player's gesture,
// and on a slow phone a moment after it: until then the sound library's
// requests to resume it wait, and closing the context refuses them, which
// the library reports as an error on the page. "Fly again" is such a
// gesture and can end a run whose sound is just starting, so the context
// is let start first, for at most `seconds`.
EM_ASYNC_JS(void, letAudioStart, (int deviceIndex, double seconds), {
    const device = window.miniaudio ? window.miniaudio.get_device_by_index(deviceIndex) : null;
    const context = device ? device.webaudio : null;
    if (!context) return;
    const deadline = performance.now() + seconds * 1000;
    while (context.state === "suspended" && performance.now() < deadline) {
        await new Promise((resolve) => {
            const timer = setTimeout(resolve, deadline - performance.now());
            context.addEventListener('statechange', () => { clearTimeout(timer); resolve(); }, { once: true });
        });
    }
});
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Stops and uninitialises one engine; false when it did not finish within
// `seconds` (the engine may then still be used by its device's worker).
bool stopWithin(ma_engine* engine, double seconds)
{
    if (seconds <= 0.0) return false;
#ifdef __EMSCRIPTEN__
    // The browser build has no threads, and needs none: its Web Audio has no
    // server that could hold the caller.
    letAudioStart(ma_engine_get_device(engine)->webaudio.deviceIndex, seconds);
    ma_engine_stop(engine);
    ma_engine_uninit(engine);
    return true;
#else
    constexpr std::chrono::milliseconds shutdownPoll{5};
    // The shutdown runs on a helper thread so that the caller can stop waiting
    // for it; a flag, not a lock, says when it is done. The flag is shared,
    // since a helper left behind may still set it after this returns.
    const auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread closer([engine, done] {
        ma_engine_stop(engine);
        ma_engine_uninit(engine);
        done->store(true);
    });
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    while (!done->load() && Clock::now() < deadline) std::this_thread::sleep_for(shutdownPoll);
    if (!done->load()) {
        closer.detach();  // wedged inside the sound library: left to the process end
        return false;
    }
    closer.join();
    return true;
#endif
}

double secondsUntil(Clock::time_point deadline)
{
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

}  // namespace

bool closeEngine(SoundWatch& w, ma_engine* engine, double seconds)
{
    if (!stopWithin(engine, seconds)) {
        w.wedged = true;
        return false;
    }
    forgetEngine(w, engine);
    return true;
}

bool shutDownSound(SoundWatch& w, ma_engine* inUse)
{
    if (!w.started) return true;
    // Without a watcher nothing can wedge, so no deadline: the browser's
    // steady clock may not even be there (newer emscripten aborts on asking
    // it).
    if (!w.watcher.joinable()) return closeEngine(w, inUse, audioShutdownBound);
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(audioShutdownBound));
    constexpr std::chrono::milliseconds stopPoll{5};
    w.stop = true;
    while (!w.finished && Clock::now() < deadline) std::this_thread::sleep_for(stopPoll);
    bool clean = w.finished;
    if (clean) {
        w.watcher.join();
        // What the watcher left: an engine not yet taken, one not yet closed.
        for (ma_engine* left : {w.offered.exchange(nullptr), w.handedBack.exchange(nullptr)}) {
            if (left) clean = closeEngine(w, left, secondsUntil(deadline)) && clean;
        }
    } else {
        w.watcher.detach();  // caught in a wedged server: left to the process end
    }
    clean = closeEngine(w, inUse, secondsUntil(deadline)) && clean;
    return clean && !w.wedged;
}
