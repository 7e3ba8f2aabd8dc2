// The hero's armour: items and their charge, the hero picture, and the four
// powers (helmet shuffle, boots shake, sword and gloves).
#include <cmath>

#include "game/game.h"
#include "game/game_local.h"

namespace {

// Levels 1 to 3 pick entries 0 to 2 of the piece's settings row; a level outside that range gives
// 0 instead of reading past the row.
uint16_t armourUpgrade(int piece, int level)
{
    if (level < 1 || level > 3)
        return 0;
    return g_settings.upgrade.armourUpgrade[piece][level - 1];
}

// Indexed by piece number in stepHeroPicture, so the order here must match the piece numbers that
// armourLevel and heroItem take.
const SndEffect kReadySound[4] = {SFX_BONUS_HELMET_GET, SFX_BONUS_HAND_GET, SFX_BONUS_SWORD_GET, SFX_BONUS_LEG_GET};

}  // namespace

void QuorGame::buildHeroItems()
{
    heroItems.clear();
    for (int piece = 0; piece < 4; ++piece) {
        int lv = armourLevel(QuorArmourIndex(piece));
        if (lv <= 0)
            continue;
        QuorHeroItem item;
        item.piece = piece;
        // A new item starts with charge at its maximum. Charge is what is still to be earned:
        // mouseButton sets the gloves' charge to 0 once they are earned, and rechargeItem puts it
        // back to chargeMax.
        item.chargeMax = item.charge = item.chargeShown = armourUpgrade(piece, lv);
        heroItems.add(item);
    }
    // A row of buttons centred under the board.
    int n = heroItems.count();
    int w = sprWidth(spr_if_bonus_btn[0]);
    for (int j = 0; j < n; ++j) {
        QuorHeroItem& item = heroItems[uint16_t(j)];
        // With originX 200, eight cells of 50 and three buttons of 60, the board's middle is 400
        // and the buttons stand at 310, 370 and 430.
        item.x = level->originX + (fieldCellXs() * level->width) / 2 - n * w / 2 + j * w;
        item.y = (fieldNumScreenRows() + 1) * fieldCellYs() + level->originY;
    }
}

QuorHeroItem* QuorGame::heroItem(int32_t piece)
{
    for (QuorHeroItem& item : heroItems)
        if (item.piece == piece)
            return &item;
    return nullptr;
}

void QuorGame::rechargeItem(int32_t piece)
{
    if (QuorHeroItem* item = heroItem(piece))
        item->charge = item->chargeShown = item->chargeMax;
}

void QuorGame::stepHeroItems()
{
    int h = sprHeight(spr_if_bonus_btn[0]);
    for (QuorHeroItem& item : heroItems) {
        // The shown charge follows the real one by a unit a step. mouseMove accepts a button when
        // the two are equal, so it cannot be hovered while its bar is moving.
        if (item.chargeShown < item.charge)
            ++item.chargeShown;
        else if (item.chargeShown > item.charge)
            --item.chargeShown;
        // For a sprite 60 high, chargeMax 20 and chargeShown 5, barFill is 15 and barOffset 45. A
        // chargeMax of 0 gives an empty bar and avoids a division by zero.
        item.barFill = item.chargeMax ? uint16_t(h * item.chargeShown / item.chargeMax) : 0;
        item.barOffset = uint16_t(h - item.barFill);
    }
}

void QuorGame::stepHeroPicture()
{
    for (int piece = 0; piece < 4; ++piece) {
        QuorHeroItem* item = heroItem(piece);
        int32_t on = item && item->charged() ? 1 : 0;
        // Compares with the previous step's flag, so the sound plays once as the piece becomes
        // charged; the flag must be stored after this test.
        if (on && !heroPanel.charged[piece])
            gameSoundRestart(kReadySound[piece]);
        heroPanel.charged[piece] = on;
        int lv = armourLevel(QuorArmourIndex(piece));
        if (lv < 0 || lv > 3)
            lv = 0;
        heroPanel.pictures[piece] = spr_if_hero[piece][lv][on];
    }
}

// Collects the cells, pairs them for new kinds, then starts the spin that stepHelmetSpin carries
// on. The guard matters because collecting releases the entries of a spin still under way.
void QuorGame::helmetShuffle()
{
    if (helmetRunning)
        return;
    gameSoundRestart(SFX_BONUS_HELMET_PICKUP);
    if (collectShuffleCells() == 0) {
        // Nothing to shuffle: the power ends at once.
        gameSoundRestart(SFX_BONUS_HELMET);
        return;
    }
    pairShuffleKinds();
    startShuffleSpin();
}

// Returns the old entries to the pool first, then gathers free cells from row top + 1 up to but
// not including visibleBottom. With collect false it just empties the list.
int QuorGame::collectShuffleCells(bool collect)
{
    for (QuorSpinEntry* entry : spinList)
        spinPool.release(entry);
    spinList.clear();
    if (!collect)
        return 0;
    uint8_t bottom = level->visibleBottom();
    for (uint16_t r = uint16_t(level->top + 1); r < bottom; ++r)
        for (uint16_t c = 0; c < level->width; ++c) {
            QuorFieldCell* cell = level->cellAt(c, r);
            // Boxes keep their own kind: only pieces that can match are shuffled.
            if (!cellFree(level, cell, "itawm"))
                continue;
            QuorFieldElement* e = cell->element;
            QuorSpinEntry* entry = spinPool.acquire();
            *entry = QuorSpinEntry();
            entry->cell = cell;
            entry->newKind = e->kind;
            spinList.add(entry);
        }
    return spinList.count();
}

// Pairs the collected cells at random; each pair exchanges its kinds.
void QuorGame::pairShuffleKinds()
{
    shuffleLeft.clear();
    for (QuorSpinEntry* entry : spinList)
        shuffleLeft.add(entry);
    while (shuffleLeft.count()) {
        int32_t n = shuffleLeft.count();
        int32_t a = rand(n), b = rand(n);
        // Draws again until the two indices differ. With an odd count the last entry is left with
        // n = 1; it is paired with itself and keeps its kind.
        while (a == b && n > 1) {
            a = rand(n);
            b = rand(n);
        }
        QuorSpinEntry* ea = shuffleLeft[uint16_t(a)];
        QuorSpinEntry* eb = shuffleLeft[uint16_t(b)];
        ea->newKind = eb->cell->element->kind;
        eb->newKind = ea->cell->element->kind;
        uint16_t hi = uint16_t(a > b ? a : b), lo = uint16_t(a > b ? b : a);
        // The higher index goes first, so removing it cannot shift the entry at the lower one.
        shuffleLeft.remove(hi);
        if (lo != hi)
            shuffleLeft.remove(lo);
    }
}

// Every collected element spins once around the board's centre and lands
// with its new kind.
void QuorGame::startShuffleSpin()
{
    uint8_t bottom = level->visibleBottom();
    const QuorFieldCell* tl = level->cellAt(0, uint16_t(level->top + 1));
    const QuorFieldCell* br = level->cellAt(uint16_t(level->width - 1), uint16_t(bottom - 1));
    spinCentreX = (float(tl->x) + float(br->x)) / 2.0f;
    spinCentreY = (float(tl->y) + float(br->y)) / 2.0f;
    float dx = float(br->x + fieldCellXs() - tl->x), dy = float(br->y + fieldCellYs() - tl->y);
    float cw = fieldCellXs() > 0 ? float(fieldCellXs()) : 1.0f;
    float R = std::floor(std::sqrt(dx * dx + dy * dy) / cw);
    for (QuorSpinEntry* entry : spinList) {
        QuorFieldElement* e = entry->cell->element;
        e->state = 'f';
        entry->offsetX = float(e->x) - spinCentreX;
        entry->offsetY = float(e->y) - spinCentreY;
        float d = std::sqrt(entry->offsetX * entry->offsetX + entry->offsetY * entry->offsetY) / cw;
        entry->angle = 0.0f;
        entry->speed = 1.0f;
        entry->accel = 1.0f;
        // The limit, in degrees a step, falls with distance from the centre. On 8 by 8 cells of 50
        // pixels R is 11; a corner element has d near 4.95 and a limit near 6.05, an innermost one
        // a limit near 10.29, so inner elements land first.
        entry->maxSpeed = R - d;
    }
    helmetRunning = 1;
    gameSoundRestart(SFX_BONUS_HELMET);
}

void QuorGame::stepHelmetSpin()
{
    const float kDegToRad = 3.14159265f / 180.0f;
    for (uint16_t i = 0; i < spinList.count();) {
        QuorSpinEntry* entry = spinList[i];
        QuorFieldCell* cell = entry->cell;
        QuorFieldElement* e = cell->element;
        entry->angle += entry->speed;
        // The speed grows by accel without passing maxSpeed. At a limit of 10.29 it runs 1, 2, up
        // to 10, so the angle is 55 after 10 steps and passes 360 on step 41.
        if (entry->speed + entry->accel <= entry->maxSpeed)
            entry->speed += entry->accel;
        if (!e || entry->angle > 360.0f) {
            // Landed: the element takes its new kind on its own cell.
            if (e) {
                e->kind = entry->newKind;
                elementPlace(e, cell->x, cell->y);
                e->state = 'i';
            }
            spinList.remove(i);
            spinPool.release(entry);
            continue;
        }
        // Rotates the starting offset by the whole angle instead of turning the last position, so
        // the truncation to pixels does not add up.
        float a = entry->angle * kDegToRad;
        float ox = entry->offsetX * std::cos(a) - entry->offsetY * std::sin(a);
        float oy = entry->offsetX * std::sin(a) + entry->offsetY * std::cos(a);
        elementPlace(e, int16_t(spinCentreX + ox), int16_t(spinCentreY + oy));
        ++i;
    }
    if (spinList.count() == 0)
        helmetRunning = 0;
}

void QuorGame::bootsStrike()
{
    if (bootsRunning)
        return;
    uint8_t bottom = level->visibleBottom();
    int n = 0, frozen = 0, eligible = 0;
    for (uint16_t r = uint16_t(level->top + 1); r < bottom; ++r)
        for (uint16_t c = 0; c < level->width; ++c) {
            const QuorFieldCell* cell = level->cellAt(c, r);
            if (!cellFree(level, cell, ""))
                continue;
            ++n;
            char s = cell->element->special;
            if (s == 'i')
                ++frozen;
            else if (s != 't' && s != 'w' && s != 'm' && s != 'a')
                ++eligible;
        }
    int lv = armourLevel(ARMOUR_BOOTS);
    int share = lv == 2 ? 30 : (lv == 3 ? 40 : 20);
    // At level 2 with n = 50, k is 15. If 10 are frozen and 12 eligible, n - frozen leaves it at
    // 15 and eligible lowers it to 12.
    int k = n * share / 100;
    if (k > n - frozen)
        k = n - frozen;
    // Trash, boxes and pieces count in n but cannot be taken.
    if (k > eligible)
        k = eligible;
    if (k <= 0)
        return;
    // Draws random cells until k are taken; the cap by eligible is needed because the loop would
    // not end if it sought more cells than qualify.
    for (int taken = 0; taken < k;) {
        int col = rand(level->width);
        int row = level->top + 1 + rand(fieldNumScreenRows());
        QuorFieldCell* cell = level->cellAt(uint16_t(col), uint16_t(row));
        if (!cellFree(level, cell, "itwma"))
            continue;
        cell->element->state = 'f';
        QuorShakeEntry* entry = shakeList.acquire();
        entry->cell = cell;
        entry->ms = 0;
        entry->magnitude = 5;
        ++taken;
    }
    gameSoundRestart(SFX_BONUS_LEG);
    bootsRunning = 1;
}

void QuorGame::stepBootsShake(uint16_t stepMs)
{
    CArr<QuorShakeEntry*>& list = shakeList.active();
    for (uint16_t i = 0; i < list.count();) {
        QuorShakeEntry* entry = list[i];
        QuorFieldCell* cell = entry->cell;
        QuorFieldElement* e = cell->element;
        // Steps of 20 ms bring ms to 1500 after 75 visits, and the next visit puts the element
        // back on its cell and strikes it. A cell that has lost its element is struck without
        // waiting.
        if (entry->ms > 1499 || !e) {
            // The next entry moves into this place: it is visited next.
            if (e)
                elementPlace(e, cell->x, cell->y);
            strike(cell);
            shakeList.release(entry);
            if (list.count() == 0)
                bootsRunning = 0;
            continue;
        }
        ++i;
        entry->ms = uint16_t(entry->ms + stepMs);
        bool sx = rand(2) == 1;
        bool sy = rand(2) == 1;
        int mx = rand(entry->magnitude);
        int my = rand(entry->magnitude);
        // The shake calms down: offsets reach at most 4 pixels at first, then 3, 2 and finally 1
        // either way. They are measured from the cell, so they do not accumulate.
        if (entry->magnitude > 2)
            --entry->magnitude;
        elementPlace(e, int16_t(sx ? cell->x + mx : cell->x - mx), int16_t(sy ? cell->y + my : cell->y - my));
    }
    if (list.count() == 0)
        bootsRunning = 0;
}

// Flips a cursor power on or off: armed it sounds and shows its own cursor.
void QuorGame::toggleCursorPower(uint8_t& mode, SndEffect armedSound, const SpriteRef* armedCursor)
{
    mode = mode ? 0 : 1;
    if (mode)
        gameSoundRestart(armedSound);
    if (cursor)
        cursor->sprite = mode ? armedCursor : &spr_user_cursor1;
}

// Being a toggle, this also disarms: mouseButton calls it to put the sword away at a strike or on
// button 2.
void QuorGame::armSword() { toggleCursorPower(swordMode, SFX_BONUS_SWORD_PICKUP, &spr_if_sword_cursor); }

void QuorGame::armGloves() { toggleCursorPower(glovesMode, SFX_BONUS_HAND_PICKUP, &spr_if_swap_cursor); }
