// The sprite and font registry: every entry loaded once, in script order,
// from the section of its name; composed tables by piece, level and state.
#include "content/registry.h"

#include <cstdio>

namespace {

const char* const kSprites = "data/scripts/sprites.ini";
const char* const kFonts = "data/scripts/fonts.ini";

// Loads one entry from the section named by the parts appended in order.
void load(SpriteRef& ref, const char* section)
{
    // Overwrites ref without releasing what it held, so loading again calls for registryRelease
    // first.
    ref = sprLoadRef(kSprites, section);
}

// A sprite that grDone has already destroyed with the whole table is not
// released twice.
void release(SpriteRef& ref)
{
    if (sprIsLive(ref.sprite))
        sprRelease(ref.sprite);
    // Runs whether or not the sprite was still live, so no old handle stays in the table after
    // grDone.
    ref = SpriteRef();
}

// Table 1, in its loop order: piece, level, state; level 0 and sword 1 n empty.
void loadHeroTable()
{
    static const char states[2] = {'n', 'a'};
    char name[64];
    for (int p = 0; p < REG_PIECES; ++p)
        for (int l = 0; l < 4; ++l)
            for (int s = 0; s < 2; ++s) {
                // Piece 2 is the sword in regPieceNames. Only its n state is missing at level 1,
                // so spr_if_hero_sword1_a is still loaded; skipped slots keep the empty SpriteRef
                // they start with.
                if (l == 0 || (p == 2 && l == 1 && s == 0))
                    continue;
                // With p = 1, l = 3 and s = 1 this gives spr_if_hero_gloves3_a for slot [1][3][1];
                // here the level doubles as the index.
                std::snprintf(name, sizeof name, "spr_if_hero_%s%d_%c", regPieceNames[p], l, states[s]);
                load(spr_if_hero[p][l][s], name);
            }
}

// Fills the four shop tables one after another by building section names; loadMenuSprites calls it
// between the last twig and spr_upgrade_money to keep the load order.
void loadShopTables()
{
    char name[64];
    // 4. Armour: sword level 1 stays empty.
    static const char armourStates[4] = {'n', 'a', 'd', 'p'};
    for (int p = 0; p < REG_PIECES; ++p)
        for (int l = 1; l <= 3; ++l)
            for (int s = 0; s < 4; ++s) {
                // Unlike the game screen table, all four states of sword level 1 are skipped.
                if (p == 2 && l == 1)
                    continue;
                // Levels run from 1 in the names but from 0 in the table: p = 1, l = 2, s = 3
                // gives spr_upgrade_gloves_2p in slot [1][1][3].
                std::snprintf(name, sizeof name, "spr_upgrade_%s_%d%c", regPieceNames[p], l, armourStates[s]);
                load(spr_upgrade_armour[p][l - 1][s], name);
            }
    // 5. Hero: level 0 and sword level 1 stay empty.
    for (int p = 0; p < REG_PIECES; ++p)
        for (int l = 0; l < 4; ++l) {
            if (l == 0 || (p == 2 && l == 1))
                continue;
            std::snprintf(name, sizeof name, "spr_upgrade_hero_%s_%d", regPieceNames[p], l);
            load(spr_upgrade_hero[p][l], name);
        }
    // 6. Game bonuses and 7. the bomb.
    static const char states[3] = {'n', 'a', 'd'};
    for (int b = 0; b < REG_SHOP_BONUSES; ++b)
        for (int l = 1; l <= 3; ++l)
            for (int s = 0; s < 3; ++s) {
                std::snprintf(name, sizeof name, "spr_upgrade_%s_%d%c", regShopBonusNames[b], l, states[s]);
                load(spr_upgrade_bonus[b][l - 1][s], name);
            }
    for (int l = 1; l <= 3; ++l)
        for (int s = 0; s < 3; ++s) {
            std::snprintf(name, sizeof name, "spr_upgrade_bomb_%d%c", l, states[s]);
            load(spr_upgrade_bomb[l - 1][s], name);
        }
}

}  // namespace

// Expands the header's list into one definition for each name it declares there. A name added to
// the list is thus declared, defined and released, but it is loaded only once an L() entry is
// added as well.
#define QUOR_REGISTRY_DEFINE(name) SpriteRef name;
QUOR_REGISTRY_SPRITES(QUOR_REGISTRY_DEFINE)
#undef QUOR_REGISTRY_DEFINE

SpriteRef spr_if_bonus_btn[2];
SpriteRef spr_if_hero[REG_PIECES][4][2];
SpriteRef spr_fx_snowflake[4];
SpriteRef spr_element[2][REG_ELEMENT_KINDS];
SpriteRef spr_upgrade_armour[REG_PIECES][3][4];
SpriteRef spr_upgrade_hero[REG_PIECES][4];
SpriteRef spr_upgrade_bonus[REG_SHOP_BONUSES][3][3];
SpriteRef spr_upgrade_bomb[3][3];
SpriteRef font_game;
SpriteRef font_digits;
SpriteRef font_upgrade;

// The order is the first index of the piece tables, and the words are part of the section names.
// The checks for p == 2 above rely on the sword being third.
const char* const regPieceNames[REG_PIECES] = {"helmet", "gloves", "sword", "boots"};
const char* const regShopBonusNames[REG_SHOP_BONUSES] = {"x2", "blackhole", "quake", "ice",
                                                         "flash", "power", "random"};

namespace {

// The load order of the script; the tables sit between the single entries.
#define L(name) load(name, #name);

// L turns a variable's name into its section name as well, so renaming a variable changes which
// section is read.
void loadBoardSprites()
{
    // Board.
    L(spr_user_cursor1) L(spr_ui_muted) L(spr_field_cursor) L(spr_field_selected_cursor) L(spr_cell_single)
    L(spr_cell_double) L(spr_cell_broken) L(spr_lock) L(spr_lock2) L(spr_trash) L(spr_ice)
    L(spr_box_wood) L(spr_box_metal) L(spr_whirlpool) L(spr_bonus_x2) L(spr_bonus_x3)
    L(spr_bonus_x5) L(spr_bonus_ice) L(spr_bonus_flash) L(spr_bonus_quake) L(spr_bonus_power)
    L(spr_bonus_random) L(spr_blackhole) L(spr_bomb)
    // Adventure map.
    L(spr_map_map) L(spr_map_ship) L(spr_map_point) L(spr_map_point_on) L(spr_map_point_off)
    L(spr_map_cloud_top1) L(spr_map_cloud_top2) L(spr_map_cloud_top3) L(spr_map_cloud_center1)
    L(spr_map_cloud_center2) L(spr_map_cloud_bottom1) L(spr_map_cloud_bottom2)
    // Game screen interface.
    L(spr_if_upgrade_star) L(spr_if_upgrade_star_grey) L(spr_if_main) L(spr_if_flag)
    L(spr_if_bar) L(spr_if_bar_empty) L(spr_if_bar_full) L(spr_if_bar_frozen)
    L(spr_if_adventure_map)
    load(spr_if_bonus_btn[0], "spr_if_bonus_btn_n");
    // Loaded a second time from the same section, so that each state has its own reference and is
    // released on its own.
    load(spr_if_bonus_btn[1], "spr_if_bonus_btn_n");
    L(spr_if_bonus_btn_a)
    L(spr_if_bonus_helmet_icon) L(spr_if_bonus_gloves_icon) L(spr_if_bonus_sword_icon)
    L(spr_if_bonus_boots_icon) L(spr_if_hero_body)
    loadHeroTable();
    L(spr_if_sword_cursor) L(spr_if_swap_cursor)
}

void loadEffectSprites()
{
    // Effects.
    L(spr_fx_star) L(spr_fx_sakura) L(spr_fx_cell_expl_fire) L(spr_darkness_fx_glow)
    L(spr_fx_lock_breakup) L(spr_fx_lock2_breakup) L(spr_fx_flash_hr) L(spr_fx_flash_vt)
    L(spr_fx_leaf1) L(spr_fx_leaf2) L(spr_fx_butterfly1) L(spr_fx_butterfly2) L(spr_fx_leaf_sakura)
    char name[64];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "spr_fx_snowflake%d", i + 1);
        load(spr_fx_snowflake[i], name);
    }
    L(spr_fx_cell_double_pt1) L(spr_fx_cell_double_pt2) L(spr_fx_cell_double_pt3)
    L(spr_fx_cell_double_pt4) L(spr_fx_cell_single_pt1) L(spr_fx_cell_single_pt2)
    L(spr_fx_cell_single_pt3) L(spr_fx_cell_single_pt4)
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < REG_ELEMENT_KINDS; ++k) {
            // Set and kind follow each other without a separator: set 0, k = 11 gives
            // spr_element112. The set takes a single digit, so no two slots share a name.
            std::snprintf(name, sizeof name, "spr_element%d%d", set + 1, k + 1);
            load(spr_element[set][k], name);
        }
    L(spr_fx_smoke) L(spr_fx_expl_fire)
}

void loadMenuSprites()
{
    // Menus.
    L(spr_button_dragonfly_yellow) L(spr_button_dragonfly_blue) L(spr_menubkgr_castle)
    L(spr_menubkgr_sky) L(spr_menubkgr_flag) L(spr_menubkgr_flag_holder) L(spr_menubkgr_cloud_1)
    L(spr_menubkgr_cloud_2) L(spr_menubkgr_cloud_3) L(spr_menubkgr_sakura_tree)
    L(spr_menubkgr_sakura_twig1) L(spr_menubkgr_sakura_twig2) L(spr_menubkgr_sakura_twig3)
    L(spr_menubkgr_sakura_twig4) L(spr_menubkgr_sakura_twig5) L(spr_menubkgr_sakura_twig6)
    L(spr_menubkgr_sakura_twig7) L(spr_menubkgr_sakura_twig8) L(spr_menubkgr_sakura_twig9)
    L(spr_menubkgr_sakura_twig10) L(spr_menubkgr_sakura_twig11)
    // Upgrade shop.
    loadShopTables();
    L(spr_upgrade_money)
    // Dialog frame.
    L(spr_dialog_top_left) L(spr_dialog_top_right) L(spr_dialog_bottom_left)
    L(spr_dialog_bottom_right) L(spr_dialog_center_top) L(spr_dialog_center_bottom)
    L(spr_dialog_center) L(spr_dialog_brink_left) L(spr_dialog_brink_right) L(spr_dialog_left)
    L(spr_dialog_right)
}

#undef L

}  // namespace

// Keeps no record of progress: the caller counts the parts and stops at the first true.
bool registryLoadSpritesPart(int part)
{
    switch (part) {
    case 0:
        // Runs in part 0 only, so a caller that spreads the parts has to begin there.
        iniCheckScript(kSprites);
        loadBoardSprites();
        return false;
    case 1:
        loadEffectSprites();
        return false;
    // Takes every number other than 0 and 1, so a call past the end loads the menu sprites again
    // and still returns true.
    default:
        loadMenuSprites();
        return true;
    }
}

void registryLoadSprites()
{
    // The loading happens in the condition; the calls are 0, 1 and 2, and the true from part 2
    // ends the loop.
    for (int part = 0; !registryLoadSpritesPart(part); ++part) {
    }
}

void registryLoadFonts()
{
    iniCheckScript(kFonts);
    font_game = fontLoadRef(kFonts, "game");
    font_digits = fontLoadRef(kFonts, "digits");
    font_upgrade = fontLoadRef(kFonts, "upgrade");
}

// The list macro covers the single entries only; a new table needs its own loop here, or its
// sprites stay loaded.
void registryRelease()
{
#define R(name) release(name);
    QUOR_REGISTRY_SPRITES(R)
#undef R
    for (SpriteRef& r : spr_if_bonus_btn) release(r);
    for (auto& piece : spr_if_hero)
        for (auto& level : piece)
            for (SpriteRef& r : level) release(r);
    for (SpriteRef& r : spr_fx_snowflake) release(r);
    for (auto& set : spr_element)
        for (SpriteRef& r : set) release(r);
    for (auto& piece : spr_upgrade_armour)
        for (auto& level : piece)
            for (SpriteRef& r : level) release(r);
    for (auto& piece : spr_upgrade_hero)
        for (SpriteRef& r : piece) release(r);
    for (auto& bonus : spr_upgrade_bonus)
        for (auto& level : bonus)
            for (SpriteRef& r : level) release(r);
    for (auto& level : spr_upgrade_bomb)
        for (SpriteRef& r : level) release(r);
    release(font_game);
    release(font_digits);
    release(font_upgrade);
}
