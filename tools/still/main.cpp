// skyhop-still - renders one fixed frame of the game through its real passes
// and writes it as a PNG: the game's window and context, its shaders and
// assets from ./assets, and matrices from the game rules at a fixed moment
// (no clock, no shake, no randomness). The same build gives the same picture,
// so it is the reference for the game's look when shaders or passes change.
//   skyhop-still OUT.png [--crashed]
//     --crashed  also draw the game-over overlay
// Exit status 0 when written; 1 with a message when anything fails.
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/gl.h"
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include "game/bird.h"
#include "game/camera.h"
#include "game/towers.h"
#include "game/tunables.h"
#include "render/gpu.h"
#include "render/passes.h"
#include "render/shader.h"
#include "render/window.h"
#include "rmdl/rmdl.h"

namespace {

// The moment shown: the aircraft just above column 1's lower tower, nose up,
// its shadow on that tower's roof; column 2 at the right edge.
constexpr float stillHeight = -6.0f;
constexpr float stillTilt = 0.25f;
constexpr double stillBobClock = 0.4;
constexpr float stillTowerTime = 1.45f;
constexpr int rgbChannels = 3;

bool loadMesh(const char* path, GpuMesh* out)
{
    Mesh mesh;
    if (RMDL_Read(&mesh, path) != 0) {
        printf("model read fail\n");
        return false;
    }
    *out = uploadMesh(&mesh);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (argc == 3 && strcmp(argv[2], "--crashed") != 0) || argc > 3) {
        printf("usage: skyhop-still OUT.png [--crashed]\n");
        return 1;
    }
    const bool crashed = argc == 3;

    GLFWwindow* window = createGameWindow("Why");  // the game's own framebuffer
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

    Shader plane("./assets/shaders/plane.vs", "./assets/shaders/plane.fs");
    Shader shadow("./assets/shaders/shadow.vs", "./assets/shaders/shadow.fs");
    Shader tower("./assets/shaders/tower.vs", "./assets/shaders/tower.fs");
    Shader textShader("./assets/shaders/textShader.vs", "./assets/shaders/textShader.fs");
    Shader runway("./assets/shaders/runway.vs", "./assets/shaders/runway.fs");

    GpuMesh planeMesh, textMesh, towerMesh;
    if (!loadMesh("./assets/models/plane.rmdl", &planeMesh) || !loadMesh("./assets/models/text.rmdl", &textMesh) ||
        !loadMesh("./assets/models/tower-antennaless.rmdl", &towerMesh)) {
        return 1;
    }
    GLuint towerTexture = 0;
    if (!loadTowerTexture(&towerTexture)) return 1;
    setProjectionUniforms(plane, tower, runway, cameraProjection());
    setLightUniforms(shadow, plane, tower, lightSpaceMatrix());
    const ShadowMap shadowMap = createShadowMap();
    const PassResources passes{plane, shadow, tower, textShader, planeMesh, textMesh, towerMesh,
                               towerTexture, shadowMap};

    FrameMatrices frame;
    frame.view = shakeView(0.0f, glm::vec3(0.0f), fullShake);
    frame.planeModel = planeModelMatrix(stillHeight, stillTilt);
    frame.planeNrmModel = normalMatrix(frame.planeModel);
    frame.towers = towerMatrices(towerLayout(stillBobClock, stillBobClock, stillTowerTime));

    drawShadowPass(passes, frame);
    drawScenePass(passes, frame, Viewport{winX, winY});
    if (crashed) drawOverlay(passes);

    // Read back what the frame drew (bottom row first in GL, top row first in PNG).
    std::vector<unsigned char> pixels(static_cast<size_t>(winX) * winY * rgbChannels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, winX, winY, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const int stride = winX * rgbChannels;
    if (!stbi_write_png(argv[1], winX, winY, rgbChannels, pixels.data() + static_cast<size_t>(stride) * (winY - 1),
                        -stride)) {
        printf("cannot write %s\n", argv[1]);
        return 1;
    }
    glfwTerminate();
    return 0;
}
