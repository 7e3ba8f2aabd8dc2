/*
 * Turns player, game type and level into a section and key, and reads before it writes, so
 * recording replaces a stored score only with a higher one.
 */
#include "content/replay_scores.h"

#include <cstdio>
#include <cstring>

#include "content/profile.h"
#include "foundation/ini.h"

namespace {

void keyOf(char* out, size_t size, int32_t gameType, uint16_t level)
{
    std::snprintf(out, size, "%s_%u", gameType == ARCADE ? "ARCADE" : "PUZZLE", unsigned(level));
}

}  // namespace

const char* replayScoresFile()
{
    static char path[1024];
    const char* profiles = profileFile();
    const char* slash = std::strrchr(profiles, '/');
    // Counts the slash too: data/profiles.ini gives 5 and so data/replays.ini. Without a slash, or
    // when the folder is too long, the bare file name is used.
    size_t folder = slash ? size_t(slash - profiles + 1) : 0;
    if (folder > sizeof path - 16)
        folder = 0;
    std::memcpy(path, profiles, folder);
    std::snprintf(path + folder, sizeof path - folder, "replays.ini");
    return path;
}

uint32_t replayBest(const char* player, int32_t gameType, uint16_t level)
{
    if (!player || !player[0])
        return 0;
    char key[32];
    keyOf(key, sizeof key, gameType, level);
    int best = iniGetInt(replayScoresFile(), player, key);
    return best > 0 ? uint32_t(best) : 0;
}

bool replayRecord(const char* player, int32_t gameType, uint16_t level, uint32_t score)
{
    // Equal scores are not written; the upper limit keeps int(score) from turning negative.
    if (!player || !player[0] || score <= replayBest(player, gameType, level) || score > 0x7FFFFFFFu)
        return false;
    char key[32];
    keyOf(key, sizeof key, gameType, level);
    iniSetInt(replayScoresFile(), player, key, int(score));
    return iniLastWriteOk();
}
