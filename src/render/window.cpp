// window.cpp - the game's window and its context.
#include "render/window.h"

#include "render/gl.h"  // glad before GLFW
#include <GLFW/glfw3.h>

#include "game/tunables.h"

constexpr int glMajor = 3, glMinor = 3, glSamples = 1;

GLFWwindow* createGameWindow(const char* title)
{
    glfwInit();  // a failure here shows as the window failing below
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, glMajor);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, glMinor);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_SAMPLES, glSamples);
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
