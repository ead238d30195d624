// extents.cpp - one scan of the aircraft's positions in file order.
#include "game/extents.h"

constexpr float half = 0.5f;

ExtentsLine aircraftExtents(const Mesh& mesh)
{
    // A model lying wholly on one side of an axis keeps 0 as its other bound: x from 2 to 6 gives
    // halves 0 and 3.
    float maxX = 0.0f, minX = 0.0f, maxY = 0.0f, minY = 0.0f;
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const glm::vec3& p = mesh.vertices[i].position;
        if (p.x > maxX) maxX = p.x;
        if (p.x < minX) minX = p.x;
        if (p.y > maxY) maxY = p.y;
        if (p.y < minY) minY = p.y;
    }
    return ExtentsLine{maxY * half, minY * half, minX * half, maxX * half};
}
