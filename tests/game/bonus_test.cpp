// Bonuses, obstacles and hero powers: lightning reaches, the earthquake,
// power, the black hole, ice, the random kind change, snow storms, boots,
// helmet and the hero items.
#include "board_fixture.h"

#include <cmath>
#include <sstream>
#include "content/registry.h"

namespace {

// Boards come from makePatterned: row 0 is the spawn row and stays empty, rows 1 to viewRows hold
// kind (c + 2r) % 5. A 5 x 4 board thus has 25 cells, of which the first five have no element.
// Kinds differ by 1 across and by 2 down, so no two neighbours match until a test changes one.
// Tests set levels and upgrade values before calling make, then drive single game steps by hand
// instead of running whole updates.
class BonusTest : public BoardTest {
protected:
    std::unique_ptr<QuorGame> make(int type, int cols, int viewRows, const std::string& extra = "")
    {
        return makePatterned(type, cols, viewRows, extra);
    }
    int count(const char* name) const
    {
        // Counts plays recorded since the list was last cleared, where heard() tells just whether
        // there was one; tests clear the list first when the exact number matters.
        int n = 0;
        for (const std::string& s : sounds)
            n += s == name;
        return n;
    }

    // The bonus bought at `level`, with one upgrade value at every level.
    static void own(QuorBonusIndex bonus, uint8_t level, uint8_t upgrade)
    {
        // The same value goes into the three slots, so the outcome does not hang on which slot the
        // level selects.
        for (int i = 0; i < 3; ++i)
            g_settings.upgrade.bonusUpgrade[bonus][i] = upgrade;
        g_profile.mode().bonusLevels[bonus] = level;
    }

    // The cell's element given the bonus and set off alone; the list it reached.
    static QuorCellList setOff(QuorGame& g, QuorFieldCell* cell, char bonus)
    {
        // Overwrites whatever bonus the element had. applyBonuses works on the list in place, so
        // the returned list starts with this cell and goes on with the cells the bonus added.
        cell->element->bonus = bonus;
        QuorCellList l = one(cell);
        g.applyBonuses(l);
        return l;
    }

    // The power bought at `level` and set off from the top left cell of a
    // 5 x 4 board on which the cell (c, r) is locked.
    std::unique_ptr<QuorGame> powerOnLockedBoard(uint8_t level, uint16_t c, uint16_t r)
    {
        // The order matters: the level is set before the game is made, and the lock is on the cell
        // before the power goes off, so that the power meets it.
        g_profile.mode().bonusLevels[BONUS_POWER] = level;
        auto g = make(ARCADE, 5, 4);
        g->level->cellAt(c, r)->lock = 'z';
        setOff(*g, g->level->cellAt(0, 1), 'p');
        return g;
    }

    // The cell's element replaced by one of the pool's kind carrying the bonus.
    template <class Pool>
    static auto* replace(QuorFieldCell* cell, Pool& pool, char bonus)
    {
        // The old element goes back to its pool before the cell's pointer is overwritten. The new
        // one takes over the position but not the kind, which stays as reset() leaves it; a caller
        // that depends on the kind sets it afterwards.
        cell->element->release();
        auto* e = pool.acquire();
        e->reset();
        e->bonus = bonus;
        e->x = cell->x;
        e->y = cell->y;
        cell->element = e;
        return e;
    }

    // A frozen element whose ice is ready to spread.
    static QuorFieldElementStd* readyToSpread(QuorFieldCell* cell)
    {
        // The cast holds for cells filled by put(), which places standard elements.
        auto* e = static_cast<QuorFieldElementStd*>(cell->element);
        e->special = 'i';
        e->iceAlpha = 255;
        e->idleTicks = 80;
        return e;
    }

    // Every cell of a 5 x 4 board shown and every element on it frozen.
    static void showAllFrozen(QuorLevel* lv)
    {
        // 25 is five columns times five rows, the spawn row included; its cells have no element,
        // hence the check.
        for (int i = 0; i < 25; ++i) {
            lv->cells[i].alpha = 255;
            if (lv->cells[i].element)
                lv->cells[i].element->special = 'i';
        }
    }
};

TEST_F(BonusTest, LightningReachesByLevel)
{
    // From the left edge the bolt can run only to the right: at level 1 with upgrade value 1 it
    // takes two cells, so the list holds three with the starting cell.
    own(BONUS_FLASH, 1, 1);
    auto g = make(ARCADE, 5, 4);
    QuorCellList l = setOff(*g, g->level->cellAt(0, 2), 'f');
    ASSERT_EQ(l.count(), 3);
    EXPECT_EQ(l[1], g->level->cellAt(1, 2));
    EXPECT_EQ(l[2], g->level->cellAt(2, 2));
    EXPECT_EQ(g->effects.lightnings.count(), 1);
    EXPECT_TRUE(heard("bonus_lightning"));

    // At level 3 the bolt takes the whole row and column. On 9 x 9 that is 8 + 8 = 16 cells
    // besides the starting one, less the frozen one at (4,1): 15 in the list. The spawn row is not
    // among them.
    g_profile.mode().bonusLevels[BONUS_FLASH] = 3;
    auto big = make(ARCADE, 9, 9);
    // A frozen element is not reached; a locked cell is.
    big->level->cellAt(4, 1)->element->special = 'i';
    big->level->cellAt(0, 5)->lock = 'z';
    QuorCellList m = setOff(*big, big->level->cellAt(4, 5), 'f');
    EXPECT_EQ(m.count(), 1 + 16 - 1);
}

TEST_F(BonusTest, TwoEarthquakesInOneLineStartOne)
{
    auto g = make(ARCADE, 5, 4);
    QuorLevel* lv = g->level;
    // Pairs: (0,1)-(1,1) equal; (3,3)-(3,4) equal with (3,4) locked.
    lv->cellAt(1, 1)->element->kind = lv->cellAt(0, 1)->element->kind;
    // (3,3) has kind 4 and its other neighbours have kinds 2, 3 and 0, so the locked cell is its
    // sole possible partner. If locks were ignored, (3,3) would turn up in quakeCells.
    lv->cellAt(3, 4)->element->kind = lv->cellAt(3, 3)->element->kind;
    lv->cellAt(3, 4)->lock = 'z';
    QuorCellList l;
    l.add(lv->cellAt(4, 2));
    l.add(lv->cellAt(4, 3));
    lv->cellAt(4, 2)->element->bonus = 'q';
    lv->cellAt(4, 3)->element->bonus = 'q';
    // Both earthquake elements are in one list, so a second start would show as a second sound.
    sounds.clear();
    g->applyBonuses(l);
    EXPECT_EQ(count("bonus_double_kill"), 1);
    EXPECT_EQ(g->quakeRunning, 1);
    EXPECT_NE(g->quakeCells.find(lv->cellAt(0, 1)), kNoIndex);
    EXPECT_NE(g->quakeCells.find(lv->cellAt(1, 1)), kNoIndex);
    EXPECT_EQ(g->quakeCells.find(lv->cellAt(3, 3)), kNoIndex) << "only the locked partner forms the pair";
    EXPECT_EQ(lv->cellAt(0, 1)->element->state, 'f');
    // 1.5 seconds later the shaking pairs are struck.
    for (int i = 0; i < 100 && g->quakeRunning; ++i)
        g->stepQuake(25);
    // Once the shaking is over the pair has moved from state 'f' to 'i' and sits in destroyList,
    // and the cell counts as at rest again.
    EXPECT_EQ(g->quakeRunning, 0);
    EXPECT_NE(g->destroyList.find(lv->cellAt(0, 1)), kNoIndex);
    EXPECT_EQ(lv->cellAt(0, 1)->element->state, 'i');
    EXPECT_TRUE(lv->isAtRest(lv->cellAt(0, 1)));
    // A running quake ignores a new earthquake element.
    g->quakeRunning = 1;
    // The flag was set by hand, without any shaking cells, to test the refusal alone; a missing
    // sound shows that no new quake began.
    sounds.clear();
    g->applyBonuses(l);
    EXPECT_EQ(count("bonus_double_kill"), 0);
}

TEST_F(BonusTest, PowerAtLevelOneSparesTheNextScoring)
{
    // The lock is on (2,2), well inside the board, so a cell left out there can be due only to the
    // lock and not to an edge.
    auto g = powerOnLockedBoard(1, 2, 2);
    QuorLevel* lv = g->level;
    EXPECT_TRUE(heard("bonus_power_of_one"));
    ASSERT_GT(g->destroyList.count(), 0);
    // The struck kind is read from the first entry, so the test holds whichever kind the power
    // picks.
    uint8_t k = g->destroyList[0]->element->kind;
    QuorFieldCell* other = nullptr;
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c < 5; ++c) {
            QuorFieldCell* cell = lv->cellAt(uint16_t(c), uint16_t(r));
            if (cell == lv->cellAt(2, 2)) {
                EXPECT_EQ(cell->mark, 1) << "a locked cell is not reached below level 3";
                EXPECT_EQ(g->destroyList.find(cell), kNoIndex);
                continue;
            }
            // Reached cells get mark 0 whether or not they are struck; destroyList takes just
            // those of the struck kind. The comparison checks both directions: no cell of the kind
            // missing, no other cell added.
            EXPECT_EQ(cell->mark, 0);
            EXPECT_EQ(g->destroyList.find(cell) != kNoIndex, cell->element->kind == k);
            if (cell->element->kind != k)
                other = cell;
        }
    // `other` is the last unlocked cell of a different kind, one that is still on the board and
    // carries mark 0.
    ASSERT_NE(other, nullptr);
    QuorCellList line = one(other);
    // Mark 0 protects for one scoring: the first call leaves the cell type at '1' and puts the
    // mark back to 1, the second turns the type into 'b'.
    g->scoreList(line);
    EXPECT_EQ(other->type, '1') << "spared the damage";
    EXPECT_EQ(other->mark, 1);
    g->scoreList(line);
    EXPECT_EQ(other->type, 'b');
}

TEST_F(BonusTest, PowerAtLevelThreeReachesBlockedCellsAndKeepsMarks)
{
    auto g = powerOnLockedBoard(3, 1, 3);
    QuorLevel* lv = g->level;
    uint8_t k = g->destroyList[0]->element->kind;
    // At level 3 the marks stay at 1 across the whole board, so the next scoring is not spared as
    // it is at level 1.
    for (int i = 0; i < 5 * 5; ++i)
        EXPECT_EQ(lv->cells[i].mark, 1);
    EXPECT_EQ(g->destroyList.find(lv->cellAt(1, 3)) != kNoIndex, lv->cellAt(1, 3)->element->kind == k);
}

TEST_F(BonusTest, BlackHoleInPuzzleSwallowsCellsOutOfTheLine)
{
    // The goal asks for 50 red, which is kind 0 as the first entry of the level's keys; the hole
    // and its line are given that kind so that a wrongly counted victim would lower the goal.
    own(BONUS_BLACKHOLE, 1, 1);
    auto g = make(PUZZLE, 5, 4, "end=red:50");
    QuorLevel* lv = g->level;
    // Put a black hole in the middle of a line of three.
    QuorFieldCell* hc = lv->cellAt(2, 2);
    QuorFieldElementBlackHole* hole = replace(hc, g_elementPools.blackHolePool, 'h');
    for (int c = 1; c <= 3; ++c)
        lv->cellAt(uint16_t(c), 2)->element->kind = 0;
    hole->kind = 0;
    QuorCellList line;
    for (int c = 1; c <= 3; ++c)
        line.add(lv->cellAt(uint16_t(c), 2));
    // The two line mates are dropped from the line because the hole swallows them. Its victims are
    // the 3 x 3 block around it without itself, so 8.
    g->resolveLines(line);
    ASSERT_EQ(line.count(), 1);
    EXPECT_EQ(line[0], hc);
    EXPECT_EQ(hole->victims.count(), 8);
    EXPECT_EQ(hole->active, 1);
    g->scoreList(line);
    // One element scored at the fixture's 10 points; the eight victims bring no points.
    EXPECT_EQ(g->levelScore, 10u);
    EXPECT_EQ(g->destroyedCount, 1u);
    EXPECT_EQ(g->goals[0].count, 49) << "only the hole itself counted";
    // The victims fly in and break up; the hole then leaves.
    for (int i = 0; i < 60 && hc->element; ++i)
        for (int r = 1; r <= 4; ++r)
            for (int c = 0; c < 5; ++c) {
                // No update runs here, so the elements are ticked by hand. Victims leave their
                // cells along the way, so each cell is checked again before its tick.
                QuorFieldCell* cell = lv->cellAt(uint16_t(c), uint16_t(r));
                if (cell->element)
                    cell->element->tick(cell, 25);
            }
    EXPECT_EQ(hc->element, nullptr);
    // (1,1) is a corner of the swallowed block, while (4,4) lies outside it and must keep its
    // element.
    EXPECT_EQ(lv->cellAt(1, 1)->element, nullptr);
    EXPECT_NE(lv->cellAt(4, 4)->element, nullptr);
    EXPECT_EQ(g->goals[0].count, 49) << "swallowed elements are not counted";
}

TEST_F(BonusTest, BombInArcadeShakesTheBoardAndStrikes)
{
    own(BONUS_BLACKHOLE, 1, 1);
    auto g = make(ARCADE, 5, 4);
    QuorLevel* lv = g->level;
    // In ARCADE the same bonus explodes: it strikes the 3 x 3 block with its own cell included, 9
    // in all, and shakes cells far beyond it.
    setOff(*g, lv->cellAt(2, 2), 'h');
    EXPECT_EQ(lv->cellAt(0, 1)->shakeMode, 2);
    EXPECT_EQ(lv->cellAt(0, 1)->shakeDelay, 3);
    // Cells start displaced away from the bomb by the fixture's bomb offset of 6: (0,1) lies to
    // the left, so its start is x - 6. A cell in the bomb's own column gets no sideways push.
    EXPECT_EQ(lv->cellAt(0, 1)->fromX, lv->cellAt(0, 1)->x - 6);
    EXPECT_EQ(lv->cellAt(2, 2)->fromX, lv->cellAt(2, 2)->x);
    EXPECT_EQ(g->effects.explosions.count(), 1);
    EXPECT_EQ(g->destroyList.count(), 9);
    EXPECT_FALSE(g->isBoardQuiet());
    // The resting place is noted before stepping; the shake has to bring the cell back to exactly
    // this x, or the board would drift with each bomb.
    int16_t x0 = lv->cellAt(0, 1)->x;
    for (int i = 0; i < 40; ++i)
        for (int r = 1; r <= 4; ++r)
            for (int c = 0; c < 5; ++c)
                lv->stepShake(lv->cellAt(uint16_t(c), uint16_t(r)));
    EXPECT_EQ(lv->cellAt(0, 1)->x, x0);
    EXPECT_EQ(lv->cellAt(0, 1)->shakeMode, 0);
}

// A second bomb while the board still shakes from the first starts every
// cell's shake over: progress and delay counter back to 0 with the new delay,
// pushed from the cell's own place. Once both shakes are over every cell is
// back at its own place, on the way out of the first shake or on the way
// back (a cell left off its place would keep its elements gliding for ever,
// and the board would never calm).
TEST_F(BonusTest, SecondBombRestartsTheShakeMidWay)
{
    own(BONUS_BLACKHOLE, 1, 1);
    for (int firstSteps : {9, 10, 13, 14}) {
        SCOPED_TRACE(firstSteps);
        auto g = make(ARCADE, 5, 4);
        QuorLevel* lv = g->level;
        std::vector<std::pair<int16_t, int16_t>> home;
        for (int i = 0; i < lv->width * lv->rows; ++i)
            home.emplace_back(lv->cells[i].x, lv->cells[i].y);
        auto shakeAll = [lv](int steps) {
            for (int i = 0; i < steps; ++i)
                for (int r = 1; r <= 4; ++r)
                    for (int c = 0; c < 5; ++c)
                        lv->stepShake(lv->cellAt(uint16_t(c), uint16_t(r)));
        };
        setOff(*g, lv->cellAt(0, 1), 'h');
        QuorFieldCell* far = lv->cellAt(4, 4);
        shakeAll(firstSteps);
        ASSERT_NE(far->shakeMode, 0) << "the first shake is under way";
        ASSERT_NE(far->y, home[size_t(4 + 4 * lv->width)].second) << "the cell is off its place";
        setOff(*g, lv->cellAt(4, 3), 'h');
        EXPECT_EQ(far->shakeProgress, 0.0f);
        EXPECT_EQ(far->shakeCounter, 0);
        EXPECT_EQ(far->shakeDelay, 1);
        EXPECT_EQ(far->fromY, home[size_t(4 + 4 * lv->width)].second + 6) << "pushed away from the second bomb";
        shakeAll(60);
        for (int i = 0; i < lv->width * lv->rows; ++i) {
            EXPECT_EQ(lv->cells[i].shakeMode, 0) << "cell " << i;
            EXPECT_EQ(std::make_pair(lv->cells[i].x, lv->cells[i].y), home[size_t(i)]) << "cell " << i;
        }
    }
}

// The helmet's spin lands each element on its cell where the cell stands;
// when a shake has moved that cell away, the element must end on the cell's
// place with it. A cell filled in place (a locked one) has no glide speed,
// so nothing else would bring the element home: the board would never calm
// and the level could no longer be played.
TEST_F(BonusTest, AnElementLandedOnAShakenCellEndsOnItsPlace)
{
    own(BONUS_BLACKHOLE, 1, 1);
    int landedMidShake = 0;
    for (int bombAt = 0; bombAt < 80; bombAt += 4) {
        SCOPED_TRACE(bombAt);
        auto g = make(ARCADE, 5, 4);
        QuorLevel* lv = g->level;
        for (int i = 0; i < lv->width * lv->rows; ++i)
            lv->cells[i].speed = 0;
        g->helmetShuffle();
        ASSERT_TRUE(g->helmetRunning);
        for (int step = 0; step < 400; ++step) {
            if (step == bombAt)
                setOff(*g, lv->cellAt(2, 2), 'h');
            g->stepHelmetSpin();
            for (int i = 0; i < lv->width * lv->rows; ++i) {
                QuorFieldCell& c = lv->cells[i];
                // Landed, and its cell still shaken away under it.
                if (c.element && c.element->state == 'i' && c.shakeMode != 0 && !lv->isAtRest(&c))
                    ++landedMidShake;
                lv->stepShake(&c);
            }
        }
        ASSERT_FALSE(g->helmetRunning);
        for (int i = 0; i < lv->width * lv->rows; ++i) {
            const QuorFieldCell& c = lv->cells[i];
            EXPECT_EQ(c.shakeMode, 0) << "cell " << i;
            if (c.element) {
                EXPECT_TRUE(lv->isAtRest(&c)) << "cell " << i << " at " << c.x << "," << c.y << ", its element at "
                                              << c.element->x << "," << c.element->y;
            }
        }
    }
    EXPECT_GT(landedMidShake, 0) << "some spin ended while cells were shaken";
}

// A frozen bomb set off by a line: the strike on its own cell only breaks
// its ice, so it stays on the board, in play, and the board calms again
// (it kept the mark of an element leaving and the level ran out its time).
TEST_F(BonusTest, AFrozenBombSetOffStaysInPlay)
{
    own(BONUS_BLACKHOLE, 1, 1);
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen);
        auto g = make(ARCADE, 5, 4);
        QuorLevel* lv = g->level;
        QuorFieldCell* cell = lv->cellAt(2, 2);
        if (frozen) {
            cell->element->special = 'i';
            static_cast<QuorFieldElementStd*>(cell->element)->iceAlpha = 255;
        }
        QuorFieldElement* bomb = cell->element;
        for (QuorFieldCell* struck : setOff(*g, cell, 'h'))
            g->strike(struck);
        g->resolveDestroyList();
        if (frozen) {
            ASSERT_EQ(cell->element, bomb) << "its ice broke, the bomb stayed";
            EXPECT_EQ(bomb->special, '0');
            EXPECT_EQ(bomb->state, 'i');
        }
        bool quiet = false;
        for (int step = 0; step < 400 && !quiet; ++step) {
            g->update(25);
            quiet = g->isBoardQuiet();
        }
        EXPECT_TRUE(quiet) << "the board calms after the bomb";
    }
}

TEST_F(BonusTest, MultiplierAndIceBonuses)
{
    // The level picks slot level - 1: level 2 reads slot 1, level 1 reads slot 0. The multiplier
    // gives 10 x 3 = 30 points per element, and the ice value 5 becomes 200 on the time bar, 40
    // for each unit.
    g_settings.upgrade.bonusUpgrade[BONUS_X2][1] = 3;
    g_settings.upgrade.bonusUpgrade[BONUS_ICE][0] = 5;
    g_settings.bonuses.x2EffectTime = 100;
    g_profile.mode().bonusLevels[BONUS_X2] = 2;
    g_profile.mode().bonusLevels[BONUS_ICE] = 1;
    auto g = make(ARCADE, 5, 4);
    QuorLevel* lv = g->level;
    lv->cellAt(0, 1)->element->bonus = '2';
    lv->cellAt(1, 1)->element->bonus = 'i';
    QuorCellList l;
    l.add(lv->cellAt(0, 1));
    l.add(lv->cellAt(1, 1));
    g->applyBonuses(l);
    EXPECT_EQ(g->pointsPerElement, 30);
    EXPECT_EQ(g->multiplierTicks, 100);
    EXPECT_EQ(g->timeBar.freezeLeft, 200u);
    EXPECT_TRUE(heard("bonus_x2"));
    EXPECT_TRUE(heard("bonus_ice"));
}

TEST_F(BonusTest, RandomKindChangesAtItsInterval)
{
    g_settings.bonuses.randomEffectTime = 1;
    auto g = make(ARCADE, 5, 4);
    QuorLevel* lv = g->level;
    QuorFieldCell* cell = lv->cellAt(2, 2);
    QuorFieldElementStdRandom* r = replace(cell, g_elementPools.randomPool, 'r');
    r->kind = 3;
    // An interval of 1 lasts 40 calls without a change; the 41st changes the kind and starts the
    // count again from 0.
    for (int i = 0; i < 40; ++i)
        g->changeRandomKind(cell);
    EXPECT_EQ(r->kind, 3);
    g->changeRandomKind(cell);
    EXPECT_NE(r->kind, 3);
    EXPECT_EQ(r->changeTicks, 0u);
    EXPECT_TRUE(heard("bonus_random"));
    // A palette of one kind keeps the kind and never hangs.
    g->palette.clear();
    g->palette.add(r->kind);
    uint8_t kept = r->kind;
    for (int i = 0; i < 100; ++i)
        g->changeRandomKind(cell);
    EXPECT_EQ(r->kind, kept);
}

// The ice goes to the first free neighbour, columns c - 1 to c + 1 outside
// and rows r - 1 to r + 1 inside: with some neighbours taken, the order shows.
TEST_F(BonusTest, IceSpreadSearchesColumnsOutsideRowsInside)
{
    // The second case tells the two orders apart: with (-1,-1) taken, rows outside would go on to
    // (0,-1), columns outside go on to (-1,0). The fourth case steps over the centre, which is the
    // frozen source itself.
    const struct {
        const char* taken;  // neighbours made ineligible, as "dc,dr" pairs
        int dc, dr;         // the neighbour that takes the ice
    } kCases[] = {
        {"", -1, -1},
        {"-1,-1", -1, 0},
        {"-1,-1 -1,0 -1,1", 0, -1},
        {"-1,-1 -1,0 -1,1 0,-1", 0, 1},
        {"-1,-1 -1,0 -1,1 0,-1 0,1", 1, -1},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(std::string("taken: ") + k.taken);
        // A fresh board for each case, as locks and ice from the last one would block neighbours.
        auto g = make(ARCADE, 5, 4);
        QuorLevel* lv = g->level;
        QuorFieldCell* cell = lv->cellAt(2, 2);
        readyToSpread(cell);
        std::istringstream in(k.taken);
        // Splits at spaces; the empty string of the first case gives no pairs, so nothing is
        // locked.
        for (std::string pair; in >> pair;) {
            int dc = 0, dr = 0;
            sscanf(pair.c_str(), "%d,%d", &dc, &dr);
            lv->cellAt(uint16_t(2 + dc), uint16_t(2 + dr))->lock = 'z';
        }
        g->spreadIce(cell);
        const QuorFieldElement* got = lv->cellAt(uint16_t(2 + k.dc), uint16_t(2 + k.dr))->element;
        EXPECT_EQ(got->special, 'i') << "ice spread rule: the first free neighbour, columns outside, rows inside";
        // The source is counted too, so 2 means itself and one neighbour.
        int frozen = 0;
        for (int i = 0; i < lv->width * lv->rows; ++i)
            frozen += lv->cells[i].element && lv->cells[i].element->special == 'i';
        EXPECT_EQ(frozen, 2) << "exactly one neighbour takes the ice";
    }
}

TEST_F(BonusTest, IceIsPassedOnOnce)
{
    auto g = make(ARCADE, 5, 4);
    QuorLevel* lv = g->level;
    // A cell at the left edge: the column to its left does not exist and has to be passed over.
    QuorFieldCell* cell = lv->cellAt(0, 2);
    QuorFieldElementStd* e = readyToSpread(cell);
    g->selectedCell = cell;
    g->selectMark.visible = 1;
    g->spreadIce(cell);
    EXPECT_EQ(g->selectedCell, nullptr) << "a frozen element cannot stay picked";
    EXPECT_EQ(g->selectMark.visible, 0);
    EXPECT_EQ(e->spreadCount, 1);
    EXPECT_EQ(e->idleTicks, 0u);
    // The first neighbour, column by column: (0,1).
    auto* n = static_cast<QuorFieldElementStd*>(lv->cellAt(0, 1)->element);
    EXPECT_EQ(n->special, 'i');
    EXPECT_EQ(n->anim, 'f');
    // The receiver's count is 1 as well, the same as that of an element which has already passed
    // its ice on.
    EXPECT_EQ(n->spreadCount, 1);
    // The wait is made ready again, so that it is not the reset idle count that holds back the
    // second spread.
    e->idleTicks = 80;
    g->spreadIce(cell);
    int frozen = 0;
    for (int i = 0; i < 25; ++i)
        frozen += lv->cells[i].element && lv->cells[i].element->special == 'i';
    EXPECT_EQ(frozen, 2);
}

TEST_F(BonusTest, BootsShakeTheirShareOfFreeElements)
{
    // The share is taken from the whole board, not from the free elements: 8 of 40, still 8 when
    // 36 are free, and the remaining 4 when only four are free.
    g_profile.mode().armour[ARMOUR_BOOTS] = 1;
    struct Case {
        int frozen;
        int expected;
    } cases[] = {{0, 8}, {4, 8}, {36, 4}};
    for (const Case& c : cases) {
        auto g = make(ARCADE, 8, 5);
        // Index 8 is the first cell of row 1; the eight before it are the empty spawn row.
        for (int i = 0; i < c.frozen; ++i)
            g->level->cells[8 + i].element->special = 'i';
        g->bootsStrike();
        EXPECT_EQ(g->shakeList.active().count(), c.expected) << c.frozen << " frozen";
        EXPECT_EQ(g->bootsRunning, 1);
        for (QuorShakeEntry* entry : g->shakeList.active())
            EXPECT_EQ(entry->cell->element->special, '0');
        for (int i = 0; i < 100 && g->bootsRunning; ++i)
            g->stepBootsShake(25);
        // When the shaking ends the picked elements are all handed to destroyList, one entry each.
        EXPECT_EQ(g->bootsRunning, 0);
        EXPECT_EQ(g->destroyList.count(), c.expected);
    }
    // Only trash left besides frozen elements: nothing to take, no hang.
    auto g = make(ARCADE, 8, 5);
    // Twelve trash elements and 28 frozen ones fill the 40 cells in play, leaving no candidate.
    for (int i = 8; i < 48; ++i)
        g->level->cells[i].element->special = i < 20 ? 't' : 'i';
    g->bootsStrike();
    EXPECT_EQ(g->bootsRunning, 0);
}

TEST_F(BonusTest, HelmetKeepsTheCountOfEachKind)
{
    auto g = make(ARCADE, 6, 4);
    QuorLevel* lv = g->level;
    auto counts = [&]() {
        std::vector<int> n(6, 0);
        for (int i = 0; i < 6 * 5; ++i)
            if (lv->cells[i].element)
                ++n[lv->cells[i].element->kind];
        return n;
    };
    std::vector<int> before = counts();
    // One letter per cell in board order. The counts alone would also match if nothing had moved;
    // this string shows that the kinds changed places. The fixture's fixed random seed keeps the
    // result repeatable.
    std::string kindsBefore;
    for (int i = 6; i < 30; ++i)
        kindsBefore += char('a' + lv->cells[i].element->kind);
    g->helmetShuffle();
    EXPECT_EQ(g->helmetRunning, 1);
    EXPECT_TRUE(heard("bonus_helmet"));
    EXPECT_FALSE(g->isBoardQuiet());
    int steps = 0;
    // The step limit turns a spin that never ends into a failed check instead of a hang.
    while (g->helmetRunning && steps < 2000) {
        g->stepHelmetSpin();
        ++steps;
    }
    EXPECT_EQ(g->helmetRunning, 0);
    EXPECT_GT(steps, 10);
    EXPECT_EQ(counts(), before);
    std::string kindsAfter;
    for (int i = 6; i < 30; ++i)
        kindsAfter += char('a' + lv->cells[i].element->kind);
    EXPECT_NE(kindsAfter, kindsBefore);
    EXPECT_TRUE(g->isBoardQuiet());
    // With nothing to shuffle the power ends at once.
    clearBoard(lv);
    g->helmetShuffle();
    EXPECT_EQ(g->helmetRunning, 0);
}

TEST_F(BonusTest, SnowStormFreezesThenLeaves)
{
    g_settings.obstacles.radius = 1;
    auto g = make(ARCADE, 5, 4, "season=winter");
    QuorLevel* lv = g->level;
    for (int i = 0; i < 25; ++i)
        lv->cells[i].alpha = 255;
    QuorCursor cursor;
    g->cursor = &cursor;
    // The reach is measured in cell pictures; the registry is not loaded here.
    CSprite cellPicture;
    cellPicture.width = cellPicture.height = 40;
    spr_cell_single.sprite = &cellPicture;
    g->startStorm(400, 300, 200);
    ASSERT_EQ(g->storms.active().count(), 1);
    QuorSnowStorm* s = g->storms.active()[0];
    int frozen = 0;
    for (int i = 0; i < 400 && g->storms.active().count(); ++i) {
        g->stepStorms();
        for (int k = 0; k < 25; ++k) {
            QuorFieldCell& cell = lv->cells[k];
            // The freezing animation is cleared as soon as it is counted, so one freeze is not
            // counted again on the next step.
            if (cell.element && static_cast<QuorFieldElementStd*>(cell.element)->anim == 'f') {
                static_cast<QuorFieldElementStd*>(cell.element)->anim = '0';
                ++frozen;
            }
        }
        if (i == 5) {
            cursor.x = int16_t(s->x);
            cursor.y = int16_t(s->y);
            // Being near the cursor has a side effect: stormNearCursor also drops the picked cell.
            // Moving the cursor far off shows the answer is not constantly true.
            g->selectedCell = lv->cellAt(1, 1);
            EXPECT_TRUE(g->stormNearCursor());
            EXPECT_EQ(g->selectedCell, nullptr);
            cursor.x = -1000;
            EXPECT_FALSE(g->stormNearCursor());
        }
    }
    // The sprite entry is global and outlives this test, so it must not keep pointing to the local
    // picture.
    spr_cell_single.sprite = nullptr;
    EXPECT_GT(frozen, 0);
    EXPECT_EQ(g->storms.active().count(), 0) << "left and returned to its pool";
}

TEST_F(BonusTest, SnowStormWithNothingToFreezeLeavesAtOnce)
{
    auto g = make(ARCADE, 5, 4);
    // With no free element there is no target: the first step goes straight to phase 2 and sets
    // the time lived to the full lifetime. The storm is still active then, so it can be read
    // below.
    showAllFrozen(g->level);
    g->startStorm(100, 100, 400);
    g->stepStorms();
    QuorSnowStorm* s = g->storms.active()[0];
    EXPECT_EQ(s->phase, 2);
    EXPECT_EQ(s->lived, s->lifetime);
}

TEST_F(BonusTest, SnowStormAimedAtItsOwnPlaceArrivesAndFreezes)
{
    auto g = make(ARCADE, 5, 4);
    QuorLevel* lv = g->level;
    showAllFrozen(lv);
    QuorFieldCell* target = lv->cellAt(2, 2);
    auto* e = static_cast<QuorFieldElementStd*>(target->element);
    // The one free element on the board, so the storm has no other target. With cells of 40
    // pixels, + 20 is the cell's centre.
    e->special = '0';
    // The storm starts exactly where it will aim: a flight of zero length.
    g->startStorm(target->x + 20, target->y + 20, 400);
    for (int i = 0; i < 30 && e->anim != 'f'; ++i)
        g->stepStorms();
    QuorSnowStorm* s = g->storms.active()[0];
    EXPECT_EQ(e->anim, 'f');
    EXPECT_EQ(s->x, float(target->x + 20));
    // A speed derived from a distance of zero could become infinite or not a number, and would
    // then spoil the position as well.
    EXPECT_TRUE(std::isfinite(s->speed));
}

TEST_F(BonusTest, HeroItemsChargeAndCallReady)
{
    ownPiece(ARMOUR_HELMET, 1, 25);
    // A piece at level 0 is not owned and gets no item, so the list has the helmet and the gloves,
    // in that order.
    g_profile.mode().armour[ARMOUR_SWORD] = 0;
    ownPiece(ARMOUR_GLOVES, 3, 3);
    auto g = make(ARCADE, 5, 4);
    ASSERT_EQ(g->heroItems.count(), 2);
    EXPECT_EQ(g->heroItems[0].piece, ARMOUR_HELMET);
    EXPECT_EQ(g->heroItems[1].piece, ARMOUR_GLOVES);
    QuorCellList l;
    for (int c = 0; c < 3; ++c)
        l.add(g->level->cellAt(uint16_t(c), 1));
    g->scoreList(l);
    // Charges count down. Three elements bring 30 points against the 25 needed, and the rest stops
    // at 0 instead of going below. The gloves keep their 3, since scoring does not charge them.
    EXPECT_EQ(g->heroItems[0].charge, 0);
    EXPECT_EQ(g->heroItems[1].charge, 3) << "gloves at level 3 charge by swaps";
    sounds.clear();
    // Thirty rounds let the shown charge catch up with the real one and run on past it, so a ready
    // call repeated at each step would be counted more than once.
    for (int i = 0; i < 30; ++i) {
        g->stepHeroItems();
        g->stepHeroPicture();
    }
    EXPECT_TRUE(g->heroItems[0].charged());
    EXPECT_EQ(count("bonus_helmet_get"), 1);
    EXPECT_EQ(g->heroPanel.charged[ARMOUR_HELMET], 1);
    g->rechargeItem(ARMOUR_HELMET);
    EXPECT_EQ(g->heroItems[0].charge, 25);
    // Recharging resets the shown value at once too, without counting up to it.
    EXPECT_EQ(g->heroItems[0].chargeShown, 25);
}

}  // namespace
