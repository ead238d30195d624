#version 330 core
in vec3 worldNormal;
in vec4 lightSpacePos;
in vec2 texCoord;

uniform sampler2D tex;
uniform sampler2D shadowMap;

out vec4 fragColor;

// Towards the sun: the shadow light stands at (50, 50, -35) looking at (0, -20, -50).
const vec3 toLight = normalize(vec3(50.0, 70.0, 15.0));
const vec3 sunColour = vec3(1.0, 0.93, 0.80);
const vec3 skyAmbient = vec3(0.40, 0.45, 0.52);

// Share of the point in shadow, 0..1, averaged over 3 by 3 texels for soft edges.
float shadowShare(vec3 n)
{
    vec3 p = lightSpacePos.xyz / lightSpacePos.w * 0.5 + 0.5;
    if (p.z > 1.0) return 0.0;
    float bias = max(0.004 * (1.0 - dot(n, toLight)), 0.0008);
    vec2 texel = 1.0 / vec2(textureSize(shadowMap, 0));
    float shade = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            shade += (p.z - bias > texture(shadowMap, p.xy + vec2(x, y) * texel).r) ? 1.0 : 0.0;
    return shade / 9.0;
}

void main()
{
    vec3 n = normalize(worldNormal);
    vec3 base = texture(tex, texCoord).rgb;
    float diffuse = max(dot(n, toLight), 0.0);
    float lit = diffuse * (1.0 - 0.85 * shadowShare(n));
    fragColor = vec4(base * (skyAmbient + sunColour * lit), 1.0);
}
