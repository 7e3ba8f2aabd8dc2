// Drawing of the board elements: the kind picture, its ice or piece overlay,
// the bonus icon and the lock, clipped at the board's top edge.
#include "content/profile.h"
#include "content/registry.h"
#include "content/settings.h"
#include "game/element.h"
#include "game/level.h"

namespace {

uint32_t opacity(uint32_t alpha)
{
    return (alpha & 0xFF) << 24 | 0x00FFFFFF;
}

// The bottom edge of the board band: below it nothing of the board shows.
int boardBottom(const QuorLevel* level)
{
    return level->originY + g_settings.field.cell_ys * g_settings.field.num_screen_rows;
}

// What an element's picture shows at the board's top edge. With clipping, a
// picture reaching up across the edge shows only its part below it; without
// (during the boots and helmet powers) it is whole or, above the edge and not
// flying, not drawn at all.
void drawClipped(int x, int y, const SpriteRef& ref, uint32_t colour, int32_t time, bool clip,
                 bool flying, int top)
{
    if (!ref.sprite)
        return;
    if (y >= top || (!clip && flying)) {
        grDrawSprite(x, y, ref, 0, 0, 0, 0, 0, 0, 0.0f, time, colour, colour, colour, colour);
        return;
    }
    int w = ref.sprite->width;
    int h = ref.sprite->height;
    if (!clip || y + h <= top)
        return;
    int cut = top - y;
    grDrawSprite(x, top, ref, w, h - cut, 0, cut, w, h - cut, 0.0f, time, colour, colour, colour,
                 colour);
}

// A picture placed at an offset over the element, clipped like the element.
void drawOver(const QuorFieldElement& e, const SpriteRef& ref, const SettingsPos& offset,
              uint32_t colour, int32_t time, bool clip, const QuorLevel* level)
{
    drawClipped(e.x + offset.x, e.y + offset.y, ref, colour, time, clip, e.state == 'f',
                level->originY);
}

const SpriteRef& bonusIcon(char bonus, const SettingsPos** offset)
{
    static const SpriteRef none;
    const auto& b = g_settings.bonuses;
    switch (bonus) {
    case '2': {
        *offset = &b.offset[BONUS_X2];
        int level = g_profile.mode().bonusLevels[BONUS_X2];
        return level == 3 ? spr_bonus_x5 : level == 2 ? spr_bonus_x3 : spr_bonus_x2;
    }
    case 'i':
        *offset = &b.offset[BONUS_ICE];
        return spr_bonus_ice;
    case 'q':
        *offset = &b.offset[BONUS_QUAKE];
        return spr_bonus_quake;
    case 'p':
        *offset = &b.offset[BONUS_POWER];
        return spr_bonus_power;
    case 'f':
        *offset = &b.offset[BONUS_FLASH];
        return spr_bonus_flash;
    default:
        return none;
    }
}

}  // namespace

void QuorFieldElementStd::draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level,
                               QuorFieldCell* cell)
{
    // The break-up: star and petals (and fire on a cracked cell) in full opacity.
    if (anim == 'c') {
        grDrawSprite(x + 1, y, spr_fx_star, 0, 0, 0, 0, 0, 0, 0.0f, animTime);
        grDrawSprite(x + 7, y, spr_fx_sakura, 0, 0, 0, 0, 0, 0, 0.0f, animTime);
        if (crack)
            grDrawSprite(x + 5, y + 5, spr_fx_cell_expl_fire, 0, 0, 0, 0, 0, 0, 0.0f, animTime);
    }
    if (!visible)
        return;
    const bool flying = state == 'f';
    const int top = level->originY;
    const uint32_t colour = opacity(cell->alpha);
    if (special != 'a')
        drawClipped(x, y, sprite, colour, 0, clipToBoard, flying, top);

    // Ice or the adventure piece, never more opaque than the cell.
    const SpriteRef* overlay = nullptr;
    if (special == 'i') {
        overlay = &spr_ice;
    } else if (special == 'a') {
        overlay = &pieceSprite;
        iceAlpha = 255;
    }
    if (overlay) {
        if (cell->alpha < 255 && cell->alpha <= iceAlpha)
            iceAlpha = cell->alpha;
        drawClipped(x, y, *overlay, opacity(iceAlpha), 0, clipToBoard, flying, top);
    }

    const SettingsPos* offset = nullptr;
    const SpriteRef& icon = bonusIcon(bonus, &offset);
    if (offset)
        drawOver(*this, icon, *offset, colour, 0, clipToBoard, level);

    // The lock covers the icon and is always cut at the top edge.
    if (cell->lock != '0') {
        bool single = cell->lock == 'z';
        lockSprite = single ? spr_lock : spr_lock2;
        drawOver(*this, lockSprite, single ? g_settings.obstacles.lock : g_settings.obstacles.lock2,
                 colour, 0, true, level);
    }
}

// The random bonus's ring is drawn first, under the element.
void QuorFieldElementStdRandom::draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level,
                                     QuorFieldCell* cell)
{
    drawOver(*this, spr_bonus_random, g_settings.bonuses.offset[BONUS_RANDOM], opacity(cell->alpha),
             animTime, clipToBoard, level);
    QuorFieldElementStd::draw(sprite, clipToBoard, level, cell);
}

// The bomb and the black hole show their picture over the element.
void QuorFieldElementBomb::draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level,
                                QuorFieldCell* cell)
{
    QuorFieldElementStd::draw(sprite, clipToBoard, level, cell);
    drawOver(*this, spr_bomb, g_settings.bonuses.offset[BONUS_BLACKHOLE], opacity(cell->alpha), 0,
             clipToBoard, level);
}

void QuorFieldElementBlackHole::draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level,
                                     QuorFieldCell* cell)
{
    QuorFieldElementStd::draw(sprite, clipToBoard, level, cell);
    drawOver(*this, spr_blackhole, g_settings.bonuses.offset[BONUS_BLACKHOLE], opacity(cell->alpha),
             0, clipToBoard, level);
}

// Trash never hangs below the board: whole or not at all at the bottom edge.
void QuorFieldElementTrash::draw(const SpriteRef&, bool clipToBoard, QuorLevel* level,
                                 QuorFieldCell* cell)
{
    if (!visible)
        return;
    const SettingsPos& offset = g_settings.obstacles.trash;
    int h = spr_trash.sprite ? spr_trash.sprite->height : 0;
    if (y + offset.y + h > boardBottom(level))
        return;
    drawOver(*this, spr_trash, offset, opacity(cell->alpha), 0, clipToBoard, level);
}

// A box hides the element inside it.
void QuorFieldElementBox::draw(const SpriteRef&, bool clipToBoard, QuorLevel* level,
                               QuorFieldCell* cell)
{
    if (!visible)
        return;
    bool metal = special == 'm';
    drawOver(*this, metal ? spr_box_metal : spr_box_wood,
             metal ? g_settings.obstacles.box_metal : g_settings.obstacles.box_wood,
             opacity(cell->alpha), 0, clipToBoard, level);
}
