/*
 * Checks the growing array, the object pool and the table of named pointers, mostly through exact
 * counts and capacities, so a change in growth policy shows up here as well as a wrong result. The
 * array tests compare contents as text, built by two small helpers. The pool tests rely on a
 * static count of living objects, which has to be back at 0 when a test ends because the tests
 * share it. The table tests follow slots that keep their index when a neighbour is removed.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/arr.h"
#include "foundation/counter_manager.h"
#include "foundation/pool.h"
#include "foundation/str.h"

namespace {

// Each item is followed by a comma, the last one too, so 0 and 1 give "0,1,".
std::string listOf(const CArr<int>& a)
{
    std::string out;
    for (int v : a)
        out += std::to_string(v) + ",";
    return out;
}

CArr<int> numbers(int n)
{
    CArr<int> a;
    for (int i = 0; i < n; ++i)
        a.add(i);
    return a;
}

TEST(CArrTest, EmptyAndGrowthBySteps)
{
    CArr<int> a;
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(a.find(3), kNoIndex);
    std::string grownAt;
    for (int i = 0; i < 50; ++i) {
        uint16_t cap = a.capacity();
        EXPECT_EQ(a.add(i), i);
        // Notes the index whose add changed the capacity and the new capacity. Room grows by 16
        // only when the array is full: at 0, 16, 32 and 48.
        if (a.capacity() != cap)
            grownAt += std::to_string(i) + ":" + std::to_string(a.capacity()) + " ";
    }
    EXPECT_EQ(grownAt, "0:16 16:32 32:48 48:64 ");
    EXPECT_EQ(a.find(37), 37);
    // clear() drops the items but keeps the memory for reuse; release() gives the memory back too.
    a.clear();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 64);
    a.release();
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.capacity(), 0);
}

TEST(CArrTest, InsertAndRemove)
{
    CArr<int> a = numbers(4);
    EXPECT_EQ(a.insert(1, 9), 1);
    EXPECT_EQ(listOf(a), "0,9,1,2,3,");
    // An index past the end appends: with five items, 40 lands at 5.
    EXPECT_EQ(a.insert(40, 7), 5);
    EXPECT_EQ(listOf(a), "0,9,1,2,3,7,");
    EXPECT_EQ(a.insert(0, 5), 0);
    EXPECT_EQ(listOf(a), "5,0,9,1,2,3,7,");

    // A count that runs too far is cut at the end, so {2, 10} removes items 2 and 3. A start at or
    // past the end removes the last item, as {4, 1} and {5, 1} show.
    struct Case {
        uint16_t start, n;
        const char* want;
    } cases[] = {{2, 10, "0,1,"}, {5, 1, "0,1,2,3,"}, {4, 1, "0,1,2,3,"}, {0, 1, "1,2,3,"}, {1, 2, "0,3,"}};
    for (const Case& c : cases) {
        CArr<int> b = numbers(4);
        b.remove(c.start, c.n);
        EXPECT_EQ(listOf(b), c.want) << c.start << "+" << c.n;
    }
}

TEST(CArrTest, InsertIntoFullArrayGrows)
{
    CArr<int> a = numbers(16);
    EXPECT_EQ(a.capacity(), 16);
    a.insert(3, 99);
    EXPECT_EQ(a.capacity(), 32);
    EXPECT_EQ(a.count(), 17);
    EXPECT_EQ(a[3], 99);
    EXPECT_EQ(a[16], 15);
}

TEST(CArrTest, AddingOwnItemWhileGrowing)
{
    CArr<CStr> a;
    for (int i = 0; i < 16; ++i)
        a.add(CStr("item"));
    // The argument refers into the array's own storage, which is replaced here as 16 items grow to
    // 32. The item must be copied before the old storage goes.
    a.add(a[0]);
    // There is room for this one, but the shift to the right moves the very item being inserted.
    a.insert(0, a[16]);
    ASSERT_EQ(a.count(), 18);
    EXPECT_STREQ(a[0].text(), "item");
    EXPECT_STREQ(a[17].text(), "item");
}

TEST(CArrTest, UniqueAddsOfPointers)
{
    int x = 0, y = 0, z = 0;
    CArr<int*> a;
    EXPECT_EQ(a.addUnique(&x), 0);
    EXPECT_EQ(a.addUnique(&y), 1);
    EXPECT_EQ(a.addUnique(&x), kNoIndex);
    EXPECT_EQ(a.count(), 2);
    CArr<int*> b;
    b.add(&y);
    b.add(&z);
    b.add(&z);
    // Only the first &z is new: &y is already in a, and the second &z repeats the one just added.
    EXPECT_EQ(a.addAll(b), 1);
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(a[2], &z);
}

TEST(CArrTest, Resize)
{
    CArr<int> a = numbers(5);
    // The last argument asks for the exact capacity, here 3. Without it the size is rounded up to
    // a multiple of 16, so 20 gives 32 and 10 gives 16.
    a.resize(3, true, false, true);
    EXPECT_EQ(a.capacity(), 3);
    EXPECT_EQ(listOf(a), "0,1,2,");
    a.resize(20, true, true, false);
    EXPECT_EQ(a.capacity(), 32);
    EXPECT_EQ(listOf(a), "0,1,2,");
    // Index 10 lies beyond the count of 3 but inside the capacity: the third argument zeroes the
    // unused room.
    EXPECT_EQ(a.data()[10], 0);
    a.resize(10, false, true, false);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 16);
    // Same size as the count: nothing rebuilt, but a non-keeping zero resize empties it.
    CArr<int> b = numbers(4);
    const int* before = b.data();
    b.resize(4, true, true, false);
    EXPECT_EQ(b.data(), before);
    EXPECT_EQ(b.count(), 4);
    b.resize(4, false, true, false);
    EXPECT_EQ(b.data(), before);
    EXPECT_EQ(b.count(), 0);
}

TEST(CArrTest, RecordsWithOwnedMembersCopyDeeply)
{
    // The name owns its text, so copying a record byte by byte would leave two records sharing one
    // buffer.
    struct Rec {
        CStr name;
        int v = 0;
    };
    CArr<Rec> a;
    for (int i = 0; i < 20; ++i) {
        Rec r;
        r.name.assign(i);
        r.v = i;
        a.add(r);
    }
    CArr<Rec> b(a);
    b[3].name.assign("changed");
    EXPECT_STREQ(a[3].name.text(), "3");
    b = a;
    EXPECT_STREQ(b[3].name.text(), "3");
    EXPECT_STREQ(b[19].name.text(), "19");
    a.resize(25, true, false, false);
    EXPECT_STREQ(a[19].name.text(), "19");
}

TEST(CArrTest, CountIsCappedAtTheSixteenBitLimit)
{
    CArr<uint8_t> a;
    for (int i = 0; i < 65535; ++i)
        ASSERT_EQ(a.add(uint8_t(i)), i);
    // A last full step from 65520 would reach 65536, which does not fit in 16 bits, so the
    // capacity ends at 65535. From there add and insert refuse and leave the array as it was.
    EXPECT_EQ(a.capacity(), 65535);
    EXPECT_EQ(a.add(1), kNoIndex);
    EXPECT_EQ(a.insert(0, 1), kNoIndex);
    EXPECT_EQ(a.count(), 65535);
    EXPECT_EQ(a[65534], uint8_t(65534));
}

struct Particle {
    static int live;
    int value = 0;
    Particle() { ++live; }
    ~Particle() { --live; }
};
int Particle::live = 0;

TEST(CPoolTest, BatchesRecyclingAndDestroy)
{
    {
        CPool<Particle> pool;
        Particle* first = pool.acquire();
        // The first acquire creates a batch of 16: one is handed out and 15 stay free.
        EXPECT_EQ(Particle::live, 16);
        EXPECT_EQ(pool.freeList().count(), 15);
        EXPECT_EQ(pool.active().count(), 1);
        // The batch is handed out from its last object backwards.
        Particle* next = pool.freeList().at(14);
        EXPECT_EQ(pool.acquire(), next);
        // The value survives release and acquire: a recycled object is not constructed again, so
        // callers get it in its old state.
        first->value = 77;
        pool.release(first);
        EXPECT_EQ(pool.active().count(), 1);
        EXPECT_EQ(pool.acquire(), first);
        EXPECT_EQ(first->value, 77);
        // An object the pool did not hand out is ignored on release, as is null. It still counts
        // as living.
        Particle stranger;
        pool.release(&stranger);
        pool.release(nullptr);
        EXPECT_EQ(pool.active().count(), 2);
        EXPECT_EQ(pool.freeList().count(), 14);
        // Only 14 are free, so the fifteenth acquire creates a second batch: 16 + 16 + the
        // stranger = 33.
        for (int i = 0; i < 15; ++i)
            pool.acquire();
        EXPECT_EQ(Particle::live, 33);
        pool.destroyAll();
        EXPECT_EQ(Particle::live, 1);
        EXPECT_EQ(pool.active().count(), 0);
    }
    EXPECT_EQ(Particle::live, 0);
}

TEST(CPoolTest, FirstAcquireReturnsTheSixteenthCreated)
{
    CPool<Particle> pool;
    Particle* p = pool.acquire();
    Particle* q = pool.acquire();
    pool.release(p);
    pool.release(q);
    // The free list is a stack: q was freed last, so it comes back first.
    EXPECT_EQ(pool.acquire(), q);
    EXPECT_EQ(pool.acquire(), p);
    pool.destroyAll();
    CPool<Particle> fresh;
    fresh.acquire();
    fresh.release(fresh.active().at(0));
    // All 16 are free again. The top of the stack is index 15, and the next acquire takes it.
    Particle* last = fresh.freeList().at(15);
    Particle* firstMade = fresh.freeList().at(0);
    EXPECT_EQ(fresh.acquire(), last);
    EXPECT_NE(last, firstMade);
}

TEST(CPoolTest, ReleaseKeepsOrderOfTheOthers)
{
    CPool<Particle> pool;
    Particle* a = pool.acquire();
    Particle* b = pool.acquire();
    Particle* c = pool.acquire();
    pool.release(b);
    ASSERT_EQ(pool.active().count(), 2);
    EXPECT_EQ(pool.active().at(0), a);
    EXPECT_EQ(pool.active().at(1), c);
}

struct Named {
    explicit Named(const char* n) : m_name(n) {}
    const char* name() const { return m_name.c_str(); }
    CStr m_name;
};

TEST(CounterManagerTest, StableIndicesAndSlotReuse)
{
    CBaseCounterManager<Named> table;
    EXPECT_EQ(table.capacity(), 200);
    Named* items[6];
    for (int i = 0; i < 6; ++i) {
        items[i] = new Named(("n" + std::to_string(i)).c_str());
        EXPECT_EQ(table.add(items[i]), i);
    }
    // remove() hands the pointer back without deleting it and leaves a hole, so later items keep
    // their index. The count stays 6 because it includes the hole, and removing the item again
    // finds nothing.
    EXPECT_EQ(table.remove(items[3]), items[3]);
    EXPECT_EQ(table.remove(items[3]), nullptr);
    EXPECT_EQ(table.count(), 6);
    EXPECT_EQ(table.at(3), nullptr);
    Named* fresh = new Named("fresh");
    // The hole is filled before the table is extended.
    EXPECT_EQ(table.add(fresh), 3);
    EXPECT_EQ(table.indexOf(items[5]), 5);
    // Names are compared without regard to case, and the lookup gets past slots that were emptied.
    EXPECT_EQ(table.findByName("FRESH"), fresh);
    EXPECT_EQ(table.findByName("n3"), nullptr);
    EXPECT_EQ(table.findByName("N4"), items[4]);
    EXPECT_EQ(table.at(-1), nullptr);
    EXPECT_EQ(table.at(6), nullptr);
    // The removed item belongs to the caller again.
    delete items[3];
}

TEST(CounterManagerTest, GrowsByHalfAndDestroysAll)
{
    CBaseCounterManager<Named> table(4);
    for (int i = 0; i < 5; ++i)
        table.add(new Named("x"));
    // Four slots grow by half: 4 + 2 = 6.
    EXPECT_EQ(table.capacity(), 6);
    EXPECT_EQ(table.count(), 5);
    // Deletes the items and drops the slots. The table stays usable: the next add allocates the
    // starting capacity of 4 again.
    table.destroyAll();
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.capacity(), 0);
    EXPECT_EQ(table.add(new Named("again")), 0);
    EXPECT_EQ(table.capacity(), 4);
}

}  // namespace
