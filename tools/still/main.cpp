// skyhop-still - renders one fixed frame of the game through its real passes
// and writes it as a PNG: the game's window and context, its shaders and
// assets from ./assets, and the matrices of one step of the game's rules at
// a fixed moment (no time passing, no shake, no randomness). The same build
// gives the same picture, so it is the reference for the game's look when
// shaders or passes change. The overlay is drawn only when asked for,
// whatever the step's boxes say: both looks are references.
//   skyhop-still OUT.png [--crashed]
//     --crashed  also draw the game-over overlay
// Exit status 0 when written; 1 with a message when anything fails.
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/gl.h"
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include "game/camera.h"
#include "game/step.h"
#include "game/tunables.h"
#include "render/gpu.h"
#include "render/models.h"
#include "render/passes.h"
#include "render/programs.h"
#include "render/window.h"

namespace {

// The moment shown: the aircraft just above column 1's lower tower, nose up,
// its shadow on that tower's roof; column 2 at the right edge.
constexpr float stillHeight = -6.0f;
constexpr float stillTilt = 0.25f;
constexpr double stillBobClock = 0.4;
constexpr double stillTowerClock = 1.45;
constexpr int rgbChannels = 3;

// A step of no time from the moment before: the aircraft at rest where it
// is, its tilt one frame's update short of stillTilt (0.25 / 0.9 comes back
// to exactly 0.25), the clock at the moment, no shake.
FrameMatrices stillMoment()
{
    World world;
    world.bird.height = stillHeight;
    world.tilt = stillTilt / tiltKeep;
    float shaking = 0.0f;
    StepInput in;
    in.bobClock1 = in.bobClock2 = stillBobClock;
    in.towerClock = stillTowerClock;
    return stepWorld(world, shaking, in).matrices;
}

// What the frame drew, as a PNG (bottom row first in GL, top row first in PNG).
bool writeFrame(const char* path)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(winX) * winY * rgbChannels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, winX, winY, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const int stride = winX * rgbChannels;
    if (!stbi_write_png(path, winX, winY, rgbChannels, pixels.data() + static_cast<size_t>(stride) * (winY - 1),
                        -stride)) {
        printf("cannot write %s\n", path);
        return false;
    }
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

    if (!openGameWindow("Why")) return 1;  // the game's own framebuffer
    Programs programs = buildPrograms();
    Models models;
    if (!loadModels(&models)) return 1;
    GLuint towerTexture = 0;
    if (!loadTowerTexture(&towerTexture)) return 1;
    setProjectionUniforms(programs.plane, programs.tower, programs.runway, cameraProjection());
    setLightUniforms(programs.shadow, programs.plane, programs.tower, lightSpaceMatrix());
    const ShadowMap shadowMap = createShadowMap();
    const PassResources passes{programs.plane, programs.shadow, programs.tower, programs.textShader,
                               models.planeMesh, models.textMesh, models.towerMesh, towerTexture, shadowMap};

    const FrameMatrices frame = stillMoment();
    drawShadowPass(passes, frame);
    drawScenePass(passes, frame, Viewport{winX, winY});
    if (crashed) drawOverlay(passes);
    if (!writeFrame(argv[1])) return 1;
    glfwTerminate();
    return 0;
}
