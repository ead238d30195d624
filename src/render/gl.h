// gl.h - the one include for OpenGL: the generated glad 2 loader for the
// 3.3 core profile. Included by the render code and main only.
#pragma once

#include <glad/gl.h>
