#pragma once
// The upgrade shop's unlocking rules: which next level of an armour piece or
// game bonus may be bought at a given level of the game. The shop greys out
// a locked offer and hides one with nothing left to buy; the tuning's
// profile planner buys by the same rules.
#include <cstdint>

// Next level of an armour piece (bought 0..3) at game level L: hidden at 3;
// level 2 needs L 13, level 3 needs L 25.
bool armourOfferHidden(int bought);
bool armourOfferLocked(int level, int bought);

// Next level of a game bonus (QuorBonusIndex, bought 0..3) at game level L:
// level 2 needs L 13, level 3 L 25; power's level 1 needs 13, 2 needs 25,
// 3 needs 37; quake is sold once.
bool bonusOfferHidden(uint8_t bonus, int bought);
bool bonusOfferLocked(uint8_t bonus, int level, int bought);
