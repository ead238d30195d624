// startup_web.cpp - the page's turn between the steps of start-up.
#include "platform/startup.h"

#include <emscripten.h>

// Tells the page the share of start-up done, then lets it paint and answer
// before the next step (a message posted to itself: no timer's delay).
// Asyncify carries main over the gap.
EM_ASYNC_JS(void, yieldToPage, (double done), {
    if (Module.onStarting) Module.onStarting(done);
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
    yieldToPage(done);
}
