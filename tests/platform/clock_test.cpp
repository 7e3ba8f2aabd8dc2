// The millisecond clock: the virtual clock that tests and headless runs step,
// and the real one's monotonic progress.
#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(Clock, VirtualClockIsSteppedByItsCaller)
{
    timerUseVirtual(true);
    EXPECT_TRUE(timerIsVirtual());
    EXPECT_FLOAT_EQ(timerNow(), 0.0f);
    timerAdvance(10.0);
    EXPECT_FLOAT_EQ(timerNow(), 10.0f);
    EXPECT_FLOAT_EQ(timerDelta(), 10.0f);
    EXPECT_FLOAT_EQ(timerDelta(), 0.0f);
    timerAdvance(2.5);
    timerSleep(1000);
    EXPECT_FLOAT_EQ(timerDelta(), 1002.5f);
    EXPECT_FLOAT_EQ(timerNow(), 1012.5f);
    // timerInit starts the count again; the clock stays virtual.
    timerInit();
    EXPECT_FLOAT_EQ(timerNow(), 0.0f);
    EXPECT_TRUE(timerIsVirtual());
    timerUseVirtual(false);
    EXPECT_FALSE(timerIsVirtual());
}

TEST(Clock, RealClockMovesForwardAcrossASleep)
{
    timerUseVirtual(false);
    timerInit();
    float before = timerNow();
    timerSleep(5);
    float after = timerNow();
    EXPECT_GE(after - before, 4.5f);
    float delta = timerDelta();
    EXPECT_GE(delta, after - 0.01f);
    EXPECT_GE(timerDelta(), 0.0f);
}
