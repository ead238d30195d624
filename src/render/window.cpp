// window.cpp - the game's window and its context.
#include "render/window.h"

#include <cstdio>

#include "render/gl.h"  // glad before GLFW
#include <GLFW/glfw3.h>

#include "game/tunables.h"
#include "platform/window_icon.h"

constexpr int glMajor = 3, glMinor = 3, glSamples = 1;
#ifdef GLFW_WAYLAND_APP_ID
constexpr char appId[] = SKYHOP_APP_ID;  // the desktop entry's name, from CMakeLists.txt
#endif

namespace {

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

// The GL state fixed for the whole run: depth test, multisampling (where GL
// has the switch; in WebGL 2 the canvas decides) and back-face culling.
void setFixedGlState()
{
    glEnable(GL_DEPTH_TEST);
#ifdef GL_MULTISAMPLE
    glEnable(GL_MULTISAMPLE);
#endif
    glEnable(GL_CULL_FACE);
}

}  // namespace

GLFWwindow* openGameWindow(const char* title)
{
    GLFWwindow* window = createGameWindow(title);
    if (!window) {
        printf("%s", windowFailedMessage);
        return nullptr;
    }
    showWindowIcon(window);
    glfwMakeContextCurrent(window);
    if (!gladLoadGL(glfwGetProcAddress)) {
        printf("%s", loaderFailedMessage);
        return nullptr;
    }
    setFixedGlState();
    return window;
}
