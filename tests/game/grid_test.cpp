// Grid moves: falls, diagonal slides with the alternating toggle, spawn
// feeding, the line search, trial swaps, swap pairs and the shake.
#include <cmath>

#include "board_fixture.h"

namespace {

class GridTest : public BoardTest {
protected:
    QuorLevel* load(const std::vector<std::string>& map)
    {
        writeFile("data/m.txt", mapText(map));
        writeFile("data/scripts/game/arcade.ini", "[1]\nmap=data/m.txt\n");
        iniCloseAll();
        level_.reset(new QuorLevel("data/scripts/game/arcade.ini", 1));
        return level_.get();
    }
    // Cell (1, 1) of a 2 x 2 board set to shake out by 6 pixels and back.
    QuorFieldCell* shakingCell(uint16_t delay)
    {
        QuorFieldCell* c = load({"11", "11"})->cellAt(1, 1);
        c->fromX = int16_t(c->x + 6);
        c->fromY = int16_t(c->y + 6);
        c->toX = c->x;
        c->toY = c->y;
        c->shakeDelay = delay;
        c->shakeMode = 2;
        return c;
    }
    // Runs falling steps until nothing moves any more.
    void settle(QuorLevel* lv, int steps = 200)
    {
        for (int i = 0; i < steps; ++i)
            lv->stepFall();
    }
    std::unique_ptr<QuorLevel> level_;
};

TEST_F(GridTest, ElementFallsIntoEmptyCellsAndGlides)
{
    QuorLevel* lv = load({"1", "1", "1", "1"});
    QuorFieldElementStd* e = put(lv, 0, 1, 2);
    lv->stepFall();
    // Sent on at once, then glides 10 pixels per step.
    EXPECT_EQ(lv->cellAt(0, 1)->element, nullptr);
    EXPECT_EQ(lv->cellAt(0, 2)->element, e);
    EXPECT_EQ(lv->cellAt(0, 2)->speed, 10);
    // Visited again later in the same pass, where it only glides.
    EXPECT_EQ(e->y, lv->cellAt(0, 1)->y + 10);
    sounds.clear();
    lv->stepFall();
    EXPECT_EQ(e->y, lv->cellAt(0, 1)->y + 20);
    EXPECT_TRUE(heard("item_fall"));
    settle(lv);
    EXPECT_EQ(lv->cellAt(0, 3)->element, e);
    EXPECT_TRUE(lv->isAtRest(lv->cellAt(0, 3)));
}

TEST_F(GridTest, LockedCellsHoldTheirElements)
{
    QuorLevel* lv = load({"1", "y", "1"});
    QuorFieldElementStd* e = put(lv, 0, 1, 2);
    settle(lv);
    EXPECT_EQ(lv->cellAt(0, 1)->element, e);
    EXPECT_EQ(lv->cellAt(0, 2)->element, nullptr);
}

TEST_F(GridTest, SlidesAroundALockOnlyWhenNoElementStandsAboveTheTarget)
{
    // (0,2) is locked: the element above it can only slide to (1,2).
    const std::vector<std::string> map = {"11", "11", "y1", "11"};
    QuorLevel* lv = load(map);
    QuorFieldElementStd* e = put(lv, 0, 1, 1);
    put(lv, 0, 2, 2);
    QuorFieldElementStd* above = put(lv, 1, 1, 3);
    lv->stepFall();
    EXPECT_EQ(lv->cellAt(0, 1)->element, e) << "an element stands above the target in column 1";
    EXPECT_EQ(lv->cellAt(1, 2)->element, above);

    QuorLevel* free = load(map);
    QuorFieldElementStd* f = put(free, 0, 1, 1);
    put(free, 0, 2, 2);
    free->stepFall();
    EXPECT_EQ(free->cellAt(1, 2)->element, f);
    EXPECT_EQ(free->cellAt(0, 1)->element, nullptr);
}

TEST_F(GridTest, BothDiagonalsOpenAlternateRightLeftRight)
{
    QuorLevel* lv = load({"111", "111", "111", "111"});
    QuorFieldCell* src = lv->cellAt(1, 2);
    put(lv, 1, 3, 0);  // the floor under the source
    std::vector<int> sides;
    for (int i = 0; i < 3; ++i) {
        QuorFieldElementStd* e = put(lv, 1, 2, uint8_t(1 + i));
        lv->stepFall();
        ASSERT_EQ(src->element, nullptr);
        for (int side : {-1, +1}) {
            QuorFieldCell* t = lv->cellAt(uint16_t(1 + side), 3);
            if (t->element == e) {
                sides.push_back(side);
                t->element = nullptr;
            }
        }
        e->release();
    }
    EXPECT_EQ(sides, (std::vector<int>{+1, -1, +1}));
}

TEST_F(GridTest, SpawnFeedsNeighbourOnlyWhenOwnColumnIsSettled)
{
    QuorLevel* lv = load({"11", "11", "11"});
    lv->cellAt(1, 0)->type = '0';
    put(lv, 1, 2, 5);
    put(lv, 0, 1, 1);
    QuorFieldElementStd* moving = put(lv, 0, 2, 2);
    moving->y = int16_t(moving->y - 5);
    lv->cellAt(0, 2)->speed = 10;
    QuorFieldElementStd* s = put(lv, 0, 0, 4);
    lv->stepFall();
    EXPECT_EQ(lv->cellAt(0, 0)->element, s) << "the spawn column is not settled yet";
    lv->stepFall();
    EXPECT_EQ(lv->cellAt(1, 1)->element, s);
}

TEST_F(GridTest, FindLinesCounts)
{
    QuorLevel* lv = load({"11111", "11111", "11111"});
    put(lv, 0, 1, 1);
    put(lv, 1, 1, 1);
    put(lv, 2, 1, 1);
    put(lv, 3, 1, 2);
    EXPECT_EQ(lv->findLines(lv->cellAt(1, 1), 0).count(), 3);
    EXPECT_EQ(lv->findLines(lv->cellAt(3, 1), 0).count(), 0);
    // Two equal elements make no line of three.
    put(lv, 0, 2, 4);
    put(lv, 1, 2, 4);
    EXPECT_EQ(lv->findLines(lv->cellAt(0, 2), 0).count(), 0);
    // Count 2: one equal neighbour on one side only gives the pair...
    EXPECT_EQ(lv->findLines(lv->cellAt(0, 2), 2).count(), 2);
    // ...equal neighbours on both sides collect three cells and give nothing.
    EXPECT_EQ(lv->findLines(lv->cellAt(1, 1), 2).count(), 0);
}

TEST_F(GridTest, LockedCellJoinsALineButStartsNone)
{
    QuorLevel* lv = load({"111", "1y1", "111"});
    put(lv, 0, 1, 3);
    put(lv, 1, 1, 3);
    put(lv, 2, 1, 3);
    EXPECT_EQ(lv->findLines(lv->cellAt(0, 1), 0).count(), 3);
    EXPECT_EQ(lv->findLines(lv->cellAt(1, 1), 0).count(), 0);
    // Trash, boxes and pieces never match; frozen elements do.
    lv->cellAt(2, 1)->element->special = 't';
    EXPECT_EQ(lv->findLines(lv->cellAt(0, 1), 0).count(), 0);
    lv->cellAt(2, 1)->element->special = 'i';
    EXPECT_EQ(lv->findLines(lv->cellAt(0, 1), 0).count(), 3);
}

TEST_F(GridTest, TrialSwapLeavesEverythingAsBefore)
{
    QuorLevel* lv = load({"111", "111", "111"});
    put(lv, 0, 1, 1);
    put(lv, 1, 1, 1);
    QuorFieldElementStd* a = put(lv, 2, 1, 2);
    QuorFieldElementStd* b = put(lv, 2, 2, 1, 'i');
    lv->lines.add(lv->cellAt(0, 0));
    EXPECT_TRUE(lv->swapMakesLine(lv->cellAt(2, 1), lv->cellAt(2, 2)));
    EXPECT_EQ(lv->cellAt(2, 1)->element, a);
    EXPECT_EQ(lv->cellAt(2, 2)->element, b);
    EXPECT_EQ(a->kind, 2);
    EXPECT_EQ(b->kind, 1);
    EXPECT_EQ(a->special, '0');
    EXPECT_EQ(b->special, 'i');
    EXPECT_EQ(lv->lines.count(), 0);
    EXPECT_FALSE(lv->swapMakesLine(lv->cellAt(0, 2), lv->cellAt(1, 2)));
}

TEST_F(GridTest, SwapPairWithSwapBackReturnsOnceAndIsRemoved)
{
    QuorLevel* lv = load({"11", "11"});
    QuorFieldCell* ca = lv->cellAt(0, 1);
    QuorFieldCell* cb = lv->cellAt(1, 1);
    QuorFieldElementStd* a = put(lv, 0, 1, 1);
    QuorFieldElementStd* b = put(lv, 1, 1, 2);
    ASSERT_TRUE(lv->swapElements(ca, cb));
    ASSERT_TRUE(lv->addSwapPair(ca, cb, 1));
    EXPECT_TRUE(lv->isInSwapPair(ca));
    for (int i = 0; i < 4; ++i)
        lv->stepFall();
    EXPECT_EQ(ca->element, b) << "still gliding";
    lv->stepFall();
    // Arrived: swapped back once.
    EXPECT_EQ(ca->element, a);
    EXPECT_EQ(cb->element, b);
    EXPECT_EQ(lv->swapPairs.count(), 1);
    for (int i = 0; i < 8; ++i)
        lv->stepFall();
    EXPECT_EQ(lv->swapPairs.count(), 0);
    EXPECT_TRUE(lv->isAtRest(ca));
    EXPECT_EQ(a->x, ca->x);
    EXPECT_FALSE(lv->addSwapPair(ca, nullptr, 0));
}

TEST_F(GridTest, ShakeOutAndBackEndsWhereItBegan)
{
    QuorFieldCell* c = shakingCell(2);
    QuorLevel* lv = level_.get();
    int16_t x0 = c->x, y0 = c->y;
    bool moved = false;
    for (int i = 0; i < 40 && c->shakeMode; ++i) {
        lv->stepShake(c);
        moved = moved || c->x != x0;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(c->shakeMode, 0);
    EXPECT_EQ(c->x, x0);
    EXPECT_EQ(c->y, y0);
}

// A shaking cell keeps the board from being quiet: a bomb speed that is
// not positive (a damaged fx.ini) must still let the shake end.
TEST_F(GridTest, ShakeEndsWhereItBeganWhateverTheBombSpeed)
{
    for (float speed : {0.0f, -0.5f, std::nanf("")}) {
        g_settings.bomb.speed = speed;
        QuorFieldCell* c = shakingCell(0);
        int16_t x0 = c->x, y0 = c->y;
        for (int i = 0; i < 40 && c->shakeMode; ++i)
            level_->stepShake(c);
        EXPECT_EQ(c->shakeMode, 0) << speed;
        EXPECT_EQ(c->x, x0) << speed;
        EXPECT_EQ(c->y, y0) << speed;
    }
}

TEST_F(GridTest, RangesPastTheGridCountAsHoles)
{
    QuorLevel* lv = load({"1", "0"});
    uint16_t t, b;
    lv->columnRun(0, 1, &t, &b);
    EXPECT_EQ(t, 2);  // one past the grid
    EXPECT_FALSE(lv->anyElementBetween(0, 0, 5));
    EXPECT_FALSE(lv->columnSettled(0, 1, 3));
    EXPECT_TRUE(lv->columnSettled(0, 3, 2));
}

}  // namespace
