// The game settings loader: every table of settings.h from the scripts under
// data/scripts/game/, each value cut to the width of its entry.
#include "content/settings.h"

#include <cstring>
#include <initializer_list>
#include "content/profile.h"

GameSettings g_settings;

const char* const kBonusSectionNames[BONUS_COUNT] = {"x2",    "blackhole", "quake", "ice",
                                                     "flash", "power",     "random"};
const char* const kUpgradeBonusSectionNames[BONUS_COUNT] = {"x2",    "blackHole", "quake", "ice",
                                                            "flash", "power",     "random"};
const char* const kArmourNames[ARMOUR_COUNT] = {"helmet", "gloves", "sword", "boots"};

namespace {

const char* const kSettingsFile = "data/scripts/game/settings.ini";
const char* const kInterfaceFile = "data/scripts/game/interface.ini";
const char* const kObstaclesFile = "data/scripts/game/obstacles.ini";
const char* const kBonusesFile = "data/scripts/game/bonuses.ini";
const char* const kUpgradeFile = "data/scripts/game/upgrade.ini";
const char* const kFxFile = "data/scripts/game/fx.ini";

// The integer conversions keep the low bits, as the tables ask.
uint8_t readU8(const char* file, const char* section, const char* key)
{
    return static_cast<uint8_t>(iniGetInt(file, section, key));
}
int8_t readS8(const char* file, const char* section, const char* key)
{
    return static_cast<int8_t>(static_cast<uint8_t>(iniGetInt(file, section, key)));
}
uint16_t readU16(const char* file, const char* section, const char* key)
{
    return static_cast<uint16_t>(iniGetInt(file, section, key));
}
SettingsPos readPos(const char* file, const char* section)
{
    return {iniGetInt(file, section, "x"), iniGetInt(file, section, "y")};
}

// A user-visible text, translated when it begins with '#', cut to 255 units.
void readDesc(const char* section, const char* key, wchar16* out)
{
    const wchar16* text = iniGetText(kUpgradeFile, section, key);
    int n = 0;
    for (; text && text[n] && n < kUpgradeDescSize - 1; ++n)
        out[n] = text[n];
    out[n] = 0;
}

// Counts every section header of a level script: the number of levels.
uint8_t countLevels(const char* script)
{
    static char list[16384];
    std::memset(list, 0, sizeof list);
    iniGetSections(script, list, sizeof list);
    uint32_t count = 0;
    for (const char* p = list; p < list + sizeof list && *p; p += std::strlen(p) + 1)
        ++count;
    return static_cast<uint8_t>(count);
}

// settings.ini: menu fade, board geometry and speeds, the base score.
void loadSettingsIni(GameSettings& s)
{
    const char* f = kSettingsFile;
    s.menu.fadespeed = readU8(f, "menu", "fadespeed");
    s.field.x = readS8(f, "field", "x");
    s.field.y = readS8(f, "field", "y");
    s.field.scroll_speed = readU8(f, "field", "scroll_speed");
    s.field.num_screen_rows = readU8(f, "field", "num_screen_rows");
    s.field.num_scroll_rows = readU8(f, "field", "num_scroll_rows");
    s.field.cell_xs = readU8(f, "field", "cell_xs");
    s.field.cell_ys = readU8(f, "field", "cell_ys");
    s.field.element_move_speed = readU8(f, "field", "element_move_speed");
    s.field.element_swap_speed = readU8(f, "field", "element_swap_speed");
    s.game.score = readU8(f, "game", "score");
}

// interface.ini: where each part of the game screen's panel lies.
void loadInterfaceIni(GameSettings& s)
{
    const char* f = kInterfaceFile;
    s.iface.main = readPos(f, "main");
    s.iface.flag = readPos(f, "flag");
    s.iface.bar = readPos(f, "bar");
    s.iface.level = readPos(f, "level");
    s.iface.progress = readPos(f, "progress");
    s.iface.score = readPos(f, "score");
    s.iface.hero_body = readPos(f, "hero_body");
    s.iface.hero_helmet = readPos(f, "hero_helmet");
    s.iface.hero_gloves = readPos(f, "hero_gloves");
    s.iface.hero_sword = readPos(f, "hero_sword");
    s.iface.hero_boots = readPos(f, "hero_boots");
    s.iface.adventure_map = readPos(f, "adventure_map");
}

// obstacles.ini: drawing offsets of locks, trash and boxes; ice and storms.
void loadObstaclesIni(GameSettings& s)
{
    const char* f = kObstaclesFile;
    s.obstacles.lock = readPos(f, "lock");
    s.obstacles.lock2 = readPos(f, "lock2");
    s.obstacles.trash = readPos(f, "trash");
    s.obstacles.box_wood = readPos(f, "box_wood");
    s.obstacles.box_metal = readPos(f, "box_metal");
    s.obstacles.freezeTime = readU8(f, "ice", "freezeTime");
    s.obstacles.radius = readU8(f, "snowStorm", "radius");
}

// bonuses.ini: icon offsets and dealing weights by bonus, effect times and
// the bonus generator's window.
void loadBonusesIni(GameSettings& s)
{
    const char* f = kBonusesFile;
    for (int b = 0; b < BONUS_COUNT; ++b) {
        s.bonuses.offset[b] = readPos(f, kBonusSectionNames[b]);
        s.bonuses.probability[b] = readU8(f, kBonusSectionNames[b], "probability");
    }
    s.bonuses.x2EffectTime = readU8(f, "x2", "effect_time");
    s.bonuses.randomEffectTime = readU8(f, "random", "effect_time");
    s.bonuses.generatorScore = readU16(f, "generator", "score");
    s.bonuses.generatorTime = readU8(f, "generator", "time");
}

// upgrade.ini: what each upgrade level gives and costs, and its shop text.
void loadUpgradeIni(GameSettings& s)
{
    const char* f = kUpgradeFile;
    char upgradeKey[] = "upgrade1";
    char priceKey[] = "price1";
    char descKey[] = "desc1";
    // Bonus values level by level, then the armour values, then the texts.
    for (int l = 0; l < kUpgradeLevels; ++l) {
        upgradeKey[7] = priceKey[5] = static_cast<char>('1' + l);
        for (int b = 0; b < BONUS_COUNT; ++b) {
            s.upgrade.bonusUpgrade[b][l] = readU8(f, kUpgradeBonusSectionNames[b], upgradeKey);
            s.upgrade.bonusPrice[b][l] = readU16(f, kUpgradeBonusSectionNames[b], priceKey);
        }
    }
    for (int a = 0; a < ARMOUR_COUNT; ++a)
        for (int l = 0; l < kUpgradeLevels; ++l) {
            upgradeKey[7] = priceKey[5] = static_cast<char>('1' + l);
            s.upgrade.armourUpgrade[a][l] = readU16(f, kArmourNames[a], upgradeKey);
            s.upgrade.armourPrice[a][l] = readU16(f, kArmourNames[a], priceKey);
        }
    for (int l = 0; l < kUpgradeLevels; ++l) {
        descKey[4] = static_cast<char>('1' + l);
        for (int b = 0; b < BONUS_COUNT; ++b)
            readDesc(kUpgradeBonusSectionNames[b], descKey, s.upgrade.bonusDesc[b][l]);
        for (int a = 0; a < ARMOUR_COUNT; ++a)
            readDesc(kArmourNames[a], descKey, s.upgrade.armourDesc[a][l]);
    }
    s.upgrade.cashMoney = readU8(f, "cash", "money");
}

// fx.ini: how far and how fast the bomb shakes the cells.
void loadFxIni(GameSettings& s)
{
    s.bomb.offset = readU8(kFxFile, "bomb", "offset");
    s.bomb.speed = iniGetFloat(kFxFile, "bomb", "speed");
}

}  // namespace

const char* settingsLevelScript(int32_t gameType)
{
    return gameType == PUZZLE ? "data/scripts/game/puzzle.ini" : "data/scripts/game/arcade.ini";
}

// The files in their fixed order; the level count right after settings.ini.
void settingsLoadFor(int32_t gameType)
{
    GameSettings& s = g_settings;
    for (const char* file : {kSettingsFile, settingsLevelScript(gameType), kInterfaceFile, kObstaclesFile,
                             kBonusesFile, kUpgradeFile, kFxFile})
        iniCheckScript(file);
    loadSettingsIni(s);
    s.levelCount = countLevels(settingsLevelScript(gameType));
    loadInterfaceIni(s);
    loadObstaclesIni(s);
    loadBonusesIni(s);
    loadUpgradeIni(s);
    loadFxIni(s);
}

void settingsLoad()
{
    settingsLoadFor(g_profile.gameType);
}
