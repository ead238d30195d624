// shutdown.cpp - the audio engine's bounded shutdown.
#include "audio/shutdown.h"

#include <atomic>
#include <chrono>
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

bool shutDownAudio(ma_engine* engine, double seconds)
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
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(seconds);
    while (!done->load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(shutdownPoll);
    }
    if (!done->load()) {
        closer.detach();  // wedged inside the sound library: left to the process end
        return false;
    }
    closer.join();
    return true;
#endif
}
