// gpu.h - the GPU objects made once at start-up: a vertex array per model,
// the tower texture and the light's shadow map.
//
// Nothing is ever deleted: the objects end with the GL context. A texture
// that cannot be read or decoded prints "texture load fail" and reports
// failure; nothing else here fails (GL errors are not queried).
// Called by main during start-up, with the GL context current.
#pragma once

#include <cstdint>

#include "render/gl.h"
#include "rmdl/rmdl.h"

// Vertex attribute locations shared with the shader files.
constexpr GLuint attribPosition = 0;
constexpr GLuint attribNormal = 1;
constexpr GLuint attribTexCoord = 2;

struct GpuMesh {
    GLuint vertexArray;
    GLuint vertexBuffer;
    uint32_t vertexCount;
};

// Uploads the mesh's vertices and frees them (RMDL_Free_Mesh).
GpuMesh uploadMesh(Mesh* mesh);

constexpr char towerTexturePath[] = "./assets/textures/tower.png";

// Decodes the tower picture into a mipmapped RGB texture on the active unit.
// false after printing "texture load fail".
bool loadTowerTexture(GLuint* towerTexture);

struct ShadowMap {
    GLuint framebuffer;
    GLuint depthTexture;
};

// A shadowSize-squared depth-only target, sampled with hardware depth
// comparison and linear filtering (a sampler2DShadow in the shaders); leaves
// framebuffer 0 bound.
ShadowMap createShadowMap();
