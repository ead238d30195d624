// count.h - the columns flown through this round: the count the page shows
// and says (the desktop game shows none).
//
// Pure rules, from the same boxes that decide a crash. A column counts in
// the frame in which its towers' boxes have wholly passed the aircraft's,
// when the aircraft's box was in the column's gap in every frame of the
// pass (every frame in which the two overlapped in x), while the round is
// in play. So passing over or under a column scores nothing, and neither
// does a long frame that steps the aircraft past one without a frame in its
// gap; the crash ends the count. Nothing here fails. Called by the rules'
// step after the collision.
#pragma once

#include "game/collision.h"
#include "game/towers.h"

struct ColumnCount {
    int passed = 0;  // columns flown through this round
    // Per column: the aircraft's box overlaps it in x now, and in some
    // frame of this pass it was not in the gap.
    bool passing[columnCount] = {false, false};
    bool spoiled[columnCount] = {false, false};
};

// One frame: true when a column was counted in it.
bool countColumns(ColumnCount& count, const BoxTemplates& boxes, float birdHeight, const TowerLayout& layout,
                  bool playing);
