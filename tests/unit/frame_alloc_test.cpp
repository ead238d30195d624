// Our per-frame code allocates nothing once running: every allocation of
// this test program is counted (malloc and friends are interposed, and
// operator new goes through malloc), and thousands of frames of the game's
// rules, in main's order, must add none.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "game/bird.h"
#include "game/camera.h"
#include "game/collision.h"
#include "game/towers.h"
#include "game/tunables.h"

// ---- Counting allocations --------------------------------------------------
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

static size_t allocations = 0;

extern "C" void* malloc(size_t n)
{
    ++allocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size)
{
    ++allocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n)
{
    ++allocations;
    return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }

namespace {

// One frame of main's loop, without the GL calls.
struct World {
    Bird bird;
    float tilt = initialTilt;
    float shaking = 0.0f;
    float towerTime = 0.0f;
    bool playing = true;
    CollisionFlags flags{};
    unsigned sounds = 0;
    FILE* console = nullptr;

    void frame(int n)
    {
        const float deltaTime = 1.0f / 60.0f;
        const double clock = n * static_cast<double>(deltaTime);
        bird.tick(deltaTime);
        tilt = tiltStep(tilt, bird.velocity);
        shaking = shakeDecay(shaking, deltaTime);
        const glm::mat4 view = shakeView(shaking, shakeVector(rand(), rand(), rand()), fullShake);
        const glm::mat4 planeModel = planeModelMatrix(bird.height, tilt);
        const glm::mat3 planeNrmModel = normalMatrix(planeModel);
        if (playing) towerTime = static_cast<float>(clock);
        const TowerLayout layout = towerLayout(clock, clock, towerTime);
        const TowerMatrices towers = towerMatrices(layout);
        const FrameEvents events = collisionStep(boxTemplates, flags, bird.height, layout, playing, shaking);
        for (int i = 0; i < events.count; ++i) sounds += eventSound(events.events[i])[2] != 0;
        fprintf(console, "%u\n", static_cast<unsigned>(flags.inNear[0]));
        fflush(console);
        // Keep the results alive so nothing is optimised away.
        sounds += static_cast<unsigned>(view[3][0] + planeNrmModel[0][0] + towers.towerModel[3][3][3] > 1e30f);
        if (n % 40 == 0) bird.velocity = flapVelocity;  // flaps, so it flies among the towers
    }
};

TEST(FrameAllocations, SteadyStateFramesAllocateNothing)
{
    World world;
    world.console = fopen("/dev/null", "w");
    ASSERT_NE(world.console, nullptr);
    for (int n = 0; n < 10; ++n) world.frame(n);  // the console's buffer is made here

    const size_t before = allocations;
    for (int n = 10; n < 20000; ++n) world.frame(n);
    const size_t during = allocations - before;
    fclose(world.console);

    EXPECT_EQ(during, 0u);
    void* probe = malloc(1);  // the counter itself works
    free(probe);
    EXPECT_EQ(allocations, before + during + 1);
}

}  // namespace
