#version 330 core
in vec3 worldNormal;
in vec4 lightSpacePos;
in float modelHeight;

uniform sampler2DShadow shadowMap;

out vec4 fragColor;

// Towards the sun: the shadow light stands at (50, 50, -35) looking at (0, -20, -50).
const vec3 toLight = normalize(vec3(50.0, 70.0, 15.0));
const vec3 sunColour = vec3(1.0, 0.93, 0.80);
const vec3 skyAmbient = vec3(0.42, 0.47, 0.55);

// Share of the point in shadow, 0..1. Each lookup compares against the four
// nearest texels in hardware and blends the results; four lookups half a
// texel apart soften the edge over 3 by 3 texels.
float shadowShare(vec3 n)
{
    vec3 p = lightSpacePos.xyz / lightSpacePos.w * 0.5 + 0.5;
    if (p.z > 1.0) return 0.0;
    // Beyond the light's map nothing casts a shadow.
    if (any(lessThan(p.xy, vec2(0.0))) || any(greaterThan(p.xy, vec2(1.0)))) return 0.0;
    float bias = max(0.004 * (1.0 - dot(n, toLight)), 0.0008);
    vec2 texel = 1.0 / vec2(textureSize(shadowMap, 0));
    float lit = 0.0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            lit += texture(shadowMap, vec3(p.xy + (vec2(x, y) - 0.5) * texel, p.z - bias));
    return 1.0 - lit / 4.0;
}

void main()
{
    vec3 n = normalize(worldNormal);
    // Red fuselage, cream fin tip and canopy band by model height.
    vec3 base = modelHeight > 3.0 ? vec3(0.93, 0.90, 0.82) : vec3(0.86, 0.20, 0.16);
    float diffuse = max(dot(n, toLight), 0.0);
    // A face turned from the sun is unlit anyway: no shadow lookups for it.
    float lit = diffuse > 0.0 ? diffuse * (1.0 - 0.85 * shadowShare(n)) : 0.0;
    vec3 colour = base * (skyAmbient + sunColour * lit);
    fragColor = vec4(colour, 1.0);
}
