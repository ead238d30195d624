// The scene's viewport: the same part of the window at any screen scale.
#include <gtest/gtest.h>

#include "render/passes.h"

namespace {

// Each row with a real window size expects 1280 by 720 times the framebuffer-to-window ratio,
// whatever the window's own size: 3200 / 1600 = 2 gives 2560 by 1440.
TEST(SceneViewport, KeepsTheWindowsPictureAtEveryScale)
{
    // The minimised row has no ratio to take (0 / 0), so it expects the scale 1 size.
    struct Case {
        const char* name;
        int windowWidth, windowHeight, framebufferWidth, framebufferHeight;
        int wantWidth, wantHeight;
    } cases[] = {
        {"scale 1", 1280, 720, 1280, 720, 1280, 720},
        {"scale 2: every window coordinate is two pixels", 1280, 720, 2560, 1440, 2560, 1440},
        {"scale 1.5", 1280, 720, 1920, 1080, 1920, 1080},
        {"resized at scale 1: the picture keeps its size", 1600, 900, 1600, 900, 1280, 720},
        {"resized at scale 2", 1600, 900, 3200, 1800, 2560, 1440},
        {"minimised: no size at all", 0, 0, 0, 0, 1280, 720},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the two checks below.
        SCOPED_TRACE(c.name);
        const Viewport v = sceneViewport(c.windowWidth, c.windowHeight, c.framebufferWidth, c.framebufferHeight);
        EXPECT_EQ(v.width, c.wantWidth);
        EXPECT_EQ(v.height, c.wantHeight);
    }
}

}  // namespace
