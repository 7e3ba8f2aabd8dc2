// The seven bonuses, the earthquake step, the random kind change and the
// spreading of ice.
#include "game/game.h"
#include "game/game_local.h"

namespace {

// The loop ends at the terminating zero, so an empty set matches nothing.
bool oneOf(char c, const char* set)
{
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

// Levels 1 to 3 pick entries 0 to 2 of the bonus's row in the settings. Any other level gives 0
// instead of reading outside the row; for the black hole that means a reach of 0, a square with
// just its own cell in it.
int upgradeValue(QuorBonusIndex bonus, int level)
{
    if (level < 1 || level > 3)
        return 0;
    return g_settings.upgrade.bonusUpgrade[bonus][level - 1];
}

}  // namespace

// Walks the list, fires bonuses by the letter in e->bonus, and edits the list on the way. count()
// is read again on every pass, so a cell that lightning adds behind i gets its own bonus fired in
// this same call.
void QuorGame::applyBonuses(QuorCellList& list)
{
    bool quakeStarted = false;
    // The list may grow (lightning) or shrink (black hole) while it is walked.
    for (uint16_t i = 0; i < list.count(); ++i) {
        QuorFieldCell* cell = list[i];
        QuorFieldElement* e = cell->element;
        if (!e)
            break;
        int c = cell->column, r = cell->row;
        int top = level->top, bottom = level->visibleBottom();
        switch (e->bonus) {
        case '2': {
            pointsPerElement = uint8_t(upgradeValue(BONUS_X2, bonusLevel(BONUS_X2)) * g_settings.game.score);
            // The time is set, not added: a second one of these restarts the effect instead of
            // making it longer.
            multiplierTicks = g_settings.bonuses.x2EffectTime;
            gameSoundRestart(SFX_BONUS_X2);
            break;
        }
        case 'f': {
            // Reach by bonus level, as columns to each side and rows up and down: level 1 strikes
            // along the row only, 2 cells each way, level 2 adds 2 rows each way, level 3 reaches
            // 4 both ways. Entry 0 is no reach.
            static const int kReach[4][2] = {{0, 0}, {2, 0}, {2, 2}, {4, 4}};
            int lv = bonusLevel(BONUS_FLASH);
            int h = lv >= 1 && lv <= 3 ? kReach[lv][0] : 0;
            int v = lv >= 1 && lv <= 3 ? kReach[lv][1] : 0;
            auto take = [&](QuorFieldCell* t) {
                if (t != cell && cellFree(level, t, "ita", false))
                    list.addUnique(t);
            };
            // The arm is cut at the board's edges: with c = 1 and h = 2 it runs from column 0 to
            // column 3.
            int c0 = c - h < 0 ? 0 : c - h, c1 = c + h > level->width - 1 ? level->width - 1 : c + h;
            for (int x = c0; x <= c1; ++x)
                take(level->cellAt(uint16_t(x), uint16_t(r)));
            // The rows in play lie strictly between top and bottom, so the arm is cut at top + 1
            // and bottom - 1.
            int r0 = r - v < top + 1 ? top + 1 : r - v, r1 = r + v > bottom - 1 ? bottom - 1 : r + v;
            for (int y = r0; y <= r1; ++y)
                take(level->cellAt(uint16_t(c), uint16_t(y)));
            effects.lightnings.start(e->x + fieldCellXs() / 2, e->y + fieldCellYs() / 2, uint8_t(h), uint8_t(v));
            gameSoundRestart(SFX_BONUS_LIGHTNING);
            break;
        }
        case 'i':
            timeBar.freeze(uint16_t(upgradeValue(BONUS_ICE, bonusLevel(BONUS_ICE))));
            gameSoundRestart(SFX_BONUS_ICE);
            break;
        case 'q': {
            // One quake at a time. Starting over would clear quakeCells while its elements are
            // still in state 'f', and stepQuake() would no longer set them back to 'i'.
            if (quakeStarted || quakeRunning)
                break;
            quakeStarted = true;
            quakeMs = 0;
            quakeRunning = 1;
            quakeCells.clear();
            for (int y = top + 1; y < bottom; ++y)
                for (int x = 0; x < level->width; ++x) {
                    QuorFieldCell* t = level->cellAt(uint16_t(x), uint16_t(y));
                    if (!cellFree(level, t, "itwma"))
                        continue;
                    // Every pair of equal neighbours starts shaking.
                    QuorCellList& pair = quakePair;
                    pair.clear();
                    // Copied into quakePair because the cells that must not shake are taken out of
                    // it below. In these loops k stays put after a removal, since another cell has
                    // moved into that place.
                    pair.addAll(level->findLines(t, 2));
                    for (uint16_t k = 0; k < pair.count();)
                        if (pair[k]->lock != '0')
                            pair.remove(k);
                        else
                            ++k;
                    // A cell left alone after the locked ones are gone has no equal neighbour to
                    // shake with.
                    if (pair.count() == 1)
                        continue;
                    // Cells already in the list are dropped only after the count above, so their
                    // partners still shake: of a pair A and B with B in the list, A goes on alone.
                    for (uint16_t k = 0; k < pair.count();)
                        if (list.find(pair[k]) != kNoIndex)
                            pair.remove(k);
                        else
                            ++k;
                    for (QuorFieldCell* p : pair) {
                        // State 'f' also stops the idle count and makes freeze() refuse the
                        // element until the quake ends. The same cell turns up from several
                        // neighbours, hence addUnique().
                        p->element->state = 'f';
                        quakeCells.addUnique(p);
                    }
                }
            gameSoundRestart(SFX_BONUS_DOUBLE_KILL);
            break;
        }
        case 'p': {
            uint8_t k = palette[uint16_t(rand(palette.count()))];
            int lv = bonusLevel(BONUS_POWER);
            // Level 3 alone also strikes locked cells and elements with a special of 't', 'i', 'w'
            // or 'm'; special 'a' is passed over at every level.
            bool reachBlocked = lv == 3;
            bool keepMarks = lv == 2 || lv == 3;
            for (int y = top + 1; y < bottom; ++y)
                for (int x = 0; x < level->width; ++x) {
                    QuorFieldCell* t = level->cellAt(uint16_t(x), uint16_t(y));
                    if (!t->element || t->element->special == 'a' || !isOpenType(t->type) || !level->isAtRest(t))
                        continue;
                    bool blocked = t->lock != '0' || oneOf(t->element->special, "tiwm");
                    if (blocked && !reachBlocked)
                        continue;
                    // Below level 2 this clears the mark of every resting element the loop gets
                    // to, whatever its kind, and does so before the strike.
                    if (t->element->state == 'i' && !keepMarks)
                        t->mark = 0;
                    if (t->element->kind == k)
                        strike(t);
                }
            gameSoundRestart(SFX_BONUS_POWER_OF_ONE);
            break;
        }
        case 'h': {
            if (gameType == ARCADE) {
                // Every cell in view is pushed away from the bomb and back.
                int off = g_settings.bomb.offset;
                for (int y = top + 1; y < bottom; ++y)
                    for (int x = 0; x < level->width; ++x) {
                        QuorFieldCell* t = level->cellAt(uint16_t(x), uint16_t(y));
                        // The push points away from the bomb on each axis by itself: with the bomb
                        // in column 4, column 2 moves by -off, column 6 by +off, and column 4 not
                        // at all.
                        int dx = x < c ? -off : (x > c ? off : 0);
                        int dy = y < r ? -off : (y > r ? off : 0);
                        // A cell still shaken by an earlier bomb goes back to
                        // its own place, not to where that shake has put it.
                        int16_t restX = t->shakeMode == 2 ? t->toX : t->shakeMode == 1 ? t->fromX : t->x;
                        int16_t restY = t->shakeMode == 2 ? t->toY : t->shakeMode == 1 ? t->fromY : t->y;
                        // The shake runs from the pushed place back to the resting one, so toX and
                        // toY hold the cell's true place in mode 2. The restX and restY lines
                        // above count on that when another bomb goes off.
                        t->fromX = int16_t(restX + dx);
                        t->fromY = int16_t(restY + dy);
                        t->toX = restX;
                        t->toY = restY;
                        t->shakeProgress = 0.0f;
                        t->shakeCounter = 0;
                        // Columns plus rows away from the bomb: 2 columns and 1 row give a delay
                        // of 3.
                        t->shakeDelay = uint16_t((x > c ? x - c : c - x) + (y > r ? y - r : r - y));
                        t->shakeMode = 2;
                    }
                effects.explosions.start(e->x + fieldCellXs() / 2, e->y + fieldCellYs() / 2);
                strike(cell);
            }
            // R is the reach to each side, so R = 1 covers 3 by 3 cells.
            int R = upgradeValue(BONUS_BLACKHOLE, bonusLevel(BONUS_BLACKHOLE));
            for (int x = c - R; x <= c + R; ++x)
                for (int y = r - R; y <= r + R; ++y) {
                    // Negative positions are caught before the cast, which would turn -1 into
                    // 65535.
                    QuorFieldCell* t = (x >= 0 && y >= 0) ? level->cellAt(uint16_t(x), uint16_t(y)) : nullptr;
                    if (t == cell || !cellFree(level, t, "tiwma"))
                        continue;
                    uint16_t at = list.find(t);
                    if (at != kNoIndex) {
                        list.remove(at);
                        // With an entry before i gone, the later ones stand one place lower. For i
                        // = 3 and at = 1 the current cell is now at 2, so i follows it and the
                        // loop's ++i lands on the next one.
                        if (at < i)
                            --i;
                    }
                    e->state = 'f';
                    t->element->state = 'f';
                    // Arcade strikes the cell at once. Otherwise the hole only records it, and the
                    // hit comes from the hole's tick() when the element has been drawn in.
                    if (gameType == ARCADE)
                        strike(t);
                    else if (e->cls == ELEM_BLACKHOLE)
                        static_cast<QuorFieldElementBlackHole*>(e)->swallow(t);
                }
            gameSoundRestart(SFX_BONUS_BLACKHOLE);
            break;
        }
        default:
            break;
        }
    }
}

// Shakes the cells gathered by the 'q' bonus until more than 1500 ms have added up, then strikes
// them all in one step. A cell may have lost its element meanwhile, so both loops test for it.
void QuorGame::stepQuake(uint16_t stepMs)
{
    quakeMs = uint16_t(quakeMs + stepMs);
    if (quakeMs > 1500) {
        for (QuorFieldCell* cell : quakeCells) {
            QuorFieldElement* e = cell->element;
            if (!e)
                continue;
            // The quake bonus is removed and the element is put back to 'i' and to its cell's
            // place before strike() sees it.
            if (e->bonus == 'q')
                e->bonus = '0';
            e->state = 'i';
            elementPlace(e, cell->x, cell->y);
            strike(cell);
        }
        quakeRunning = 0;
        return;
    }
    for (QuorFieldCell* cell : quakeCells) {
        QuorFieldElement* e = cell->element;
        if (!e)
            continue;
        bool sx = rand(2) == 1;
        bool sy = rand(2) == 1;
        int mx = rand(2);
        int my = rand(2);
        // Offsets are taken from the cell, not from the element's last place, so the shaking stays
        // within one pixel on each axis and never drifts.
        elementPlace(e, int16_t(sx ? cell->x + mx : cell->x - mx), int16_t(sy ? cell->y + my : cell->y - my));
    }
}

void QuorGame::changeRandomKind(QuorFieldCell* cell)
{
    QuorFieldElement* e = cell->element;
    if (e->cls != ELEM_RANDOM)
        return;
    auto* random = static_cast<QuorFieldElementStdRandom*>(e);
    if (!random->changing)
        return;
    // Counts calls, not milliseconds: with randomEffectTime at 5, 200 calls count up and the next
    // one changes the kind.
    if (random->changeTicks != uint32_t(g_settings.bonuses.randomEffectTime) * 40) {
        ++random->changeTicks;
        return;
    }
    random->changeTicks = 0;
    // A palette of one kind leaves the element as it is.
    bool other = false;
    for (uint8_t k : palette)
        if (k != e->kind)
            other = true;
    if (!other)
        return;
    uint8_t k = e->kind;
    // Draws until the kind differs. This ends only because the palette was found above to hold
    // another kind.
    while (k == e->kind)
        k = palette[uint16_t(rand(palette.count()))];
    e->kind = k;
    gameSoundRestart(SFX_BONUS_RANDOM);
}

// Expects a cell with an element. Trash and boxes are turned away before the cast, as the ice
// fields read here belong to QuorFieldElementStd.
void QuorGame::spreadIce(QuorFieldCell* cell)
{
    if (cell->element->cls == ELEM_TRASH || cell->element->cls == ELEM_BOX)
        return;
    auto* e = static_cast<QuorFieldElementStd*>(cell->element);
    if (e->iceAlpha == 255) {
        // A frozen element cannot stay picked.
        if (cell == hoverCell)
            hoverCell = nullptr;
        if (cell == selectedCell) {
            selectedCell = nullptr;
            hoverMark.visible = 0;
            selectMark.visible = 0;
        }
    }
    // spreadCount goes up on both giver and receiver, so an element that was given ice does not
    // pass it on. Breaking the ice in hit() leaves the count alone; only reset() clears it.
    if (e->spreadCount != 0 || !e->freezeDue())
        return;
    // Restarted even if no cell below takes the ice, so the next try comes after a full wait.
    e->idleTicks = 0;
    for (int x = cell->column - 1; x <= cell->column + 1; ++x)
        for (int y = cell->row - 1; y <= cell->row + 1; ++y) {
            QuorFieldCell* t = (x >= 0 && y >= 0) ? level->cellAt(uint16_t(x), uint16_t(y)) : nullptr;
            if (!cellFree(level, t, "itwma"))
                continue;
            QuorFieldElement* n = t->element;
            if (n->cls == ELEM_TRASH || n->cls == ELEM_BOX)
                continue;
            auto* target = static_cast<QuorFieldElementStd*>(n);
            // The first cell that fits gets the ice and ends the search, which goes column by
            // column from the left, top to bottom.
            target->freeze();
            ++target->spreadCount;
            ++e->spreadCount;
            return;
        }
}
