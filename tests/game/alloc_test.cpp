// No heap allocation in QuorGame::update once the pools have warmed up,
// counted by the test binaries' allocation counter (plain and sanitizer
// builds alike).
#include "board_fixture.h"
#include "common/alloc_count.h"
#include "content/registry.h"
#include "game/bot.h"

namespace {

// Keeps the counted allocations from being optimised away.
int* volatile g_sink = nullptr;

class AllocTest : public BoardTest {
protected:
    // Allocations made by `steps` updates after `warm` updates of warm-up,
    // with the reference player swapping whenever the board is quiet.
    long countUpdates(QuorGame& g, int warm, int steps)
    {
        QuorCursor cursor;
        g.cursor = &cursor;
        QuorBot bot(g, cursor, true);
        for (int i = 0; i < warm; ++i) {
            bot.act(uint32_t(i));
            g.update(25);
            timerAdvance(25);
        }
        AllocWindow window;
        for (int i = 0; i < steps; ++i) {
            bot.act(uint32_t(i));
            g.update(25);
            timerAdvance(25);
        }
        return window.count();
    }
};

TEST_F(AllocTest, CounterSeesAllocationsInsideItsWindowOnly)
{
    int* outside = new int(1);
    g_sink = outside;
    long inside = 0;
    {
        AllocWindow window;
        int* counted = new int(2);
        g_sink = counted;
        inside = window.count();
        delete counted;
    }
    AllocWindow after;
    int* later = new int(3);
    g_sink = later;
    delete outside;
    delete later;
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(after.count(), 1);
}

TEST_F(AllocTest, CascadingBoardAllocatesNothing)
{
    sndSetRecorder(nullptr);
    // Three kinds on a full 8 x 8 board cascade all the time.
    g_settings.field.num_screen_rows = 8;
    std::vector<std::string> map(9, std::string(8, '1'));
    writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ntime=600", map);
    uint32_t seed = 12;
    QuorGame g(ARCADE, 1, &seed);
    long n = countUpdates(g, 2000, 400);
    EXPECT_GT(g.destroyedCount, 100u);
    EXPECT_EQ(n, 0);
}

TEST_F(AllocTest, WinterLevelWithBonusesStormsAndEffectsAllocatesNothing)
{
    sndSetRecorder(nullptr);
    for (auto& b : g_profile.mode().bonusLevels)
        b = 2;
    for (auto& a : g_profile.mode().armour)
        a = 2;
    for (int b = 0; b < BONUS_COUNT; ++b) {
        g_settings.bonuses.probability[b] = 10;
        for (int l = 0; l < 3; ++l)
            g_settings.upgrade.bonusUpgrade[b][l] = 1;
    }
    g_settings.bonuses.generatorScore = 30;
    g_settings.bonuses.generatorTime = 5;
    g_settings.bonuses.x2EffectTime = 40;
    g_settings.bonuses.randomEffectTime = 1;
    g_settings.obstacles.radius = 1;
    g_settings.field.num_screen_rows = 8;
    std::vector<std::string> map(9, std::string(8, '1'));
    map[3] = "1y1T1W11";
    writeLevel(ARCADE, 1,
               "e1=red\ne2=green\ne3=blue\ne4=yellow\ntime=600\nseason=winter\n"
               "snowStormStart1=1\nsnowStormPlay1=20\nsnowStormStart2=30\nsnowStormPlay2=20\n"
               "snowStormStart3=60\nsnowStormPlay3=20",
               map);
    uint32_t seed = 21;
    QuorGame g(ARCADE, 1, &seed);
    long n = countUpdates(g, 2400, 400);
    EXPECT_GT(g.destroyedCount, 100u);
    EXPECT_GT(g.winterTicks, 2400u);
    EXPECT_EQ(g.stormSchedule.count(), 0) << "every storm has started";
    EXPECT_EQ(n, 0);
}

}  // namespace
