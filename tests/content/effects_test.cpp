// The effect pools: their records, their steps and their end, and that a
// warm pool allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/alloc_count.h"
#include "content/effects.h"
#include "content/registry.h"
#include "content/settings.h"
#include "test_sprites.h"

namespace {

// The generator form written out independently of QuorRandom.
uint32_t lcg(uint32_t& state)
{
    // The product is formed in 64 bits and then cut to 32. The result is bits 16 to 30 of the new
    // state, so it lies in 0 .. 32767. From state 0 the next state is 2531011, which gives 38.
    state = static_cast<uint32_t>((uint64_t(state) * 214013u + 2531011u) & 0xFFFFFFFFu);
    return (state >> 16) & 0x7FFF;
}

TEST(QuorRandomTest, FollowsTheGeneratorForm)
{
    QuorRandom rng{125423};
    uint32_t state = 125423;
    for (int i = 0; i < 1000; ++i) {
        // Each seventh round takes a negative bound, the others run from 2 up to 1000.
        int32_t n = (i % 7 == 0) ? -50 : 1 + i;
        int64_t r = lcg(state);
        EXPECT_EQ(rng.below(n), static_cast<int32_t>(r * n / 32768));
        // Equal states after each call show that below() draws exactly one number, whatever the
        // bound.
        EXPECT_EQ(rng.state, state);
    }
    // Negative bounds truncate toward zero: -49 .. 0.
    QuorRandom low{0};
    for (int i = 0; i < 2000; ++i) {
        // The largest draw gives 32767 * -50 / 32768 = -49.998, which the integer division cuts to
        // -49, so -50 itself is not reached.
        int32_t v = low.below(-50);
        ASSERT_LE(v, 0);
        ASSERT_GE(v, -49);
    }
}

// Fixture with a cell of 40 by 30, so half a cell is 20 by 15 in the positions the tests expect.
// Sprite sizes and periods come from the TestSprites member, and a test that sets none works with
// a period of 0.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_settings = GameSettings{};
        g_settings.field.cell_xs = 40;
        g_settings.field.cell_ys = 30;
    }
    TestSprites sprites;
};

// The opacity climbs by 8 a step. Step 32 would make 256 and is held at 255. One step turns the
// direction without changing the opacity, then 32 steps bring it down to 0.
TEST_F(EffectsTest, ScoreTextFadesInAndOutOverSixtyFourSteps)
{
    FxScoreTexts pool;
    pool.start(10, 100, 300);
    ASSERT_EQ(pool.count(), 1);
    const FxScoreText& fx = pool.at(0);
    EXPECT_STREQ(fx.text.text(), "+300");
    EXPECT_EQ(fx.alpha, 0);
    for (int i = 1; i <= 32; ++i) {
        pool.step(25);
        EXPECT_EQ(fx.alpha, i < 32 ? 8 * i : 255) << "step " << i;
        EXPECT_FALSE(fx.fadingOut);
    }
    pool.step(25);  // the turn
    EXPECT_TRUE(fx.fadingOut);
    EXPECT_EQ(fx.alpha, 255);
    for (int i = 1; i <= 32; ++i) {
        pool.step(25);
        EXPECT_EQ(fx.alpha, i < 32 ? 255 - 8 * i : 0) << "fade-out step " << i;
    }
    // 32 steps in, 1 for the turn and 32 out make the 65 pixels.
    EXPECT_EQ(fx.y, 100 - 65);  // one pixel up per step
    ASSERT_EQ(pool.count(), 1);
    // The record outlives the step that brings it to opacity 0 and goes on the step after.
    pool.step(25);
    EXPECT_EQ(pool.count(), 0);
}

TEST_F(EffectsTest, ScoreTextShowsAllDigits)
{
    FxScoreTexts pool;
    // 0 and 65535 are the two ends of a 16-bit score, so the text needs room for the sign and five
    // digits.
    pool.start(0, 0, 0);
    pool.start(0, 0, 65535);
    EXPECT_STREQ(pool.at(0).text.text(), "+0");
    EXPECT_STREQ(pool.at(1).text.text(), "+65535");
}

TEST_F(EffectsTest, CellBreakDrawsItsValuesInOrder)
{
    FxCellBreaks pool;
    pool.rng.state = 99;
    // A second generator with the same seed foretells the draws. The checks below call it in the
    // order in which start() must draw: flip, spread, riseA, riseB, time. Swapping or adding a
    // draw shifts the values that follow.
    QuorRandom copy{99};
    pool.start(100, 200, 1);
    const FxCellBreak& fx = pool.at(0);
    EXPECT_EQ(fx.flip, copy.below(2));
    // below(5) gives 0 .. 4, so the spread is 3 or 4. In the same way riseA lies in -9 .. -7 and
    // riseB in -7 .. -5.
    EXPECT_EQ(fx.spread, std::max(3, copy.below(5)));
    EXPECT_EQ(fx.riseA, -std::max(7, copy.below(10)));
    EXPECT_EQ(fx.riseB, -std::max(5, copy.below(8)));
    EXPECT_EQ(fx.time, copy.below(-50));
    EXPECT_EQ(fx.alpha, 255);
    EXPECT_EQ(fx.isDouble, 1);
    EXPECT_EQ(fx.a.x, 100);
    // The pieces start on the quarters of the cell: b is half a width (20) to the right of a, c
    // half a height (15) below it, and d is moved both ways.
    EXPECT_EQ(fx.b.x, 120);
    EXPECT_EQ(fx.c.y, 215);
    EXPECT_EQ(fx.d.x, 120);
    EXPECT_EQ(fx.d.y, 215);
}

// The time starts between -49 and 0, grows by 25 a step, and the record goes on the first step
// that reaches the period. With period 333 and start -30, step 14 stands at 320 and step 15 at
// 345, which ends it.
TEST_F(EffectsTest, CellBreakLastsOneAnimationPeriod)
{
    // The periods 25 and 1 are no longer than a single step, 333 is no multiple of one.
    for (int32_t period : {500, 333, 25, 1}) {
        SCOPED_TRACE(period);
        TestSprites local;
        local.set(spr_fx_cell_single_pt1, 20, 15, period);
        FxCellBreaks pool;
        for (uint32_t seed = 1; seed < 40; ++seed) {
            pool.rng.state = seed;
            pool.start(0, 0, 0);
            int32_t time = pool.at(0).time;
            int steps = 0;
            uint8_t lastAlpha = 255;
            while (pool.count()) {
                const FxCellBreak& fx = pool.at(0);
                pool.step(25);
                time += 25;
                ++steps;
                // The record may be gone after the step, so its opacity is looked at only while
                // the pool still holds it.
                if (pool.count()) {
                    // The opacity only falls, and stays full before time 0.
                    EXPECT_LE(fx.alpha, lastAlpha);
                    if (time <= 0) {
                        EXPECT_EQ(fx.alpha, 255);
                    }
                    lastAlpha = fx.alpha;
                }
                ASSERT_LT(steps, 1000);
            }
            EXPECT_GE(time, period);
            // Together with the check before, this pins the end to the first step that reached the
            // period, neither one early nor one late.
            EXPECT_LT(time - 25, period);
        }
    }
}

TEST_F(EffectsTest, CellBreakWithoutAPeriodEndsWhenItsTimeReachesZero)
{
    FxCellBreaks pool;  // no sprite: period 0
    for (uint32_t seed = 1; seed < 60; ++seed) {
        pool.rng.state = seed;
        pool.start(0, 0, 0);
        int32_t time = pool.at(0).time;
        pool.step(25);
        // With period 0 a start of -25 .. 0 ends on the first step, while -49 .. -26 is still
        // below zero and lives on.
        EXPECT_EQ(pool.count() == 0, time + 25 >= 0) << "seed " << seed;
        // Removes a survivor, so that at(0) is the new record for the next seed.
        pool.clear();
    }
}

TEST_F(EffectsTest, CellBreakPiecesFlyApart)
{
    sprites.set(spr_fx_cell_single_pt1, 20, 15, 1000);
    FxCellBreaks pool;
    pool.rng.state = 5;
    pool.start(100, 100, 0);
    // A copy, not a reference, because the step changes the record in place.
    FxCellBreak before = pool.at(0);
    pool.step(25);
    const FxCellBreak& fx = pool.at(0);
    // The spread shrinks by one before the pieces move: 4 moves them by 3, and 3 by 2. The rises
    // also gain one first, so -9 moves a piece up by 8. The flip swaps the sides of c and d and
    // the rises of a and b.
    int s = std::max(1, before.spread - 1);
    EXPECT_EQ(fx.a.x, before.a.x - s);
    EXPECT_EQ(fx.b.x, before.b.x + s);
    EXPECT_EQ(fx.c.x, before.c.x + (before.flip ? -s : s));
    EXPECT_EQ(fx.d.x, before.d.x + (before.flip ? s : -s));
    int riseA = before.riseA + 1, riseB = before.riseB + 1;
    EXPECT_EQ(fx.a.y, before.a.y + (before.flip ? riseA : riseB));
    EXPECT_EQ(fx.b.y, before.b.y + (before.flip ? riseB : riseA));
}

TEST_F(EffectsTest, LightningFlashesHoldsAndFades)
{
    FxLightnings pool;
    pool.start(50, 60, 0, 0);
    // A reach of 0 is raised to 1, so the smallest lightning still covers a cell each way.
    EXPECT_EQ(pool.at(0).reachX, 1);
    EXPECT_EQ(pool.at(0).reachY, 1);
    // Up by 35 to 245, held at 255 for six steps, then down by 35 to 10. The next step would fall
    // below zero and removes the record instead.
    const uint8_t expected[] = {35, 70, 105, 140, 175, 210, 245, 255, 255, 255, 255, 255,
                                255, 220, 185, 150, 115, 80, 45, 10};
    for (uint8_t alpha : expected) {
        pool.step(25);
        ASSERT_EQ(pool.count(), 1);
        EXPECT_EQ(pool.at(0).alpha, alpha);
    }
    pool.step(25);
    EXPECT_EQ(pool.count(), 0);
}

TEST_F(EffectsTest, ExplosionRunsFireAndSmokeToTheirLastFrame)
{
    sprites.set(spr_fx_expl_fire, 64, 32, 100);
    sprites.set(spr_fx_smoke, 30, 50, 200);
    FxExplosions pool;
    pool.start(100, 100);
    const FxExplosion& fx = pool.at(0);
    // Both pictures are centred on the start point: the fire of 64 by 32 at 100 - 32 and 100 - 16,
    // the smoke of 30 by 50 at 100 - 15 and 100 - 25.
    EXPECT_EQ(fx.fire.x, 68);
    EXPECT_EQ(fx.fire.y, 84);
    EXPECT_EQ(fx.smoke.x, 85);
    EXPECT_EQ(fx.smoke.y, 75);
    for (int i = 0; i < 4; ++i)
        pool.step(25);
    // Four steps add up to 100, but the time stops at period - 1, which keeps the last frame
    // showing. Only the fifth step marks the fire done.
    EXPECT_EQ(fx.fireTime, 99);
    EXPECT_FALSE(fx.fireDone);
    pool.step(25);
    EXPECT_TRUE(fx.fireDone);
    for (int i = 0; i < 3; ++i)
        pool.step(25);
    EXPECT_EQ(fx.smokeTime, 199);
    ASSERT_EQ(pool.count(), 1);
    // The smoke stands at 199 after eight steps. The ninth ends it, and the record goes once both
    // parts are done.
    pool.step(25);
    EXPECT_EQ(pool.count(), 0);

    // Without pictures both parts end at once.
    TestSprites none;
    none.set(spr_fx_expl_fire, 0, 0, 0);
    none.set(spr_fx_smoke, 0, 0, 0);
    pool.start(0, 0);
    pool.step(25);
    EXPECT_EQ(pool.count(), 0);
}

TEST_F(EffectsTest, TrashSinksBelowTheScreen)
{
    sprites.set(spr_trash, 40, 40);
    FxTrashRemovals pool;
    pool.start(10, 500);
    int steps = 0;
    while (pool.count()) {
        pool.step(25);
        ++steps;
        // Bounds the loop, so a record that is not removed fails the test instead of hanging it.
        ASSERT_LT(steps, 100);
    }
    // Done once y > 20 * 5 + 600 = 700: 500 + 15 * 14 = 710.
    EXPECT_EQ(steps, 14);
}

// Counts the arrival calls and keeps the last piece number; -1 stands until the first call. It is
// declared outside the pool and handed over by address, so it has to live as long as the pool may
// call back.
struct Arrivals {
    int count = 0;
    int32_t piece = -1;
};
void onArrival(void* context, int32_t piece)
{
    auto* a = static_cast<Arrivals*>(context);
    ++a->count;
    a->piece = piece;
}

TEST_F(EffectsTest, PieceFlightArrivesOnceAtItsEnd)
{
    struct Case {
        FxPoint from, to, control;
    };
    const Case cases[] = {
        {{100, 300}, {650, 120}, {300, 600}},
        {{5, 5}, {5, 5}, {5, 5}},        // a flight of zero length
        {{0, 0}, {0, 0}, {400, 600}},    // out and back
    };
    for (const Case& c : cases) {
        FxPieceFlights pool;
        Arrivals arrivals;
        pool.setArrival(onArrival, &arrivals);
        pool.start(c.from, c.to, c.control, SpriteRef{}, 7);
        int steps = 0;
        while (pool.count()) {
            const FxPieceFlight& fx = pool.at(0);
            pool.step(25);
            // The zero-length flight is the reason for this check: a NaN t compares false with 1
            // and might leave the flight without an end.
            ASSERT_FALSE(std::isnan(fx.t));
            ASSERT_LT(++steps, 2000);
            EXPECT_LE(fx.t, 1.0f);
        }
        EXPECT_EQ(arrivals.count, 1);
        EXPECT_EQ(arrivals.piece, 7);
    }
    // The position follows the curve and reaches the end exactly.
    FxPieceFlights pool;
    pool.start({100, 300}, {650, 120}, {300, 600}, SpriteRef{}, 1);
    const FxPieceFlight& fx = pool.at(0);
    pool.step(25);
    EXPECT_FLOAT_EQ(fx.t, 0.001f);
    while (fx.t < 1.0f)
        pool.step(25);
    EXPECT_EQ(fx.current.x, 650);
    EXPECT_EQ(fx.current.y, 120);
}

// The first round lets the pools grow to 40 records each. The second repeats the same load, so any
// allocation inside the window comes from a pool that gave up or failed to reuse its storage.
TEST_F(EffectsTest, WarmPoolsAllocateNothing)
{
    sprites.set(spr_fx_cell_single_pt1, 20, 15, 300);
    sprites.set(spr_fx_expl_fire, 64, 64, 200);
    sprites.set(spr_fx_smoke, 64, 64, 300);
    sprites.set(spr_trash, 40, 40);
    QuorEffects fx;
    auto startAll = [&] {
        for (int i = 0; i < 40; ++i) {
            fx.scoreTexts.start(static_cast<int16_t>(i), 300, static_cast<uint16_t>(i * 1000));
            fx.cellBreaks.start(i, 200, i & 1);
            fx.trashRemovals.start(static_cast<int16_t>(i), 500);
            fx.lightnings.start(i, 100, 2, 3);
            fx.explosions.start(i, 100);
            fx.pieceFlights.start({i, 0}, {700, 100}, {400, 600}, SpriteRef{}, i);
        }
    };
    auto runOut = [&] {
        for (int i = 0; i < 2000 && (fx.scoreTexts.count() || fx.cellBreaks.count() ||
                                     fx.trashRemovals.count() || fx.lightnings.count() ||
                                     fx.explosions.count() || fx.pieceFlights.count());
             ++i) {
            fx.step(25);
            fx.pieceFlights.step(25);
        }
    };
    startAll();
    runOut();
    // Opened only after the first round, since the growth of the pools is allowed to allocate.
    AllocWindow window;
    startAll();
    runOut();
    EXPECT_EQ(window.count(), 0);
    // Shows that these pools really emptied, and that the round did not just stop at its limit of
    // 2000 steps.
    EXPECT_EQ(fx.scoreTexts.count() + fx.pieceFlights.count() + fx.explosions.count(), 0);
}

}  // namespace
