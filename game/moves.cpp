// The search for a swap that makes a line, and what the game does with it
// once the board has settled: the hint shown after a while without input,
// and the reshuffle of a board on which no swap makes a line.
#include <utility>

#include "content/play_options.h"
#include "game/game.h"
#include "game/game_local.h"

bool QuorGame::canSwap(const QuorFieldCell* cell) const
{
    if (!cell || cell->row <= level->top || cell->row >= level->visibleBottom() || !cellFree(level, cell, "twm"))
        return false;
    const QuorFieldElement* e = cell->element;
    return !(e->special == 'i' && static_cast<const QuorFieldElementStd*>(e)->iceAlpha == 255);
}

// The first pair of swappable neighbours in reading order (the right one
// before the one below) that passes test.
bool QuorGame::findSwap(QuorFieldCell** a, QuorFieldCell** b, bool (QuorGame::*test)(QuorFieldCell*, QuorFieldCell*))
{
    for (uint16_t r = uint16_t(level->top + 1); r < level->visibleBottom(); ++r)
        for (uint16_t c = 0; c < level->width; ++c) {
            QuorFieldCell* cell = level->cellAt(c, r);
            if (!canSwap(cell))
                continue;
            QuorFieldCell* partners[2] = {level->cellAt(uint16_t(c + 1), r), level->cellAt(c, uint16_t(r + 1))};
            for (QuorFieldCell* n : partners)
                if (canSwap(n) && (this->*test)(cell, n)) {
                    *a = cell;
                    *b = n;
                    return true;
                }
        }
    return false;
}

bool QuorGame::swapLines(QuorFieldCell* a, QuorFieldCell* b) { return level->swapMakesLine(a, b); }

bool QuorGame::findMove(QuorFieldCell** a, QuorFieldCell** b) { return findSwap(a, b, &QuorGame::swapLines); }

// The end in sight: at most kFinishLeft tiles to break (arcade), stones the
// goals want (puzzle) or pieces to bring down (adventure).
bool QuorGame::finishInSight() const
{
    uint32_t left = 0;
    if (adventureMap) {
        left = adventureMap->toCollect;
    } else if (gameType == PUZZLE) {
        for (const QuorGoal& goal : goals)
            left += goal.count;
    } else {
        for (uint32_t i = 0, n = uint32_t(level->width) * level->rows; i < n; ++i)
            left += level->cells[i].type == '1' || level->cells[i].type == '2';
    }
    return left > 0 && left <= kFinishLeft;
}

// A struck cell that helps finish: a tile still to break, a stone a goal
// still wants, or a cell below an adventure piece (the piece comes down).
bool QuorGame::helpsFinish(const QuorFieldCell* cell) const
{
    if (adventureMap) {
        for (uint16_t r = uint16_t(level->top + 1); r < cell->row; ++r) {
            const QuorFieldElement* e = level->cellAt(cell->column, r)->element;
            if (e && e->special == 'a')
                return true;
        }
        return false;
    }
    if (gameType == PUZZLE) {
        for (const QuorGoal& goal : goals)
            if (goal.count > 0 && cell->element && goal.kind == cell->element->kind)
                return true;
        return false;
    }
    return cell->type == '1' || cell->type == '2';
}

// The lines the swap would make, looked at in place and swapped back.
bool QuorGame::swapHelpsFinish(QuorFieldCell* a, QuorFieldCell* b)
{
    QuorFieldElement* ea = a->element;
    QuorFieldElement* eb = b->element;
    std::swap(ea->kind, eb->kind);
    std::swap(ea->special, eb->special);
    bool helps = false;
    for (QuorFieldCell* from : {a, b})
        for (QuorFieldCell* struck : level->findLines(from, 0))
            helps = helps || helpsFinish(struck);
    std::swap(ea->kind, eb->kind);
    std::swap(ea->special, eb->special);
    return helps;
}

bool QuorGame::findFinishingMove(QuorFieldCell** a, QuorFieldCell** b)
{
    return findSwap(a, b, &QuorGame::swapHelpsFinish);
}

bool QuorGame::powerWaiting() const { return waitingPiece() >= 0; }

int32_t QuorGame::waitingPiece() const
{
    if (swordMode)
        return ARMOUR_SWORD;
    if (glovesMode)
        return ARMOUR_GLOVES;
    for (const QuorHeroItem& item : heroItems)
        if (item.charged())
            return item.piece;
    return -1;
}

bool QuorGame::hintShown() const
{
    return g_playOptions.hint && hintA && idleSteps >= kHintSteps && inputOpen();
}

const char* QuorGame::noMovesKey() const
{
    static const char* const keys[4] = {"#msg_nomoves_helmet", "#msg_nomoves_gloves", "#msg_nomoves_sword",
                                        "#msg_nomoves_boots"};
    return noMovesPiece >= 0 && noMovesPiece < 4 ? keys[noMovesPiece] : "#msg_nomoves";
}

const QuorHeroItem* QuorGame::hintItem() const
{
    // An armed sword or gloves wants a stone, not its button again.
    if (!g_playOptions.hint || hintA || !noMovesShown || swordMode || glovesMode || idleSteps < kHintSteps ||
        !inputOpen())
        return nullptr;
    for (const QuorHeroItem& item : heroItems)
        if (item.piece == noMovesPiece && item.charged())
            return &item;
    return nullptr;
}

// Nothing moves, nothing is pending and no power runs: what the player sees
// is what the next swap works on.
bool QuorGame::boardSettled() const
{
    return result == 0 && !hold && level->scrollState == 0 && !bootsRunning && !helmetRunning && !quakeRunning &&
           level->swapPairs.count() == 0 && destroyList.count() == 0 && level->lines.count() == 0 &&
           isBoardQuiet();
}

void QuorGame::watchMoves()
{
    if (noMovesShown)
        --noMovesShown;
    if (!boardSettled()) {
        quietSteps = 0;
        hintA = hintB = nullptr;
        reshuffleFailed = 0;
        return;
    }
    if (quietSteps < 0xFFFF)
        ++quietSteps;
    // The search runs when the board settles; afterwards only the pair found
    // is looked at again (a random element or ice may change it), and a
    // board without a move is searched again once a second.
    bool search = quietSteps == 1;
    if (hintA && !(canSwap(hintA) && canSwap(hintB) && level->swapMakesLine(hintA, hintB)))
        search = true;
    if (!hintA && quietSteps % 40 == 0)
        search = true;
    if (search) {
        hintA = hintB = nullptr;
        if (!findMove(&hintA, &hintB))
            hintA = hintB = nullptr;
        // Near the end the hint shows a swap that brings it closer, when one does.
        QuorFieldCell *a = nullptr, *b = nullptr;
        if (hintA && finishInSight() && findFinishingMove(&a, &b)) {
            hintA = a;
            hintB = b;
        }
    }
    if (hintA || timeBar.stepsLeft == 0) {
        deadSteps = 0;
        // The power's call ends once the board has a move again.
        if (noMovesPiece >= 0)
            noMovesShown = 0;
        noMovesPiece = -1;
        return;
    }
    // No swap makes a line: the board says so. A waiting power is the way
    // on, and the board names it; otherwise, unless switched off, the
    // elements are shuffled as the helmet does it, after a moment to read it.
    noMovesShown = kNoMovesSteps;
    noMovesPiece = waitingPiece();
    if (noMovesPiece >= 0) {
        deadSteps = 0;
        return;
    }
    if (!g_playOptions.reshuffle || reshuffleFailed)
        return;
    if (++deadSteps < kReshuffleDelay)
        return;
    deadSteps = 0;
    if (!reshuffleBoard())
        reshuffleFailed = 1;
}

// Tries pairings of the helmet's kind until one leaves a swap that makes a
// line and no line ready made (which would score without a move); when none
// is that clean, a second round takes the first pairing that leaves a swap.
bool QuorGame::reshuffleBoard()
{
    if (helmetRunning || collectShuffleCells() < 2) {
        collectShuffleCells(0);
        return false;
    }
    for (QuorSpinEntry* entry : spinList)
        entry->oldKind = entry->cell->element->kind;
    bool chosen = false;
    for (int attempt = 0; attempt < 2 * kReshuffleAttempts && !chosen; ++attempt) {
        pairShuffleKinds();
        for (QuorSpinEntry* entry : spinList)
            entry->cell->element->kind = entry->newKind;
        bool ready = false;
        for (QuorSpinEntry* entry : spinList)
            if (level->findLines(entry->cell, 0).count()) {
                ready = true;
                break;
            }
        QuorFieldCell *a = nullptr, *b = nullptr;
        bool move = findMove(&a, &b);
        for (QuorSpinEntry* entry : spinList)
            entry->cell->element->kind = entry->oldKind;
        chosen = move && (!ready || attempt >= kReshuffleAttempts);
    }
    if (!chosen) {
        collectShuffleCells(0);
        return false;
    }
    gameSoundRestart(SFX_BONUS_HELMET_PICKUP);
    startShuffleSpin();
    ++reshuffles;
    noMovesShown = kNoMovesSteps;
    return true;
}
