#version 330 core
in float layer;

out vec4 fragColor;

const vec3 letterColour = vec3(1.0, 0.84, 0.18);
const vec3 outlineColour = vec3(0.12, 0.05, 0.04);

void main()
{
    fragColor = vec4(mix(outlineColour, letterColour, step(0.5, layer)), 1.0);
}
