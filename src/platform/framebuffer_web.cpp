// framebuffer_web.cpp - the canvas's drawing buffer, as the page sized it.
#include "platform/framebuffer.h"

#include <emscripten/html5.h>

void framebufferSize(GLFWwindow*, int* width, int* height)
{
    emscripten_get_canvas_element_size("#canvas", width, height);
}
