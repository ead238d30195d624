// gl.h - the one include for OpenGL, and what differs between the desktop's
// OpenGL 3.3 core and the browser's WebGL 2. Included by the render code
// (and through gpu.h by whatever draws with it: main, the frame,
// skyhop-still and the bare loop), never by the rules.
//
// Desktop: the generated glad 2 loader for the 3.3 core profile.
// Browser: WebGL 2 through emscripten's OpenGL ES 3.0 header; its entry
// points need no loading, so the loader call always succeeds there.
#pragma once

#ifdef __EMSCRIPTEN__

#include <GLES3/gl3.h>

template <typename GetProcAddress>
int gladLoadGL(GetProcAddress) { return 1; }

// WebGL 2 takes only sized depth formats for a texture.
constexpr GLenum shadowDepthFormat = GL_DEPTH_COMPONENT24;
constexpr GLenum shadowDepthType = GL_UNSIGNED_INT;

#else

#include <glad/gl.h>

constexpr GLenum shadowDepthFormat = GL_DEPTH_COMPONENT;
constexpr GLenum shadowDepthType = GL_FLOAT;

#endif
