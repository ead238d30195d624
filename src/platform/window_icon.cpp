// window_icon.cpp - the built-in icon handed to GLFW (which copies it).
#include "platform/window_icon.h"

#include <iterator>

#include <GLFW/glfw3.h>

#include "window_icon_pixels.h"  // made by skyhop-icon at build time

void showWindowIcon(GLFWwindow* window)
{
#ifdef GLFW_PLATFORM_X11
    // GLFW 3.4 runs on Wayland too, where a window has no icon of its own.
    if (glfwGetPlatform() != GLFW_PLATFORM_X11) return;
#endif
    GLFWimage images[std::size(windowIcons)];
    for (size_t i = 0; i < std::size(windowIcons); ++i) {
        // GLFW only reads the pixels, and copies them before it returns.
        images[i] = {windowIcons[i].size, windowIcons[i].size, const_cast<unsigned char*>(windowIcons[i].rgba)};
    }
    glfwSetWindowIcon(window, static_cast<int>(std::size(images)), images);
}
