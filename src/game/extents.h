// extents.h - the aircraft extents line printed at start-up: half the
// model's largest y, smallest y, smallest x and largest x, each range
// starting at 0. Pure; also used by the model tool to show what the game
// will print. Cannot fail (an empty model gives four zeros).
#pragma once

#include "rmdl/rmdl.h"

constexpr char extentsLineFormat[] = "%f %f %f %f\n";

struct ExtentsLine {
    float halfMaxY, halfMinY, halfMinX, halfMaxX;  // in printing order
};

ExtentsLine aircraftExtents(const Mesh& mesh);
