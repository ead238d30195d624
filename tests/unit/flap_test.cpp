// Bird::flap: the velocity it sets and the jump sound it starts, heard in
// the mix of a miniaudio engine that runs without a device; and playSound,
// which every sound request goes through.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <miniaudio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/sound.h"
#include "game/bird.h"

namespace {

constexpr ma_uint32 mixRate = 44100;
constexpr ma_uint32 block = 512;

class Flap : public ::testing::Test {
protected:
    ma_engine engine;

    void SetUp() override
    {
        ASSERT_EQ(chdir(SKYHOP_SOURCE_DIR), 0);  // the sound is found by its relative path
        ma_engine_config config = ma_engine_config_init();
        config.noDevice = MA_TRUE;
        config.channels = 1;
        config.sampleRate = mixRate;
        ASSERT_EQ(ma_engine_init(&config, &engine), MA_SUCCESS);
    }
    void TearDown() override { ma_engine_uninit(&engine); }

    // Reads a second of output, so whatever was playing has ended.
    void drain()
    {
        std::vector<float> out(mixRate);
        ma_engine_read_pcm_frames(&engine, out.data(), mixRate, nullptr);
    }

    // Energy of the engine's output, from the first audible block for half a
    // second (the sounds load on the engine's own threads, so wait for them).
    double heardEnergy()
    {
        std::vector<float> out(block);
        double energy = 0.0;
        ma_uint64 heardFrames = 0;
        for (int tries = 0; tries < 4000 && heardFrames < mixRate / 2; ++tries) {
            ma_uint64 got = 0;
            ma_engine_read_pcm_frames(&engine, out.data(), block, &got);
            double blockEnergy = 0.0;
            for (ma_uint64 i = 0; i < got; ++i) blockEnergy += double(out[i]) * out[i];
            if (heardFrames > 0 || blockEnergy > 0.0) {
                energy += blockEnergy;
                heardFrames += got;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return energy;
    }
};

TEST_F(Flap, SetsTheClimbVelocityWhateverItWasAndPlaysTheJump)
{
    for (float before : {-80.0f, 0.0f, 45.0f}) {
        Bird bird;
        bird.engine = &engine;
        bird.velocity = before;
        bird.flap();
        EXPECT_EQ(bird.velocity, 30.0f) << "from " << before;
    }
    EXPECT_GT(heardEnergy(), 1.0);
}

TEST_F(Flap, EveryFlapStartsItsOwnJumpSound)
{
    Bird bird;
    bird.engine = &engine;
    bird.flap();
    const double once = heardEnergy();
    drain();

    bird.flap();
    bird.flap();  // two presses in one event poll
    const double twice = heardEnergy();
    EXPECT_EQ(bird.velocity, 30.0f);
    EXPECT_GT(once, 1.0);
    EXPECT_GT(twice, 1.5 * once);  // two instances mixed, not one restarted
}

TEST_F(Flap, OnlyRegularSoundFilesAreHandedToTheEngine)
{
    char scratch[] = "/tmp/skyhop-sound-XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    const std::string fifo = std::string(scratch) + "/fifo.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // A FIFO would block the caller in open() until something wrote to it:
    // if it were handed on, this test would never end.
    const struct {
        std::string path;
        ma_result expected;
    } cases[] = {
        {"./assets/sounds/explosion.wav", MA_SUCCESS},
        {std::string(scratch) + "/missing.wav", MA_DOES_NOT_EXIST},
        {scratch, MA_INVALID_FILE},
        {fifo, MA_INVALID_FILE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(playSound(&engine, c.path.c_str()), c.expected) << c.path;
    }
    EXPECT_GT(heardEnergy(), 1.0);  // the one regular file was played

    unlink(fifo.c_str());
    rmdir(scratch);
}

}  // namespace
