// flap.cpp - Bird::flap and the key callback that calls it.
#include "input/flap.h"

#include <GLFW/glfw3.h>
#include <miniaudio.h>

#include "audio/sound.h"
#include "game/bird.h"
#include "game/tunables.h"

void Bird::flap()
{
    velocity = flapVelocity;  // replaced, not added to
    playSound(engine, jumpSound);  // fire and forget
}

void flapCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/)
{
    if (key == GLFW_KEY_SPACE && action == GLFW_PRESS) {
        static_cast<Bird*>(glfwGetWindowUserPointer(window))->flap();
    }
}
