// camera.cpp - projection, shake and the light's matrix.
#include "game/camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "game/tunables.h"

// Builds the projection and light matrices from the tunables alone, and each frame's view from a
// shake intensity that the caller keeps. stepWorld decays that intensity first, then hands it to
// shakeView with the frame's vector.
const glm::vec3 lightUp(0.0f, 1.0f, 0.0f);

glm::mat4 cameraProjection()
{
    return glm::perspective(glm::radians(fov), aspectRatio, nearPlane, farPlane);
}

float shakeDecay(float shaking, float deltaTime)
{
    // Each frame keeps the share 1 - dt: 1.0 becomes 0.98 after a 0.02 s frame.
    if (shaking != 0.0f) shaking = shaking * (1.0f - deltaTime);
    return shaking;
}

glm::vec3 shakeVector(int randZ, int randY, int randX)
{
    // The remainder is 0 to 99 for rand()'s non-negative draws, so 149 gives 49 / 50 = 0.98 and no
    // component is negative.
    return glm::vec3(static_cast<float>(randX % shakeRandRange) / shakeRandScale,
                     static_cast<float>(randY % shakeRandRange) / shakeRandScale,
                     static_cast<float>(randZ % shakeRandRange) / shakeRandScale);
}

glm::mat4 shakeView(float shaking, glm::vec3 randomVector, float strength)
{
    const glm::vec3 shakeOffset = randomVector * (shaking * strength);
    return glm::translate(glm::mat4(1.0f), shakeOffset);
}

glm::mat4 lightSpaceMatrix()
{
    const glm::mat4 lightView = glm::lookAt(glm::vec3(lightEyeX, lightEyeY, lightEyeZ),
                                            glm::vec3(lightTargetX, lightTargetY, lightTargetZ), lightUp);
    const glm::mat4 lightProjection = glm::ortho(-lightHalfExtent, lightHalfExtent,
                                                 -lightHalfExtent, lightHalfExtent,
                                                 lightNear, lightFar);
    // World points enter the light's view first, then its box.
    return lightProjection * lightView;
}
