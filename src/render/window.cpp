// window.cpp - the game's window and its context.
#include "render/window.h"

#include "render/gl.h"  // glad before GLFW
#include <GLFW/glfw3.h>

#include "game/tunables.h"

constexpr int glMajor = 3, glMinor = 3, glSamples = 1;
#ifdef GLFW_WAYLAND_APP_ID
constexpr char appId[] = SKYHOP_APP_ID;  // the desktop entry's name, from CMakeLists.txt
#endif

GLFWwindow* createGameWindow(const char* title)
{
    glfwInit();  // a failure here shows as the window failing below
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, glMajor);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, glMinor);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_SAMPLES, glSamples);
#ifdef GLFW_WAYLAND_APP_ID
    // A Wayland desktop ties a window to its menu entry by the app id, which
    // GLFW 3.4 gives only when asked; on X11 the entry names the window's
    // class ("Why", from the title) instead, and this hint changes nothing.
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, appId);
#endif
    return glfwCreateWindow(winX, winY, title, nullptr, nullptr);
}

void setFixedGlState()
{
    glEnable(GL_DEPTH_TEST);
#ifdef GL_MULTISAMPLE
    glEnable(GL_MULTISAMPLE);
#endif
    glEnable(GL_CULL_FACE);
}
