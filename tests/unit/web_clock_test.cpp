// The browser's game clock: the still frame, the hold, the speed and the
// cap, as a page's frames read it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/web_clock.h"

namespace {

// What happens on the page at a moment of the browser's clock.
enum class Page { Frame, Hold, GoOn, Speed };
struct Moment {
    double at;  // the browser's time, seconds
    Page what;
    double share = 1.0;  // Speed's
};

// Runs the moments as the browser's loop does (each frame: frameStarts,
// then the frame's reads, and its lastFrame kept as a float) and gives the
// game time each frame read; a frame while held reads nothing.
std::vector<double> frameTimes(const std::vector<Moment>& moments)
{
    WebClock clock;
    float lastFrame = static_cast<float>(stillFrameClock);
    std::vector<double> read;
    for (const Moment& m : moments) {
        switch (m.what) {
        case Page::Hold: holdClock(clock, m.at); break;
        case Page::GoOn: goOnClock(clock); break;
        case Page::Speed: setClockSpeed(clock, m.at, m.share); break;
        case Page::Frame:
            frameStarts(clock, m.at, lastFrame);
            if (clock.held) break;
            read.push_back(gameTime(clock, m.at));
            lastFrame = static_cast<float>(read.back());
            break;
        }
    }
    return read;
}

TEST(WebClock, FramesReadTheGameTimeTheyShould)
{
    using P = Page;
    struct Case {
        const char* name;
        std::vector<Moment> moments;
        std::vector<double> want;
    } cases[] = {
        {"the still frame's clock stands until the first frame after the first press, however late",
         {{3.7, P::Frame}, {9.0, P::GoOn}, {9.4, P::Frame}, {9.416, P::Frame}},
         {0.5, 0.516}},
        {"60 frames a second",
         {{1.0, P::GoOn}, {1.0, P::Frame}, {1.016, P::Frame}, {1.033, P::Frame}},
         {0.5, 0.516, 0.533}},
        {"long frames step 0.1 s at most, and the time lost is not made up",
         {{1.0, P::GoOn}, {1.0, P::Frame}, {1.3, P::Frame}, {1.6, P::Frame}, {1.616, P::Frame}},
         {0.5, 0.6, 0.7, 0.716}},
        {"a frame of exactly 0.1 s is not cut",
         {{1.0, P::GoOn}, {1.0, P::Frame}, {1.1, P::Frame}},
         {0.5, 0.6}},
        {"held, the time away is no game time; going on starts from the hold at the next frame",
         {{1.0, P::GoOn}, {1.0, P::Frame}, {1.016, P::Frame}, {1.02, P::Hold}, {1.03, P::Frame},
          {9.0, P::GoOn}, {9.5, P::Frame}, {9.516, P::Frame}},
         {0.5, 0.516, 0.52, 0.536}},
        {"held again before a frame came: still where the first hold stopped it",
         {{1.0, P::GoOn}, {1.0, P::Frame}, {1.05, P::Hold}, {2.0, P::GoOn}, {2.5, P::Hold}, {3.0, P::GoOn},
          {3.2, P::Frame}},
         {0.5, 0.55}},
        {"half speed from mid-flight, unbroken",
         {{1.0, P::GoOn}, {1.0, P::Frame}, {1.1, P::Frame}, {1.1, P::Speed, 0.5}, {1.2, P::Frame},
          {1.3, P::Frame}},
         {0.5, 0.6, 0.65, 0.7}},
        {"a speed chosen while held holds from going on",
         {{1.0, P::GoOn}, {1.0, P::Frame}, {1.05, P::Hold}, {2.0, P::Speed, 0.5}, {3.0, P::GoOn},
          {3.0, P::Frame}, {3.1, P::Frame}},
         {0.5, 0.55, 0.6}},
        {"the cap is game time: at half speed a 0.3 s frame steps 0.1 s, not 0.15",
         {{1.0, P::Speed, 0.5}, {1.0, P::GoOn}, {1.0, P::Frame}, {1.3, P::Frame}, {1.4, P::Frame}},
         {0.5, 0.6, 0.65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> read = frameTimes(c.moments);
        ASSERT_EQ(read.size(), c.want.size());
        for (size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(read[i], c.want[i], 1e-6) << "frame " << i;
    }
}

// Whatever the frames, no frame's deltaTime (its read less the last frame's
// lastFrame) is over the cap, and time never runs back.
TEST(WebClock, NoFrameStepsMoreThanTheCap)
{
    std::vector<Moment> moments{{0.0, Page::GoOn}};
    double at = 0.0;
    for (int i = 0; i < 2000; ++i) {
        at += (i % 7 == 3) ? 0.45 : (i % 5 == 0 ? 0.08 : 0.016);  // some long, some very long
        moments.push_back({at, i % 400 == 200 ? Page::Hold : (i % 400 == 210 ? Page::GoOn : Page::Frame)});
        if (i == 1000) moments.push_back({at, Page::Speed, 0.7});
    }
    const std::vector<double> read = frameTimes(moments);
    ASSERT_GT(read.size(), 1900u);
    for (size_t i = 1; i < read.size(); ++i) {
        const double step = read[i] - static_cast<float>(read[i - 1]);
        EXPECT_LE(step, maxFrameStep + 1e-6) << "frame " << i;
        EXPECT_GE(read[i], read[i - 1]) << "frame " << i;
    }
}

}  // namespace
