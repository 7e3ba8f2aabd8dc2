// Board input: hovering, picking, swapping, the hero buttons, the sword
// strike and the gloves' free swap.
#include "game/game.h"
#include "game/game_local.h"
#include "game/journal.h"

namespace {

// Horizontal or vertical neighbours (diagonals are not swap partners).
bool areNeighbours(const QuorFieldCell* a, const QuorFieldCell* b)
{
    int dc = a->column > b->column ? a->column - b->column : b->column - a->column;
    int dr = a->row > b->row ? a->row - b->row : b->row - a->row;
    // A cell compared with itself has dc and dr 0, hence the a != b test. Column 3, row 4 and
    // column 4, row 4 are neighbours; column 4, row 5 is not one of the first. Both pointers must
    // be valid.
    return a != b && ((dr == 0 && dc <= 1) || (dc == 0 && dr <= 1));
}

}  // namespace

bool QuorGame::inputOpen() const
{
    return result == 0 && timeBar.stepsLeft > 0 && fade == 255 && started && !hold;
}

// dragFrom is left as it is: mouseMove compares it with selectedCell, so a dropped selection
// cannot be dragged.
void QuorGame::dropSelection()
{
    selectedCell = nullptr;
    selectMark.visible = 0;
}

// A cell an ordinary click may pick (at rest, open, unlocked, no obstacle).
bool QuorGame::pickable(const QuorFieldCell* cell) const
{
    return cellFree(level, cell, "twm");
}

// A real move of the pointer puts the keyboard highlight away; the same
// place again (a window event repeating it) does not.
void QuorGame::mouseMove(int16_t x, int16_t y)
{
    QuorInputScope scope(*this, LJ_MOVE, x, y);
    if (x != pointerX || y != pointerY) {
        keyShown = 0;
        pointerX = x;
        pointerY = y;
    }
    pointAt(x, y);
}

void QuorGame::pointAt(int16_t x, int16_t y)
{
    idleSteps = 0;
    if (!inputOpen())
        return;
    hoverCell = nullptr;
    // The frame follows the pointer: off the board (or off any stone it may
    // take) it is not left on the stone last hovered.
    hoverMark.visible = 0;
    if (level->scrollState != 0)
        return;
    hoverItem = nullptr;
    int bw = sprWidth(spr_if_bonus_btn[0]), bh = sprHeight(spr_if_bonus_btn[0]);
    for (QuorHeroItem& item : heroItems)
        if (item.x < x && x < item.x + bw && item.y < y && y < item.y + bh && item.chargeShown == item.charge) {
            hoverItem = &item;
            break;
        }
    uint16_t c, r;
    level->hitTest(x, y, &c, &r);
    QuorFieldCell* cell = level->cellAt(c, r);
    if (r < level->top || r > level->top + fieldNumScreenRows() || !cell || !cell->element ||
        !isOpenType(cell->type))
        return;
    bool mighty = swordMode && armourLevel(ARMOUR_SWORD) >= 3;
    QuorFieldElement* e = cell->element;
    if (cell->lock != '0' && !mighty)
        return;
    if ((e->special == 't' || e->special == 'w' || e->special == 'm') && !mighty)
        return;
    if (swordMode && e->special == 'a')
        return;
    if (e->special == 'i' && static_cast<QuorFieldElementStd*>(e)->iceAlpha == 255 && !mighty)
        return;
    if (stormNearCursor())
        return;
    hoverCell = cell;
    hoverMark.visible = 1;
    hoverMark.moveTo(cell->x, cell->y);
    // Dragging the picked element onto a neighbour swaps them, as the
    // click on that neighbour would.
    if (dragging && selectedCell == dragFrom && cell != dragFrom) {
        dragging = 0;
        if (areNeighbours(dragFrom, cell))
            mouseButton(1);
    }
}

void QuorGame::mouseRelease(int button)
{
    QuorInputScope scope(*this, LJ_RELEASE, button);
    if (button == 1)
        dragging = 0;
}

void QuorGame::clickHeroButton()
{
    if (bootsRunning || glovesMode || helmetRunning || !hoverItem || !hoverItem->charged())
        return;
    // Helmet and boots act at once and so recharge here. Sword and gloves merely arm; mouseButton
    // recharges them when they are used, so cancelling costs no charge.
    switch (hoverItem->piece) {
    case ARMOUR_SWORD:
        dropSelection();
        armSword();
        break;
    case ARMOUR_HELMET:
        rechargeItem(ARMOUR_HELMET);
        helmetShuffle();
        break;
    case ARMOUR_GLOVES:
        dropSelection();
        armGloves();
        break;
    case ARMOUR_BOOTS:
        rechargeItem(ARMOUR_BOOTS);
        bootsStrike();
        break;
    default:
        break;
    }
}

void QuorGame::mouseButton(int button)
{
    QuorInputScope scope(*this, LJ_PRESS, button);
    idleSteps = 0;
    dragging = 0;
    if (!inputOpen())
        return;
    if (button == 2) {
        dropSelection();
        if (swordMode)
            armSword();
        if (glovesMode)
            armGloves();
        return;
    }
    if (button != 1 || stormNearCursor())
        return;
    if (isBoardQuiet() && !swordMode)
        clickHeroButton();

    if (swordMode && hoverCell) {
        if (armourLevel(ARMOUR_SWORD) <= 1)
            hoverCell->mark = 0;
        if (hoverCell->element && hoverCell->element->special == 't')
            effects.trashRemovals.start(hoverCell->element->x, hoverCell->element->y);
        gameSoundRestart(SFX_BONUS_SWORD);
        armSword();
        dropSelection();
        strike(hoverCell);
        rechargeItem(ARMOUR_SWORD);
        return;
    }

    // A selection whose element has left or moved cannot be swapped, with or
    // without the gloves: it is dropped and the click picks anew, so the
    // gloves' charge is never spent on a swap with an empty cell.
    if (selectedCell && !pickable(selectedCell))
        dropSelection();
    if (glovesMode && selectedCell) {
        if (!cellFree(level, hoverCell, "itwm") || !areNeighbours(selectedCell, hoverCell))
            return;
        gameSoundRestart(SFX_BONUS_HAND);
        glovesMode = 0;
        level->swapElements(selectedCell, hoverCell);
        level->addSwapPair(selectedCell, hoverCell, 0);
        dropSelection();
        if (cursor)
            cursor->sprite = &spr_user_cursor1;
        rechargeItem(ARMOUR_GLOVES);
        if (armourLevel(ARMOUR_GLOVES) == 3)
            glovesSwaps = 0;
        return;
    }

    if (!pickable(hoverCell))
        return;
    if (!selectedCell) {
        selectedCell = hoverCell;
        selectMark.moveTo(hoverCell->x, hoverCell->y);
        selectMark.visible = 1;
        gameSoundRestart(SFX_ITEM_CLICK);
        startDrag();
        return;
    }
    if (hoverCell == selectedCell)
        return;
    if (areNeighbours(selectedCell, hoverCell)) {
        bool ok = level->swapMakesLine(selectedCell, hoverCell);
        if (ok && armourLevel(ARMOUR_GLOVES) == 3) {
            uint16_t need = g_settings.upgrade.armourUpgrade[ARMOUR_GLOVES][2];
            if (glovesSwaps != need) {
                ++glovesSwaps;
                if (glovesSwaps == need)
                    if (QuorHeroItem* gloves = heroItem(ARMOUR_GLOVES))
                        gloves->charge = 0;
            }
        }
        level->swapElements(selectedCell, hoverCell);
        level->addSwapPair(selectedCell, hoverCell, ok ? 0 : 1);
        gameSoundRestart(ok ? SFX_ITEM_MOVE : SFX_MOVE_WRONG);
        dropSelection();
        return;
    }
    gameSoundRestart(SFX_ITEM_CLICK);
    selectedCell = hoverCell;
    selectMark.moveTo(hoverCell->x, hoverCell->y);
    selectMark.visible = 1;
    startDrag();
}

// The press that picked the selection may drag it while the button is held.
void QuorGame::startDrag()
{
    dragging = 1;
    dragFrom = selectedCell;
}
