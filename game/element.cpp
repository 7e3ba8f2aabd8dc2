// The element classes' hits, resets and ticks, and the six pools.
#include "game/element.h"

#include "game/game_local.h"
#include "game/level.h"

// One set of pools for all games; the owner field tells whose an element is.
QuorElementPools g_elementPools;

void QuorElementPools::destroyAll()
{
    stdPool.destroyAll();
    randomPool.destroyAll();
    bombPool.destroyAll();
    blackHolePool.destroyAll();
    trashPool.destroyAll();
    boxPool.destroyAll();
}

namespace {

// Walks backwards because release() takes the entry out of the list being walked; going forwards
// would skip entries. The test comes before the decrement, so the unsigned i runs 2, 1, 0 for
// three entries and stops without wrapping.
template <typename T>
void releaseOwned(CPool<T>& pool, const QuorGame* game)
{
    CArr<T*>& active = pool.active();
    for (uint16_t i = active.count(); i-- > 0;)
        if (active.at(i)->owner == game)
            pool.release(active.at(i));
}

}  // namespace

// Gives back one game's elements and leaves those of other games in play. Cells are not touched,
// so their element pointers must not be used afterwards.
void QuorElementPools::releaseOwnedBy(const QuorGame* game)
{
    releaseOwned(stdPool, game);
    releaseOwned(randomPool, game);
    releaseOwned(bombPool, game);
    releaseOwned(blackHolePool, game);
    releaseOwned(trashPool, game);
    releaseOwned(boxPool, game);
}

uint32_t QuorElementPools::activeCount() const
{
    return uint32_t(stdPool.active().count()) + randomPool.active().count() + bombPool.active().count() +
           blackHolePool.active().count() + trashPool.active().count() + boxPool.active().count();
}

// Moves the element only, not its cell, which is how the quake can shift it about and still find
// its way back to cell->x and cell->y.
void elementPlace(QuorFieldElement* element, int16_t x, int16_t y)
{
    element->x = x;
    element->y = y;
}

// Sets only these four fields; kind, owner and position are left for whoever takes the element
// into use.
void QuorFieldElement::reset()
{
    state = 'i';
    bonus = '0';
    special = '0';
    visible = 1;
}

// cls picks both the pool and the cast, so it must match the object's real class. Clear or replace
// the cell's pointer first, and do not touch the element after this call.
void QuorFieldElement::release()
{
    QuorElementPools& p = g_elementPools;
    switch (cls) {
    case ELEM_STD: p.stdPool.release(static_cast<QuorFieldElementStd*>(this)); break;
    case ELEM_RANDOM: p.randomPool.release(static_cast<QuorFieldElementStdRandom*>(this)); break;
    case ELEM_BOMB: p.bombPool.release(static_cast<QuorFieldElementBomb*>(this)); break;
    case ELEM_BLACKHOLE: p.blackHolePool.release(static_cast<QuorFieldElementBlackHole*>(this)); break;
    case ELEM_TRASH: p.trashPool.release(static_cast<QuorFieldElementTrash*>(this)); break;
    case ELEM_BOX: p.boxPool.release(static_cast<QuorFieldElementBox*>(this)); break;
    }
}

// --- ordinary element ---

void QuorFieldElementStd::reset()
{
    animTime = 0;
    idleTicks = 0;
    iceAlpha = 0;
    spreadCount = 0;
    anim = '0';
    crack = 0;
    QuorFieldElement::reset();
}

// True means the element is now leaving; false means the hit was used up by ice, a lock or special
// 'a'. The order of the tests decides which of them takes the hit.
bool QuorFieldElementStd::hit(QuorFieldCell* cell)
{
    animTime = 0;
    if (cell->type != 'b')
        crack = 1;
    // Only finished ice takes the hit. While it still forms, anim is 'f' and the element can break
    // up like a bare one.
    if (anim == '0' && special == 'i') {
        // The formed ice breaks; the element stays in play, also when its
        // own bonus (a bomb) had marked it as leaving: left marked, it would
        // keep the board from ever calming.
        idleTicks = 0;
        iceAlpha = 0;
        special = '0';
        state = 'i';
        return false;
    }
    if (special == 'a') {
        state = 'i';
        cell->element = nullptr;
        release();
        return false;
    }
    // A 'Z' lock takes two hits, first to 'z' and then to '0'; the third reaches the element.
    if (cell->lock == 'Z') {
        cell->lock = 'z';
        cell->mark = 0;
        return false;
    }
    if (cell->lock == 'z') {
        cell->lock = '0';
        cell->mark = 0;
        return false;
    }
    // The element stays in its cell, unseen, until stepBreakUp() has run its time.
    visible = 0;
    anim = 'c';
    state = 'f';
    return true;
}

// Returns true once the element has been released, after which the caller must not touch it. The
// time is held at n, and the call after that lets go: with n = 499 and steps of 25, 475 goes to
// 499, and the next call releases.
bool QuorFieldElementStd::stepBreakUp(QuorFieldCell* cell, uint16_t stepMs)
{
    int32_t n = sprPeriod(spr_fx_star) - 1;
    if (int32_t(animTime) < n) {
        int32_t t = animTime + stepMs;
        animTime = uint16_t(t < n ? t : n);
        return false;
    }
    animTime = 0;
    anim = '0';
    state = 'i';
    cell->element = nullptr;
    release();
    return true;
}

void QuorFieldElementStd::tick(QuorFieldCell* cell, uint16_t stepMs)
{
    if (anim == 'f') {
        // One level per tick, so ice from 0 needs 255 ticks, and one more to play the sound and
        // end the forming.
        if (iceAlpha < 255) {
            ++iceAlpha;
        } else {
            gameSoundRestart(SFX_OBSTACLE_FROZEN_ITEM);
            anim = '0';
        }
    } else if (anim == 'c') {
        if (stepBreakUp(cell, stepMs))
            return;
    }
    // The count stops at freezeSteps(), which keeps the equality in freezeDue() true until
    // something sets it back to 0.
    if (anim == '0' && state == 'i' && idleTicks < freezeSteps())
        ++idleTicks;
}

// Refuses an element that is leaving, breaking up or already icing over. tick() does the rest.
void QuorFieldElementStd::freeze()
{
    if (anim != '0' || state != 'i')
        return;
    idleTicks = 0;
    special = 'i';
    anim = 'f';
}

bool QuorFieldElementStd::freezeDue() const
{
    return idleTicks == freezeSteps();
}

// --- random bonus ---

void QuorFieldElementStdRandom::reset()
{
    // changeRandomKind() counts this up, and only while changing is set.
    changeTicks = 0;
    changing = 1;
    QuorFieldElementStd::reset();
}

void QuorFieldElementStdRandom::tick(QuorFieldCell* cell, uint16_t stepMs)
{
    if (anim == 'c') {
        stepBreakUp(cell, stepMs);
        return;
    }
    // The icon's animation loops over the sprite's length.
    int32_t n = sprPeriod(spr_bonus_random) - 1;
    if (int32_t(animTime) < n) {
        int32_t t = animTime + stepMs;
        animTime = uint16_t(t > n ? 0 : t);
    }
}

// --- black hole ---

void QuorFieldElementBlackHole::reset()
{
    active = 0;
    victims.clear();
    QuorFieldElementStd::reset();
}

// Only starts the pull. The hole stays in its cell until tick() finds no victims left.
bool QuorFieldElementBlackHole::hit(QuorFieldCell*)
{
    active = 1;
    state = 'f';
    return true;
}

// The element stays in its own cell while it is drawn in; only its start position is noted here.
// Nothing moves until hit() has set active.
void QuorFieldElementBlackHole::swallow(QuorFieldCell* cell)
{
    QuorBlackHoleVictim v;
    v.startX = cell->element->x;
    v.startY = cell->element->y;
    v.cell = cell;
    victims.add(v);
}

void QuorFieldElementBlackHole::tick(QuorFieldCell* cell, uint16_t)
{
    if (!active)
        return;
    if (victims.count() == 0) {
        cell->element = nullptr;
        release();
        return;
    }
    // A removed record's successor is looked at in the next step.
    for (uint16_t i = 0; i < victims.count(); ++i) {
        QuorBlackHoleVictim& v = victims[i];
        // Speed grows by 0.03 up to about 0.21. From a standing start progress goes 0.03, 0.09,
        // 0.18 and so on, and reaches 1 in the eighth step.
        if (v.speed < 0.2f)
            v.speed += 0.03f;
        v.progress += v.speed;
        if (v.progress > 1.0f)
            v.progress = 1.0f;
        QuorFieldElement* e = v.cell->element;
        if (!e) {
            victims.remove(i);
            continue;
        }
        float p = v.progress;
        // A straight line from start to hole: at p = 0.25, from 100 to 200, x is 125.
        e->x = int16_t(p * float(x) + (1.0f - p) * float(v.startX));
        e->y = int16_t(p * float(y) + (1.0f - p) * float(v.startY));
        if (p >= 1.0f) {
            // The hit needs v.cell, so it comes before the record is removed. The record goes
            // whatever hit() returns.
            e->hit(v.cell);
            victims.remove(i);
        }
    }
}

// --- trash ---

bool QuorFieldElementTrash::hit(QuorFieldCell* cell)
{
    visible = 0;
    cell->element = nullptr;
    release();
    return true;
}

void QuorFieldElementTrash::tick(QuorFieldCell*, uint16_t) {}

// --- boxes ---

void QuorFieldElementBox::reset()
{
    // The base reset() is not called, so special, which holds the box's layer, is left as it is.
    pending = '0';
    visible = 1;
}

// Notes the hit for tick() to carry out. special does not change here, so several hits between two
// ticks open one layer only.
bool QuorFieldElementBox::hit(QuorFieldCell*)
{
    if (special == 'm') {
        pending = 'm';
        return false;
    }
    if (special == 'w') {
        pending = 'w';
        return false;
    }
    pending = 'c';
    return true;
}

void QuorFieldElementBox::tick(QuorFieldCell* cell, uint16_t)
{
    if (pending == 'm') {
        special = 'w';
    } else if (pending == 'w') {
        // The wooden box opens and leaves its element in the cell.
        if (inner) {
            inner->x = cell->x;
            inner->y = cell->y;
        }
        // The pointer is handed to the cell and then cleared, so the released box no longer refers
        // to an element in play. Without an inner element the cell ends up empty.
        cell->element = inner;
        inner = nullptr;
        release();
    }
}
