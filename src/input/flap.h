// flap.h - the space bar: the window's key callback that flaps the Bird.
//
// Only a press of the space bar flaps (repeats, releases, other keys and the
// modifiers are ignored). Cannot fail; a jump sound that cannot play is
// ignored. GLFW calls it from inside glfwPollEvents on the main thread, with
// the Bird as the window's user pointer (set by main).
#pragma once

struct GLFWwindow;

void flapCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
