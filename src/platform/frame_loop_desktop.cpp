// frame_loop_desktop.cpp - the desktop's loop: frames until a close request,
// which is seen only between frames, so the frame under way is always shown.
#include "platform/frame_loop.h"

#include <GLFW/glfw3.h>

#include "game/camera.h"

int runFrameLoop(Game& game)
{
    while (!glfwWindowShouldClose(game.window)) {
        runFrame(game, fullShake);
    }
    return 0;
}
