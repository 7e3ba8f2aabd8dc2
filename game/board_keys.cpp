// Board play by keyboard or gamepad: a highlight over the cells and the
// armour buttons, whose keys do what the pointer and its click do there.
#include "game/game.h"
#include "game/game_local.h"
#include "game/journal.h"

namespace {

enum : int { KEY_TAB = 9, KEY_RETURN = 13, KEY_SPACE = 32, KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40 };

}  // namespace

bool QuorGame::keyPress(int key)
{
    QuorInputScope scope(*this, LJ_KEY, key);
    int dc = 0, dr = 0;
    switch (key) {
    case KEY_LEFT:
        dc = -1;
        break;
    case KEY_RIGHT:
        dc = 1;
        break;
    case KEY_UP:
        dr = -1;
        break;
    case KEY_DOWN:
        dr = 1;
        break;
    case KEY_TAB:
    case KEY_RETURN:
    case KEY_SPACE:
        break;
    default:
        return false;
    }
    // Taken while the board is closed too, so the keys never reach the
    // screen's own buttons behind it.
    if (!inputOpen() || !level || !level->hasCells())
        return true;
    idleSteps = 0;
    // The first key only shows where the highlight is.
    if (!keyShown) {
        keyShown = 1;
        if (key == KEY_TAB && heroItems.count() > 0)
            keyItem = 0;
        else if (keyItem < 0)
            placeKeyCell();
        return true;
    }

    if (key == KEY_TAB) {
        // Board, then each armour button, then the board again.
        int next = keyItem + 1;
        keyItem = int8_t(next < int(heroItems.count()) ? next : -1);
        if (keyItem < 0)
            placeKeyCell();
        return true;
    }
    if (keyItem >= 0) {
        if (key == KEY_RETURN || key == KEY_SPACE) {
            clickAtKey();
        } else if (dc != 0) {
            int n = heroItems.count();
            keyItem = int8_t((keyItem + dc + n) % n);
        } else if (dr < 0) {
            keyItem = -1;
            placeKeyCell();
        }
        return true;
    }
    if (key == KEY_RETURN || key == KEY_SPACE) {
        // Return on the picked element puts it down again.
        if (selectedCell && selectedCell == level->cellAt(uint16_t(keyColumn), uint16_t(keyRow)) && !swordMode)
            dropSelection();
        else
            clickAtKey();
        return true;
    }

    // A direction from the picked element swaps it with that neighbour.
    QuorFieldCell* here = level->cellAt(uint16_t(keyColumn), uint16_t(keyRow));
    bool picked = here && here == selectedCell;
    int16_t fromColumn = keyColumn, fromRow = keyRow;
    moveKeyCell(dc, dr);
    if (picked && (keyColumn != fromColumn || keyRow != fromRow)) {
        int dist = (keyColumn - fromColumn) * (keyColumn - fromColumn) + (keyRow - fromRow) * (keyRow - fromRow);
        if (dist == 1)
            clickAtKey();
        else
            dropSelection();
    }
    return true;
}

// Keeps the highlight's cell if it is still in view (the board scrolls),
// else takes the open cell nearest the middle of the rows in view.
void QuorGame::placeKeyCell()
{
    int first = level->top + 1, last = level->visibleBottom() - 1;
    QuorFieldCell* cell = keyColumn >= 0 ? level->cellAt(uint16_t(keyColumn), uint16_t(keyRow)) : nullptr;
    if (cell && keyRow >= first && keyRow <= last && isOpenType(cell->type))
        return;
    int midC = level->width / 2, midR = (first + last) / 2;
    int best = -1;
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < level->width; ++c) {
            QuorFieldCell* at = level->cellAt(uint16_t(c), uint16_t(r));
            if (!at || !isOpenType(at->type))
                continue;
            int d = (c - midC) * (c - midC) + (r - midR) * (r - midR);
            if (best < 0 || d < best) {
                best = d;
                keyColumn = int16_t(c);
                keyRow = int16_t(r);
            }
        }
}

// One step in a direction, over holes to the next open cell; at the
// bottom row Down goes on to the armour buttons.
void QuorGame::moveKeyCell(int dc, int dr)
{
    placeKeyCell();
    int first = level->top + 1, last = level->visibleBottom() - 1;
    for (int c = keyColumn + dc, r = keyRow + dr; c >= 0 && c < level->width && r >= first && r <= last;
         c += dc, r += dr) {
        QuorFieldCell* at = level->cellAt(uint16_t(c), uint16_t(r));
        if (at && isOpenType(at->type)) {
            keyColumn = int16_t(c);
            keyRow = int16_t(r);
            return;
        }
    }
    if (dr > 0 && heroItems.count() > 0 && !selectedCell)
        keyItem = 0;
}

void QuorGame::clickAtKey()
{
    int bw = sprWidth(spr_if_bonus_btn[0]), bh = sprHeight(spr_if_bonus_btn[0]);
    if (keyItem >= 0 && keyItem < int(heroItems.count())) {
        const QuorHeroItem& item = heroItems[keyItem];
        pointAt(int16_t(item.x + bw / 2), int16_t(item.y + bh / 2));
    } else {
        QuorFieldCell* cell = level->cellAt(uint16_t(keyColumn), uint16_t(keyRow));
        if (!cell)
            return;
        pointAt(int16_t(cell->x + fieldCellXs() / 2), int16_t(cell->y + fieldCellYs() / 2));
    }
    mouseButton(1);
    dragging = 0;
}
