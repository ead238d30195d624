// startup_web.cpp - the page's turn between the steps of start-up.
#include "platform/startup.h"

#include <emscripten.h>

namespace {

// A turn costs the page a frame's rendering (about 20 ms here, on top of
// the step), and most steps take a few milliseconds on a fast device: so
// quick steps go on together, and the page gets its turn once start-up
// has held it as long as the browser counts a task as long. On a slow
// phone, where a step takes that long by itself, every step is a turn.
constexpr double longTaskMs = 50.0;

double lastTurnMs = 0.0;  // the page's clock at the end of its last turn

}  // namespace

EM_JS(void, tellPageStarting, (double done), { if (Module.onStarting) Module.onStarting(done); });

// Lets the page paint and answer before the next step (a message posted to
// itself: no timer's delay). Asyncify carries main over the gap.
EM_ASYNC_JS(void, yieldToPage, (), {
    await new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(null);
    });
});

void startupStepDone(StartupStep step)
{
    // The still frame, drawn after the last step, is the last share.
    const double done = static_cast<double>(static_cast<int>(step) + 1) / (static_cast<int>(StartupStep::count) + 1);
    tellPageStarting(done);
    if (emscripten_get_now() - lastTurnMs < longTaskMs) return;
    yieldToPage();
    lastTurnMs = emscripten_get_now();
}
