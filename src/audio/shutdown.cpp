// shutdown.cpp - the audio engine's bounded shutdown.
#include "audio/shutdown.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

bool shutDownAudio(ma_engine* engine, double seconds)
{
    if (seconds <= 0.0) return false;
#ifdef __EMSCRIPTEN__
    // The browser build has no threads, and needs none: its Web Audio has no
    // server that could hold the caller.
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
