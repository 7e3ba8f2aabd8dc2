// QuorGame's board rules: dealing, the spawn refill, obstacles, the quiet
// board, resolving and scoring struck cells, the bonus generator and the
// per-update scan of trash, adventure pieces and frozen elements.
#include "game/game.h"
#include "game/game_local.h"

namespace {

// Bonus letter to its index in the settings and profile tables.
QuorBonusIndex bonusIndex(char bonus)
{
    switch (bonus) {
    case '2': return BONUS_X2;
    case 'h': return BONUS_BLACKHOLE;
    case 'q': return BONUS_QUAKE;
    case 'i': return BONUS_ICE;
    case 'f': return BONUS_FLASH;
    case 'p': return BONUS_POWER;
    default: return BONUS_RANDOM;
    }
}

}  // namespace

// Each level above the first takes 10 percent of the base weight off, but at least 1, and a result
// of 0 is lifted to 1 so the bonus can still come up. With p = 30 at level 3, r is 30 * 20 / 100 =
// 6 and the weight 24.
uint16_t QuorGame::bonusWeight(char bonus) const
{
    QuorBonusIndex i = bonusIndex(bonus);
    uint16_t p = g_settings.bonuses.probability[i];
    int L = bonusLevel(i);
    if (L < 2)
        return p;
    uint16_t r = uint16_t(p * uint16_t((10 * (L - 1)) % 256) / 100);
    // Integer division loses small cuts: p = 5 at level 2 gives 5 * 10 / 100 = 0, so r becomes 1
    // and the weight 4.
    if (r < 1)
        r = 1;
    uint16_t w = uint16_t(p - r);
    return w == 0 ? 1 : w;
}

template <typename T>
T* QuorGame::take(CPool<T>& pool)
{
    T* e = pool.acquire();
    e->owner = this;
    return e;
}

QuorFieldElement* QuorGame::takeElement(char bonus)
{
    QuorElementPools& p = g_elementPools;
    if (bonus == 'r')
        return take(p.randomPool);
    if (bonus == 'h') {
        if (gameType == ARCADE)
            return take(p.bombPool);
        return take(p.blackHolePool);
    }
    return take(p.stdPool);
}

// The kind is drawn first, then a pending bonus if allowed, then perhaps an adventure piece, which
// overrides the bonus letter. The caller places the element.
QuorFieldElement* QuorGame::dealElement(bool allowBonus)
{
    uint16_t n = palette.count();
    uint8_t k = palette[uint16_t(rand(n))];
    if (recentKinds.count() == 0) {
        recentKinds.add(k);
    } else {
        // Redraw only while another kind exists: a palette of one kind repeats.
        bool other = false;
        for (uint8_t p : palette)
            if (recentKinds.find(p) == kNoIndex)
                other = true;
        // This ends because other promises a palette kind outside recentKinds. With palette 1, 2,
        // 3 and recentKinds holding 2, a drawn 2 is thrown away until 1 or 3 comes.
        while (other && recentKinds.find(k) != kNoIndex)
            k = palette[uint16_t(rand(n))];
        recentKinds.add(k);
        recentKinds.remove(0);
    }

    char b = '0', s = '0';
    if (allowBonus && pendingBonuses > 0) {
        --pendingBonuses;
        uint16_t total = 0;
        for (char bk : bonusKinds)
            total = uint16_t(total + bonusWeight(bk));
        int32_t r = rand(total);
        uint16_t sum = 0;
        for (char bk : bonusKinds) {
            uint16_t w = bonusWeight(bk);
            // The weights lie end to end and r falls into one of them: with weights 30, 24 and 46,
            // r = 40 misses 0..29 and lands in 30..53, the second kind.
            if (sum <= r && r < sum + w) {
                b = bk;
                break;
            }
            sum = uint16_t(sum + w);
        }
    }

    QuorFieldElement* e = takeElement(b);
    QuorFieldElementStd* piece = nullptr;
    // rand(15) stands last, so a number is drawn only when the other conditions hold. The class
    // test covers the cast to QuorFieldElementStd below.
    if (e->cls == ELEM_STD && allowBonus && isAdventure && adventureMap && adventureMap->toCollect != 0 && piecesOnBoard < 4 &&
        rand(15) == 7) {
        for (uint16_t i = 0; i < adventureMap->pieces.count(); ++i) {
            QuorAdventurePiece& ap = adventureMap->pieces[i];
            if (ap.state != 0)
                continue;
            ap.state = 1;
            ++piecesOnBoard;
            piece = static_cast<QuorFieldElementStd*>(e);
            piece->pieceIndex = i;
            piece->pieceSprite = ap.sprite;
            s = 'a';
            b = '0';
            break;
        }
    }
    // pieceIndex and pieceSprite are already set here and scanElements reads them later, so
    // reset() must leave them alone.
    e->reset();
    e->kind = k;
    e->state = 'i';
    e->bonus = b;
    e->special = s;
    return e;
}

// Breaks up lines by changing kinds, without hits or score. level->lines must be filled
// beforehand: if it is empty, the loop ends at once.
void QuorGame::clearReadyLines()
{
    uint16_t n = palette.count();
    QuorCellList& lines = level->lines;
    QuorCellList kept;  // cells no kind frees
    // Each change breaks every line through its cell; a line of four or
    // more may still stand without it, so the board is searched again. A
    // cell that no kind frees is left to the rules.
    for (int round = 0; round < 4 * level->width * level->rows && lines.count(); ++round) {
        QuorFieldCell* cell = nullptr;
        for (QuorFieldCell* c : lines)
            if (kept.find(c) == kNoIndex && level->findLines(c, 0).count()) {
                cell = c;
                break;
            }
        if (!cell)
            break;
        QuorFieldElement* e = cell->element;
        uint8_t old = e->kind;
        // The palette is tried once round from a random place, so changes do not favour its first
        // kinds: with n = 5 and first = 3 the order is 3, 4, 0, 1, 2.
        uint16_t first = uint16_t(rand(n));
        bool freed = false;
        for (uint16_t i = 0; i < n && !freed; ++i) {
            e->kind = palette[uint16_t((first + i) % n)];
            freed = e->kind != old && level->findLines(cell, 0).count() == 0;
        }
        if (!freed) {
            e->kind = old;
            kept.add(cell);
        }
        lines.clear();
        level->findAllLines();
    }
    level->lineCells.clear();
    lines.clear();
}

void QuorGame::refillSpawnRow()
{
    for (uint16_t c = 0; c < level->width; ++c) {
        QuorFieldCell* cell = level->cellAt(c, level->top);
        if (cell->type != 's' || cell->element)
            continue;
        // While hold is set nothing dealt here carries a bonus, and pendingBonuses is kept for
        // later.
        QuorFieldElement* e = dealElement(!hold);
        elementPlace(e, cell->x, cell->y);
        cell->element = e;
    }
}

void QuorGame::placeObstacles()
{
    uint8_t bottom = level->visibleBottom();
    for (uint16_t r = uint16_t(level->top + 1); r < bottom; ++r)
        for (uint16_t c = 0; c < level->width; ++c) {
            QuorFieldCell* cell = level->cellAt(c, r);
            // old is read before a locked cell is filled, so an element dealt below is not turned
            // into an obstacle in the same pass; the content waits for a later call.
            QuorFieldElement* old = cell->element;
            if (!old && cell->lock != '0') {
                // Nothing falls into a locked cell: it is filled in place.
                QuorFieldElement* e = dealElement(false);
                elementPlace(e, cell->x, cell->y);
                cell->element = e;
            }
            // An adventure piece is never made into an obstacle (the picture
            // could not be completed): the content waits until it has gone on.
            if (old && old->special == 'a')
                continue;
            if (cell->content == 't') {
                // Trash waits until an element without a bonus lies in the cell, whereas a box
                // replaces a bonus element too.
                if (!old || old->bonus != '0')
                    continue;
                old->release();
                QuorFieldElementTrash* t = take(g_elementPools.trashPool);
                t->reset();
                elementPlace(t, cell->x, cell->y);
                t->special = 't';
                t->kind = kObstacleKind;
                cell->content = '0';
                cell->element = t;
            } else if (old && (cell->content == 'w' || cell->content == 'm')) {
                old->release();
                QuorFieldElementBox* box = take(g_elementPools.boxPool);
                box->reset();
                elementPlace(box, cell->x, cell->y);
                box->special = cell->content;
                box->kind = kObstacleKind;
                // With bonuses not allowed, dealElement draws from stdPool, which makes this cast
                // valid.
                box->inner = static_cast<QuorFieldElementStd*>(dealElement(false));
                // Left set, the content would make the next call replace this box with another.
                cell->content = '0';
                cell->element = box;
            }
        }
}

// The spawn row is left out. An empty cell counts as quiet unless it shakes, so true does not mean
// that the board is full.
bool QuorGame::isBoardQuiet() const
{
    uint8_t bottom = level->visibleBottom();
    for (uint16_t r = uint16_t(level->top + 1); r < bottom; ++r)
        for (uint16_t c = 0; c < level->width; ++c) {
            const QuorFieldCell* cell = level->cellAt(c, r);
            if (cell->type == '0' || cell->type == 's')
                continue;
            if (cell->element && (!level->isAtRest(cell) || cell->element->state == 'f'))
                return false;
            if (cell->shakeMode != 0)
                return false;
        }
    return true;
}

void QuorGame::strike(QuorFieldCell* cell)
{
    if (cell)
        destroyList.addUnique(cell);
}

void QuorGame::addNeighbouringBoxes(QuorCellList& list)
{
    // The list grows while it is walked: boxes next to added cells count too.
    for (uint16_t i = 0; i < list.count(); ++i) {
        QuorFieldCell* cell = list[i];
        if (!cell->element)
            break;
        char s = cell->element->special;
        // Boxes do not pass the hit on. As the cells added here are boxes themselves, only boxes
        // touching a struck cell that is not a box are reached, not a whole chain of them.
        if (s == 'w' || s == 'm')
            continue;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                // Diagonals count, so up to eight cells are looked at. Negative positions must be
                // dropped before the cast to uint16_t, which would turn -1 into 65535.
                int nc = cell->column + dc, nr = cell->row + dr;
                if ((dc == 0 && dr == 0) || nc < 0 || nr < 0)
                    continue;
                QuorFieldCell* n = level->cellAt(uint16_t(nc), uint16_t(nr));
                if (n && n->element && (n->element->special == 'w' || n->element->special == 'm'))
                    list.addUnique(n);
            }
    }
}

void QuorGame::resolveList(QuorCellList& list)
{
    applyBonuses(list);
    addNeighbouringBoxes(list);
    for (uint16_t i = 0; i < list.count(); ++i) {
        QuorFieldCell* cell = list[i];
        QuorFieldElement* e = cell->element;
        // A cell emptied meanwhile has nothing left to hit.
        if (!e)
            continue;
        // Copied before hit(), which may change or release the element: the goals need the kind it
        // had when struck.
        uint8_t kind = e->kind;
        if (!e->hit(cell))
            continue;
        gameSoundRestart(SFX_ITEM_DESTROY);
        if (gameType != PUZZLE || hold)
            continue;
        // One cell counts towards the first goal of its kind, and a goal already at 0 stays there.
        for (QuorGoal& g : goals)
            if (g.kind == kind) {
                if (g.count > 0)
                    --g.count;
                break;
            }
    }
}

void QuorGame::resolveLines(QuorCellList& list)
{
    resolveList(list);
}

void QuorGame::resolveDestroyList()
{
    resolveList(destroyList);
}

void QuorGame::scoreList(QuorCellList& list)
{
    uint16_t n = list.count();
    if (n == 0)
        return;
    bool glovesBySwaps = armourLevel(ARMOUR_GLOVES) == 3;
    for (uint16_t i = 0; i < n; ++i) {
        QuorFieldCell* cell = list[i];
        for (QuorHeroItem& item : heroItems) {
            if (item.piece == ARMOUR_GLOVES && glovesBySwaps)
                continue;
            // The charge stops at 0 instead of wrapping: at 10 points per element, a charge of 25
            // goes 15, 5, 0 over three cells.
            item.charge = item.charge > pointsPerElement ? uint16_t(item.charge - pointsPerElement) : 0;
        }
        // An unmarked cell only gets its mark and keeps its type. A marked one loses a layer each
        // time it is scored, '2' to '1' and then '1' to 'b'. The break effect reads the old type,
        // so it starts before the change.
        if (cell->mark && (cell->type == '1' || cell->type == '2')) {
            effects.cellBreaks.start(cell->x, cell->y, cell->type == '2' ? 1 : 0);
            gameSoundRestart(SFX_BILLET_DESTROY);
            cell->type = cell->type == '1' ? 'b' : '1';
        }
        cell->mark = 1;
    }
    destroyedCount += n;
    uint16_t p = uint16_t(n * pointsPerElement);
    levelScore += p;
    effects.scoreTexts.start(list[0]->x, list[0]->y, p);
    generatorPoints = uint16_t(generatorPoints + p);
}

void QuorGame::stepGenerator()
{
    if (bonusKinds.count() == 0)
        return;
    ++generatorTicks;
    // Points must be earned within generatorTime * 40 calls, or both counters start again; a time
    // of 5 allows 200 calls. Expiry is tested before the score, so points reached on the last call
    // are lost.
    if (generatorTicks >= uint32_t(g_settings.bonuses.generatorTime) * 40) {
        generatorTicks = 0;
        generatorPoints = 0;
    }
    // Points above the target are not carried over: with a target of 100, 130 points give one
    // bonus and leave 0.
    if (generatorPoints >= g_settings.bonuses.generatorScore) {
        ++pendingBonuses;
        generatorTicks = 0;
        generatorPoints = 0;
    }
}

void QuorGame::scanElements()
{
    uint8_t bottom = level->visibleBottom();
    for (uint16_t r = uint16_t(level->top + 1); r < bottom; ++r)
        for (uint16_t c = 0; c < level->width; ++c) {
            QuorFieldCell* cell = level->cellAt(c, r);
            QuorFieldElement* e = cell->element;
            if (!e)
                continue;
            const QuorFieldCell* below = level->cellAt(c, uint16_t(r + 1));
            // A type '0' cell underneath ends the column early, so pieces and trash can leave
            // above the last visible row.
            bool atBottom = r == bottom - 1 || (below && below->type == '0');
            if (e->special == 't') {
                // Trash drops off the bottom of the board.
                if (level->isAtRest(cell) && atBottom && destroyList.addUnique(cell) != kNoIndex)
                    effects.trashRemovals.start(e->x, e->y);
                continue;
            }
            if (e->special == 'a') {
                // This relies on addUnique returning kNoIndex for a cell already listed. Otherwise
                // a piece waiting to be resolved would start a new flight and lower piecesOnBoard
                // at each scan.
                if (level->isAtRest(cell) && atBottom && !level->isInSwapPair(cell) &&
                    destroyList.addUnique(cell) != kNoIndex) {
                    if (piecesOnBoard > 0)
                        --piecesOnBoard;
                    auto* std = static_cast<QuorFieldElementStd*>(e);
                    uint16_t index = std->pieceIndex;
                    FxPoint to{0, 0};
                    if (adventureMap && index < adventureMap->pieces.count())
                        to = FxPoint{adventureMap->pieces[index].x, adventureMap->pieces[index].y};
                    effects.pieceFlights.start(FxPoint{e->x, e->y}, to, FxPoint{level->originX, 600},
                                               std->pieceSprite, index);
                }
                continue;
            }
            if (e->bonus == 'r')
                changeRandomKind(cell);
            // The element is read from the cell again, not through e, so the test still holds if
            // changeRandomKind has put another one there.
            if (cell->element && cell->element->special == 'i')
                spreadIce(cell);
        }
}
