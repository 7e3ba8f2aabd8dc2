#pragma once
// The game settings tables: constants read once from the scripts under
// data/scripts/game/ while the loading screen shows, then read directly by
// name by the board, the effects and the screens. Each entry keeps the width
// of its table: a wider script value keeps only its low bits (300 in an 8-bit
// entry reads as 44, 200 in a signed 8-bit entry as -56).
#include <cstdint>
#include "foundation/ini.h"

// A screen position or drawing offset: the x and y keys of one section.
struct SettingsPos {
    int32_t x;
    int32_t y;
};

// The seven game bonuses, in the order of the profile's bonusLevels and of
// the upgrade shop.
enum QuorBonusIndex : uint8_t {
    BONUS_X2,
    BONUS_BLACKHOLE,
    BONUS_QUAKE,
    BONUS_ICE,
    BONUS_FLASH,
    BONUS_POWER,
    BONUS_RANDOM,
    BONUS_COUNT
};

// The hero's four armour pieces, in the order of the profile's armour.
enum QuorArmourIndex : uint8_t { ARMOUR_HELMET, ARMOUR_GLOVES, ARMOUR_SWORD, ARMOUR_BOOTS, ARMOUR_COUNT };

constexpr int kUpgradeLevels = 3;     // upgrade levels 1 to 3, held at index 0 to 2
constexpr int kUpgradeDescSize = 256; // 255 wide characters and the terminator

struct GameSettings {
    // settings.ini
    struct {
        uint8_t fadespeed;
    } menu;
    struct {
        int8_t x;  // board offset from the screen middle
        int8_t y;  // screen y of grid row 1
        uint8_t scroll_speed;
        uint8_t num_screen_rows;
        uint8_t num_scroll_rows;
        uint8_t cell_xs;
        uint8_t cell_ys;
        uint8_t element_move_speed;
        uint8_t element_swap_speed;
    } field;
    struct {
        uint8_t score;
    } game;

    // Sections of the level script of the current profile's game type.
    uint8_t levelCount;

    // interface.ini: screen positions of the game screen's parts.
    struct {
        SettingsPos main, flag, bar, level, progress, score;
        SettingsPos hero_body, hero_helmet, hero_gloves, hero_sword, hero_boots;
        SettingsPos adventure_map;
    } iface;

    // obstacles.ini
    struct {
        SettingsPos lock, lock2, trash, box_wood, box_metal;  // offsets over the cell
        uint8_t freezeTime;                                   // section ice
        uint8_t radius;                                       // section snowStorm
    } obstacles;

    // bonuses.ini, indexed by QuorBonusIndex (section blackhole for BONUS_BLACKHOLE).
    struct {
        SettingsPos offset[BONUS_COUNT];
        uint8_t probability[BONUS_COUNT];
        uint8_t x2EffectTime;      // x2 effect_time
        uint8_t randomEffectTime;  // random effect_time
        uint16_t generatorScore;   // generator score
        uint8_t generatorTime;     // generator time
    } bonuses;

    // upgrade.ini; levels 1..3 at index 0..2 (bonus sections: blackHole).
    struct {
        uint8_t cashMoney;  // cash money
        uint8_t bonusUpgrade[BONUS_COUNT][kUpgradeLevels];
        uint16_t bonusPrice[BONUS_COUNT][kUpgradeLevels];
        wchar16 bonusDesc[BONUS_COUNT][kUpgradeLevels][kUpgradeDescSize];
        uint16_t armourUpgrade[ARMOUR_COUNT][kUpgradeLevels];
        uint16_t armourPrice[ARMOUR_COUNT][kUpgradeLevels];
        wchar16 armourDesc[ARMOUR_COUNT][kUpgradeLevels][kUpgradeDescSize];
    } upgrade;

    // fx.ini
    struct {
        uint8_t offset;  // bomb offset
        float speed;     // bomb speed
    } bomb;
};

// The program-wide tables; all zero until settingsLoad.
extern GameSettings g_settings;

// Section names of bonuses.ini and of the sprites, by QuorBonusIndex.
extern const char* const kBonusSectionNames[BONUS_COUNT];
// Section names of upgrade.ini's bonuses (blackHole with a capital H).
extern const char* const kUpgradeBonusSectionNames[BONUS_COUNT];
// helmet, gloves, sword, boots.
extern const char* const kArmourNames[ARMOUR_COUNT];

// The level script of a game type: 0 arcade.ini, 1 puzzle.ini.
const char* settingsLevelScript(int32_t gameType);

// Reads every table and the level count of the current profile's game type
// (called by the loading screen after the registry, fonts and sounds).
void settingsLoad();
// The same with an explicit game type (for the loader and tests).
void settingsLoadFor(int32_t gameType);
