#version 330 core
layout (location = 0) in vec3 aPos;
layout (location = 1) in vec3 aNormal;
layout (location = 2) in vec2 aTexCoord;

uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
uniform mat3 nrmModel;
uniform mat4 lightSpaceMat;

out vec3 worldNormal;
out vec4 lightSpacePos;
out vec2 texCoord;

void main()
{
    vec4 world = model * vec4(aPos, 1.0);
    worldNormal = nrmModel * aNormal;
    lightSpacePos = lightSpaceMat * world;
    texCoord = aTexCoord;
    gl_Position = projection * view * world;
}
