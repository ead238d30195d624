// passes.cpp - one-time uniforms and the frame's passes.
#include "render/passes.h"

#include "game/tunables.h"

constexpr GLenum towerTextureUnit = GL_TEXTURE0;
constexpr GLenum shadowMapUnit = GL_TEXTURE1;
constexpr int towerTextureUnitIndex = 0;
constexpr int shadowMapUnitIndex = 1;
constexpr float skyRed = 0.445f, skyGreen = 0.717f, skyBlue = 0.867f, skyAlpha = 1.0f;

// ---- Once, at start-up -----------------------------------------------------

void setProjectionUniforms(Shader& plane, Shader& tower, Shader& runway, const glm::mat4& projection)
{
    plane.use();
    plane.setMat4(projection, "projection");
    tower.use();
    tower.setMat4(projection, "projection");
    runway.use();
    runway.setMat4(projection, "projection");
}

void setLightUniforms(Shader& shadow, Shader& plane, Shader& tower, const glm::mat4& lightSpaceMat)
{
    shadow.use();
    shadow.setMat4(lightSpaceMat, "lightSpaceMat");
    plane.use();
    plane.setMat4(lightSpaceMat, "lightSpaceMat");
    plane.setInt(shadowMapUnitIndex, "shadowMap");
    tower.use();
    tower.setMat4(lightSpaceMat, "lightSpaceMat");
    tower.setInt(towerTextureUnitIndex, "tex");
    tower.setInt(shadowMapUnitIndex, "shadowMap");
}

Viewport sceneViewport(int windowWidth, int windowHeight, int framebufferWidth, int framebufferHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0) return {winX, winY};
    return {winX * framebufferWidth / windowWidth, winY * framebufferHeight / windowHeight};
}

// ---- Every frame -----------------------------------------------------------

static void drawMesh(const GpuMesh& mesh)
{
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.vertexCount));
}

void drawShadowPass(const PassResources& res, const FrameMatrices& frame)
{
    glBindFramebuffer(GL_FRAMEBUFFER, res.shadowMap.framebuffer);
    glViewport(0, 0, shadowSize, shadowSize);
    glCullFace(GL_FRONT);  // store the far sides' depth: less acne on lit faces
    glClear(GL_DEPTH_BUFFER_BIT);

    res.shadow.use();
    glBindVertexArray(res.planeMesh.vertexArray);
    res.shadow.setMat4(frame.planeModel, "model");
    drawMesh(res.planeMesh);

    res.shadow.use();
    glBindVertexArray(res.towerMesh.vertexArray);
    // The scene pass samples both units as bound here.
    glActiveTexture(towerTextureUnit);
    glBindTexture(GL_TEXTURE_2D, res.towerTexture);
    glActiveTexture(shadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, res.shadowMap.depthTexture);
    for (int k = 0; k < towerCount; ++k) {
        res.shadow.setMat4(frame.towers.towerModel[k], "model");
        drawMesh(res.towerMesh);
    }
}

void drawScenePass(const PassResources& res, const FrameMatrices& frame, Viewport viewport)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, viewport.width, viewport.height);  // the overlay keeps it
    glCullFace(GL_BACK);
    glClearColor(skyRed, skyGreen, skyBlue, skyAlpha);
    // Stencil goes with depth although nothing uses it: they share their
    // words, and clearing depth alone would read and keep every stencil byte.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    glBindVertexArray(res.planeMesh.vertexArray);
    res.plane.use();
    res.plane.setMat4(frame.view, "view");
    res.plane.setMat4(frame.planeModel, "model");
    res.plane.setMat3(frame.planeNrmModel, "nrmModel");
    drawMesh(res.planeMesh);

    glBindVertexArray(res.towerMesh.vertexArray);
    res.tower.use();
    res.tower.setMat4(frame.view, "view");
    for (int k = 0; k < towerCount; ++k) {
        res.tower.setMat4(frame.towers.towerModel[k], "model");
        res.tower.setMat3(frame.towers.towerNrmModel[k], "nrmModel");
        drawMesh(res.towerMesh);
    }
}

void drawOverlay(const PassResources& res)
{
    // No depth clear: the text lies at depths 0.5 to 0.55, in front of the
    // whole scene (0.99 and beyond), so it wins the depth test as it is.
    glBindVertexArray(res.textMesh.vertexArray);
    res.textShader.use();
    res.textShader.setFloat(aspectRatio, "aspect");
    drawMesh(res.textMesh);
}
