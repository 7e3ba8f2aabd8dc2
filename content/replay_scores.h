#pragma once
// The best score of each level played again from the map (for score only),
// per player and game type. Kept in replays.ini beside profiles.ini, one
// section per player, keys ARCADE_<level> and PUZZLE_<level>: the profile
// file keeps its own keys.
#include <cstdint>

// replays.ini in the folder of the profile file.
const char* replayScoresFile();
// The best replay score of a level, 0 when it was never won again.
uint32_t replayBest(const char* player, int32_t gameType, uint16_t level);
// Keeps score when it beats the best so far; true when it did and the file
// was written.
bool replayRecord(const char* player, int32_t gameType, uint16_t level, uint32_t score);
