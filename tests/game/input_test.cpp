// Board input: the input gate, hover, pick, swap and swap-back, diagonal
// clicks, the sword, the gloves and the right click, with their sounds.
#include "board_fixture.h"
#include "content/registry.h"

#include <algorithm>

namespace {

class InputTest : public BoardTest {
protected:
    // An open game (revealed, hold cleared) with a lineless board of five kinds.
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
                put(g->level, c, r, uint8_t((c + 2 * r) % 5));
        sounds.clear();
        return g;
    }
    void at(QuorGame& g, int c, int r)
    {
        const QuorFieldCell* cell = g.level->cellAt(uint16_t(c), uint16_t(r));
        cursor_.x = int16_t(cell->x + 20);
        cursor_.y = int16_t(cell->y + 20);
        g.mouseMove(cursor_.x, cursor_.y);
    }
    void click(QuorGame& g, int c, int r)
    {
        at(g, c, r);
        g.mouseButton(1);
    }
    QuorCursor cursor_;
};

TEST_F(InputTest, GateRefusesClicksSilently)
{
    writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ntime=60", {"111", "111", "111"});
    QuorGame g(ARCADE, 1);
    g.cursor = &cursor_;
    sounds.clear();
    // While fading in and revealing.
    for (int i = 0; i < 60; ++i) {
        g.update(25);
        g.mouseMove(int16_t(g.level->cellAt(1, 1)->x + 20), int16_t(g.level->cellAt(1, 1)->y + 20));
        g.mouseButton(1);
        g.mouseButton(2);
    }
    EXPECT_EQ(g.selectedCell, nullptr);
    EXPECT_EQ(g.hoverCell, nullptr);
    for (const char* answer : {"item_click", "item_move", "move_wrong", "bonus_sword_pickup", "bonus_hand_pickup"})
        EXPECT_FALSE(heard(answer)) << answer;
    // While hold is set, and when the time is out.
    auto open1 = open();
    open1->hold = 1;
    click(*open1, 1, 1);
    open1->hold = 0;
    open1->timeBar.stepsLeft = 0;
    click(*open1, 1, 1);
    open1->timeBar.stepsLeft = 100;
    open1->result = 2;
    click(*open1, 1, 1);
    EXPECT_EQ(open1->selectedCell, nullptr);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(InputTest, DiagonalNeighbourMovesTheSelection)
{
    auto g = open();
    click(*g, 1, 1);
    EXPECT_EQ(g->selectedCell, g->level->cellAt(1, 1));
    EXPECT_EQ(g->selectMark.visible, 1);
    click(*g, 2, 2);
    EXPECT_EQ(g->selectedCell, g->level->cellAt(2, 2));
    EXPECT_EQ(g->level->swapPairs.count(), 0);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "item_click"), 2);
    // The same cell again changes nothing.
    sounds.clear();
    click(*g, 2, 2);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(g->selectedCell, g->level->cellAt(2, 2));
}

TEST_F(InputTest, SwapWithoutLineSwapsBackWithMoveWrong)
{
    auto g = open();
    QuorFieldElement* a = g->level->cellAt(1, 1)->element;
    QuorFieldElement* b = g->level->cellAt(2, 1)->element;
    click(*g, 1, 1);
    click(*g, 2, 1);
    EXPECT_TRUE(heard("move_wrong"));
    EXPECT_FALSE(heard("item_move"));
    EXPECT_EQ(g->selectedCell, nullptr);
    ASSERT_EQ(g->level->swapPairs.count(), 1);
    EXPECT_EQ(g->level->swapPairs[0].swapBack, 1);
    EXPECT_EQ(g->level->cellAt(1, 1)->element, b);
    for (int i = 0; i < 20; ++i)
        g->level->stepFall();
    EXPECT_EQ(g->level->cellAt(1, 1)->element, a);
    EXPECT_EQ(g->level->cellAt(2, 1)->element, b);
    EXPECT_EQ(g->level->swapPairs.count(), 0);
}

TEST_F(InputTest, SwapThatMakesALinePlaysItemMove)
{
    auto g = open();
    QuorLevel* lv = g->level;
    // Row 1 reads 2 3 4 0 1: make (0,2)/(1,2) match kind 4 of (2,1) once swapped up... simpler:
    lv->cellAt(0, 1)->element->kind = 4;
    lv->cellAt(1, 1)->element->kind = 4;
    lv->cellAt(2, 2)->element->kind = 4;
    click(*g, 2, 1);
    click(*g, 2, 2);
    EXPECT_TRUE(heard("item_move"));
    ASSERT_EQ(lv->swapPairs.count(), 1);
    EXPECT_EQ(lv->swapPairs[0].swapBack, 0);
}

TEST_F(InputTest, LockedAndFrozenCellsCannotBeHovered)
{
    auto g = open();
    QuorLevel* lv = g->level;
    lv->cellAt(1, 1)->lock = 'z';
    at(*g, 1, 1);
    EXPECT_EQ(g->hoverCell, nullptr);
    auto* frozen = static_cast<QuorFieldElementStd*>(lv->cellAt(2, 2)->element);
    frozen->special = 'i';
    frozen->iceAlpha = 200;
    at(*g, 2, 2);
    EXPECT_EQ(g->hoverCell, lv->cellAt(2, 2)) << "ice still forming can be picked";
    frozen->iceAlpha = 255;
    at(*g, 2, 2);
    EXPECT_EQ(g->hoverCell, nullptr);
    // A hole or a spawn cell is never hovered.
    at(*g, 0, 0);
    EXPECT_EQ(g->hoverCell, nullptr);
}

// The hover frame follows the pointer: it leaves the last stone when the
// pointer leaves the board or moves onto a stone it cannot take.
TEST_F(InputTest, HoverFrameGoesWhenThePointerLeavesTheBoard)
{
    auto g = open();
    at(*g, 2, 2);
    ASSERT_EQ(g->hoverCell, g->level->cellAt(2, 2));
    EXPECT_EQ(g->hoverMark.visible, 1);
    g->mouseMove(790, 590);
    EXPECT_EQ(g->hoverCell, nullptr);
    EXPECT_EQ(g->hoverMark.visible, 0) << "left on the last stone";
    at(*g, 3, 3);
    EXPECT_EQ(g->hoverMark.visible, 1);
    g->level->cellAt(1, 1)->lock = 'z';
    at(*g, 1, 1);
    EXPECT_EQ(g->hoverMark.visible, 0) << "a locked stone takes no frame";
}

TEST_F(InputTest, MightySwordStrikesALockedCell)
{
    ownPiece(ARMOUR_SWORD, 3, 40);
    auto g = open();
    QuorLevel* lv = g->level;
    QuorFieldCell* locked = lv->cellAt(3, 2);
    locked->lock = 'Z';
    QuorHeroItem* sword = g->heroItem(ARMOUR_SWORD);
    ASSERT_NE(sword, nullptr);
    g->swordMode = 0;
    g->armSword();
    EXPECT_EQ(cursor_.sprite, &spr_if_sword_cursor);
    EXPECT_TRUE(heard("bonus_sword_pickup"));
    sword->charge = sword->chargeShown = 0;
    click(*g, 3, 2);
    EXPECT_EQ(g->swordMode, 0);
    EXPECT_EQ(cursor_.sprite, &spr_user_cursor1);
    EXPECT_TRUE(heard("bonus_sword"));
    ASSERT_EQ(g->destroyList.count(), 1);
    EXPECT_EQ(sword->charge, 40) << "recharged";
    g->resolveDestroyList();
    g->scoreList(g->destroyList);
    g->destroyList.clear();
    EXPECT_EQ(locked->lock, 'z');
    EXPECT_EQ(locked->type, '1') << "the lock absorbed the strike";
}

TEST_F(InputTest, SwordAtLevelOneSparesTheCell)
{
    auto g = open();  // a new player has the sword at level 1
    g->armSword();
    click(*g, 1, 1);
    g->resolveDestroyList();
    g->scoreList(g->destroyList);
    EXPECT_EQ(g->level->cellAt(1, 1)->type, '1');
    EXPECT_EQ(static_cast<QuorFieldElementStd*>(g->level->cellAt(1, 1)->element)->anim, 'c');
    // A non-mighty sword cannot reach a locked cell.
    g->level->cellAt(2, 2)->lock = 'z';
    g->armSword();
    at(*g, 2, 2);
    EXPECT_EQ(g->hoverCell, nullptr);
}

TEST_F(InputTest, GlovesMakeOneFreeSwap)
{
    ownPiece(ARMOUR_GLOVES, 1, 20);
    auto g = open();
    QuorHeroItem* gloves = g->heroItem(ARMOUR_GLOVES);
    ASSERT_NE(gloves, nullptr);
    gloves->charge = gloves->chargeShown = 0;
    g->armGloves();
    EXPECT_EQ(cursor_.sprite, &spr_if_swap_cursor);
    click(*g, 1, 1);
    EXPECT_EQ(g->selectedCell, g->level->cellAt(1, 1));
    click(*g, 1, 2);
    EXPECT_TRUE(heard("bonus_hand"));
    EXPECT_FALSE(heard("move_wrong"));
    EXPECT_EQ(g->glovesMode, 0);
    ASSERT_EQ(g->level->swapPairs.count(), 1);
    EXPECT_EQ(g->level->swapPairs[0].swapBack, 0) << "made even without a line";
    EXPECT_EQ(cursor_.sprite, &spr_user_cursor1);
    EXPECT_EQ(gloves->charge, 20);
}

// A selected element that has left its cell (struck, or moved away) is
// dropped by the next click, which picks the clicked cell instead: no swap
// with an empty or busy cell, and the gloves stay armed with their charge.
TEST_F(InputTest, StaleSelectionIsPickedAnewWithOrWithoutGloves)
{
    ownPiece(ARMOUR_GLOVES, 1, 20);
    const struct {
        const char* how;
        bool gloves;
        bool emptied;  // element gone; else still moving toward its cell
    } kCases[] = {{"ordinary pick, element gone", false, true},
                  {"ordinary pick, element moving", false, false},
                  {"gloves, element gone", true, true},
                  {"gloves, element moving", true, false}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.how);
        auto g = open();
        QuorHeroItem* gloves = g->heroItem(ARMOUR_GLOVES);
        ASSERT_NE(gloves, nullptr);
        gloves->charge = gloves->chargeShown = 0;
        if (k.gloves)
            g->armGloves();
        click(*g, 1, 1);
        ASSERT_EQ(g->selectedCell, g->level->cellAt(1, 1));
        QuorFieldCell* sel = g->level->cellAt(1, 1);
        if (k.emptied) {
            sel->element->release();
            sel->element = nullptr;
        } else {
            sel->element->y = int16_t(sel->y - 15);
        }
        sounds.clear();
        click(*g, 1, 2);
        EXPECT_EQ(g->level->swapPairs.count(), 0) << "no swap with the stale selection";
        EXPECT_EQ(g->selectedCell, g->level->cellAt(1, 2)) << "the clicked cell is picked";
        EXPECT_TRUE(heard("item_click"));
        EXPECT_FALSE(heard("bonus_hand"));
        EXPECT_EQ(g->glovesMode, k.gloves ? 1 : 0);
        EXPECT_EQ(gloves->charge, 0) << "the gloves' charge is not spent";
        if (k.gloves) {
            // The armed gloves then swap from the new selection as usual.
            click(*g, 2, 2);
            EXPECT_TRUE(heard("bonus_hand"));
            EXPECT_EQ(g->level->swapPairs.count(), 1);
        }
    }
}

TEST_F(InputTest, GlovesAtLevelThreeChargeBySwaps)
{
    ownPiece(ARMOUR_GLOVES, 3, 2);
    auto g = open();
    QuorLevel* lv = g->level;
    QuorHeroItem* gloves = g->heroItem(ARMOUR_GLOVES);
    ASSERT_NE(gloves, nullptr);
    EXPECT_EQ(gloves->charge, 2);
    for (int round = 0; round < 2; ++round) {
        // Make (2,1)<->(2,2) a swap that makes a line in row 1.
        lv->swapPairs.clear();
        for (int c = 0; c < 5; ++c)
            for (int r = 1; r <= 4; ++r)
                lv->cellAt(uint16_t(c), uint16_t(r))->element->kind = uint8_t((c + 2 * r) % 5);
        lv->cellAt(0, 1)->element->kind = 4;
        lv->cellAt(1, 1)->element->kind = 4;
        lv->cellAt(2, 2)->element->kind = 4;
        click(*g, 2, 1);
        click(*g, 2, 2);
        lv->swapElements(lv->cellAt(2, 1), lv->cellAt(2, 2));
    }
    EXPECT_EQ(g->glovesSwaps, 2);
    EXPECT_EQ(gloves->charge, 0);
}

TEST_F(InputTest, RightClickDropsSelectionAndDisarms)
{
    auto g = open();
    click(*g, 1, 1);
    g->armGloves();
    g->mouseButton(2);
    EXPECT_EQ(g->selectedCell, nullptr);
    EXPECT_EQ(g->glovesMode, 0);
    EXPECT_EQ(cursor_.sprite, &spr_user_cursor1);
    g->armSword();
    g->mouseButton(2);
    EXPECT_EQ(g->swordMode, 0);
    // With nothing selected or armed nothing changes.
    sounds.clear();
    g->mouseButton(2);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(InputTest, HeroButtonSetsOffItsPowerOnAQuietBoard)
{
    CSprite button;
    button.width = 60;
    button.height = 40;
    spr_if_bonus_btn[0].sprite = &button;
    ownPiece(ARMOUR_BOOTS, 2, 30);
    auto g = open();
    QuorHeroItem* boots = g->heroItem(ARMOUR_BOOTS);
    ASSERT_NE(boots, nullptr);
    boots->charge = boots->chargeShown = 0;
    g->mouseMove(int16_t(boots->x + 30), int16_t(boots->y + 20));
    EXPECT_EQ(g->hoverItem, boots);
    g->mouseButton(1);
    EXPECT_EQ(g->bootsRunning, 1);
    EXPECT_TRUE(heard("bonus_leg"));
    EXPECT_EQ(boots->charge, 30);
    spr_if_bonus_btn[0].sprite = nullptr;
}

}  // namespace

namespace {

// Pressing on an element and dragging it onto a neighbour swaps them as the
// second click would; a press let go first leaves click-then-click as it was,
// and a drag onto a cell further away swaps nothing.
TEST_F(InputTest, DragOntoANeighbourSwaps)
{
    struct Case {
        bool release;  // the button is let go before the mouse moves on
        int toC, toR;
        bool swapped;
        bool repicked = false;  // (1, 1) picked by a click that moves the selection from (3, 3)
    } cases[] = {{false, 2, 1, true}, {false, 1, 2, true}, {true, 2, 1, false}, {false, 3, 1, false},
                 {false, 2, 1, true, true}};
    for (const Case& c : cases) {
        auto g = open();
        QuorFieldElement* picked = g->level->cellAt(1, 1)->element;
        if (c.repicked) {
            click(*g, 3, 3);
            g->mouseRelease(1);
        }
        click(*g, 1, 1);
        ASSERT_EQ(g->selectedCell, g->level->cellAt(1, 1));
        if (c.release)
            g->mouseRelease(1);
        // On the way the mouse passes over cells between, as a hand does.
        if (c.toC == 3)
            at(*g, 3, 2);
        at(*g, c.toC, c.toR);
        bool moved = g->level->cellAt(uint16_t(c.toC), uint16_t(c.toR))->element == picked;
        EXPECT_EQ(moved, c.swapped) << "drag to " << c.toC << "," << c.toR << (c.release ? " after a release" : "")
                                    << (c.repicked ? " of a selection moved by a click" : "");
        EXPECT_EQ(g->level->swapPairs.count(), c.swapped ? 1 : 0);
        if (c.swapped) {
            EXPECT_TRUE(heard("move_wrong") || heard("item_move"));
            EXPECT_EQ(g->selectedCell, nullptr);
        }
        if (c.release) {
            // Click then click works as before.
            g->mouseButton(1);
            EXPECT_EQ(g->level->cellAt(2, 1)->element, picked);
        }
        sounds.clear();
    }
}

}  // namespace
