// The game's rules with the numbers they are built on.
#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "game/bird.h"
#include "game/camera.h"
#include "game/collision.h"
#include "game/extents.h"
#include "game/guide.h"
#include "game/towers.h"
#include "game/tunables.h"
#include "rules_run.h"

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

void expectMatNear(const glm::mat4& a, const glm::mat4& b, float tolerance)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], tolerance) << "column " << c << " row " << r;
}

// ---- Aircraft ---------------------------------------------------------------

TEST(Bird, TicksIntegrateVelocityFirst)
{
    struct Case {
        const char* name;
        float velocity, dt, wantVelocity, wantHeight;
    } cases[] = {
        {"0.5 s from rest", 0.0f, 0.5f, -32.5f, -16.25f},
        {"0.1 s after a flap", flapVelocity, 0.1f, 23.5f, 2.35f},
        {"no time passes", 12.0f, 0.0f, 12.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bird bird;
        EXPECT_EQ(bird.height, 0.0f);
        bird.velocity = c.velocity;
        bird.tick(c.dt);
        EXPECT_FLOAT_EQ(bird.velocity, c.wantVelocity);
        EXPECT_NEAR(bird.height, c.wantHeight, 1e-5f);
    }
}

TEST(Bird, TiltFollowsVelocityWithBothWeightsAtNineTenths)
{
    EXPECT_FLOAT_EQ(tiltStep(initialTilt, 0.0f), 0.09f);
    EXPECT_FLOAT_EQ(tiltStep(0.0f, 10.0f), -9.0f);  // climbing tilts it negative
    // A steady velocity v settles at -9 v.
    float tilt = initialTilt;
    for (int i = 0; i < 500; ++i) tilt = tiltStep(tilt, -2.0f);
    EXPECT_NEAR(tilt, 18.0f, 1e-3f);
}

// Rodrigues' rotation, written out, to check the model matrix against.
glm::mat4 rotation(float angle, glm::vec3 axis)
{
    axis = glm::normalize(axis);
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0);
    m[1] = glm::vec4(t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0);
    m[2] = glm::vec4(t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0);
    return m;
}

TEST(Bird, PlaneModelIsTranslateTurnTiltScale)
{
    const float heights[] = {0.0f, -12.5f, 30.0f};
    const float tilts[] = {initialTilt, 292.5f, -270.0f};
    for (float height : heights) {
        for (float tilt : tilts) {
            SCOPED_TRACE(testing::Message() << "height " << height << " tilt " << tilt);
            glm::mat4 t(1.0f);
            t[3] = glm::vec4(0, height, -50, 1);
            glm::mat4 s(1.0f);
            s[0][0] = s[1][1] = s[2][2] = 0.5f;
            const glm::mat4 want = t * rotation(glm::pi<float>(), {0, 1, 0}) *
                                   rotation(tilt / 768.0f, {0.5f, 0, 1}) * s;
            const glm::mat4 model = planeModelMatrix(height, tilt);
            expectMatNear(model, want, 1e-5f);
            // The normal matrix undoes the half scale: it maps unit normals to length 2.
            const glm::vec3 n = normalMatrix(model) * glm::vec3(0, 1, 0);
            EXPECT_NEAR(glm::length(n), 2.0f, 1e-5f);
        }
    }
}

TEST(Bird, NoseFacesTheOncomingTowers)
{
    // Model-space -x is the nose; the half turn sends it to world +x.
    const glm::vec4 nose = planeModelMatrix(0.0f, 0.0f) * glm::vec4(-10, 0, 0, 1);
    EXPECT_NEAR(nose.x, 5.0f, 1e-5f);
}

// ---- Towers -----------------------------------------------------------------

TEST(Towers, ColumnsScrollAndWrap)
{
    struct Case {
        float towerTime, column1X, column2X;
    } cases[] = {{0.0f, 50.0f, 0.0f}, {1.25f, 0.0f, 50.0f}, {2.5f, 50.0f, 0.0f}, {1.0f, 10.0f, -40.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.towerTime);
        const TowerLayout layout = towerLayout(0.0, 0.0, c.towerTime);
        EXPECT_NEAR(layout.column1X, c.column1X, 1e-4f);
        EXPECT_NEAR(layout.column2X, c.column2X, 1e-4f);
    }
}

TEST(Towers, ColumnXNeverReachesMinusFifty)
{
    // Walk the float values just below and above each wrap of both columns.
    const float wraps[] = {1.25f, 2.5f, 3.75f, 5.0f, 1000.0f};
    for (float wrap : wraps) {
        float t = wrap;
        for (int i = 0; i < 200; ++i) t = std::nextafter(t, 0.0f);
        for (int i = 0; i < 400; ++i, t = std::nextafter(t, 1e9f)) {
            const TowerLayout layout = towerLayout(0.0, 0.0, t);
            for (float x : {layout.column1X, layout.column2X}) {
                ASSERT_GT(x, -50.0f) << "towerTime " << t;
                ASSERT_LE(x, 50.0f) << "towerTime " << t;
            }
        }
    }
}

TEST(Towers, HeightsBobOnTheirOwnClockReads)
{
    const TowerLayout atZero = towerLayout(0.0, 0.0, 0.0f);
    EXPECT_FLOAT_EQ(atZero.column1Y, -35.0f);
    EXPECT_FLOAT_EQ(atZero.column2Y, -30.012525f);
    EXPECT_FLOAT_EQ(towerCentreY(atZero, 2), 40.0f);
    EXPECT_FLOAT_EQ(towerCentreY(atZero, 3), 44.987475f);
    // Each column reads its own clock value.
    const TowerLayout apart = towerLayout(glm::half_pi<double>(), -1.5, 0.0f);
    EXPECT_FLOAT_EQ(apart.column1Y, -30.0f);
    EXPECT_FLOAT_EQ(apart.column2Y, -35.0f);
}

TEST(Towers, MatricesPlaceScaleAndTurnTheUpperTowers)
{
    const TowerLayout layout{10.0f, -40.0f, -35.0f, -31.0f};
    const TowerMatrices m = towerMatrices(layout);
    const glm::vec3 centres[towerCount] = {{10, -35, -50}, {-40, -31, -50}, {10, 40, -50}, {-40, 44, -50}};
    for (int k = 0; k < towerCount; ++k) {
        SCOPED_TRACE(k);
        const glm::vec4 origin = m.towerModel[k] * glm::vec4(0, 0, 0, 1);
        EXPECT_NEAR(glm::distance(glm::vec3(origin), centres[k]), 0.0f, 1e-4f);
        // A model point one unit up and right lands 5 units away, upside down
        // and mirrored for the upper towers.
        const glm::vec4 p = m.towerModel[k] * glm::vec4(1, 1, 0, 1);
        const float flip = k >= 2 ? -1.0f : 1.0f;
        EXPECT_NEAR(p.x - origin.x, 5.0f * flip, 1e-4f);
        EXPECT_NEAR(p.y - origin.y, 5.0f * flip, 1e-4f);
        const glm::vec3 up = m.towerNrmModel[k] * glm::vec3(0, 1, 0);
        EXPECT_NEAR(up.y, 0.2f * flip, 1e-5f);
    }
}

// ---- Collision --------------------------------------------------------------

TEST(Boxes, IntersectionIsInclusiveAndNaNNeverTouches)
{
    BoundingBox unit{0, 1, 1, 0};
    struct Case {
        const char* name;
        BoundingBox other;
        bool overlaps;
    } cases[] = {
        {"inside", {0.25f, 0.75f, 0.75f, 0.25f}, true},
        {"shares the right edge", {1, 2, 1, 0}, true},
        {"shares the top edge", {0, 1, 2, 1}, true},
        {"touches a corner", {1, 2, 2, 1}, true},
        {"just right of it", {1.0001f, 2, 1, 0}, false},
        {"just above it", {0, 1, 2, 1.0001f}, false},
        {"NaN left", {nan, 1, 1, 0}, false},
        {"NaN top", {0, 1, nan, 0}, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AABBintersect(&unit, &c.other), c.overlaps);
        EXPECT_EQ(AABBintersect(&c.other, &unit), c.overlaps);
    }
}

TEST(Boxes, TranslateMovesAllFourSides)
{
    BoundingBox box = boxTemplates.planeBox;
    AABBtranslate(&box, glm::vec2(2.0f, -3.0f));
    EXPECT_FLOAT_EQ(box.left, -5.0f);
    EXPECT_FLOAT_EQ(box.right, 10.23909f);
    EXPECT_FLOAT_EQ(box.top, 2.506666f);
    EXPECT_FLOAT_EQ(box.bottom, -4.0f);
}

TEST(Boxes, NearBoxEnclosesTheHitBox)
{
    const BoxTemplates& t = boxTemplates;
    EXPECT_LT(t.nearBox.left, t.towerBox.left);
    EXPECT_GT(t.nearBox.right, t.towerBox.right);
    EXPECT_GT(t.nearBox.top, t.towerBox.top);
    EXPECT_LT(t.nearBox.bottom, t.towerBox.bottom);
}

// A course with one lower tower at x = 0 and everything else far away.
class Collision : public ::testing::Test {
protected:
    CollisionFlags flags{};
    bool playing = true;
    float shaking = 0.0f;
    // Column 1 at x 0, lower tower centre -35: hit box top at -8.40548.
    TowerLayout layout{0.0f, 50.0f, -35.0f, -35.0f};
    const float hitTop = -35.0f + 26.59452f;
    const float nearTop = -35.0f + 31.453972f;

    FrameEvents step(float height)
    {
        return collisionStep(boxTemplates, flags, height, layout, playing, shaking);
    }
};

TEST_F(Collision, FallingIntoATowerGivesTheCrashFirstThenTheNearMiss)
{
    const FrameEvents e = step(hitTop - 2.0f);  // aircraft box bottom is 1 below its centre
    ASSERT_EQ(e.count, 2);
    EXPECT_EQ(e.events[0].kind, EventKind::Crash);
    EXPECT_EQ(e.events[0].tower, 0);
    EXPECT_EQ(e.events[1].kind, EventKind::NearMiss);
    EXPECT_EQ(e.events[1].tower, 0);
    EXPECT_STREQ(eventSound(e.events[0]), "./assets/sounds/explosion.wav");
    EXPECT_FALSE(playing);
    EXPECT_EQ(shaking, 1.0f);
    EXPECT_TRUE(flags.inTower[0]);
    EXPECT_TRUE(flags.inNear[0]);
}

TEST_F(Collision, BottomOnTheTopEdgeCounts)
{
    const FrameEvents e = step(hitTop + 1.0f);
    ASSERT_GE(e.count, 1);
    EXPECT_EQ(e.events[0].kind, EventKind::Crash);
}

TEST_F(Collision, AnOverlapRaisesOnceAndReArmsAfterAFrameOutside)
{
    struct Frame {
        float height;
        int events;
    } frames[] = {
        {nearTop, 1},          // enters the near box
        {nearTop - 0.5f, 0},   // still inside: nothing new
        {nearTop + 5.0f, 0},   // out: the flag clears
        {nearTop, 1},          // in again: raised again
    };
    for (const Frame& f : frames) {
        const FrameEvents e = step(f.height + 1.0f);
        EXPECT_EQ(e.count, f.events) << "height " << f.height;
        if (e.count) {
            EXPECT_EQ(e.events[0].kind, EventKind::NearMiss);
        }
    }
    EXPECT_TRUE(playing);
    EXPECT_EQ(shaking, 0.0f);
}

TEST_F(Collision, AfterTheRoundEndsAReEntryCrashesAgain)
{
    step(hitTop - 2.0f);
    shaking = 0.3f;
    step(100.0f);  // climbs out of everything
    const FrameEvents again = step(hitTop - 2.0f);
    ASSERT_EQ(again.count, 2);
    EXPECT_EQ(again.events[0].kind, EventKind::Crash);
    EXPECT_EQ(shaking, 1.0f);
    EXPECT_FALSE(playing);
}

TEST_F(Collision, EveryTowerRaisesInTowerOrderAndTower2HasANearBox)
{
    // All four towers at x 0; a tall aircraft box would be needed to touch
    // upper and lower at once, so test each tower by height.
    layout = TowerLayout{0.0f, 0.0f, -35.0f, -35.0f};
    const FrameEvents low = step(hitTop - 2.0f);
    ASSERT_EQ(low.count, 4);
    const int wantTowers[] = {0, 0, 1, 1};
    const EventKind wantKinds[] = {EventKind::Crash, EventKind::NearMiss, EventKind::Crash, EventKind::NearMiss};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(low.events[i].tower, wantTowers[i]);
        EXPECT_EQ(low.events[i].kind, wantKinds[i]);
    }
    const float upperBottom = -35.0f + upperTowerRise - 26.59452f;
    const FrameEvents high = step(upperBottom - 5.506666f);
    ASSERT_EQ(high.count, 4);
    EXPECT_EQ(high.events[0].tower, 2);
    EXPECT_EQ(high.events[2].tower, 3);
}

TEST_F(Collision, AboveAndBelowEverythingNothingHappens)
{
    for (float h : {200.0f, -200.0f, nan}) {
        EXPECT_EQ(step(h).count, 0) << h;
    }
    EXPECT_TRUE(playing);
}

// ---- A round ------------------------------------------------------------------

// A round by the rules' step from the browser's start (the clock at half a
// second), in frames of the given lengths taken in turn, with a flap at its
// start and then, if pressEvery is above 0, one every pressEvery seconds
// (presses between two frames reach the next as one flap, as GLFW delivers
// them). The first crash's tower and when it came, in seconds of the round.
struct RoundEnd {
    int crashTower = -1;
    double at = 0.0;
};

RoundEnd playRound(std::initializer_list<double> frames, double pressEvery, double limit)
{
    RulesRun run;
    double nextPress = pressEvery;
    RoundEnd end;
    for (size_t frame = 0; run.world.playing && run.sinceStart() < limit; ++frame) {
        const StepResult step = run.frame(frames.begin()[frame % frames.size()]);
        for (int i = 0; i < step.events.count; ++i) {
            if (step.events.events[i].kind == EventKind::Crash && end.crashTower < 0) {
                end = {step.events.events[i].tower, run.sinceStart()};
            }
        }
        if (pressEvery > 0.0 && run.sinceStart() >= nextPress) {
            run.press();
            while (nextPress <= run.sinceStart()) nextPress += pressEvery;
        }
    }
    return end;
}

// One flap at the first frame of a start whose first frame comes at 0.5 s
// (a desktop start's, and the browser's still frame), then nothing, at a
// steady pace: the aircraft climbs, falls, and meets the lower tower of
// column 1 about a second after the flap, at any pace a player's device
// keeps (the page's frames step at most 0.1 s). The browser tests expect
// this round after one press.
TEST(Round, OneFlapFromAStartAtHalfASecondEndsOnColumn1AboutASecondLater)
{
    for (double pace : {1.0 / 60.0, 1.0 / 30.0, 0.1}) {
        SCOPED_TRACE(pace);
        const RoundEnd end = playRound({pace}, 0.0, 3.0);
        EXPECT_EQ(end.crashTower, 0);
        EXPECT_GE(end.at, 0.95);
        EXPECT_LE(end.at, 1.0 + 1e-9);
    }
}

// The tests' certain crash: a press every tenth of a second climbs into
// column 1's upper tower (53 units tall, passing for 0.6 s) early in its
// pass, or, where long frames slow the climb, into column 2's. No frame
// rate a browser gives on a busy machine steps past both.
TEST(Round, APressEveryTenthOfASecondAlwaysEndsTheRoundInAnUpperTower)
{
    constexpr int column1Upper = 2, column2Upper = 3;
    struct Case {
        const char* name;
        std::initializer_list<double> frames;
        int tower;
    } cases[] = {
        {"60 frames a second", {1.0 / 60.0}, column1Upper},
        {"a tenth of a second a frame", {0.1}, column1Upper},
        {"a fifth of a second a frame", {0.2}, column1Upper},
        {"uneven: frames seen beside two busy processes", {0.059, 0.031, 0.045, 0.017, 0.028, 0.404}, column2Upper},
        {"0.3 s frames climb too slowly for column 1", {0.3}, column2Upper},
        {"0.4 s frames", {0.4}, column2Upper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoundEnd end = playRound(c.frames, 0.1, 3.0);
        EXPECT_EQ(end.crashTower, c.tower);
        EXPECT_LE(end.at, 2.5);
    }
}

// ---- One step of the rules ----------------------------------------------------

// The stages in the game's order, through one crash: the collision sees the
// height this frame's tick gave, the camera shake set by the crash shows
// from the next frame on, decayed once, and the towers stop where the crash
// frame put them while they go on bobbing.
TEST(Step, ACrashFrameAndTheFrameAfterIt)
{
    // Column 1 passing the aircraft (tower clock 1.25: x 0) at mid-bob (bob
    // clock 0: centre -35, hit box top -8.40548); the aircraft's box bottom,
    // 1 below its centre, half a unit above that top and falling into it.
    const float hitTop = -35.0f + 26.59452f;
    for (const float strength : {fullShake, noShake}) {
        SCOPED_TRACE(strength);
        World world;
        world.bird.height = hitTop + 1.5f;
        float shaking = 0.0f;
        StepInput in;
        in.deltaTime = 0.2f;
        in.towerClock = 1.25;
        in.randZ = 199;
        in.randY = 250;
        in.randX = 0;
        in.shakeStrength = strength;
        const StepResult crash = stepWorld(world, shaking, in);

        EXPECT_FLOAT_EQ(world.bird.velocity, -13.0f);
        EXPECT_FLOAT_EQ(world.bird.height, hitTop + 1.5f - 2.6f);
        EXPECT_FLOAT_EQ(world.tilt, tiltStep(initialTilt, -13.0f));
        expectMatNear(crash.matrices.planeModel, planeModelMatrix(world.bird.height, world.tilt), 0.0f);
        ASSERT_EQ(crash.events.count, 2);
        EXPECT_EQ(crash.events.events[0].kind, EventKind::Crash);
        EXPECT_EQ(crash.events.events[1].kind, EventKind::NearMiss);
        EXPECT_EQ(crash.frameLine, 1u);  // the near box of column 1's lower tower
        EXPECT_TRUE(crash.roundEnded);
        EXPECT_FALSE(world.playing);
        EXPECT_EQ(shaking, 1.0f);
        expectMatNear(crash.matrices.view, glm::mat4(1.0f), 0.0f);  // the shake was 0 when the view was made
        EXPECT_NEAR(crash.layout.column1X, 0.0f, 1e-5f);
        EXPECT_EQ(crash.layout.column1Y, -35.0f);

        in.deltaTime = 0.25f;
        in.bobClock1 = in.bobClock2 = 1.0;
        in.towerClock = 2.0;
        const StepResult after = stepWorld(world, shaking, in);
        EXPECT_FALSE(after.roundEnded);  // still inside: no new crash either
        EXPECT_EQ(after.events.count, 0);
        EXPECT_EQ(shaking, 0.75f);
        const glm::vec3 offset = strength == fullShake ? glm::vec3(0.0f, 0.75f, 1.485f) : glm::vec3(0.0f);
        expectMatNear(after.matrices.view, glm::translate(glm::mat4(1.0f), offset), 1e-6f);
        EXPECT_EQ(after.layout.column1X, crash.layout.column1X);
        EXPECT_FLOAT_EQ(after.layout.column1Y, static_cast<float>(std::sin(1.0) * 5.0 - 35.0));
    }
}

// The round ends once: a second crash (the aircraft out of a tower and
// back in after the round) explodes and shakes again, but is no new end.
TEST(Step, TheRoundEndsAtTheFirstCrashOnly)
{
    RulesRun run;
    StepResult first{};
    while (run.world.playing && run.sinceStart() < 3.0) first = run.frame(1.0 / 60.0);  // the one-press round
    ASSERT_TRUE(first.roundEnded);
    const float inside = run.world.bird.height;
    run.world.bird.height = 200.0f;  // out of every box
    EXPECT_FALSE(run.frame(0.0).roundEnded);
    run.shaking = 0.5f;
    run.world.bird.height = inside;  // the stopped towers are where they were
    const StepResult again = run.frame(0.0);
    ASSERT_GE(again.events.count, 1);
    EXPECT_EQ(again.events.events[0].kind, EventKind::Crash);
    EXPECT_EQ(run.shaking, 1.0f);
    EXPECT_FALSE(again.roundEnded);
    EXPECT_FALSE(run.world.playing);
}

// ---- The columns flown through ---------------------------------------------------

// A player who flies by the audio guide's reading with no delay: a press
// whenever it asks for more than 2.5 units of climb, never two within
// 0.15 s. The rules' count of columns flown through, and how many columns
// the guide saw the aircraft pass (its next column changing), at the end.
struct GuidedFlight {
    int counted = 0;
    int guideSawPassed = 0;
    bool crashed = false;
};

GuidedFlight flyGuided(double frame, double seconds)
{
    RulesRun run;
    GuidedFlight flight;
    double lastPress = 0.0;
    int column = -1;
    while (run.sinceStart() < seconds) {
        const StepResult step = run.frame(frame);
        flight.counted = step.columnsPassed;
        if (!run.world.playing) {
            flight.crashed = true;
            break;
        }
        const Bird& bird = run.world.bird;
        const GuideReading reading = guideReading(boxTemplates, step.layout, bird.height, bird.velocity, 0.0f);
        if (column >= 0 && reading.column != column) ++flight.guideSawPassed;
        column = reading.column;
        if (reading.offset > 2.5f && run.sinceStart() - lastPress >= 0.15) {
            run.press();
            lastPress = run.sinceStart();
        }
    }
    return flight;
}

TEST(Count, AFlightThroughFiveGapsCountsFive)
{
    // A column every 1.25 s: the fifth is behind the aircraft 6.9 s in, at
    // 60 frames a second, at half speed (the page's frames then step half
    // as far), and at 30.
    for (const double frame : {1.0 / 60.0, 1.0 / 120.0, 1.0 / 30.0}) {
        SCOPED_TRACE(frame);
        const GuidedFlight flight = flyGuided(frame, 6.9);
        EXPECT_FALSE(flight.crashed);
        EXPECT_EQ(flight.counted, 5);
        EXPECT_EQ(flight.counted, flight.guideSawPassed);
    }
}

TEST(Count, ACrashInColumn1sTowersCountsNothing)
{
    RulesRun run;
    StepResult step{};
    while (run.world.playing) step = run.frame(1.0 / 60.0);  // the round of one press
    for (int i = 0; i < 180; ++i) step = run.frame(1.0 / 60.0);  // and on, fallen through the gap
    EXPECT_EQ(step.columnsPassed, 0);
}

// Past a column without a frame in its gap: under it, or stepped past it in
// one long frame (the desktop never cuts a frame short).
TEST(Count, PassingUnderOrSteppingPastAColumnCountsNothing)
{
    struct Case {
        const char* name;
        float height;
        std::vector<double> towerClocks;  // each frame's, the aircraft held at height
    } cases[] = {
        // Column 1 from 20 units ahead (clock 0.25) to 20 behind (1.25),
        // a frame every 1/60 s; the aircraft's box under the lower tower's.
        {"under the column", -80.0f, {}},
        // At the gap's middle, from wholly ahead (x 13.5) to wholly behind
        // (x -13.5) in one frame of 0.675 s.
        {"stepped past in one frame", 0.0f, {0.9125, 1.5875}},
    };
    for (double clock = 0.75; clock <= 1.75; clock += 1.0 / 60.0) cases[0].towerClocks.push_back(clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        float shaking = 0.0f;
        StepResult step{};
        for (const double clock : c.towerClocks) {
            world.bird.height = c.height;
            world.bird.velocity = 0.0f;
            StepInput in;
            in.bobClock1 = in.bobClock2 = 0.0;  // column 1 mid-bob: its gap's middle at 2.5
            in.towerClock = clock;
            step = stepWorld(world, shaking, in);
        }
        EXPECT_TRUE(world.playing);
        EXPECT_LT(step.layout.column1X, -12.0f);  // column 1 is behind
        EXPECT_EQ(step.columnsPassed, 0);
    }
}

// ---- Camera -----------------------------------------------------------------

TEST(Camera, ShakeDecaysByTheFrameTime)
{
    struct Case {
        const char* name;
        float shaking, dt, want;
    } cases[] = {
        {"a quarter second", 1.0f, 0.25f, 0.75f},
        {"a one-second frame ends it", 1.0f, 1.0f, 0.0f},
        {"a 1.5 s frame flips its sign", 0.8f, 1.5f, -0.4f},
        {"at rest it stays at rest", 0.0f, 0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(shakeDecay(c.shaking, c.dt), c.want);
    }
    EXPECT_TRUE(std::isnan(shakeDecay(nan, 0.1f)));
}

TEST(Camera, ShakeVectorTakesZThenYThenX)
{
    const glm::vec3 v = shakeVector(199, 250, 0);
    EXPECT_FLOAT_EQ(v.z, 1.98f);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
    EXPECT_FLOAT_EQ(v.x, 0.0f);
}

TEST(Camera, ViewIsTheShakeOffset)
{
    expectMatNear(shakeView(0.0f, shakeVector(99, 99, 99), fullShake), glm::mat4(1.0f), 0.0f);
    const glm::mat4 view = shakeView(0.5f, glm::vec3(1.98f, 1.0f, 0.0f), fullShake);
    const glm::vec4 p = view * glm::vec4(1, 2, -50, 1);
    EXPECT_FLOAT_EQ(p.x, 1.99f);
    EXPECT_FLOAT_EQ(p.y, 2.5f);
    EXPECT_FLOAT_EQ(p.z, -50.0f);
}

// Reduced motion (the browser's): whatever the intensity and the draws, the
// view stays put; the intensity still decays as before (shakeDecay).
TEST(Camera, NoShakeKeepsTheViewStill)
{
    for (const float shaking : {1.0f, 0.5f, -0.4f}) {
        SCOPED_TRACE(shaking);
        expectMatNear(shakeView(shaking, shakeVector(199, 250, 99), noShake), glm::mat4(1.0f), 0.0f);
    }
}

TEST(Camera, ProjectionShowsThePlayPlaneEdges)
{
    const glm::mat4 projection = cameraProjection();
    // The top edge of the view at the play plane: 50 tan 25 degrees.
    const float halfHeight = 50.0f * std::tan(glm::radians(25.0f));
    const glm::vec4 top = projection * glm::vec4(0, halfHeight, -50, 1);
    EXPECT_NEAR(top.y / top.w, 1.0f, 1e-5f);
    const glm::vec4 right = projection * glm::vec4(halfHeight * aspectRatio, 0, -50, 1);
    EXPECT_NEAR(right.x / right.w, 1.0f, 1e-5f);
    EXPECT_NEAR(halfHeight * aspectRatio, 41.45f, 0.01f);
}

TEST(Camera, LightLooksFromItsEyeAtItsTarget)
{
    const glm::mat4 light = lightSpaceMatrix();
    // The target lies on the light's axis: centre of the map.
    const glm::vec4 target = light * glm::vec4(0, -20, -50, 1);
    EXPECT_NEAR(target.x, 0.0f, 1e-5f);
    EXPECT_NEAR(target.y, 0.0f, 1e-5f);
    const float distance = glm::length(glm::vec3(50, 70, 15));
    EXPECT_NEAR(target.z, (2.0f * distance - 500.1f) / 499.9f, 1e-4f);
    // 22 units to the side of the axis is the edge of the box.
    const glm::vec3 axis = glm::normalize(glm::vec3(-50, -70, -15));
    const glm::vec3 side = glm::normalize(glm::cross(axis, glm::vec3(0, 1, 0)));
    const glm::vec4 edge = light * glm::vec4(glm::vec3(0, -20, -50) + side * 22.0f, 1);
    EXPECT_NEAR(std::fabs(edge.x), 1.0f, 1e-4f);
}

// ---- Extents line -----------------------------------------------------------

TEST(Extents, HalvesTheRangesThatStartAtZero)
{
    struct Case {
        const char* name;
        std::vector<glm::vec3> positions;
        ExtentsLine want;
    } cases[] = {
        {"no vertices", {}, {0, 0, 0, 0}},
        {"all x positive, all y negative", {{2, -4, 0}, {6, -2, 9}}, {0, -2, 0, 3}},
        {"spread", {{-4, 8, 0}, {10, -6, 0}, {nan, nan, 0}}, {4, -3, -2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vertex> vertices;
        for (const glm::vec3& p : c.positions) vertices.push_back(Vertex{p, {0, 0, 1}, {0, 0}});
        const Mesh mesh{static_cast<uint32_t>(vertices.size()), vertices.data()};
        const ExtentsLine e = aircraftExtents(mesh);
        EXPECT_EQ(e.halfMaxY, c.want.halfMaxY);
        EXPECT_EQ(e.halfMinY, c.want.halfMinY);
        EXPECT_EQ(e.halfMinX, c.want.halfMinX);
        EXPECT_EQ(e.halfMaxX, c.want.halfMaxX);
    }
}

}  // namespace
