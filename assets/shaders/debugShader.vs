#version 330 core
// For looking at a mesh's normals by hand; no pass draws with it.
layout (location = 0) in vec3 aPos;
layout (location = 1) in vec3 aNormal;

out vec3 normal;

void main()
{
    normal = aNormal;
    gl_Position = vec4(aPos, 1.0);
}
