// towers.h - the tower course: two columns that scroll on the tower clock,
// bob on the GLFW clock, and their four model and normal matrices.
//
// Pure rules: clock readings come in as numbers. Nothing here fails. Called
// by the rules step (step.h) once a frame after the camera update and before
// collision.
//
// Tower order everywhere (matrices, boxes, draws): column 1 lower, column 2
// lower, column 1 upper, column 2 upper.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "game/tunables.h"

constexpr int columnCount = 2;
constexpr int towerCount = 2 * columnCount;  // each column's lower and upper tower

struct TowerLayout {
    float column1X, column2X;  // x of both towers of a column
    float column1Y, column2Y;  // centre y of each column's lower tower
};

// Where the columns stand, from the two bob clock reads and the tower clock.
TowerLayout towerLayout(double bobClock1, double bobClock2, float towerTime);

// Centre (x, y) of tower k (0..3) in the play plane.
float towerCentreX(const TowerLayout& layout, int k);
float towerCentreY(const TowerLayout& layout, int k);

struct TowerMatrices {
    glm::mat4 towerModel[towerCount];
    glm::mat3 towerNrmModel[towerCount];
};

// T(centre) * S(5), and * Rz(pi) for the two upper towers.
TowerMatrices towerMatrices(const TowerLayout& layout);
