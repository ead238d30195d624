// present.cpp - the buffer swap, with Wayland's bounded wait for the
// compositor where GLFW offers Wayland (3.4, built with wayland-client).
#include "platform/present.h"

#include <GLFW/glfw3.h>

#ifdef SKYHOP_WAYLAND_PRESENT

#include <poll.h>

#include <cmath>

#define GLFW_EXPOSE_NATIVE_WAYLAND
#include <GLFW/glfw3native.h>
#include <wayland-client.h>

constexpr int fallbackRefreshRate = 60;  // Hz, where the monitor does not say
constexpr double millisecondsPerSecond = 1000.0;

namespace {

void frameDone(void* data, wl_callback* callback, uint32_t /*time*/)
{
    Presenter& presenter = *static_cast<Presenter*>(data);
    wl_callback_destroy(callback);
    presenter.pendingFrame = nullptr;
    presenter.goAhead = true;
}

const wl_callback_listener frameListener = {frameDone};

double displayPeriod()
{
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    const int rate = mode && mode->refreshRate > 0 ? mode->refreshRate : fallbackRefreshRate;
    return 1.0 / rate;
}

// Handles what has come for our queue, waiting for more until the go-ahead
// or the deadline (GLFW clock), whichever is first. The wait reads the
// display's events on behalf of GLFW's queue too; GLFW handles those at its
// next poll.
void awaitGoAhead(Presenter& p, double deadline)
{
    wl_display_dispatch_queue_pending(p.display, p.queue);
    while (!p.goAhead) {
        const double left = deadline - glfwGetTime();
        if (left <= 0.0) return;
        while (wl_display_prepare_read_queue(p.display, p.queue) != 0) {
            wl_display_dispatch_queue_pending(p.display, p.queue);
        }
        wl_display_flush(p.display);
        pollfd display = {wl_display_get_fd(p.display), POLLIN, 0};
        if (poll(&display, 1, static_cast<int>(std::ceil(left * millisecondsPerSecond))) > 0) {
            wl_display_read_events(p.display);
        } else {
            wl_display_cancel_read(p.display);
        }
        wl_display_dispatch_queue_pending(p.display, p.queue);
    }
}

}  // namespace

Presenter startPresenting(GLFWwindow* window)
{
    Presenter p = {};
    if (glfwGetPlatform() != GLFW_PLATFORM_WAYLAND) return p;
    p.display = glfwGetWaylandDisplay();
    wl_surface* surface = glfwGetWaylandWindow(window);
    if (!p.display || !surface) return Presenter{};
    p.queue = wl_display_create_queue(p.display);
    p.surface = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(p.surface), p.queue);
    p.goAhead = true;
    p.displayPeriod = displayPeriod();
    p.lastShown = glfwGetTime();
    glfwSwapInterval(0);  // the swap never waits; presentFrame does, boundedly
    return p;
}

void presentFrame(Presenter& p, GLFWwindow* window)
{
    if (!p.queue) {
        glfwSwapBuffers(window);
        return;
    }
    // Shown, the go-ahead comes within a display period of the last frame;
    // hidden, it never comes, and the period paces the loop instead.
    awaitGoAhead(p, p.lastShown + p.displayPeriod);
    if (!p.pendingFrame) {
        p.pendingFrame = wl_surface_frame(p.surface);
        wl_callback_add_listener(p.pendingFrame, &frameListener, &p);
    }
    p.goAhead = false;
    // Swaps are paced from their start: the GL work of the frame is finished
    // inside the swap, and counts towards the period.
    p.lastShown = glfwGetTime();
    glfwSwapBuffers(window);  // commits the surface, with the request for the next go-ahead
}

#else

Presenter startPresenting(GLFWwindow* /*window*/)
{
    return Presenter{};
}

void presentFrame(Presenter& /*presenter*/, GLFWwindow* window)
{
    glfwSwapBuffers(window);
}

#endif
