// Our per-frame code allocates nothing once running: every allocation of
// this test program is counted (malloc and friends are interposed, and
// operator new goes through malloc), and thousands of frames of the rules'
// step, the one the game's frame runs, must add none.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "game/step.h"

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

// One frame as the game runs it, without the GL calls: the rules' step, its
// sound requests looked up, and the frame's console line.
struct Frames {
    World world;
    float shaking = 0.0f;
    unsigned sounds = 0;
    FILE* console = nullptr;

    void frame(int n)
    {
        StepInput in;
        in.deltaTime = 1.0f / 60.0f;
        in.bobClock1 = in.bobClock2 = in.towerClock = n * static_cast<double>(in.deltaTime);
        in.randZ = rand();
        in.randY = rand();
        in.randX = rand();
        const StepResult step = stepWorld(world, shaking, in);
        for (int i = 0; i < step.events.count; ++i) sounds += eventSound(step.events.events[i])[2] != 0;
        fprintf(console, "%u\n", step.frameLine);
        fflush(console);
        // Keep the results alive so nothing is optimised away.
        sounds += static_cast<unsigned>(step.matrices.view[3][0] + step.matrices.planeNrmModel[0][0] +
                                        step.matrices.towers.towerModel[3][3][3] > 1e30f);
        if (n % 40 == 0) world.bird.velocity = flapVelocity;  // flaps, so it flies among the towers
    }
};

TEST(FrameAllocations, SteadyStateFramesAllocateNothing)
{
    Frames frames;
    frames.console = fopen("/dev/null", "w");
    ASSERT_NE(frames.console, nullptr);
    for (int n = 0; n < 10; ++n) frames.frame(n);  // the console's buffer is made here

    const size_t before = allocations;
    for (int n = 10; n < 20000; ++n) frames.frame(n);
    const size_t during = allocations - before;
    fclose(frames.console);

    EXPECT_EQ(during, 0u);
    void* probe = malloc(1);  // the counter itself works
    free(probe);
    EXPECT_EQ(allocations, before + during + 1);
}

}  // namespace
