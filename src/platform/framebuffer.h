// framebuffer.h - how many pixels the frame draws into.
//
// Desktop: GLFW's framebuffer, which on a scaled screen (a Wayland output at
// 200 %) has more pixels than the window has coordinates. Browser: the
// canvas's drawing buffer, which the page sizes to the screen's density
// (web/page.js); the browser's GLFW reports the window's size for it, however
// many pixels the canvas has. Cannot fail. Called by the frame.
#pragma once

struct GLFWwindow;

#ifdef __EMSCRIPTEN__
void framebufferSize(GLFWwindow* window, int* width, int* height);
#else
#include <GLFW/glfw3.h>

inline void framebufferSize(GLFWwindow* window, int* width, int* height)
{
    glfwGetFramebufferSize(window, width, height);
}
#endif
