// window.h - the game's window: GLFW started, the window hints set, and a
// winX by winY window with its OpenGL 3.3 core context made. On Wayland
// (GLFW 3.4) the window gives the desktop entry's name as its app id.
//
// openGameWindow returns nullptr after printing why when no window could be
// made (no display, no 3.3 core context, or GLFW itself failed to start: its
// result is not checked, as the window creation fails after it) or the GL
// entry points could not be loaded. Used by main, and by the bare loop and
// skyhop-still, so that all three draw into the same kind of window.
#pragma once

struct GLFWwindow;

constexpr char windowFailedMessage[] = "GLFW window failed to open\n";
constexpr char loaderFailedMessage[] = "OpenGL function pointer initialization failed\n";

// GLFW started, the hints set, the window made, its context current, the GL
// entry points loaded and the fixed GL state set: start-up's first steps.
GLFWwindow* openGameWindow(const char* title);

