/*
 * Replays a player's career on a fresh record: plannedRecord pays one reward per level reached,
 * then calls buyOne until it declines. Money and bought levels stay in the record, so savings
 * carry over to later levels.
 */
#include "planned_profile.h"

#include "content/settings.h"
#include "content/upgrade_rules.h"

namespace {

const uint8_t kMagic[] = {BONUS_X2, BONUS_BLACKHOLE, BONUS_QUAKE, BONUS_FLASH, BONUS_POWER};

// Buys the one item the order above chooses; false when it buys nothing.
bool buyOne(QuorModeRecord& m, int level)
{
    const auto& up = g_settings.upgrade;
    int piece = -1;
    for (int p = 0; p < ARMOUR_COUNT; ++p) {
        int b = m.armour[p];
        if (armourOfferHidden(b) || armourOfferLocked(level, b))
            continue;
        // A strict comparison, so the earlier piece wins a tie.
        if (piece < 0 || up.armourPrice[p][b] < up.armourPrice[piece][m.armour[piece]])
            piece = p;
    }
    if (piece >= 0) {
        uint16_t price = up.armourPrice[piece][m.armour[piece]];
        // Stopping here, before magic is considered, is what saves the money for armour.
        if (price > m.money)
            return false;
        m.money = uint16_t(m.money - price);
        ++m.armour[piece];
        return true;
    }
    int bonus = -1;
    for (uint8_t k : kMagic) {
        int b = m.bonusLevels[k];
        if (bonusOfferHidden(k, b) || bonusOfferLocked(k, level, b))
            continue;
        if (bonus < 0 || up.bonusPrice[k][b] < up.bonusPrice[bonus][m.bonusLevels[bonus]])
            bonus = k;
    }
    if (bonus < 0)
        return false;
    uint16_t price = up.bonusPrice[bonus][m.bonusLevels[bonus]];
    if (price > m.money)
        return false;
    m.money = uint16_t(m.money - price);
    ++m.bonusLevels[bonus];
    return true;
}

}  // namespace

QuorModeRecord plannedRecord(int level)
{
    QuorModeRecord m;
    for (int reached = 2; reached <= level; ++reached) {
        m.money = uint16_t(m.money + g_settings.upgrade.cashMoney);
        // Set before shopping starts. Level 1 never enters the loop and returns the fresh record.
        m.level = uint16_t(reached);
        while (buyOne(m, reached)) {
        }
    }
    return m;
}
