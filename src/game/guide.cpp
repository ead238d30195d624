// guide.cpp - the audio guide's height.
#include "game/guide.h"

#include <glm/common.hpp>

#include "game/tunables.h"

namespace {

constexpr int lowerOf[2] = {0, 1};  // tower index of each column's lower tower
constexpr int upperOf[2] = {2, 3};

float columnX(const TowerLayout& layout, int column) { return towerCentreX(layout, lowerOf[column]); }

// The middle of a column's gap: midway between the lower tower's box top
// and the upper tower's box bottom.
float gapMiddle(const BoxTemplates& boxes, const TowerLayout& layout, int column)
{
    const float lowerTop = towerCentreY(layout, lowerOf[column]) + boxes.towerBox.top;
    const float upperBottom = towerCentreY(layout, upperOf[column]) + boxes.towerBox.bottom;
    return 0.5f * (lowerTop + upperBottom);
}

}  // namespace

GuideReading guideReading(const BoxTemplates& boxes, const TowerLayout& layout, float birdHeight,
                          float birdVelocity, float lead)
{
    const BoundingBox& plane = boxes.planeBox;
    const BoundingBox& tower = boxes.towerBox;
    // A column is passed once its towers' boxes are wholly behind the
    // aircraft's; of the two, the nearer one not yet passed is next. (One
    // of them always is: they stand half the course apart.)
    const float passedBelowX = plane.left - tower.right;
    const auto passed = [&](int column) { return columnX(layout, column) < passedBelowX; };
    int next = 0;
    if (passed(0) || (!passed(1) && columnX(layout, 1) < columnX(layout, 0))) next = 1;

    GuideReading out;
    out.column = next;
    out.ahead = columnX(layout, next) + tower.left - plane.right;
    const float nextGap = gapMiddle(boxes, layout, next);
    out.aim = nextGap;
    if (out.ahead < 0.0f) {
        // Passing it: leaning towards the gap after it (the other column's,
        // behind or wrapped round by now, bobbing on).
        const float passLength = (plane.right - plane.left) + (tower.right - tower.left);
        const float lean = glm::clamp(gapMiddle(boxes, layout, 1 - next) - nextGap, -guideLeanBelow, guideLeanAbove);
        out.aim += lean * glm::min(1.0f, -out.ahead / (guideLeanShare * passLength));
    }
    // The rise (or fall) the aircraft's flight has in store over lead.
    const float comingRise = birdVelocity * lead + 0.5f * gravity * lead * lead;
    out.height = out.aim - comingRise;
    out.offset = out.height - (birdHeight + 0.5f * (plane.top + plane.bottom));
    return out;
}
