// window.h - the game's window: GLFW started, the window hints set, and a
// winX by winY window with its OpenGL 3.3 core context made. On Wayland
// (GLFW 3.4) the window gives the desktop entry's name as its app id.
//
// Returns nullptr when no window could be made (no display, no 3.3 core
// context, or GLFW itself failed to start: its result is not checked, as the
// window creation fails after it); prints nothing, so each caller says it in
// its own words. Used by main, and by the bare loop and skyhop-still, so
// that all three draw into the same kind of window.
#pragma once

struct GLFWwindow;

GLFWwindow* createGameWindow(const char* title);

// The GL state fixed for the whole run, on the current context: depth test,
// multisampling (where GL has the switch; in WebGL 2 the canvas decides) and
// back-face culling.
void setFixedGlState();
