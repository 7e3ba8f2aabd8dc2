// Board rules: dealing, bonus weights, obstacles, neighbouring boxes,
// scoring and cell damage, the bonus generator, trash and adventure pieces.
#include "board_fixture.h"

namespace {

// Tests build a small level from text, put elements on known cells by hand and call single steps
// of the game, so each rule is checked without running whole updates.
class RulesTest : public BoardTest {
protected:
    // The level is written before the game is built from it. Settings and owned bonuses that the
    // constructor reads must therefore be in place before this call. The generator is set to 77
    // only after construction, so later draws repeat from run to run however many the constructor
    // made.
    std::unique_ptr<QuorGame> make(int type, const std::string& keys, const std::vector<std::string>& map)
    {
        writeLevel(type, 1, keys, map);
        auto g = std::make_unique<QuorGame>(type, 1);
        g->rng.state = 77;
        return g;
    }
    // Both ends are included and the order is left to right: row(lv, 1, 0, 2) gives the cells of
    // columns 0, 1 and 2 in row 1.
    static QuorCellList row(QuorLevel* lv, int r, int c0, int c1)
    {
        QuorCellList l;
        for (int c = c0; c <= c1; ++c)
            l.add(lv->cellAt(uint16_t(c), uint16_t(r)));
        return l;
    }
    const std::vector<std::string> kOpen = {"11111", "11111", "11111", "11111", "11111"};
};

// With two kinds in the palette no element may repeat the kind dealt before it. With one kind that
// rule cannot be met, and a dealer that drew again until the kind changed would never return.
TEST_F(RulesTest, TwoKindsAlternateAndOneKindDoesNotHang)
{
    auto g = make(ARCADE, "e1=red\ne2=green\ntime=60", kOpen);
    // 255 is no kind of this palette, so the first element dealt passes the comparison whichever
    // kind it is.
    uint8_t last = 255;
    for (int i = 0; i < 20; ++i) {
        QuorFieldElement* e = g->dealElement(false);
        EXPECT_NE(e->kind, last);
        EXPECT_TRUE(e->kind == 0 || e->kind == 1);
        last = e->kind;
        e->release();
    }
    auto one = make(ARCADE, "e1=blue\ntime=60", kOpen);
    for (int i = 0; i < 3; ++i) {
        QuorFieldElement* e = one->dealElement(false);
        EXPECT_EQ(e->kind, 2);
        e->release();
    }
}

// The cases fit a tenth of the probability lost for each level above the first: 50 gives 45 at
// level 2 and 40 at level 3. The small values pin the rounding: 5 at level 2 gives 4, 1 at level 3
// still gives 1, and a probability of 0 stays 0.
TEST_F(RulesTest, BonusWeightsByLevel)
{
    auto g = make(ARCADE, "e1=red\ne2=green", kOpen);
    struct Case {
        uint8_t probability;
        uint8_t level;
        uint16_t weight;
    } cases[] = {{50, 1, 50}, {50, 2, 45}, {50, 3, 40}, {5, 2, 4}, {1, 3, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        // Probability and level are read at each call of bonusWeight, so one game serves all the
        // cases.
        g_settings.bonuses.probability[BONUS_FLASH] = c.probability;
        g->profile.mode().bonusLevels[BONUS_FLASH] = c.level;
        EXPECT_EQ(g->bonusWeight('f'), c.weight) << int(c.probability) << " at level " << int(c.level);
    }
}

TEST_F(RulesTest, BonusesDealtOnlyWhenPendingAndOwned)
{
    // Ownership is set before make, because the game's list of bonus kinds is already expected to
    // be filled right after construction.
    g_profile.mode().bonusLevels[BONUS_BLACKHOLE] = 1;
    g_profile.mode().bonusLevels[BONUS_RANDOM] = 1;
    g_settings.bonuses.probability[BONUS_BLACKHOLE] = 10;
    g_settings.bonuses.probability[BONUS_RANDOM] = 10;
    for (int type : {ARCADE, PUZZLE}) {
        auto g = make(type, "e1=red\ne2=green", kOpen);
        ASSERT_EQ(g->bonusKinds.count(), 2);
        EXPECT_EQ(g->bonusKinds[0], 'h');
        EXPECT_EQ(g->bonusKinds[1], 'r');
        for (int i = 0; i < 10; ++i) {
            QuorFieldElement* e = g->dealElement(true);
            EXPECT_EQ(e->bonus, '0');
            e->release();
        }
        int holes = 0, randoms = 0;
        for (int i = 0; i < 40; ++i) {
            // Dealing a bonus spends the pending one, so it is granted again before each deal.
            // Both bonuses have the same probability and level, so 40 deals are ample for each to
            // turn up.
            g->pendingBonuses = 1;
            QuorFieldElement* e = g->dealElement(true);
            EXPECT_EQ(g->pendingBonuses, 0);
            if (e->bonus == 'h') {
                ++holes;
                // The same bonus character 'h' makes a different class of element in each game
                // type: a bomb in arcade, a black hole in puzzle.
                EXPECT_EQ(e->cls, type == ARCADE ? ELEM_BOMB : ELEM_BLACKHOLE);
            } else {
                ASSERT_EQ(e->bonus, 'r');
                ++randoms;
                EXPECT_EQ(e->cls, ELEM_RANDOM);
            }
            e->release();
        }
        EXPECT_GT(holes, 0);
        EXPECT_GT(randoms, 0);
        // Nothing pending: allowBonus alone gives nothing.
        g->pendingBonuses = 1;
        // A deal that allows no bonus must leave the pending one alone: the element is plain and
        // the count stays at 1 for a later deal.
        QuorFieldElement* plain = g->dealElement(false);
        EXPECT_EQ(plain->bonus, '0');
        EXPECT_EQ(g->pendingBonuses, 1);
        plain->release();
    }
}

// 100 points are well over the 30 asked for, yet the first game owns no bonus and so earns none.
// The second game is built after the bonus is owned.
TEST_F(RulesTest, GeneratorEarnsBonusesOnlyWithOwnedBonuses)
{
    g_settings.bonuses.generatorScore = 30;
    g_settings.bonuses.generatorTime = 1;
    auto none = make(ARCADE, "e1=red\ne2=green", kOpen);
    none->generatorPoints = 100;
    none->stepGenerator();
    EXPECT_EQ(none->pendingBonuses, 0);
    g_profile.mode().bonusLevels[BONUS_X2] = 1;
    auto g = make(ARCADE, "e1=red\ne2=green", kOpen);
    // Reaching the threshold exactly is enough: 30 of 30 earns one bonus, and the points start
    // again from 0.
    g->generatorPoints = 30;
    g->stepGenerator();
    EXPECT_EQ(g->pendingBonuses, 1);
    EXPECT_EQ(g->generatorPoints, 0);
    // Points spread over more than one window earn nothing.
    g->generatorPoints = 20;
    for (int i = 0; i < 40; ++i)
        g->stepGenerator();
    EXPECT_EQ(g->generatorPoints, 0);
    EXPECT_EQ(g->pendingBonuses, 1);
}

// The line covers two plain cells and a locked one. All three elements count, at 10 points each,
// which makes 30. Only the plain cells break, because the hit on the middle one is used up by
// removing its lock, so there are two break effects and not three.
TEST_F(RulesTest, LineThroughALockScoresThreeAndBreaksTwo)
{
    auto g = make(ARCADE, "e1=red\ne2=green", {"11111", "11111", "1y111", "11111", "11111"});
    QuorLevel* lv = g->level;
    // Construction has already put an element of some kind in the locked cell; clearing the board
    // leaves the three elements placed below as the only ones.
    clearBoard(lv);
    put(lv, 0, 2, 0);
    put(lv, 1, 2, 0);
    put(lv, 2, 2, 0);
    QuorCellList& lines = lv->findAllLines();
    ASSERT_EQ(lines.count(), 3);
    // The two calls share the work: resolveLines deals with the elements, goals and neighbouring
    // boxes, scoreList with the points and the damage to the cells.
    g->resolveLines(lines);
    g->scoreList(lines);
    EXPECT_EQ(g->levelScore, 30u);
    EXPECT_EQ(g->destroyedCount, 3u);
    EXPECT_EQ(lv->cellAt(0, 2)->type, 'b');
    EXPECT_EQ(lv->cellAt(1, 2)->type, '1') << "the lock absorbed the hit";
    EXPECT_EQ(lv->cellAt(1, 2)->lock, '0');
    EXPECT_EQ(lv->cellAt(2, 2)->type, 'b');
    EXPECT_EQ(lv->cellAt(1, 2)->mark, 1);
    EXPECT_EQ(g->effects.cellBreaks.count(), 2);
    EXPECT_EQ(g->effects.scoreTexts.count(), 1);
    EXPECT_EQ(g->generatorPoints, 30);
}

// Each round hits the three double cells once: '2' becomes '1', then 'b', then stays 'b'. Break
// effects add up to 3, 6 and again 6.
TEST_F(RulesTest, DoubleCellBecomesSingleThenBroken)
{
    auto g = make(ARCADE, "e1=red", {"11111", "22211", "11111", "11111", "11111"});
    QuorLevel* lv = g->level;
    const char expect[] = {'1', 'b', 'b'};
    int breaks[] = {3, 6, 6};
    for (int round = 0; round < 3; ++round) {
        QuorCellList l = row(lv, 1, 0, 2);
        g->scoreList(l);
        EXPECT_EQ(lv->cellAt(0, 1)->type, expect[round]);
        EXPECT_EQ(g->effects.cellBreaks.count(), breaks[round]) << "a broken cell makes no break effect";
    }
}

// The line ends at column 2, row 2 and the box stands at column 3, row 3, so they touch only at a
// corner. That is enough for resolveLines to add the box's cell to the list behind the three of
// the line.
TEST_F(RulesTest, BoxDiagonallyNextToALineIsStruck)
{
    auto g = make(ARCADE, "e1=red\ne2=green", kOpen);
    QuorLevel* lv = g->level;
    clearBoard(lv);
    put(lv, 0, 2, 0);
    put(lv, 1, 2, 0);
    put(lv, 2, 2, 0);
    QuorFieldCell* bc = lv->cellAt(3, 3);
    // The pooled box is reset before its fields are set, so that reset cannot wipe them.
    QuorFieldElementBox* box = g_elementPools.boxPool.acquire();
    box->reset();
    box->special = 'w';
    box->inner = static_cast<QuorFieldElementStd*>(g->dealElement(false));
    box->x = bc->x;
    box->y = bc->y;
    bc->element = box;
    // Kept before the tick, because opening the box takes it off the cell and leaves this element
    // there in its place.
    QuorFieldElementStd* inner = box->inner;
    QuorCellList l = row(lv, 2, 0, 2);
    g->resolveLines(l);
    EXPECT_EQ(l.count(), 4);
    EXPECT_EQ(l[3], bc);
    EXPECT_EQ(box->pending, 'w');
    // resolveLines only marks the box as pending; the box opens in its own tick.
    box->tick(bc, 25);
    EXPECT_EQ(bc->element, inner) << "the wooden box opened";
    // A box two cells away is not touched.
    auto g2 = make(ARCADE, "e1=red\ne2=green", kOpen);
    clearBoard(g2->level);
    for (int c = 0; c < 3; ++c)
        put(g2->level, c, 1, 0);
    // Column 4, row 3 is two columns and two rows from the nearest cell of the line, column 2, row
    // 1.
    QuorFieldElementStd* far = put(g2->level, 4, 3, 1, 'w');
    QuorCellList l2 = row(g2->level, 1, 0, 2);
    g2->resolveLines(l2);
    EXPECT_EQ(l2.count(), 3);
    EXPECT_EQ(far->special, 'w');
}

TEST_F(RulesTest, ObstaclesPlacedFromMapContents)
{
    auto g = make(ARCADE, "e1=red\ne2=green", {"11111", "y1111", "T1111", "W1111", "M1111"});
    QuorLevel* lv = g->level;
    // Construction fills the locked cell in place; the rest waits for elements.
    EXPECT_NE(lv->cellAt(0, 1)->element, nullptr);
    EXPECT_EQ(lv->cellAt(0, 2)->content, 't');
    // Contents turn into obstacles only where an element stands, so each of the three cells gets
    // one before placeObstacles runs.
    put(lv, 0, 2, 0);
    put(lv, 0, 3, 1);
    put(lv, 0, 4, 0);
    g->placeObstacles();
    EXPECT_EQ(lv->cellAt(0, 2)->element->special, 't');
    EXPECT_EQ(lv->cellAt(0, 2)->element->cls, ELEM_TRASH);
    EXPECT_EQ(lv->cellAt(0, 2)->content, '0');
    EXPECT_EQ(lv->cellAt(0, 3)->element->special, 'w');
    EXPECT_EQ(lv->cellAt(0, 4)->element->special, 'm');
    auto* box = static_cast<QuorFieldElementBox*>(lv->cellAt(0, 4)->element);
    // A box keeps an element inside, which comes out when it opens; here it has to be one without
    // a bonus.
    ASSERT_NE(box->inner, nullptr);
    EXPECT_EQ(box->inner->bonus, '0');
    // Trash waits while the element there carries a bonus.
    auto g2 = make(ARCADE, "e1=red\ne2=green", {"11111", "T1111", "11111", "11111", "11111"});
    put(g2->level, 0, 1, 0, '0', 'q');
    g2->placeObstacles();
    EXPECT_EQ(g2->level->cellAt(0, 1)->content, 't');
}

// Two pieces of trash stand in column 1, in rows 3 and 4 of a five-row board. Only the one in row
// 4 is struck, and the other is still on its cell after the list is resolved.
TEST_F(RulesTest, TrashInTheLastRowLeavesTheBoard)
{
    auto g = make(ARCADE, "e1=red\ne2=green", kOpen);
    QuorLevel* lv = g->level;
    clearBoard(lv);
    for (int r : {3, 4}) {
        QuorFieldCell* cell = lv->cellAt(1, uint16_t(r));
        QuorFieldElementTrash* t = g_elementPools.trashPool.acquire();
        t->reset();
        t->special = 't';
        t->kind = kObstacleKind;
        t->x = cell->x;
        t->y = cell->y;
        cell->element = t;
    }
    g->scanElements();
    ASSERT_EQ(g->destroyList.count(), 1);
    EXPECT_EQ(g->destroyList[0], lv->cellAt(1, 4));
    EXPECT_EQ(g->effects.trashRemovals.count(), 1);
    // The second scan comes before the list is resolved, while the struck trash is still on its
    // cell; it must not be struck again.
    g->scanElements();
    EXPECT_EQ(g->effects.trashRemovals.count(), 1) << "struck once";
    g->resolveDestroyList();
    EXPECT_EQ(lv->cellAt(1, 4)->element, nullptr);
    EXPECT_NE(lv->cellAt(1, 3)->element, nullptr);
}

// Goals count only once the board is no longer held: a line resolved while
// `hold` is set (the first fill of the board) lowers no goal.
TEST_F(RulesTest, GoalsAreNotCountedWhileTheBoardIsHeld)
{
    for (int held : {1, 0}) {
        SCOPED_TRACE(held ? "held" : "not held");
        auto g = make(PUZZLE, "e1=red\ne2=green\nend=red:5", kOpen);
        QuorLevel* lv = g->level;
        clearBoard(lv);
        for (int c = 0; c < 3; ++c)
            put(lv, c, 4, 0);
        // Three red elements against a goal of five leave 2 when they count and 5 when they do
        // not.
        g->hold = uint8_t(held);
        QuorCellList line = row(lv, 4, 0, 2);
        g->resolveLines(line);
        EXPECT_EQ(g->goals[0].count, held ? 5 : 2) << "goal rule: lowered only when the board is not held";
    }
}

TEST_F(RulesTest, TrashMatchesNoGoal)
{
    auto g = make(PUZZLE, "e1=red\ne2=green\nend=red:2", kOpen);
    // Held, the board would count nothing and the check on the trash would prove nothing. The red
    // element struck afterwards lowers the goal from 2 to 1 and shows that counting was on.
    g->hold = 0;
    QuorLevel* lv = g->level;
    clearBoard(lv);
    QuorFieldCell* cell = lv->cellAt(0, 4);
    QuorFieldElementTrash* t = g_elementPools.trashPool.acquire();
    t->reset();
    t->special = 't';
    t->kind = kObstacleKind;
    cell->element = t;
    g->strike(cell);
    g->resolveDestroyList();
    EXPECT_EQ(g->goals[0].count, 2);
    put(lv, 1, 4, 0);
    g->strike(lv->cellAt(1, 4));
    g->resolveDestroyList();
    EXPECT_EQ(g->goals[0].count, 1);
}

TEST_F(RulesTest, AdventurePiecesDealtAtMostFourAtATime)
{
    writeFile("data/scripts/game/adventure/pic.ini", "[map]\nx=500\ny=300\nparts=6\n[1]\nx=1\n[2]\nx=2\n[3]\n[4]\n[5]\n[6]\n");
    auto g = make(ARCADE, "e1=red\ne2=green\nadventure=pic.ini", kOpen);
    ASSERT_TRUE(g->isAdventure);
    EXPECT_EQ(g->adventureMap->toCollect, 6);
    int pieces = 0;
    // At a chance of one in 15, 600 deals would bring about 40 pieces, so it is the limit that
    // stops them at 4. Releasing a dealt piece does not make room for another, and pieces go out
    // in order: the first is marked as out, the fifth is not.
    for (int i = 0; i < 600; ++i) {
        QuorFieldElement* e = g->dealElement(true);
        if (e->special == 'a')
            ++pieces;
        e->release();
    }
    EXPECT_EQ(pieces, 4);
    EXPECT_EQ(g->piecesOnBoard, 4);
    EXPECT_EQ(g->adventureMap->pieces[0].state, 1);
    EXPECT_EQ(g->adventureMap->pieces[4].state, 0);
}

// A map content (trash, wooden or metal box) met by an adventure piece waits
// until the piece has gone on: the piece is never turned into an obstacle,
// or the picture could no longer be completed. Rows scrolled into view
// meet pieces this way.
TEST_F(RulesTest, AdventurePieceIsNeverTurnedIntoAnObstacle)
{
    writeFile("data/scripts/game/adventure/pic.ini", "[map]\nparts=1\n[1]\nx=1\n");
    for (const char* map : {"T", "W", "M"}) {
        SCOPED_TRACE(map);
        auto g = make(ARCADE, "e1=red\ne2=green\nadventure=pic.ini",
                      {"11111", std::string(map) + "1111", "11111", "11111", "11111"});
        QuorLevel* lv = g->level;
        clearBoard(lv);
        QuorFieldCell* cell = lv->cellAt(0, 1);
        const char content = cell->content;
        ASSERT_NE(content, '0');
        QuorFieldElementStd* piece = put(lv, 0, 1, 1, 'a');
        // The element, the map's piece and the board count are set to agree, as if piece 0 had
        // been dealt.
        piece->pieceIndex = 0;
        g->adventureMap->pieces[0].state = 1;
        g->piecesOnBoard = 1;
        g->placeObstacles();
        ASSERT_EQ(cell->element, piece) << "the piece is still on its cell";
        EXPECT_EQ(piece->special, 'a');
        EXPECT_EQ(cell->content, content) << "the obstacle waits";
        EXPECT_EQ(g->piecesOnBoard, 1);
        // Once the piece has gone on, the next element there becomes the obstacle.
        cell->element = nullptr;
        // The cell lets go of the piece before it returns to its pool, so the cell never points at
        // a released element.
        piece->release();
        put(lv, 0, 1, 1);
        g->placeObstacles();
        EXPECT_EQ(cell->content, '0');
        EXPECT_EQ(cell->element->special, content);
    }
}

TEST_F(RulesTest, QuietBoardIgnoresEmptyCellsOnly)
{
    auto g = make(ARCADE, "e1=red\ne2=green", kOpen);
    QuorLevel* lv = g->level;
    clearBoard(lv);
    EXPECT_TRUE(g->isBoardQuiet());
    QuorFieldElementStd* e = put(lv, 2, 2, 0);
    EXPECT_TRUE(g->isBoardQuiet());
    // Three pixels off its cell counts as still moving, even though the element's state is idle.
    e->y = int16_t(e->y - 3);
    EXPECT_FALSE(g->isBoardQuiet());
    e->y = lv->cellAt(2, 2)->y;
    e->state = 'f';
    EXPECT_FALSE(g->isBoardQuiet());
    e->state = 'i';
    // The shaking cell holds no element, so a shake alone is enough to keep the board from being
    // quiet.
    lv->cellAt(4, 4)->shakeMode = 1;
    EXPECT_FALSE(g->isBoardQuiet());
}

}  // namespace
