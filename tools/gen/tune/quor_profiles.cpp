// quor-profiles OUT_DIR [LEVELS]
// Writes the profile a player reaching each level would plausibly have:
// OUT_DIR/profileNN.ini for NN = 1 .. LEVELS (45), both game types alike.
// Run from the folder that holds data/ (the prices and the level reward come
// from data/scripts/game/upgrade.ini).
//
// The player starts as a new player and, after each won level, gets the
// level reward and visits the shop at the level now reached, where it buys
// by the shop's unlocking rules, one item at a time:
//   1. armour first: while a next armour level is on offer, the cheapest of
//      them (helmet, gloves, sword, boots among equals); when it costs more
//      than the purse the player saves for it and buys nothing else;
//   2. then magic, cheapest first: x2, black hole, quake, flash and power.
//      Ice is never bought: it stops the clock, and the times must also suit
//      a player who never buys it.
// Also prints one line per level: level, money left, armour, bonus levels.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/profile.h"
#include "content/settings.h"
#include "planned_profile.h"

namespace {

// The profile file as the game writes it (the keys the loader reads), one
// player "Tuner" with the same record for both game types.
bool writeProfile(const std::string& path, const QuorModeRecord& m)
{
    std::string text = "[MAIN]\r\nMAIN_PLAYER=Tuner\r\n[Tuner]\r\nmain_name=Tuner\r\nCOMMON_GAMETYPE=0\r\n";
    auto key = [&text](const char* mode, const char* name, int value) {
        text += std::string(mode) + "_" + name + "=" + std::to_string(value) + "\r\n";
    };
    for (const char* mode : {"ARCADE", "PUZZLE"}) {
        for (int a = 0; a < ARMOUR_COUNT; ++a)
            key(mode, ("IB" + std::to_string(a)).c_str(), m.armour[a]);
        key(mode, "LEVEL", m.level);
        key(mode, "SCORE", m.score);
        key(mode, "MONEY", m.money);
        const char* names[] = {"X2", "BLACKHOLE", "FLASH", "ICE", "POWER", "QUAKE", "RANDOM"};
        const uint8_t order[] = {BONUS_X2, BONUS_BLACKHOLE, BONUS_FLASH, BONUS_ICE, BONUS_POWER, BONUS_QUAKE, BONUS_RANDOM};
        for (int i = 0; i < BONUS_COUNT; ++i)
            key(mode, names[i], m.bonusLevels[order[i]]);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quor-profiles OUT_DIR [LEVELS]\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    int levels = argc > 2 ? std::atoi(argv[2]) : 45;
    if (levels < 1 || levels > 999) {
        std::fprintf(stderr, "quor-profiles: LEVELS must be 1 to 999\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Only the settings tables are read: no profile store is touched.
    settingsLoadFor(ARCADE);
    if (!g_settings.upgrade.cashMoney)
        std::fprintf(stderr, "quor-profiles: no level reward in data/scripts/game/upgrade.ini\n");
    std::printf("level money helmet gloves sword boots x2 blackhole quake ice flash power\n");
    for (int level = 1; level <= levels; ++level) {
        QuorModeRecord m = plannedRecord(level);
        char name[32];
        std::snprintf(name, sizeof name, "profile%02d.ini", level);
        std::string path = (dir / name).string();
        if (!writeProfile(path, m)) {
            std::fprintf(stderr, "quor-profiles: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%d %u %d %d %d %d %u %u %u %u %u %u\n", level, unsigned(m.money), m.armour[0], m.armour[1],
                    m.armour[2], m.armour[3], m.bonusLevels[BONUS_X2], m.bonusLevels[BONUS_BLACKHOLE],
                    m.bonusLevels[BONUS_QUAKE], m.bonusLevels[BONUS_ICE], m.bonusLevels[BONUS_FLASH],
                    m.bonusLevels[BONUS_POWER]);
    }
    return 0;
}
