#version 330 core
// The overlay text, fixed on screen: x is divided by the window's aspect so
// the letters keep their proportions; no matrix, so the camera shake never
// reaches it.
layout (location = 0) in vec3 aPos;
layout (location = 2) in vec2 aTexCoord;

uniform float aspect;

out float layer;

void main()
{
    layer = aTexCoord.y;  // 1 for the letters, 0 for their outline behind
    gl_Position = vec4(aPos.x / aspect, aPos.y, aPos.z, 1.0);
}
