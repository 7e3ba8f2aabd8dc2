/*
 * Decides from the count already bought and the game level whether the shop hides or locks the
 * next offer.
 */
#include "content/upgrade_rules.h"

#include <algorithm>

#include "content/settings.h"

bool armourOfferHidden(int bought) { return bought >= 3; }

bool armourOfferLocked(int level, int bought)
{
    // Folds counts of 3 and up onto 2, so bought 3 still asks for level 25; negatives count as 0.
    int k = std::min(std::clamp(bought, 0, 3), 2);
    return (level < 13 && k == 1) || (level < 25 && k == 2);
}

bool bonusOfferHidden(uint8_t bonus, int bought) { return bought >= 3 || (bonus == BONUS_QUAKE && bought == 1); }

bool bonusOfferLocked(uint8_t bonus, int level, int bought)
{
    int L = level;
    bool locked = bought > 2 || (bought == 1 && L < 13) || (bought == 2 && L < 25) || (bought == 3 && L < 37);
    if (bonus == BONUS_POWER)
        locked = locked || (bought == 0 && L <= 12) || (bought == 1 && L < 25) || (bought == 2 && L < 37);
    return locked || (bonus == BONUS_QUAKE && bought == 1);
}
