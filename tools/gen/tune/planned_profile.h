// The upgrades a player reaching a level would plausibly have bought: the
// level reward of every level before it, spent after each won level in the
// shop's order of offers (armour first, then the cheaper magic, never ice).
#pragma once

#include "content/profile.h"

// The mode record of a player who has just reached `level` (1 = new player).
// Reads the prices and the reward from the loaded settings tables.
QuorModeRecord plannedRecord(int level);
