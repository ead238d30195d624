// bird.cpp - aircraft flight rules.
#include "game/bird.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "game/tunables.h"

Bird::Bird() : height(0.0f), velocity(0.0f) {}  // engine is left for main to set

void Bird::tick(float dt)
{
    velocity = velocity + gravity * dt;
    height = height + velocity * dt;
}

float tiltStep(float tilt, float velocity)
{
    // At a constant velocity v the tilt settles at -9v, because t = 0.9t - 0.9v; from 0 at v = 10
    // it goes to -9, then -17.1, towards -90.
    return tiltKeep * tilt + tiltFromVelocity * -velocity;
}

glm::mat4 planeModelMatrix(float height, float tilt)
{
    const glm::vec3 tiltAxis(0.5f, 0.0f, 1.0f);
    glm::mat4 model = glm::mat4(1.0f);
    model = glm::translate(model, glm::vec3(0.0f, height, playPlaneZ));
    model = glm::rotate(model, glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
    // The last call acts on the vertices first, so this tilt turns the already scaled model about
    // its own axis, before the half turn and the move.
    model = glm::rotate(model, tilt / tiltPerRadian, tiltAxis);
    model = glm::scale(model, glm::vec3(planeScale));
    return model;
}

glm::mat3 normalMatrix(const glm::mat4& model)
{
    return glm::mat3(glm::transpose(glm::inverse(model)));
}
