// The time bar: counting down, the bar's heights and the freezes.
#include <gtest/gtest.h>

#include "content/registry.h"
#include "content/time_bar.h"
#include "test_sprites.h"

namespace {

class TimeBarTest : public ::testing::Test {
protected:
    // The sprite's height of 100 is the full length of the bar, so fillHeight and emptyHeight add
    // up to 100 in the checks below.
    void SetUp() override { sprites.set(spr_if_bar_empty, 20, 100); }
    TestSprites sprites;
    TimeBar bar;
};

TEST_F(TimeBarTest, AddTimeCountsStepsAndTheFullLength)
{
    EXPECT_EQ(bar.running, 1);
    // One unit of time is 40 steps, so 10 gives 400.
    bar.addTime(10);
    EXPECT_EQ(bar.stepsLeft, 400u);
    EXPECT_EQ(bar.maxSteps, 400u);
    bar.step();
    EXPECT_EQ(bar.stepsLeft, 399u);
    EXPECT_EQ(bar.fillHeight, 99);  // 100 x 399 / 400
    EXPECT_EQ(bar.emptyHeight, 1);
    // 399 + 200 = 599. The full length becomes the new remainder, not 400 + 200, so the bar is
    // full again after added time.
    bar.addTime(5);
    EXPECT_EQ(bar.stepsLeft, 599u);
    EXPECT_EQ(bar.maxSteps, 599u);
    for (int i = 0; i < 599; ++i)
        bar.step();
    EXPECT_EQ(bar.stepsLeft, 0u);
    EXPECT_EQ(bar.fillHeight, 0);
    EXPECT_EQ(bar.emptyHeight, 100);
    bar.step();  // stays at 0
    EXPECT_EQ(bar.stepsLeft, 0u);
}

TEST_F(TimeBarTest, WithoutTimeTheBarStaysEmpty)
{
    for (int i = 0; i < 10; ++i)
        bar.step();
    EXPECT_EQ(bar.maxSteps, 0u);
    EXPECT_EQ(bar.fillHeight, 0);
}

TEST_F(TimeBarTest, StoppedBarDoesNotMove)
{
    bar.addTime(1);
    bar.running = 0;
    // A freeze is still recorded on a stopped bar as 1 x 40 steps, but step() uses up neither it
    // nor the countdown.
    bar.freeze(1);
    bar.step();
    EXPECT_EQ(bar.stepsLeft, 40u);
    EXPECT_EQ(bar.freezeLeft, 40u);
}

// Steps until the countdown moves again.
int frozenSteps(TimeBar& bar)
{
    uint32_t left = bar.stepsLeft;
    int steps = 0;
    // The result includes the step that moves the countdown. The limit of 10000 ends the loop for
    // a bar that never moves.
    while (bar.stepsLeft == left && steps < 10000) {
        bar.step();
        ++steps;
    }
    return steps;
}

TEST_F(TimeBarTest, FreezesAddUp)
{
    bar.addTime(100);
    bar.freeze(5);
    EXPECT_EQ(frozenSteps(bar), 200);  // the countdown resumes in the 200th step
    bar.freeze(5);
    // The first freeze has run out, yet the second sets 400 steps and not 200.
    EXPECT_EQ(bar.freezeLeft, 400u);
    EXPECT_EQ(frozenSteps(bar), 400);

    // A second freeze during the first also lasts as long as both.
    TimeBar other;
    other.addTime(100);
    other.freeze(5);
    for (int i = 0; i < 50; ++i)
        other.step();
    other.freeze(5);
    // The 50 steps already spent are not taken off: 400, not 150 + 200 = 350.
    EXPECT_EQ(other.freezeLeft, 400u);
    EXPECT_EQ(frozenSteps(other), 400);
}

TEST_F(TimeBarTest, FrozenVeilFadesInThenThins)
{
    bar.addTime(100);
    bar.freeze(5);
    for (int i = 1; i <= 10; ++i) {
        bar.step();
        EXPECT_EQ(bar.frozenAlpha, 25 * i);
    }
    // An eleventh rise of 25 would reach 275, so alpha stops at 255 and the fade-in ends.
    bar.step();
    EXPECT_EQ(bar.frozenAlpha, 255);
    EXPECT_EQ(bar.frozenFadeIn, 0);
    bar.step();
    EXPECT_EQ(bar.frozenAlpha, 189u * 255 / 200);  // freezeLeft 189 of 200
}

}  // namespace
