#pragma once
// The program-wide sprite and font tables, filled once by the loading
// screen from data/scripts/sprites.ini and data/scripts/fonts.ini and read
// by name everywhere else. An entry that could not be loaded is the empty
// SpriteRef, which draws nothing.
#include "graphics/font.h"
#include "graphics/sprite.h"

// The 109 single sprite references, in load order.
#define QUOR_REGISTRY_SPRITES(X)                                                              \
    X(spr_user_cursor1) X(spr_ui_muted) X(spr_field_cursor) X(spr_field_selected_cursor) X(spr_cell_single)    \
    X(spr_cell_double) X(spr_cell_broken) X(spr_lock) X(spr_lock2) X(spr_trash) X(spr_ice)     \
    X(spr_box_wood) X(spr_box_metal) X(spr_whirlpool) X(spr_bonus_x2) X(spr_bonus_x3)          \
    X(spr_bonus_x5) X(spr_bonus_ice) X(spr_bonus_flash) X(spr_bonus_quake) X(spr_bonus_power)  \
    X(spr_bonus_random) X(spr_blackhole) X(spr_bomb)                                           \
    X(spr_map_map) X(spr_map_ship) X(spr_map_point) X(spr_map_point_on) X(spr_map_point_off)   \
    X(spr_map_cloud_top1) X(spr_map_cloud_top2) X(spr_map_cloud_top3)                          \
    X(spr_map_cloud_center1) X(spr_map_cloud_center2) X(spr_map_cloud_bottom1)                 \
    X(spr_map_cloud_bottom2)                                                                   \
    X(spr_if_upgrade_star) X(spr_if_upgrade_star_grey) X(spr_if_main) X(spr_if_flag)           \
    X(spr_if_bar) X(spr_if_bar_empty) X(spr_if_bar_full) X(spr_if_bar_frozen)                  \
    X(spr_if_adventure_map) X(spr_if_bonus_btn_a) X(spr_if_bonus_helmet_icon) X(spr_if_bonus_gloves_icon)            \
    X(spr_if_bonus_sword_icon) X(spr_if_bonus_boots_icon) X(spr_if_hero_body)                  \
    X(spr_if_sword_cursor) X(spr_if_swap_cursor)                                               \
    X(spr_fx_star) X(spr_fx_sakura) X(spr_fx_cell_expl_fire) X(spr_darkness_fx_glow)           \
    X(spr_fx_lock_breakup) X(spr_fx_lock2_breakup) X(spr_fx_flash_hr) X(spr_fx_flash_vt)       \
    X(spr_fx_leaf1) X(spr_fx_leaf2) X(spr_fx_butterfly1) X(spr_fx_butterfly2)                  \
    X(spr_fx_leaf_sakura) X(spr_fx_cell_double_pt1) X(spr_fx_cell_double_pt2)                  \
    X(spr_fx_cell_double_pt3) X(spr_fx_cell_double_pt4) X(spr_fx_cell_single_pt1)              \
    X(spr_fx_cell_single_pt2) X(spr_fx_cell_single_pt3) X(spr_fx_cell_single_pt4)              \
    X(spr_fx_smoke) X(spr_fx_expl_fire)                                                        \
    X(spr_button_dragonfly_yellow) X(spr_button_dragonfly_blue) X(spr_menubkgr_castle)         \
    X(spr_menubkgr_sky) X(spr_menubkgr_flag) X(spr_menubkgr_flag_holder)                       \
    X(spr_menubkgr_cloud_1) X(spr_menubkgr_cloud_2) X(spr_menubkgr_cloud_3)                    \
    X(spr_menubkgr_sakura_tree) X(spr_menubkgr_sakura_twig1) X(spr_menubkgr_sakura_twig2)      \
    X(spr_menubkgr_sakura_twig3) X(spr_menubkgr_sakura_twig4) X(spr_menubkgr_sakura_twig5)     \
    X(spr_menubkgr_sakura_twig6) X(spr_menubkgr_sakura_twig7) X(spr_menubkgr_sakura_twig8)     \
    X(spr_menubkgr_sakura_twig9) X(spr_menubkgr_sakura_twig10) X(spr_menubkgr_sakura_twig11)   \
    X(spr_upgrade_money)                                                                       \
    X(spr_dialog_top_left) X(spr_dialog_top_right) X(spr_dialog_bottom_left)                   \
    X(spr_dialog_bottom_right) X(spr_dialog_center_top) X(spr_dialog_center_bottom)            \
    X(spr_dialog_center) X(spr_dialog_brink_left) X(spr_dialog_brink_right)                    \
    X(spr_dialog_left) X(spr_dialog_right)

#define QUOR_REGISTRY_DECLARE(name) extern SpriteRef name;
QUOR_REGISTRY_SPRITES(QUOR_REGISTRY_DECLARE)
#undef QUOR_REGISTRY_DECLARE

// The bonus button's two states, both from spr_if_bonus_btn_n; a charged
// button is drawn from spr_if_bonus_btn_a instead (when the content has it).
extern SpriteRef spr_if_bonus_btn[2];

enum : int { REG_PIECES = 4, REG_ELEMENT_KINDS = 12, REG_SHOP_BONUSES = 7 };
// Armour pieces helmet, gloves, sword, boots; shop bonuses x2, blackhole,
// quake, ice, flash, power, random.
extern const char* const regPieceNames[REG_PIECES];
extern const char* const regShopBonusNames[REG_SHOP_BONUSES];

// 1. Hero armour on the game screen: [piece][level 0-3][state n, a].
extern SpriteRef spr_if_hero[REG_PIECES][4][2];
// 2. Snowflakes spr_fx_snowflake1..4.
extern SpriteRef spr_fx_snowflake[4];
// 3. Element pictures: [set][kind]; kind k is spr_element1(k+1) of set 0.
extern SpriteRef spr_element[2][REG_ELEMENT_KINDS];
// 4. Armour in the shop: [piece][level 1-3 as 0-2][state n, a, d, p].
extern SpriteRef spr_upgrade_armour[REG_PIECES][3][4];
// 5. Hero in the shop: [piece][level 0-3].
extern SpriteRef spr_upgrade_hero[REG_PIECES][4];
// 6. Game bonuses in the shop: [bonus][level 1-3 as 0-2][state n, a, d].
extern SpriteRef spr_upgrade_bonus[REG_SHOP_BONUSES][3][3];
// 7. Bomb in the shop: [level 1-3 as 0-2][state n, a, d].
extern SpriteRef spr_upgrade_bomb[3][3];

// The three fonts of fonts.ini: game screen texts, numbers, shop texts.
extern SpriteRef font_game;
extern SpriteRef font_digits;
extern SpriteRef font_upgrade;

// Loads every sprite entry from data/scripts/sprites.ini (device first).
void registryLoadSprites();
// The same in three parts, in the same order (0 first: board, map and game
// interface; effects and elements; menus, shop and dialogs), so that a
// caller can spread them over frames; true after the last.
bool registryLoadSpritesPart(int part);
// Loads the three fonts from data/scripts/fonts.ini.
void registryLoadFonts();
// Releases every entry and empties the tables (program end, tests); safe
// after grDone, which destroys every sprite itself.
void registryRelease();
