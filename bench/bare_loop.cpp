// The least a game window can do: the same window and context as skyhop,
// then clear and swap with a line per frame, until closed. The yardstick for
// skyhop's start-up and frame rate. It clears every buffer the window has in
// one call (colour, depth and stencil), the fastest clear there is, so its
// frame rate is the true floor of a frame at this size.
//   skyhop-bare-loop [--shaders | --gl-version]
//     --shaders     time building the six shader programs from ./assets, then exit
//     --gl-version  print the OpenGL version and renderer the context has, and
//                   its default framebuffer's samples, depth and stencil bits, then exit
// In a page (the web build's yardstick) the browser runs the frames.
#include <cstdio>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "render/gl.h"
#include <GLFW/glfw3.h>

#include "game/tunables.h"
#include "render/programs.h"
#include "render/window.h"

static void bareFrame()
{
    glClearColor(0.445f, 0.717f, 0.867f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    printf("0\n");
    fflush(stdout);
}

int main(int argc, char** argv)
{
    const bool timeShaders = argc > 1 && strcmp(argv[1], "--shaders") == 0;
    const bool glVersion = argc > 1 && strcmp(argv[1], "--gl-version") == 0;
    GLFWwindow* window = openGameWindow("bare");
    if (!window) return 1;

    if (glVersion) {
        printf("%s\n%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        GLint samples = 0, depthBits = 0, stencilBits = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        printf("samples %d depth %d stencil %d\n", samples, depthBits, stencilBits);
        return 0;
    }
    if (timeShaders) {
        const double before = glfwGetTime();
        buildPrograms();
        glFinish();
        printf("context %.6f\nshaders %.6f\n", before, glfwGetTime() - before);
        return 0;
    }

#ifdef __EMSCRIPTEN__
    emscripten_set_main_loop(bareFrame, 0, true);  // on animation frames, as the game
#else
    while (!glfwWindowShouldClose(window)) {
        bareFrame();
        glfwSwapBuffers(window);
        glfwPollEvents();
    }
    glfwTerminate();
#endif
    return 0;
}
