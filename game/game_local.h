#pragma once
// What the board reads from the layers below it, in the board's own terms:
// the game settings tables, the shared sprites and the effect sounds.
#include <cstdint>
#include "content/settings.h"
#include "content/registry.h"
#include "graphics/sprite.h"
#include "sound/sound.h"

class QuorFieldElement;

// --- settings (section field of settings.ini and fx.ini) ---
inline int fieldX() { return g_settings.field.x; }
inline int fieldY() { return g_settings.field.y; }
inline int fieldCellXs() { return g_settings.field.cell_xs; }
inline int fieldCellYs() { return g_settings.field.cell_ys; }
inline int fieldNumScreenRows() { return g_settings.field.num_screen_rows; }
inline int fieldNumScrollRows() { return g_settings.field.num_scroll_rows; }
inline int fieldScrollSpeed() { return g_settings.field.scroll_speed; }
inline uint8_t fieldMoveSpeed() { return g_settings.field.element_move_speed; }
inline uint8_t fieldSwapSpeed() { return g_settings.field.element_swap_speed; }
inline float bombShakeSpeed() { return g_settings.bomb.speed; }
// Update steps after which an idle frozen element passes its ice on.
inline uint32_t freezeSteps() { return uint32_t(g_settings.obstacles.freezeTime) * 40; }

// A playable cell type: neither a hole nor a spawn cell.
inline bool isOpenType(char t) { return t != '0' && t != 's'; }

class QuorLevel;
struct QuorFieldCell;
// A playable cell whose element is at rest and in play, with a special
// character not in `excluded`; `unlocked` also asks for lock '0'.
bool cellFree(const QuorLevel* level, const QuorFieldCell* cell, const char* excluded, bool unlocked = true);

// Places an element exactly at a screen position.
void elementPlace(QuorFieldElement* element, int16_t x, int16_t y);

// --- shared sprites ---
inline int sprWidth(const SpriteRef& ref) { return ref.sprite ? ref.sprite->width : 0; }
inline int sprHeight(const SpriteRef& ref) { return ref.sprite ? ref.sprite->height : 0; }
// Animation length in milliseconds (0 without a sprite).
inline int32_t sprPeriod(const SpriteRef& ref) { return sprGetPeriod(ref.sprite); }

// --- sounds ---
// Set while a level is replayed from its journal: the board plays no sound.
extern bool g_gameSilent;
inline void gameSoundRestart(SndEffect effect)
{
    if (!g_gameSilent)
        sndRestartEffect(effect);
}
inline void gameSoundPlay(SndEffect effect)
{
    if (!g_gameSilent)
        sndPlayEffect(effect);
}
