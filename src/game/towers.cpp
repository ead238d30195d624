// towers.cpp - tower course rules.
#include "game/towers.h"

#include <cmath>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "game/bird.h"
#include "game/tunables.h"

// Turns clock readings into two column positions, from which the centre functions derive all four
// towers. Matrices, collision and counting share those centres, so drawn towers and boxes move
// together.
TowerLayout towerLayout(double bobClock1, double bobClock2, float towerTime)
{
    TowerLayout layout;
    layout.column1Y = static_cast<float>(std::sin(bobClock1) * bobAmplitude + bobCentre);
    layout.column2Y = static_cast<float>(std::sin(bobClock2 + column2BobPhase) * bobAmplitude + bobCentre);
    // x falls from 50 towards -50, then wraps. At towerTime 2 the scroll is 80: column 1 stands at
    // -30, and column 2, at 130 mod 100 = 30, stands at 20.
    layout.column1X = courseStart - glm::mod(towerTime * scrollSpeed, coursePeriod);
    layout.column2X = courseStart - glm::mod(towerTime * scrollSpeed + column2Lead, coursePeriod);
    return layout;
}

// Tower order: the two lower towers (column 1, column 2), then the two upper.
static bool isUpper(int k) { return k >= columnCount; }
static bool inColumn1(int k) { return k % columnCount == 0; }

float towerCentreX(const TowerLayout& layout, int k)
{
    return inColumn1(k) ? layout.column1X : layout.column2X;
}

float towerCentreY(const TowerLayout& layout, int k)
{
    const float lower = inColumn1(k) ? layout.column1Y : layout.column2Y;
    // Lower centres bob between -40 and -30, so upper ones stay between 35 and 45 and the gap
    // keeps its height.
    return isUpper(k) ? lower + upperTowerRise : lower;
}

TowerMatrices towerMatrices(const TowerLayout& layout)
{
    const float halfTurn = glm::radians(180.0f);
    TowerMatrices out;
    for (int k = 0; k < towerCount; ++k) {
        glm::mat4 model = glm::mat4(1.0f);
        model = glm::translate(model, glm::vec3(towerCentreX(layout, k), towerCentreY(layout, k), playPlaneZ));
        model = glm::scale(model, glm::vec3(towerScale));
        // Multiplied in last, so it acts on the model first: the tower turns about its own origin
        // and stays in place.
        if (isUpper(k)) model = glm::rotate(model, halfTurn, glm::vec3(0.0f, 0.0f, 1.0f));
        out.towerModel[k] = model;
        out.towerNrmModel[k] = normalMatrix(model);
    }
    return out;
}
