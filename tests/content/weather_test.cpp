// The season weathers: spawning, the shared generator, movement and that a
// step allocates nothing.
#include <gtest/gtest.h>

#include "common/alloc_count.h"
#include "content/weather.h"
#include "platform/clock.h"

namespace {

class WeatherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        timerUseVirtual(true);
        // Virtual time moves only when told to, so a test can compare the generator's state with
        // timerNow() exactly. TearDown goes back to the real clock for the tests that follow.
        timerAdvance(1234);
    }
    void TearDown() override { timerUseVirtual(false); }
};

TEST_F(WeatherTest, WinterSpawnsEveryFlakeAboveTheScreenThenReseeds)
{
    g_weather.rng.state = 125423;
    // The copy starts from the same state and has to draw in the same order as weatherStart: y, x,
    // then kind for each flake. One draw more, less or swapped shifts all the later values.
    QuorRandom copy{125423};
    weatherStart(SEASON_WINTER);
    for (const Snowflake& f : g_weather.snow) {
        int32_t y = copy.below(-1200);
        // A negative bound draws from -1199 to 0. Values above -100 are moved up by 600, so -50
        // becomes -650 and no flake starts right at the screen's edge.
        if (y > -100)
            y -= 600;
        EXPECT_EQ(f.y, y);
        EXPECT_EQ(f.x, copy.below(800));
        EXPECT_EQ(f.kind, copy.below(4));
        EXPECT_GE(f.y, -1199);
        EXPECT_LE(f.y, -100);
        EXPECT_EQ(f.dx, 1);
        EXPECT_EQ(f.hidden, 0);
    }
    EXPECT_EQ(g_weather.rng.state, static_cast<uint32_t>(timerNow()));
}

TEST_F(WeatherTest, FlakeMovesSidewaysOnlyEarlyInItsWait)
{
    weatherStart(SEASON_WINTER);
    Snowflake& f = g_weather.snow[0];
    f.x = 400;
    f.y = 100;
    f.dx = 1;
    // Ten steps of 25 ms use up this wait exactly. The flake falls one pixel in each of them, but
    // x changes only in the first four.
    f.timer = 250;
    for (int i = 0; i < 4; ++i)
        weatherStep(SEASON_WINTER, 25);
    EXPECT_EQ(f.x, 404);  // 100 ms sideways
    EXPECT_EQ(f.y, 104);
    for (int i = 0; i < 6; ++i)
        weatherStep(SEASON_WINTER, 25);
    EXPECT_EQ(f.x, 404);
    EXPECT_EQ(f.y, 110);
    EXPECT_EQ(f.timer, 0);
    weatherStep(SEASON_WINTER, 25);  // a new wait of 250..499 ms
    EXPECT_GE(f.timer, 250);
    EXPECT_LT(f.timer, 500);
}

TEST_F(WeatherTest, ParticlesLeavingTheScreenRespawnAbove)
{
    weatherStart(SEASON_WINTER);
    Snowflake& flake = g_weather.snow[3];
    // One pixel below a screen 600 high.
    flake.y = 601;
    weatherStep(SEASON_WINTER, 25);
    EXPECT_LE(flake.y, -100);

    weatherStart(SEASON_AUTUMN);
    WeatherFlyer& leaf = g_weather.leaves[2];
    leaf.x = -11.0f;
    weatherStep(SEASON_AUTUMN, 25);
    EXPECT_LE(leaf.y, -100.0f);
    EXPECT_GE(leaf.x, 0.0f);
    EXPECT_FLOAT_EQ(leaf.dy, 0.5f);
}

TEST_F(WeatherTest, ButterfliesComeInFromTheRight)
{
    weatherStart(SEASON_SUMMER);
    for (int round = 0; round < 50; ++round) {
        for (const WeatherFlyer& b : g_weather.butterflies) {
            // Kind 0 marks a butterfly that is not flying. It is parked left of the screen, so
            // only its x is checked, while the y range holds for all of them.
            if (b.kind == 0) {
                EXPECT_LE(b.x, -10.0f);  // respawned at its next step
            }
            EXPECT_GE(b.y, -10.0f);
            EXPECT_LE(b.y, 600.0f);
        }
        weatherStep(SEASON_SUMMER, 25);
    }
}

TEST_F(WeatherTest, OtherSeasonsDoNothing)
{
    weatherStart(SEASON_SPRING);
    // Spring gives the petals and the generator known values. The calls with seasons out of range
    // must then neither draw a number nor move a petal.
    uint32_t state = g_weather.rng.state;
    float x = g_weather.petals[0].x, y = g_weather.petals[0].y;
    weatherStart(-1);
    weatherStep(4, 25);
    weatherStep(SEASON_WINTER + 1, 25);
    EXPECT_EQ(g_weather.rng.state, state);
    EXPECT_EQ(g_weather.petals[0].x, x);
    EXPECT_EQ(g_weather.petals[0].y, y);
}

TEST_F(WeatherTest, StepsAllocateNothing)
{
    for (int season = SEASON_SPRING; season <= SEASON_WINTER; ++season) {
        weatherStart(season);
        // The window opens after weatherStart, so only the steps are counted: 2000 x 25 ms is 50
        // seconds of weather per season.
        AllocWindow window;
        for (int i = 0; i < 2000; ++i)
            weatherStep(season, 25);
        EXPECT_EQ(window.count(), 0) << "season " << season;
    }
}

}  // namespace
