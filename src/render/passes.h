// passes.h - the uniforms set once at start-up and the three passes drawn
// every frame: the light's shadow map, the lit scene, the game-over overlay.
//
// Only uniforms change inside the frame loop: no GL object is made, nothing
// is uploaded or allocated, and nothing is checked (the passes cannot fail).
// Called by main for the set-up functions, once, and by the frame
// (frame.cpp) for the passes, once a frame, with the matrices of the rules'
// step; skyhop-still calls both.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "game/step.h"  // FrameMatrices, the step's
#include "render/gpu.h"
#include "render/shader.h"

// What the passes draw with: references to main's objects, made once.
struct PassResources {
    Shader& plane;
    Shader& shadow;
    Shader& tower;
    Shader& textShader;
    const GpuMesh& planeMesh;
    const GpuMesh& textMesh;
    const GpuMesh& towerMesh;
    const GLuint& towerTexture;
    const ShadowMap& shadowMap;
};

// ---- Once, at start-up -----------------------------------------------------
void setProjectionUniforms(Shader& plane, Shader& tower, Shader& runway, const glm::mat4& projection);
void setLightUniforms(Shader& shadow, Shader& plane, Shader& tower, const glm::mat4& lightSpaceMat);

// The scene's viewport, in framebuffer pixels.
struct Viewport {
    int width;
    int height;
};

// The picture keeps its winX by winY window coordinates at the lower left,
// whatever size the window is given. On a scaled screen (a Wayland output at
// 200 %) the framebuffer has more pixels than the window has coordinates:
// the viewport covers the same part of the window, at the framebuffer's full
// resolution. A window with no size (minimised) keeps winX by winY.
Viewport sceneViewport(int windowWidth, int windowHeight, int framebufferWidth, int framebufferHeight);

// ---- Every frame -----------------------------------------------------------
void drawShadowPass(const PassResources& res, const FrameMatrices& frame);
void drawScenePass(const PassResources& res, const FrameMatrices& frame, Viewport viewport);
void drawOverlay(const PassResources& res);  // only while the round is over
