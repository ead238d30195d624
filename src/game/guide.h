// guide.h - the audio guide's height: where a player who cannot see should
// keep the aircraft's middle to pass column after column, and how far the
// aircraft is from it (the page turns that into the guide's pitch).
//
// Pure rules, from the same boxes that decide a crash. Nothing here fails.
// Called by the browser's frame loop after each frame; the desktop game
// has no guide.
//
// A listener flies by ear with the simplest rule there is: press when the
// tone says "climb". Such a flight bounces round the guide's height: a
// press rises about 6.9 units, and a listener reacts late, so it dips up
// to about 5 below the height and peaks up to about 5 above. The gap is
// 21.8 units and the aircraft 6.5 tall, so a listener centred on a gap
// passes it. But the next gap may stand up to ten units higher or lower,
// and a flight that only turns to it once the last tower is cleared meets
// it in full swing. So the guide looks ahead: while the aircraft passes a
// column it leans, over most of the pass, towards the next gap, as far as
// a bouncing listener stays inside the passing one; the moment that
// column is cleared it asks for the next gap's middle, so that the turn is
// made in the open, with about 0.64 s to settle before the next towers.
//
// And it looks ahead in time: a listener hears late and presses late, and
// a fall goes on meanwhile. So the tone says where the aircraft's present
// flight will have carried it a moment from now, against the aim: the
// guide's height is the aim less that coming rise or fall. Falling fast,
// the tone rises before the aircraft is below the aim, as a driver brakes
// before the bend; climbing, it stays low, so no second press overshoots.
// Simulated with the game's numbers, a listener hearing 20 to 100 ms late
// then flies column after column; without it, one 70 ms late rarely
// passes five.
#pragma once

#include "game/collision.h"
#include "game/towers.h"
#include "game/tunables.h"

struct GuideReading {
    float aim;     // world y in the next gap the guide steers the aircraft's middle to
    float height;  // where the middle should be now, for its flight to reach the aim lead seconds on
    float offset;  // height minus the aircraft's middle: the guide's d
    int column;    // 0 or 1: the column to pass next
    float ahead;   // x from the aircraft's nose to that column's near side; below 0 while passing it
};

// Where the guide asks the aircraft to be, for the aircraft at birdHeight
// flying at birdVelocity among the towers of layout, looking lead seconds
// of game time ahead.
GuideReading guideReading(const BoxTemplates& boxes, const TowerLayout& layout, float birdHeight,
                          float birdVelocity, float lead);
