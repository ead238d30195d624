// present.h - shows each finished frame (the buffer swap), paced to the
// display without ever waiting on a compositor that shows nothing.
//
// Owns, on Wayland, an event queue and a frame callback of its own (the
// window stays GLFW's). Cannot fail: without what it needs it falls back to
// the plain swap, as on X11, Windows, the browser and GLFW 3.3. Made by main
// after the window's context is current; used by the frame, once a frame.
//
// Why: on Wayland a hidden window (another workspace, minimised) gets no
// frame callbacks, and a swap that waits for one never returns: no events
// would be handled, not even a close request. There the swap itself never
// waits (swap interval 0); instead each frame waits for the compositor's
// go-ahead, but at most about one display period, so a shown window stays
// paced to the display and a hidden one runs on at about the display's rate.
#pragma once

struct GLFWwindow;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_surface;

struct Presenter {
    // Wayland only; all null elsewhere.
    wl_display* display;
    wl_event_queue* queue;        // our own, so GLFW's event handling never sees our callbacks
    wl_surface* surface;          // the window's surface, its events on our queue
    wl_callback* pendingFrame;    // the go-ahead asked for with the last frame shown
    bool goAhead;                 // the compositor wants the next frame
    double displayPeriod;         // seconds between the display's refreshes
    double lastShown;             // GLFW clock when the last frame was handed to the swap
};

Presenter startPresenting(GLFWwindow* window);
void presentFrame(Presenter& presenter, GLFWwindow* window);
