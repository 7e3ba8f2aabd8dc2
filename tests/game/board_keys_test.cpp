// Board play by keys: the highlight's first place and its moves over holes
// and the board's edges, pick and swap by a direction, Return on the picked
// element, Tab over the armour buttons and their power, and the pointer
// taking over again.
#include "board_fixture.h"
#include "content/registry.h"

namespace {

enum { TAB = 9, RETURN = 13, SPACE = 32, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40 };

class BoardKeysTest : public BoardTest {
protected:
    // An open game on a lineless board of five kinds; '0' cells are holes.
    std::unique_ptr<QuorGame> open(const std::vector<std::string>& map = {"11111", "11111", "11111", "11111",
                                                                          "11111"})
    {
        writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\ntime=60", map);
        uint32_t seed = 11;
        auto g = std::make_unique<QuorGame>(ARCADE, 1, &seed);
        g->cursor = &cursor_;
        playUntilOpen(*g);
        EXPECT_TRUE(g->inputOpen());
        clearBoard(g->level);
        for (int r = 1; r < g->level->rows; ++r)
            for (int c = 0; c < g->level->width; ++c)
                if (isOpen(g->level->cellAt(uint16_t(c), uint16_t(r))))
                    put(g->level, c, r, uint8_t((c + 2 * r) % 5));
        sounds.clear();
        return g;
    }
    static bool isOpen(const QuorFieldCell* cell) { return cell && cell->type != '0' && cell->type != 's'; }
    static void keys(QuorGame& g, std::initializer_list<int> list)
    {
        for (int k : list)
            EXPECT_TRUE(g.keyPress(k)) << k;
    }
    static std::pair<int, int> place(const QuorGame& g) { return {g.keyColumn, g.keyRow}; }
    QuorCursor cursor_;
};

TEST_F(BoardKeysTest, FirstKeyShowsTheHighlightInTheMiddleThenArrowsMoveIt)
{
    auto g = open();
    EXPECT_FALSE(g->keyHighlightShown());
    keys(*g, {RIGHT});
    EXPECT_TRUE(g->keyHighlightShown());
    int first = g->level->top + 1, last = g->level->visibleBottom() - 1;
    EXPECT_EQ(place(*g), std::make_pair(2, (first + last) / 2)) << "the first key only shows it";
    keys(*g, {RIGHT, RIGHT, RIGHT});
    EXPECT_EQ(g->keyColumn, 4) << "held at the right edge";
    for (int i = 0; i < 10; ++i)
        g->keyPress(UP);
    EXPECT_EQ(g->keyRow, first) << "held at the top row in view";
    keys(*g, {LEFT, DOWN});
    EXPECT_EQ(place(*g), std::make_pair(3, first + 1));
    EXPECT_EQ(g->selectedCell, nullptr) << "moving picks nothing";
    EXPECT_FALSE(g->keyPress('A')) << "other keys are not the board's";
}

TEST_F(BoardKeysTest, ArrowsStepOverHoles)
{
    auto g = open({"11111", "10001", "11111", "11111", "11111"});
    keys(*g, {RIGHT});
    int row = g->keyRow;
    // Walk to (0, row of the holes), then right: lands beyond the holes.
    for (int i = 0; i < 5; ++i)
        g->keyPress(LEFT);
    int holes = -1;
    for (int r = g->level->top + 1; r < g->level->visibleBottom() && holes < 0; ++r)
        if (!isOpen(g->level->cellAt(1, uint16_t(r))))
            holes = r;
    ASSERT_GE(holes, 0);
    while (g->keyRow > holes)
        g->keyPress(UP);
    while (g->keyRow < holes)
        g->keyPress(DOWN);
    ASSERT_EQ(place(*g), std::make_pair(0, holes)) << "from row " << row;
    keys(*g, {RIGHT});
    EXPECT_EQ(place(*g), std::make_pair(4, holes));
}

// Return picks, a direction from the picked element swaps it there (as the
// second click would, with its swap-back when no line comes of it); Return
// on it again puts it down.
TEST_F(BoardKeysTest, ReturnPicksAndADirectionSwaps)
{
    auto g = open();
    keys(*g, {RIGHT, RETURN});
    QuorFieldCell* picked = g->level->cellAt(uint16_t(g->keyColumn), uint16_t(g->keyRow));
    EXPECT_EQ(g->selectedCell, picked);
    EXPECT_TRUE(heard("item_click"));
    QuorFieldElement* a = picked->element;
    QuorFieldElement* b = g->level->cellAt(uint16_t(g->keyColumn + 1), uint16_t(g->keyRow))->element;
    keys(*g, {RIGHT});
    EXPECT_EQ(g->selectedCell, nullptr);
    ASSERT_EQ(g->level->swapPairs.count(), 1);
    EXPECT_EQ(g->level->swapPairs[0].swapBack, 1);
    EXPECT_TRUE(heard("move_wrong"));
    EXPECT_EQ(picked->element, b);
    EXPECT_EQ(g->level->cellAt(uint16_t(g->keyColumn), uint16_t(g->keyRow))->element, a)
        << "the highlight follows the moved element";

    auto h = open();
    keys(*h, {RIGHT, SPACE});
    ASSERT_NE(h->selectedCell, nullptr);
    keys(*h, {RETURN});
    EXPECT_EQ(h->selectedCell, nullptr) << "Return on the picked element puts it down";
    keys(*h, {RIGHT});
    EXPECT_EQ(h->level->swapPairs.count(), 0);
}

TEST_F(BoardKeysTest, SwapThatMakesALineIsAMove)
{
    auto g = open();
    QuorLevel* lv = g->level;
    keys(*g, {RIGHT});
    int r = g->keyRow;
    // (0,r) and (1,r) of kind 4, (2,r+1) of kind 4: the up swap at column 2 makes the line.
    lv->cellAt(0, uint16_t(r))->element->kind = 4;
    lv->cellAt(1, uint16_t(r))->element->kind = 4;
    lv->cellAt(2, uint16_t(r + 1))->element->kind = 4;
    lv->cellAt(2, uint16_t(r))->element->kind = 1;
    keys(*g, {DOWN, RETURN, UP});
    ASSERT_EQ(lv->swapPairs.count(), 1);
    EXPECT_EQ(lv->swapPairs[0].swapBack, 0);
    EXPECT_TRUE(heard("item_move"));
}

TEST_F(BoardKeysTest, TabReachesTheArmourButtonsAndReturnSetsOffAPower)
{
    CSprite button;
    button.width = 60;
    button.height = 40;
    spr_if_bonus_btn[0].sprite = &button;
    ownPiece(ARMOUR_HELMET, 1, 30);
    ownPiece(ARMOUR_BOOTS, 2, 30);
    auto g = open();
    int n = g->heroItems.count();
    ASSERT_GE(n, 2);
    QuorHeroItem* boots = g->heroItem(ARMOUR_BOOTS);
    boots->charge = boots->chargeShown = 0;
    keys(*g, {TAB});
    EXPECT_EQ(g->keyItem, 0) << "Tab as the first key shows the first button";
    keys(*g, {LEFT});
    EXPECT_EQ(g->keyItem, n - 1) << "round to the last";
    while (&g->heroItems[g->keyItem] != boots)
        keys(*g, {RIGHT});
    keys(*g, {RETURN});
    EXPECT_EQ(g->bootsRunning, 1);
    EXPECT_TRUE(heard("bonus_leg"));
    while (g->keyItem >= 0 && g->keyItem < n - 1)
        keys(*g, {TAB});
    keys(*g, {TAB});
    EXPECT_EQ(g->keyItem, -1) << "Tab past the last button goes back to the board";
    // Down from the bottom row reaches the buttons, Up leaves them.
    for (int i = 0; i < 10; ++i)
        g->keyPress(DOWN);
    EXPECT_EQ(g->keyItem, 0);
    keys(*g, {UP});
    EXPECT_EQ(g->keyItem, -1);
    EXPECT_EQ(g->keyRow, g->level->visibleBottom() - 1);
    spr_if_bonus_btn[0].sprite = nullptr;
}

// A real pointer move puts the highlight away, the same place again does
// not; keys while the board is closed are taken and do nothing.
TEST_F(BoardKeysTest, PointerTakesOverAndClosedBoardIgnoresKeys)
{
    auto g = open();
    const QuorFieldCell* c = g->level->cellAt(1, 2);
    g->mouseMove(int16_t(c->x + 20), int16_t(c->y + 20));
    keys(*g, {RIGHT});
    EXPECT_TRUE(g->keyHighlightShown());
    g->mouseMove(int16_t(c->x + 20), int16_t(c->y + 20));
    EXPECT_TRUE(g->keyHighlightShown()) << "a repeated event at the same place";
    g->mouseMove(int16_t(c->x + 21), int16_t(c->y + 20));
    EXPECT_FALSE(g->keyHighlightShown());

    g->hold = 1;
    EXPECT_TRUE(g->keyPress(RETURN));
    EXPECT_FALSE(g->keyHighlightShown());
    EXPECT_EQ(g->selectedCell, nullptr);
}

}  // namespace
