// Weak stand-ins for the sprite registry entries the board reads, until the
// registry itself is linked; the real entries take precedence.
#include "content/registry.h"

#define QUOR_REGISTRY_WEAK(name) __attribute__((weak)) SpriteRef name;
QUOR_REGISTRY_SPRITES(QUOR_REGISTRY_WEAK)
#undef QUOR_REGISTRY_WEAK
__attribute__((weak)) SpriteRef spr_if_bonus_btn[2];
__attribute__((weak)) SpriteRef spr_if_hero[REG_PIECES][4][2];
__attribute__((weak)) SpriteRef spr_element[2][REG_ELEMENT_KINDS];
__attribute__((weak)) SpriteRef font_game;
__attribute__((weak)) SpriteRef font_digits;
__attribute__((weak)) SpriteRef font_upgrade;
