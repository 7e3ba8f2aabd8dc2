// No heap allocation in QuorGame::update once the pools have warmed up.
// The global allocation functions of this whole test binary are replaced;
// they count only while g_countAllocations is set. Under AddressSanitizer,
// which owns the allocator, nothing is replaced and the counts are skipped.
#include <atomic>
#include <cstdlib>
#include <new>

#include "board_fixture.h"
#include "content/registry.h"
#include "game/bot.h"

namespace {

std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};

[[maybe_unused]] void* countedAlloc(std::size_t n)
{
    if (g_countAllocations)
        ++g_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

}  // namespace

// GCC says __SANITIZE_ADDRESS__, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOR_ASAN 1
#endif
#endif

#ifndef QUOR_ASAN
void* operator new(std::size_t n)
{
    return countedAlloc(n);
}
void* operator new[](std::size_t n)
{
    return countedAlloc(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
// The nothrow forms too, so that nothing the library allocates meets another free.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return countedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return countedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
constexpr bool kCounting = true;
#else
constexpr bool kCounting = false;
#endif

namespace {

class AllocTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        if (!kCounting)
            GTEST_SKIP() << "the sanitizer owns the allocator";
    }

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
        g_allocations = 0;
        g_countAllocations = true;
        for (int i = 0; i < steps; ++i) {
            bot.act(uint32_t(i));
            g.update(25);
            timerAdvance(25);
        }
        g_countAllocations = false;
        return g_allocations;
    }
};

TEST_F(AllocTest, CounterSeesAllocationsInsideItsWindowOnly)
{
    g_allocations = 0;
    int* outside = new int(1);
    g_countAllocations = true;
    int* inside = new int(2);
    g_countAllocations = false;
    EXPECT_EQ(g_allocations, 1);
    delete outside;
    delete inside;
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
