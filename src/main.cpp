// main.cpp - skyhop from start to finish: open the window, build the
// programs, load the assets, then run frames until the window is closed.
//
// Every object of the game is a local of main; the only global is the
// camera shake. A failure at start-up prints its message and returns at once
// without releasing anything: the process end reclaims it all.
#include <cstdio>
#include <cstdlib>

#include "render/gl.h"  // glad before GLFW
#include <GLFW/glfw3.h>
#include <miniaudio.h>

#include "audio/shutdown.h"
#include "audio/watch.h"
#include "frame.h"
#include "game/camera.h"
#include "game/extents.h"
#include "game/step.h"
#include "input/flap.h"
#include "platform/frame_loop.h"
#include "platform/present.h"
#include "platform/startup.h"
#include "render/gpu.h"
#include "render/models.h"
#include "render/passes.h"
#include "render/programs.h"
#include "render/window.h"

float shaking = 0.0f;  // see frame.h

namespace {

// The window has always been titled "Why", not "skyhop": players, window
// rules and the tests know it by that name, so it stays.
constexpr char windowTitle[] = "Why";

// The aircraft's extents, printed once it is read and before it is uploaded.
void printExtentsLine(const Mesh& aircraft)
{
    const ExtentsLine extents = aircraftExtents(aircraft);
    printf(extentsLineFormat, extents.halfMaxY, extents.halfMinY, extents.halfMinX, extents.halfMaxX);
}

void programBuilt(int index)
{
    startupStepDone(static_cast<StartupStep>(static_cast<int>(StartupStep::PlaneProgram) + index));
}

// The audio engine, started at the end of start-up on the desktop; in the
// browser at the player's first press. MA_SUCCESS, or the library's result
// after its message.
ma_result startGameSound(Bird& bird, SoundWatch& soundWatch)
{
    if (!soundAtStartup) {
        bird.engine = nullptr;  // a sound asked for before it starts is lost
        return MA_SUCCESS;
    }
    bird.engine = soundWatch.mainEngine;  // before any key event can reach the Bird
    const ma_result result = startSound(soundWatch);
    if (result != MA_SUCCESS) printf("%s", soundFailedMessage);
    return result;
}

}  // namespace

int main()
{
    GLFWwindow* window = openGameWindow(windowTitle);
    if (!window) return 1;
    Presenter presenter = startPresenting(window);  // on Wayland, swaps that never wait on the compositor
    startupStepDone(StartupStep::Window);

    Programs programs = buildPrograms(programBuilt);
    Models models;
    if (!loadModels(&models, printExtentsLine)) return 1;
    startupStepDone(StartupStep::Models);
    GLuint towerTexture = 0;
    if (!loadTowerTexture(&towerTexture)) return 1;
    startupStepDone(StartupStep::Texture);

    // Camera, aircraft and its key, light, shadow map, collision boxes.
    setProjectionUniforms(programs.plane, programs.tower, programs.runway, cameraProjection());
    float lastFrame = static_cast<float>(glfwGetTime());
    // The rules' state: the aircraft, its tilt, the collision boxes and
    // flags (none raised), the tower clock at 0 and the round in play.
    World world;
    glfwSetWindowUserPointer(window, &world.bird);
    glfwSetKeyCallback(window, flapCallback);
    setLightUniforms(programs.shadow, programs.plane, programs.tower, lightSpaceMatrix());
    const ShadowMap shadowMap = createShadowMap();
    startupStepDone(StartupStep::ShadowMap);

    ma_engine engine;
    SoundWatch soundWatch(&engine);  // brings the sound back after a sound server restart
    const ma_result audioResult = startGameSound(world.bird, soundWatch);
    if (audioResult != MA_SUCCESS) return audioResult;
    startupStepDone(StartupStep::Sound);

    const PassResources passes{programs.plane, programs.shadow, programs.tower, programs.textShader,
                               models.planeMesh, models.textMesh, models.towerMesh, towerTexture, shadowMap};
    Game game{window, glfwGetTime, presenter, world, soundWatch, passes, lastFrame};
    const int status = runFrameLoop(game);  // until the window is asked to close

    const bool audioClosed = shutDownSound(soundWatch, world.bird.engine);
    glfwTerminate();  // takes the window, the context and every GL object
    // A wedged sound server kept an audio thread, which may still use
    // engine: end here, before main's locals go.
    if (!audioClosed) exit(status);
    return status;
}
