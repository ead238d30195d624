// count.cpp - counting the columns flown through.
#include "game/count.h"

// Follows each column's pass from frame to frame: an overlap in x opens it, a frame outside the
// gap spoils it, and the first frame without overlap settles it. playing is the value
// collisionStep left, so a crash this frame already stops the count.
bool countColumns(ColumnCount& count, const BoxTemplates& boxes, float birdHeight, const TowerLayout& layout,
                  bool playing)
{
    const BoundingBox& plane = boxes.planeBox;
    const BoundingBox& tower = boxes.towerBox;
    const float planeBottom = birdHeight + plane.bottom, planeTop = birdHeight + plane.top;
    bool counted = false;
    for (int c = 0; c < columnCount; ++c) {
        const int lower = c, upper = c + columnCount;  // tower order: the lower towers first
        const float x = towerCentreX(layout, lower);
        const bool overlaps = plane.left <= x + tower.right && plane.right >= x + tower.left;
        if (overlaps) {
            const bool inGap = planeBottom > towerCentreY(layout, lower) + tower.top &&
                               planeTop < towerCentreY(layout, upper) + tower.bottom;
            // The old mark holds only within a pass, so passing must be read here before it is set
            // below.
            count.spoiled[c] = (count.passing[c] && count.spoiled[c]) || !inGap;
            count.passing[c] = true;
            continue;
        }
        const bool behind = x + tower.right < plane.left;
        if (count.passing[c] && behind && !count.spoiled[c] && playing) {
            ++count.passed;
            counted = true;
        }
        count.passing[c] = false;
    }
    return counted;
}
