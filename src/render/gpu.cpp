// gpu.cpp - making the game's GL objects.
#include "render/gpu.h"

#include <cstddef>
#include <cstdio>

#include <stb_image.h>

#include "game/tunables.h"

GpuMesh uploadMesh(Mesh* mesh)
{
    GpuMesh gpu;
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenVertexArrays(1, &gpu.vertexArray);

    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    const uint64_t byteSize = static_cast<uint64_t>(mesh->vertexCount) * sizeof(Vertex);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(byteSize), mesh->vertices, GL_STATIC_DRAW);
    gpu.vertexCount = mesh->vertexCount;
    RMDL_Free_Mesh(mesh);

    // The attribute declarations capture the buffer still bound above.
    constexpr GLint vec3Components = 3, vec2Components = 2;
    const GLsizei stride = sizeof(Vertex);
    glBindVertexArray(gpu.vertexArray);
    glVertexAttribPointer(attribPosition, vec3Components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(attribPosition);
    glVertexAttribPointer(attribNormal, vec3Components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(attribNormal);
    glVertexAttribPointer(attribTexCoord, vec2Components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, texCoord)));
    glEnableVertexAttribArray(attribTexCoord);
    return gpu;
}

bool loadTowerTexture(GLuint* towerTexture)
{
    // Asking for three channels makes grey, grey+alpha and RGBA pictures
    // arrive as the tightly packed RGB the upload below expects.
    constexpr int rgbChannels = 3;
    stbi_set_flip_vertically_on_load(1);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(towerTexturePath, &width, &height, &channels, rgbChannels);
    if (!pixels) {
        printf("texture load fail\n");
        return false;
    }

    glGenTextures(1, towerTexture);
    glBindTexture(GL_TEXTURE_2D, *towerTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
    stbi_image_free(pixels);
    return true;
}

ShadowMap createShadowMap()
{
    ShadowMap map;
    glGenFramebuffers(1, &map.framebuffer);
    glGenTextures(1, &map.depthTexture);
    glBindTexture(GL_TEXTURE_2D, map.depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, shadowDepthFormat, shadowSize, shadowSize, 0,
                 GL_DEPTH_COMPONENT, shadowDepthType, nullptr);
    // Lookups compare in hardware and blend the four nearest results: one
    // fetch gives a 2x2 filtered shadow test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
#ifdef GL_CLAMP_TO_BORDER
    const float borderDepth[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // outside the map: nothing casts
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, borderDepth);
#else
    // WebGL 2 has no border: the shaders treat lookups beyond the map as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#endif

    glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.depthTexture, 0);
    const GLenum noColour = GL_NONE;  // glDrawBuffers: the call both GL and WebGL 2 have
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return map;
}
