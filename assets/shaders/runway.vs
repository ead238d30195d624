#version 330 core
// Kept for a ground strip; no pass draws it yet.
layout (location = 0) in vec3 aPos;

uniform mat4 projection;

void main()
{
    gl_Position = projection * vec4(aPos, 1.0);
}
