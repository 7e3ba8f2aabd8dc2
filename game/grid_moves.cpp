// QuorLevel's grid moves: falling and sliding, gliding, the line search,
// swap pairs and the shake of cells. A missing cell counts as a hole.
#include "game/element.h"
#include "game/game_local.h"
#include "game/level.h"

namespace {

// Trash, boxes and adventure pieces never take part in a line.
bool specialMatches(char s)
{
    return s != 't' && s != 'w' && s != 'm' && s != 'a';
}

}  // namespace

bool cellFree(const QuorLevel* level, const QuorFieldCell* cell, const char* excluded, bool unlocked)
{
    // The order matters: isAtRest also proves that the cell holds an element, so the reads of `e`
    // below need no null check.
    if (!cell || !isOpenType(cell->type) || (unlocked && cell->lock != '0') || !level->isAtRest(cell))
        return false;
    const QuorFieldElement* e = cell->element;
    for (const char* s = excluded; *s; ++s)
        if (e->special == *s)
            return false;
    return e->state == 'i';
}

bool QuorLevel::isAtRest(const QuorFieldCell* cell) const
{
    // Rest is a matter of position, not of a flag: an element handed to another cell counts as
    // moving until its coordinates equal that cell's. A null or empty cell is not at rest.
    return cell && cell->element && cell->element->x == cell->x && cell->element->y == cell->y;
}

void QuorLevel::glide(QuorFieldCell* cell)
{
    QuorFieldElement* e = cell->element;
    if (!e)
        return;
    // Taken before the axes move, so the step that lands the element still plays the fall sound.
    bool moved = e->x != cell->x || e->y != cell->y;
    int s = cell->speed;
    // Each axis separately, landing exactly on the cell.
    auto axis = [s](int16_t& v, int16_t target) {
        // With speed 8, an element at 95 bound for 100 has 5 left and lands on 100 instead of
        // overshooting to 103.
        if (v > target)
            v = int16_t(v - target <= s ? target : v - s);
        else if (v < target)
            v = int16_t(target - v <= s ? target : v + s);
    };
    axis(e->x, cell->x);
    axis(e->y, cell->y);
    if (moved)
        gameSoundPlay(SFX_ITEM_FALL);
}

bool QuorLevel::canReceive(const QuorFieldCell* cell) const
{
    // The top row never receives, so elements only ever leave it by falling or sliding. Null gives
    // false, which lets callers ask for the row below without a bounds check.
    return cell && cell->row > top && cell->row < visibleBottom() && !cell->element && cell->lock == '0' &&
           isOpenType(cell->type);
}

void QuorLevel::columnRun(uint16_t column, uint16_t row, uint16_t* runTop, uint16_t* runBottom) const
{
    uint16_t r = row;
    // Skip holes, spawn cells and locks; may end one row past the grid.
    for (;;) {
        const QuorFieldCell* c = cellAt(column, r);
        if (!c || (isOpenType(c->type) && c->lock == '0'))
            break;
        ++r;
    }
    // The run grows both ways to the nearest hole or lock, and unlike the search above it may take
    // in spawn cells. With a spawn cell in row 0, open cells below it and a lock in row 3, a call
    // for row 0 gives 0 to 2.
    uint16_t t = r, b = r;
    for (;;) {
        const QuorFieldCell* up = t > 0 ? cellAt(column, uint16_t(t - 1)) : nullptr;
        if (!up || up->type == '0' || up->lock != '0')
            break;
        --t;
    }
    for (;;) {
        const QuorFieldCell* down = cellAt(column, uint16_t(b + 1));
        if (!down || down->type == '0' || down->lock != '0')
            break;
        ++b;
    }
    *runTop = t;
    *runBottom = b;
}

bool QuorLevel::anyElementBetween(uint16_t column, int first, int last) const
{
    // Both ends are included, and a range with first > last is empty and gives false;
    // slidePossible depends on that.
    for (int r = first; r <= last; ++r) {
        const QuorFieldCell* c = r >= 0 ? cellAt(column, uint16_t(r)) : nullptr;
        if (c && c->type != '0' && c->element)
            return true;
    }
    return false;
}

bool QuorLevel::columnSettled(uint16_t column, int first, int last) const
{
    for (int r = first; r <= last; ++r) {
        const QuorFieldCell* c = r >= 0 ? cellAt(column, uint16_t(r)) : nullptr;
        // An empty or missing cell makes the column unsettled, because isAtRest is false for it.
        if (!isAtRest(c))
            return false;
    }
    return true;
}

void QuorLevel::moveElement(QuorFieldCell* from, QuorFieldCell* to)
{
    // Only the pointer moves; the element keeps its screen position and glides to the new cell at
    // the speed set here. The target must be empty, or its element would be overwritten.
    to->element = from->element;
    to->speed = fieldMoveSpeed();
    from->element = nullptr;
}

// side -1 left, +1 right: whether the element of cell may slide that way.
bool QuorLevel::slidePossible(QuorFieldCell* cell, int side) const
{
    int c = cell->column + side;
    if (c < 0 || c >= width)
        return false;
    uint16_t r = cell->row;
    if (!canReceive(cellAt(uint16_t(c), uint16_t(r + 1))))
        return false;
    uint16_t t, b;
    columnRun(uint16_t(c), r, &t, &b);
    // An element at this height or above in the neighbouring run can fall into the gap itself, so
    // the slide is refused. If the neighbour in row r is locked, the run starts at r + 1 at the
    // earliest, the range is empty and the element may slip in under the lock.
    if (anyElementBetween(uint16_t(c), t, r))
        return false;
    // A spawn cell gives its element sideways only when its own column is full and at rest from
    // here to the end of the run.
    if (cell->type == 's') {
        uint16_t ot, ob;
        columnRun(cell->column, r, &ot, &ob);
        if (!columnSettled(cell->column, r, ob))
            return false;
    }
    return true;
}

void QuorLevel::stepFall()
{
    processSwapPairs();
    if (!cells)
        return;
    uint8_t bottom = visibleBottom();
    // Going from top to bottom, an element handed to row r + 1 is met again in the same call and
    // starts gliding at once.
    for (uint16_t r = top; r < bottom; ++r)
        for (uint16_t c = 0; c < width; ++c) {
            QuorFieldCell* cell = cellAt(c, r);
            QuorFieldElement* e = cell->element;
            if (e && !isAtRest(cell) && e->state == 'i' && cell->lock == '0')
                glide(cell);
            // Rest is tested again after the glide, so an element that has just landed can be
            // passed on in this step and a long fall does not pause at each cell.
            if (cell->type == '0' || !isAtRest(cell) || cell->element->state != 'i' || cell->lock != '0')
                continue;
            QuorFieldCell* below = cellAt(c, uint16_t(r + 1));
            if (canReceive(below)) {
                moveElement(cell, below);
                continue;
            }
            bool left = slidePossible(cell, -1);
            bool right = slidePossible(cell, +1);
            int side = 0;
            if (left && right) {
                // With both sides open the cell alternates, right first when the toggle is 0. A
                // slide with only one side open leaves the toggle alone.
                side = cell->slideToggle == 0 ? +1 : -1;
                cell->slideToggle ^= 1;
            } else if (left) {
                side = -1;
            } else if (right) {
                side = +1;
            }
            if (side)
                moveElement(cell, cellAt(uint16_t(c + side), uint16_t(r + 1)));
        }
}

bool QuorLevel::canStart(const QuorFieldCell* cell) const
{
    // Unlike matches, this asks for an unlocked cell: a locked stone can extend a line but not
    // start one, so findAllLines needs at least one unlocked stone in it.
    return isAtRest(cell) && cell->lock == '0' && isOpenType(cell->type) && cell->element->state == 'i' &&
           specialMatches(cell->element->special);
}

bool QuorLevel::matches(const QuorFieldCell* cell, uint8_t kind) const
{
    // The lock of a matching cell is not looked at.
    return isAtRest(cell) && isOpenType(cell->type) && cell->element->state == 'i' &&
           specialMatches(cell->element->special) && cell->element->kind == kind;
}

void QuorLevel::collectRun(QuorFieldCell* start, uint8_t count, bool vertical)
{
    runCells.clear();
    uint8_t kind = start->element->kind;
    int c0 = start->column, r0 = start->row;
    int lo = vertical ? top + 1 : 0;
    int hi = vertical ? visibleBottom() : width;  // exclusive
    int from = vertical ? r0 : c0;
    for (int dir = +1; dir >= -1; dir -= 2) {
        int added = 0;
        // Both directions begin at the start cell, hence addUnique. A start in column 4 with equal
        // stones in 3 and 5 collects 4, 5 and then 3, which makes a line.
        for (int p = from; p >= lo && p < hi; p += dir) {
            QuorFieldCell* cell = vertical ? cellAt(uint16_t(c0), uint16_t(p)) : cellAt(uint16_t(p), uint16_t(r0));
            if (!matches(cell, kind))
                break;
            runCells.addUnique(cell);
            ++added;
            if (count && added >= count)
                break;
        }
    }
    // A nonzero count limits each direction separately, yet the total must equal it. With count 3
    // in a row of five, the end stone collects 3 and is accepted, while the middle one collects 5
    // and is not.
    bool found = count == 0 ? runCells.count() >= 3 : runCells.count() == count;
    if (found)
        lineCells.addAll(runCells);
}

QuorCellList& QuorLevel::findLines(QuorFieldCell* start, uint8_t count)
{
    lineCells.clear();
    if (!canStart(start))
        return lineCells;
    collectRun(start, count, false);
    collectRun(start, count, true);
    runCells.clear();
    // The result is a shared member that the next findLines call clears, so use or copy it first.
    return lineCells;
}

QuorCellList& QuorLevel::findAllLines()
{
    uint8_t bottom = visibleBottom();
    // Results are added to whatever `lines` already holds; nothing here empties it.
    for (uint16_t r = uint16_t(top + 1); r < bottom; ++r)
        for (uint16_t c = 0; c < width; ++c)
            lines.addAll(findLines(cellAt(c, r), 0));
    return lines;
}

bool QuorLevel::swapMakesLine(QuorFieldCell* a, QuorFieldCell* b)
{
    if (!a || !b || !a->element || !b->element)
        return false;
    QuorFieldElement* ea = a->element;
    QuorFieldElement* eb = b->element;
    // The trial exchanges kind and special, not the element pointers: swapped pointers would leave
    // both cells not at rest and no line could be found. Both values are put back before
    // returning.
    std::swap(ea->kind, eb->kind);
    std::swap(ea->special, eb->special);
    bool found = findLines(a, 0).count() > 0;
    found = findLines(b, 0).count() > 0 || found;
    // Cells gathered earlier by findAllLines are dropped here too, not just the trial's.
    lines.clear();
    std::swap(ea->kind, eb->kind);
    std::swap(ea->special, eb->special);
    return found;
}

bool QuorLevel::addSwapPair(QuorFieldCell* a, QuorFieldCell* b, uint8_t swapBack)
{
    if (!a || !b)
        return false;
    // glide reads the speed from the cell, so both cells get the swap speed. The caller has
    // already exchanged the elements; the pair only follows them until they arrive.
    a->speed = fieldSwapSpeed();
    b->speed = fieldSwapSpeed();
    QuorSwapPair pair;
    pair.a = a;
    pair.b = b;
    pair.swapBack = swapBack;
    swapPairs.add(pair);
    return true;
}

void QuorLevel::processSwapPairs()
{
    // A removed pair's successor is first looked at in the next call.
    for (uint16_t i = 0; i < swapPairs.count(); ++i) {
        QuorSwapPair& p = swapPairs[i];
        if (!isAtRest(p.a) || !isAtRest(p.b))
            continue;
        // A swap without a line runs twice: on arrival the flag is cleared and the elements are
        // exchanged again, and the pair is removed once both are back at rest.
        if (p.swapBack) {
            p.swapBack = 0;
            swapElements(p.a, p.b);
        } else {
            swapPairs.remove(i);
        }
    }
}

bool QuorLevel::isInSwapPair(const QuorFieldCell* cell) const
{
    if (!cell || !cell->element)
        return false;
    for (const QuorSwapPair& p : swapPairs)
        if (p.a == cell || p.b == cell)
            return true;
    return false;
}

bool QuorLevel::swapElements(QuorFieldCell* a, QuorFieldCell* b)
{
    if (!a || !b || !a->element || !b->element)
        return false;
    std::swap(a->element, b->element);
    return true;
}

void QuorLevel::stepShake(QuorFieldCell* cell)
{
    if (cell->shakeMode == 0)
        return;
    if (cell->shakeCounter < cell->shakeDelay) {
        ++cell->shakeCounter;
        return;
    }
    // Progress is the weight of the from position, so the cell travels from `to` towards `from`.
    // With speed 0.25, from 100 and to 108, x goes 106, 104, 102, 100. The clamp to exactly 1
    // makes the equality tests reliable.
    if (cell->shakeProgress != 1.0f) {
        // A speed that is not positive would never arrive: the move then ends at once.
        float speed = bombShakeSpeed() > 0.0f ? bombShakeSpeed() : 1.0f;
        float t = cell->shakeProgress + speed;
        if (t > 1.0f)
            t = 1.0f;
        cell->shakeProgress = t;
        cell->x = int16_t(t * float(cell->fromX) + (1.0f - t) * float(cell->toX));
        cell->y = int16_t(t * float(cell->fromY) + (1.0f - t) * float(cell->toY));
        if (cell->element)
            glide(cell);
    }
    if (cell->shakeProgress == 1.0f) {
        // Mode 2 has a second leg: the ends trade places and mode 1 carries the cell back to where
        // it began, 100 to 108 in the example above.
        if (cell->shakeMode == 2) {
            cell->shakeProgress = 0.0f;
            cell->fromX = cell->toX;
            cell->fromY = cell->toY;
            cell->toX = cell->x;
            cell->toY = cell->y;
            cell->shakeMode = 1;
        } else {
            cell->shakeMode = 0;
            // An element put on the cell while it was shaken away (a helmet
            // spin or a quake landing there) stays behind where it was put;
            // with no glide speed (a cell filled in place) it would never
            // come home and the board would never calm.
            if (cell->element && cell->speed == 0)
                elementPlace(cell->element, cell->x, cell->y);
        }
    }
}
