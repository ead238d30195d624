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

#include "audio/watch.h"
#include "game/bird.h"
#include "game/camera.h"
#include "game/collision.h"
#include "game/extents.h"
#include "game/tunables.h"
#include "frame.h"
#include "input/flap.h"
#include "platform/frame_loop.h"
#include "platform/present.h"
#include "platform/startup.h"
#include "render/gpu.h"
#include "render/passes.h"
#include "render/shader.h"
#include "render/window.h"
#include "rmdl/rmdl.h"

float shaking = 0.0f;  // see frame.h

// The window has always been titled "Why", not "skyhop": players, window
// rules and the tests know it by that name, so it stays.
constexpr char windowTitle[] = "Why";
constexpr char planeModelPath[] = "./assets/models/plane.rmdl";
constexpr char textModelPath[] = "./assets/models/text.rmdl";
constexpr char towerModelPath[] = "./assets/models/tower-antennaless.rmdl";

int main()
{
    // ---- Window and GL context ------------------------------------------
    GLFWwindow* window = createGameWindow(windowTitle);
    if (!window) {
        printf("GLFW window failed to open\n");
        return 1;
    }
    glfwMakeContextCurrent(window);
    if (!gladLoadGL(glfwGetProcAddress)) {
        printf("OpenGL function pointer initialization failed\n");
        return 1;
    }
    setFixedGlState();
    Presenter presenter = startPresenting(window);  // on Wayland, swaps that never wait on the compositor
    startupStepDone(StartupStep::Window);

    // ---- Shader programs (a broken one is reported; start-up goes on) -----
    // debugShader and runway are built though no pass draws with them (runway
    // still gets its projection): their files must exist and build, or their
    // messages are printed, as a modder of the asset files expects.
    Shader plane("./assets/shaders/plane.vs", "./assets/shaders/plane.fs");
    startupStepDone(StartupStep::PlaneProgram);
    Shader shadow("./assets/shaders/shadow.vs", "./assets/shaders/shadow.fs");
    startupStepDone(StartupStep::ShadowProgram);
    Shader tower("./assets/shaders/tower.vs", "./assets/shaders/tower.fs");
    startupStepDone(StartupStep::TowerProgram);
    Shader debugShader("./assets/shaders/debugShader.vs", "./assets/shaders/debugShader.fs");
    startupStepDone(StartupStep::DebugProgram);
    Shader textShader("./assets/shaders/textShader.vs", "./assets/shaders/textShader.fs");
    startupStepDone(StartupStep::TextProgram);
    Shader runway("./assets/shaders/runway.vs", "./assets/shaders/runway.fs");
    startupStepDone(StartupStep::RunwayProgram);

    // ---- Models, each freed as soon as it is on the GPU ------------------
    Mesh mesh;
    if (RMDL_Read(&mesh, planeModelPath) != 0) {
        printf("model read fail\n");
        return 1;
    }
    const ExtentsLine extents = aircraftExtents(mesh);
    printf(extentsLineFormat, extents.halfMaxY, extents.halfMinY, extents.halfMinX, extents.halfMaxX);
    const GpuMesh planeMesh = uploadMesh(&mesh);

    if (RMDL_Read(&mesh, textModelPath) != 0) {
        printf("model read fail\n");
        return 1;
    }
    const GpuMesh textMesh = uploadMesh(&mesh);

    if (RMDL_Read(&mesh, towerModelPath) != 0) {
        printf("model read fail\n");
        return 1;
    }
    const GpuMesh towerMesh = uploadMesh(&mesh);
    startupStepDone(StartupStep::Models);

    GLuint towerTexture = 0;
    if (!loadTowerTexture(&towerTexture)) return 1;
    startupStepDone(StartupStep::Texture);

    // ---- Camera, aircraft, light and shadow map --------------------------
    const glm::mat4 projection = cameraProjection();
    setProjectionUniforms(plane, tower, runway, projection);

    float lastFrame = static_cast<float>(glfwGetTime());

    Bird bird;
    glfwSetWindowUserPointer(window, &bird);
    glfwSetKeyCallback(window, flapCallback);

    const glm::mat4 lightSpaceMat = lightSpaceMatrix();
    setLightUniforms(shadow, plane, tower, lightSpaceMat);
    const ShadowMap shadowMap = createShadowMap();

    const BoxTemplates templates = boxTemplates;
    CollisionFlags flags = {};
    float tilt = initialTilt;
    startupStepDone(StartupStep::ShadowMap);

    // ---- Sound (in the browser: at the player's first press) --------------
    ma_engine engine;
    SoundWatch soundWatch;  // brings the sound back after a sound server restart
    if (soundAtStartup) {
        bird.engine = &engine;  // before any key event can reach the Bird
        const ma_result audioResult = startSound(soundWatch, &engine);
        if (audioResult != MA_SUCCESS) {
            printf("%s", soundFailedMessage);
            return audioResult;
        }
    } else {
        bird.engine = nullptr;  // a sound asked for before it starts is lost
    }
    startupStepDone(StartupStep::Sound);

    float towerTime = 0.0f;
    bool playing = true;
    float shakeStrength = fullShake;
    const PassResources passes{plane, shadow, tower, textShader, planeMesh, textMesh, towerMesh,
                               towerTexture, shadowMap};

    // ---- Frame loop: until the window is asked to close ------------------
    Game game{window,    glfwGetTime, presenter, bird,     engine, soundWatch, passes,
              templates, flags,       lastFrame, tilt,     towerTime, playing, shakeStrength};
    const int status = runFrameLoop(game);

    // ---- Shutdown --------------------------------------------------------
    const bool audioClosed = shutDownSound(soundWatch, bird.engine);
    glfwTerminate();  // takes the window, the context and every GL object
    // A wedged sound server kept an audio thread, which may still use
    // engine: end here, before main's locals go.
    if (!audioClosed) exit(status);
    return status;
}
