// models.h - the game's three models, read from ./assets/models (RMDL) and
// put on the GPU, each freed as soon as it is there; the one way the game
// and skyhop-still load them.
//
// A model that cannot be read or is not RMDL fails the load after the
// reader's own message and "model read fail\n"; what was uploaded before
// stays (GL objects end with the context). Called once at start-up, with
// the GL context current.
#pragma once

#include "render/gpu.h"
#include "rmdl/rmdl.h"

struct Models {
    GpuMesh planeMesh;
    GpuMesh textMesh;
    GpuMesh towerMesh;
};

constexpr char planeModelPath[] = "./assets/models/plane.rmdl";
constexpr char textModelPath[] = "./assets/models/text.rmdl";
constexpr char towerModelPath[] = "./assets/models/tower-antennaless.rmdl";
constexpr char modelReadFailMessage[] = "model read fail\n";

// Reads and uploads the aircraft, the text and the tower, in that order.
// aircraftRead, if given, sees the aircraft's Mesh between its read and its
// upload (the game prints its extents line there). False after the message.
bool loadModels(Models* models, void (*aircraftRead)(const Mesh& mesh) = nullptr);
