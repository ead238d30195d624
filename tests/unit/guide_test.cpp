// The audio guide's height, with the game's numbers, and a listener who
// flies by it.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/bird.h"
#include "game/collision.h"
#include "game/guide.h"
#include "game/towers.h"
#include "game/tunables.h"
#include "rules_run.h"

namespace {

constexpr float aircraftMiddle = 2.253333f;  // (5.506666 + -1) / 2 above its centre
constexpr float passingAt = 12.74188f;       // column x where its boxes meet the aircraft's
constexpr float passedAt = -11.50279f;       // and where they leave it
constexpr float tolerance = 1e-4f;

// Column 2 far behind (passed) unless given; gaps' middles are 37.5 above
// their lower tower's centre.
TowerLayout columns(float x1, float y1, float x2 = -40.0f, float y2 = -35.0f) { return {x1, x2, y1, y2}; }

TEST(Guide, AsksForTheNextGapsMiddleBeforeItsTowers)
{
    struct Case {
        const char* name;
        TowerLayout layout;
        float bird;
        int column;
        float height, offset, ahead;
    } cases[] = {
        {"column 1 coming, mid-bob", columns(30.0f, -35.0f), 0.0f, 0, 2.5f, 2.5f - aircraftMiddle, 17.25812f},
        {"bobbed up, aircraft above", columns(30.0f, -30.0f), 10.0f, 0, 7.5f, 7.5f - 10.0f - aircraftMiddle, 17.25812f},
        {"column 2 nearer", columns(45.0f, -35.0f, 20.0f, -38.0f), 0.0f, 1, -0.5f, -0.5f - aircraftMiddle, 7.25812f},
        {"column 1 passed: column 2, just wrapped", columns(passedAt - 0.01f, -35.0f, 38.49f, -31.0f), 0.0f, 1, 6.5f,
         6.5f - aircraftMiddle, 25.74812f},
        {"at the towers' edge, not leaning yet", columns(passingAt, -35.0f, -37.26f, -25.0f), 0.0f, 0, 2.5f,
         2.5f - aircraftMiddle, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuideReading reading = guideReading(boxTemplates, c.layout, c.bird, 0.0f, guideLead);
        EXPECT_EQ(reading.column, c.column);
        EXPECT_NEAR(reading.aim, c.height, tolerance);
        // At rest the aircraft still falls 0.117 over the lead: the guide
        // asks for that much more.
        EXPECT_NEAR(reading.height, c.height + 0.117f, tolerance);
        EXPECT_NEAR(reading.offset, c.offset + 0.117f, tolerance);
        EXPECT_NEAR(reading.ahead, c.ahead, tolerance);
    }
}

// The guide looks a listener's delay ahead: it asks for the aim less the
// rise or fall the flight has in store over the lead, so a fast fall
// sounds "climb" before the aircraft is below the aim.
TEST(Guide, AsksForTheAimLessTheComingRiseOrFall)
{
    struct Case {
        const char* name;
        float velocity, lead, height;
    } cases[] = {
        {"no lead", -30.0f, 0.0f, 2.5f},
        {"falling at 30, 60 ms ahead: 1.917 lower", -30.0f, 0.06f, 2.5f + 1.917f},
        {"just pressed, 60 ms ahead", flapVelocity, 0.06f, 2.5f - 1.683f},
        {"half speed: 30 ms of game time", -30.0f, 0.03f, 2.5f + 0.92925f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuideReading reading = guideReading(boxTemplates, columns(30.0f, -35.0f), 0.0f, c.velocity, c.lead);
        EXPECT_NEAR(reading.aim, 2.5f, tolerance);
        EXPECT_NEAR(reading.height, c.height, tolerance);
        EXPECT_NEAR(reading.offset, c.height - aircraftMiddle, tolerance);
    }
}

// While the aircraft passes a column the guide leans towards the next gap,
// by at most a unit, reached at 80 % of the pass (24.25 units long).
TEST(Guide, LeansTowardsTheGapAfterWhilePassing)
{
    constexpr float passLength = 24.24467f;
    struct Case {
        const char* name;
        float into;        // x units into the pass
        float nextGapY;    // the other column's lower tower centre
        float lean;        // above column 1's middle, 2.5
    } cases[] = {
        {"a quarter in, next gap 10 higher", 0.25f * passLength, -25.0f, 0.25f / 0.8f},
        {"80 % in, next gap 10 higher", 0.8f * passLength, -25.0f, 1.0f},
        {"all but through, next gap 10 lower", passLength - 0.01f, -45.0f, -1.0f},
        {"next gap half a unit higher", passLength - 0.01f, -34.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float x1 = passingAt - c.into;
        const GuideReading reading =
            guideReading(boxTemplates, columns(x1, -35.0f, x1 - 50.0f, c.nextGapY), 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(reading.column, 0);
        EXPECT_NEAR(reading.aim, 2.5f + c.lean, tolerance);
        EXPECT_NEAR(reading.ahead, -c.into, tolerance);
    }
}

// A player who only listens: hears the guide's d some time late, presses
// whenever it says climb by more than 2.5 units (a press rises about 6.9,
// so aiming a little low), never twice within 0.15 s. The round from the
// browser's start, its frames of the given lengths in turn. Columns passed
// before the crash or the time limit.
struct Flight {
    int columnsPassed = 0;
    double seconds = 0.0;
    bool crashed = false;
};

Flight listen(std::vector<double> frames, double lag, float lead, double limit)
{
    constexpr double pressAbove = 2.5, pressApart = 0.15;
    RulesRun run;
    double lastPress = 0.0;
    std::vector<std::pair<double, float>> heard;  // (when, d)
    int column = -1;
    Flight flight;
    for (size_t frame = 0; run.sinceStart() < limit; ++frame) {
        const StepResult step = run.frame(frames[frame % frames.size()]);
        if (!run.world.playing) {
            flight.crashed = true;
            break;
        }
        const Bird& bird = run.world.bird;
        const GuideReading reading = guideReading(boxTemplates, step.layout, bird.height, bird.velocity, lead);
        if (column >= 0 && reading.column != column) ++flight.columnsPassed;
        column = reading.column;
        const double now = run.sinceStart();
        heard.emplace_back(now, reading.offset);
        // What reaches the listener now left the game lag seconds ago.
        float d = 0.0f;
        for (auto it = heard.rbegin(); it != heard.rend(); ++it) {
            if (it->first <= now - lag) {
                d = it->second;
                break;
            }
        }
        if (d > pressAbove && now - lastPress >= pressApart) {
            run.press();
            lastPress = now;
        }
    }
    flight.seconds = run.sinceStart();
    return flight;
}

TEST(Guide, AListenerWhoPressesWhenItRisesPassesColumnAfterColumn)
{
    struct Case {
        const char* name;
        std::vector<double> frames;
        double lag;
        float speed;
    } cases[] = {
        {"60 frames a second, heard 20 ms late", {1.0 / 60.0}, 0.02, 1.0f},
        {"60 frames a second, heard 50 ms late", {1.0 / 60.0}, 0.05, 1.0f},
        {"60 frames a second, heard 100 ms late", {1.0 / 60.0}, 0.1, 1.0f},
        {"30 frames a second, heard 60 ms late", {1.0 / 30.0}, 0.06, 1.0f},
        {"uneven frames, heard 40 ms late", {0.012, 0.021, 0.016, 0.030, 0.014, 0.045}, 0.04, 1.0f},
        // Half speed: the same round, the listener's time counted half in
        // the game's, and the guide's lead with it.
        {"half speed, 60 frames a second, heard 20 ms late", {1.0 / 120.0}, 0.01, 0.5f},
        {"half speed, 60 frames a second, heard 100 ms late", {1.0 / 120.0}, 0.05, 0.5f},
    };
    // 20 s of game time, 16 columns. (Longer flights meet a rare hard turn:
    // 27 columns on, 34 s in, the listener heard 20 ms late crashes.)
    constexpr double flown = 20.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Flight flight = listen(c.frames, c.lag, guideLead * c.speed, flown);
        EXPECT_FALSE(flight.crashed) << "crashed after " << flight.seconds << " s, " << flight.columnsPassed << " columns";
        EXPECT_GE(flight.columnsPassed, 15);  // a column every 1.25 s
    }
}

}  // namespace
