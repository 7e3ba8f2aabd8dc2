// Elements: hits through locks, ice and boxes, the break-up, the black hole
// without victims, idle counting and the random icon; the pools.
#include "board_fixture.h"
#include "content/registry.h"

namespace {

// Single elements are driven by hand here, with hit and 25 ms ticks on the cells of a 3 x 3 level
// and no game around them. A hit answers whether it set off the element's destruction; locks, ice
// and boxes absorb it and answer false. The removal itself mostly happens in later ticks, which
// clear the cell and give the element back to its pool, so a test must watch the cell and not
// touch the element afterwards.
class ElementTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        writeFile("data/m.txt", mapText({"111", "1Z1", "111"}));
        writeFile("data/scripts/game/arcade.ini", "[1]\nmap=data/m.txt\n");
        // Closed before the level is built, so that it reads the script just written and not one
        // still open from earlier.
        iniCloseAll();
        level_.reset(new QuorLevel("data/scripts/game/arcade.ini", 1));
    }
    QuorLevel* lv() { return level_.get(); }
    std::unique_ptr<QuorLevel> level_;
};

TEST_F(ElementTest, DoubleLockTakesThreeHits)
{
    QuorFieldCell* cell = lv()->cellAt(1, 1);
    QuorFieldElementStd* e = put(lv(), 1, 1, 2);
    // The lock goes from Z to z to 0 with the first two hits, and the element stays idle and
    // unmarked; only the third hit reaches it.
    EXPECT_FALSE(e->hit(cell));
    EXPECT_EQ(cell->lock, 'z');
    EXPECT_EQ(cell->mark, 0);
    EXPECT_FALSE(e->hit(cell));
    EXPECT_EQ(cell->lock, '0');
    EXPECT_EQ(e->state, 'i');
    EXPECT_TRUE(e->hit(cell));
    EXPECT_EQ(e->state, 'f');
    EXPECT_EQ(e->anim, 'c');
    EXPECT_EQ(e->visible, 0);
    EXPECT_EQ(e->crack, 1);
}

TEST_F(ElementTest, FormedIceBreaksButFormingIceDoesNot)
{
    QuorFieldCell* cell = lv()->cellAt(0, 1);
    QuorFieldElementStd* e = put(lv(), 0, 1, 2);
    // The special changes at once while the ice is still growing, so 'i' alone does not mean
    // formed ice; anim 'f' tells the two apart.
    e->freeze();
    EXPECT_EQ(e->special, 'i');
    EXPECT_EQ(e->anim, 'f');
    // Still forming: a hit destroys it like an ordinary element.
    QuorFieldElementStd* f = put(lv(), 2, 1, 2);
    f->freeze();
    EXPECT_TRUE(f->hit(lv()->cellAt(2, 1)));
    sounds.clear();
    // Ends when the forming animation does; the limit of 300 ticks keeps a stuck one from hanging
    // the test.
    for (int i = 0; i < 300 && e->anim == 'f'; ++i)
        e->tick(cell, 25);
    EXPECT_EQ(e->iceAlpha, 255);
    EXPECT_TRUE(heard("obstacle_frozen_item"));
    // The formed ice takes the hit in the element's place: the ice is gone, the element remains
    // and is idle again.
    EXPECT_FALSE(e->hit(cell));
    EXPECT_EQ(e->special, '0');
    EXPECT_EQ(e->state, 'i');
    EXPECT_EQ(e->iceAlpha, 0);
}

TEST_F(ElementTest, BreakUpLeavesTheBoardAndReturnsToPool)
{
    QuorFieldCell* cell = lv()->cellAt(0, 0);
    QuorFieldElementStd* e = put(lv(), 0, 0, 1);
    EXPECT_EQ(g_elementPools.stdPool.active().count(), 1);
    ASSERT_TRUE(e->hit(cell));
    // The tick that ends the break-up also releases the element, so the loop must stop as soon as
    // the cell is empty.
    for (int i = 0; i < 100 && cell->element; ++i)
        e->tick(cell, 25);
    EXPECT_EQ(cell->element, nullptr);
    EXPECT_EQ(g_elementPools.stdPool.active().count(), 0);
    // The pool keeps released elements for reuse: none is active, and all sixteen wait in the free
    // list.
    EXPECT_EQ(g_elementPools.stdPool.freeList().count(), 16);
}

TEST_F(ElementTest, IdleTicksStopAtFreezeTimeAndPauseDuringAnimation)
{
    QuorFieldCell* cell = lv()->cellAt(0, 0);
    QuorFieldElementStd* e = put(lv(), 0, 0, 1);
    // 200 ticks are 5 s, well past the limit: the count stops at 2000 / 25 = 80.
    for (int i = 0; i < 200; ++i)
        e->tick(cell, 25);
    EXPECT_EQ(e->idleTicks, 80u);  // freezeTime 2 s
    EXPECT_TRUE(e->freezeDue());
    // Far below the limit, so a tick that still counted would show up as 4.
    e->idleTicks = 3;
    e->anim = 'f';
    e->iceAlpha = 0;
    e->tick(cell, 25);
    EXPECT_EQ(e->idleTicks, 3u);
}

TEST_F(ElementTest, BoxesOpenAfterTheirLayers)
{
    struct Case {
        char special;
        int hitsToOpen;
    } cases[] = {{'m', 2}, {'w', 1}};
    for (const Case& c : cases) {
        QuorFieldCell* cell = lv()->cellAt(0, 2);
        QuorFieldElementBox* box = g_elementPools.boxPool.acquire();
        box->reset();
        box->special = c.special;
        QuorFieldElementStd* inner = g_elementPools.stdPool.acquire();
        inner->reset();
        inner->kind = 4;
        inner->bonus = 'f';
        // The box holds the inner element until it opens and then puts it into the cell.
        box->inner = inner;
        cell->element = box;
        int hits = 0;
        // The hit only notes the damage; the tick after it changes the box or swaps in the inner
        // element. Five rounds bound a box that never opens.
        while (cell->element == box && hits < 5) {
            EXPECT_FALSE(box->hit(cell));
            box->tick(cell, 25);
            ++hits;
        }
        EXPECT_EQ(hits, c.hitsToOpen) << c.special;
        ASSERT_EQ(cell->element, inner);
        EXPECT_EQ(inner->kind, 4);
        EXPECT_EQ(inner->bonus, 'f');
        // The test never set a position, so the opening box must have given it the cell's.
        EXPECT_EQ(inner->x, cell->x);
        cell->element->release();
        cell->element = nullptr;
    }
    // Nothing here releases a box; each one returned to its pool when it opened.
    EXPECT_EQ(g_elementPools.boxPool.active().count(), 0);
}

TEST_F(ElementTest, BlackHoleWithoutVictimsLeavesOnFirstTick)
{
    QuorFieldCell* cell = lv()->cellAt(0, 0);
    QuorFieldElementBlackHole* h = g_elementPools.blackHolePool.acquire();
    h->reset();
    cell->element = h;
    h->tick(cell, 25);
    EXPECT_EQ(cell->element, h) << "not set off yet";
    // A set-off hole stays visible and in its cell until the next tick finds no victims.
    EXPECT_TRUE(h->hit(cell));
    EXPECT_EQ(h->visible, 1);
    h->tick(cell, 25);
    EXPECT_EQ(cell->element, nullptr);
    EXPECT_EQ(g_elementPools.blackHolePool.active().count(), 0);
}

TEST_F(ElementTest, BlackHolePullsVictimsAndBreaksThem)
{
    QuorFieldCell* hc = lv()->cellAt(0, 0);
    QuorFieldElementBlackHole* h = g_elementPools.blackHolePool.acquire();
    h->reset();
    // The hole is not placed by put, so it needs its position by hand: victims are drawn towards
    // it.
    h->x = hc->x;
    h->y = hc->y;
    hc->element = h;
    QuorFieldCell* vc = lv()->cellAt(2, 0);
    QuorFieldElementStd* v = put(lv(), 2, 0, 3);
    // Victims are named before the hit sets the hole off.
    h->swallow(vc);
    h->hit(hc);
    int steps = 0;
    while (h->victims.count() && steps < 100) {
        h->tick(hc, 25);
        ++steps;
    }
    // The pull takes several ticks. On arrival the victim leaves the list and starts its break-up
    // at the hole's place, and only a further tick removes the hole.
    EXPECT_GT(steps, 2);
    EXPECT_EQ(v->x, hc->x);
    EXPECT_EQ(v->anim, 'c');
    h->tick(hc, 25);
    EXPECT_EQ(hc->element, nullptr);
}

TEST_F(ElementTest, TrashLeavesAtOnce)
{
    QuorFieldCell* cell = lv()->cellAt(0, 0);
    QuorFieldElementTrash* t = g_elementPools.trashPool.acquire();
    t->reset();
    cell->element = t;
    // Unlike the other elements trash needs no tick: the hit itself empties the cell and returns
    // the element.
    EXPECT_TRUE(t->hit(cell));
    EXPECT_EQ(cell->element, nullptr);
    EXPECT_EQ(g_elementPools.trashPool.active().count(), 0);
}

TEST_F(ElementTest, AdventurePieceHitLeavesWithoutDestroying)
{
    QuorFieldCell* cell = lv()->cellAt(0, 0);
    QuorFieldElementStd* e = put(lv(), 0, 0, 1, 'a');
    // False means that nothing was destroyed, not that the element is still there; the cell is
    // already empty.
    EXPECT_FALSE(e->hit(cell));
    EXPECT_EQ(cell->element, nullptr);
}

// Animation lengths come from the sprites: the star for the break-up, the
// random icon for its loop.
TEST_F(ElementTest, AnimationsFollowTheirSpriteLengths)
{
    CSpriteExt star, icon;
    star.period = 100;
    icon.period = 80;
    spr_fx_star.sprite = &star;
    spr_bonus_random.sprite = &icon;
    QuorFieldCell* cell = lv()->cellAt(0, 0);
    QuorFieldElementStd* e = put(lv(), 0, 0, 1);
    ASSERT_TRUE(e->hit(cell));
    int ticks = 0;
    while (cell->element && ticks < 20) {
        e->tick(cell, 25);
        ++ticks;
    }
    // The time is held at 99, one below the star's length of 100, for one tick before the element
    // goes.
    EXPECT_EQ(ticks, 5) << "25, 50, 75, 99, then off the board";
    QuorFieldCell* rc = lv()->cellAt(1, 0);
    QuorFieldElementStdRandom* r = g_elementPools.randomPool.acquire();
    r->reset();
    rc->element = r;
    std::vector<int> times;
    for (int i = 0; i < 5; ++i) {
        r->tick(rc, 25);
        times.push_back(r->animTime);
    }
    // The fourth tick would reach 100, beyond 80, and sets the time to 0 instead of carrying the
    // rest over.
    EXPECT_EQ(times, (std::vector<int>{25, 50, 75, 0, 25})) << "restarts after passing the icon's length";
    EXPECT_EQ(r->idleTicks, 0u) << "the random tick counts no idle time";
    // Both sprites are locals, so the global pointers must not outlive this test.
    spr_fx_star.sprite = nullptr;
    spr_bonus_random.sprite = nullptr;
}

TEST_F(ElementTest, ResetsRestoreFreshState)
{
    QuorFieldElementStdRandom* r = g_elementPools.randomPool.acquire();
    // Spoils the fields by hand, as a used element coming back from its pool would have them.
    r->changing = 0;
    r->changeTicks = 9;
    r->anim = 'c';
    r->state = 'f';
    r->reset();
    EXPECT_EQ(r->changing, 1);
    EXPECT_EQ(r->changeTicks, 0u);
    EXPECT_EQ(r->anim, '0');
    EXPECT_EQ(r->state, 'i');
    QuorFieldElementBox* b = g_elementPools.boxPool.acquire();
    b->pending = 'w';
    b->visible = 0;
    b->reset();
    EXPECT_EQ(b->pending, '0');
    EXPECT_EQ(b->visible, 1);
    // Frees active and waiting elements alike, so r and b must not be used after this.
    g_elementPools.destroyAll();
    EXPECT_EQ(g_elementPools.activeCount(), 0u);
    EXPECT_EQ(g_elementPools.randomPool.freeList().count(), 0);
}

}  // namespace
