// QuorGame's drawing, back to front: background, weather, cells, elements,
// effects, cursor marks, snow storms, the side panel and the darkness veil.
#include <cstdio>

#include "content/registry.h"
#include "content/settings.h"
#include "content/weather.h"
#include "game/game.h"
#include "game/game_local.h"

namespace {

uint32_t opacity(uint32_t alpha)
{
    return (alpha & 0xFF) << 24 | 0x00FFFFFF;
}

void drawAt(int x, int y, const SpriteRef& ref, uint32_t colour, float angle = 0.0f, int32_t time = 0)
{
    grDrawSprite(x, y, ref, 0, 0, 0, 0, 0, 0, angle, time, colour, colour, colour, colour);
}

void drawAt(const SettingsPos& at, const SpriteRef& ref, uint32_t colour)
{
    drawAt(at.x, at.y, ref, colour);
}

// Rows [from, from + rows) of a picture at (x, y + from).
void drawRows(int x, int y, const SpriteRef& ref, int from, int rows, uint32_t colour)
{
    if (!ref.sprite || rows <= 0)
        return;
    int w = ref.sprite->width;
    grDrawSprite(x, y + from, ref, w, rows, 0, from, w, rows, 0.0f, 0, colour, colour, colour, colour);
}

const SpriteRef& cellPicture(char type)
{
    static const SpriteRef none;
    switch (type) {
    case '1':
        return spr_cell_single;
    case '2':
        return spr_cell_double;
    case 'b':
        return spr_cell_broken;
    default:
        return none;
    }
}

// The kind picture of an ordinary element; none beyond the twelfth kind.
const SpriteRef& kindPicture(uint8_t kind)
{
    static const SpriteRef none;
    return kind < REG_ELEMENT_KINDS ? spr_element[0][kind] : none;
}

// A cell picture cut to the board band; a shaking cell is drawn whole.
void drawCell(const QuorFieldCell& cell, int top, int bottom)
{
    const SpriteRef& ref = cellPicture(cell.type);
    if (!ref.sprite)
        return;
    uint32_t colour = opacity(cell.alpha);
    if (cell.shakeMode != 0) {
        drawAt(cell.x, cell.y, ref, colour);
        return;
    }
    int h = ref.sprite->height;
    int from = cell.y < top ? top - cell.y : 0;
    int to = cell.y + h > bottom ? bottom - cell.y : h;
    if (cell.y >= bottom || from >= to)
        return;
    if (from == 0 && to == h)
        drawAt(cell.x, cell.y, ref, colour);
    else
        drawRows(cell.x, cell.y, ref, from, to - from, colour);
}

void drawMark(const QuorCursorMark& mark)
{
    if (mark.visible)
        drawAt(mark.x, mark.y, mark.sprite, 0xFFFFFFFF);
}

// A line of text on a dark plate, centred on (x, y).
void drawNotice(int x, int y, const char* key)
{
    const wchar16* text = iniText(key);
    CGraphFont* font = fontOf(font_game);
    int w = fontTextWidthW(font, text), h = fontLineHeight(font);
    if (!text[0] || !font)
        return;
    grFillRect(x - w / 2 - 18, y - h / 2 - 10, x + w / 2 + 18, y + h / 2 + 10, 0xC0281E4Au);
    fontDrawTextW(font, x, y, text, 1, 0, 0);
}

}  // namespace

// Back to front; the board only while the level has cells, the goals only
// for a PUZZLE level without an adventure picture.
void QuorGame::draw()
{
    drawAt(0, 0, background, 0xFFFFFFFF);
    if (season >= SEASON_SPRING && season <= SEASON_WINTER)
        weatherDraw(season);

    // The board: every cell first, then every element over them.
    if (level && level->hasCells()) {
        int top = level->originY;
        int bottom = top + g_settings.field.cell_ys * g_settings.field.num_screen_rows;
        for (uint16_t r = 0; r < level->rows; ++r)
            for (uint16_t c = 0; c < level->width; ++c)
                drawCell(*level->cellAt(c, r), top, bottom);
        bool clip = !bootsRunning && !helmetRunning;
        for (uint16_t r = 0; r < level->rows; ++r)
            for (uint16_t c = 0; c < level->width; ++c) {
                QuorFieldCell* cell = level->cellAt(c, r);
                if (cell->element)
                    cell->element->draw(kindPicture(cell->element->kind), clip, level, cell);
            }
    }

    // Effects over the board, then the cursor marks and the winter storms.
    effects.draw();
    drawMark(hoverMark);
    drawMark(selectMark);
    // The hint pair breathes in and out over 1.6 seconds.
    if (hintShown()) {
        uint32_t phase = idleSteps % 64;
        uint32_t glow = 60 + 5 * (phase < 32 ? phase : 64 - phase);
        drawAt(hintA->x, hintA->y, spr_field_selected_cursor, opacity(glow));
        drawAt(hintB->x, hintB->y, spr_field_selected_cursor, opacity(glow));
    }
    if (noMovesShown && level)
        drawNotice(level->originX + fieldCellXs() * level->width / 2,
                   level->originY + fieldCellYs() * fieldNumScreenRows() / 2, "#msg_nomoves");

    if (season == SEASON_WINTER)
        for (QuorSnowStorm* storm : storms.active())
            drawAt(static_cast<int>(storm->x), static_cast<int>(storm->y), spr_whirlpool,
                   opacity(storm->alpha), storm->rotation);

    // --- the side panel, faded in with the board ---
    uint32_t panel = opacity(fade);
    const auto& at = g_settings.iface;
    drawAt(at.main, spr_if_main, panel);
    drawAt(at.flag, spr_if_flag, panel);
    drawText(at.score.x, at.score.y, scoreText.c_str(), font_upgrade, panel);
    drawText(at.level.x, at.level.y, levelName.c_str(), font_upgrade, panel);
    timeBar.alpha = fade;
    timeBar.draw();

    static const SpriteRef* const icons[4] = {&spr_if_bonus_helmet_icon, &spr_if_bonus_gloves_icon,
                                              &spr_if_bonus_sword_icon, &spr_if_bonus_boots_icon};
    // Each armour button with its icon.
    for (const QuorHeroItem& item : heroItems) {
        drawAt(item.x, item.y, spr_if_bonus_btn[0], panel);
        drawAt(item.x + 10, item.y + 5, *icons[item.piece & 3], panel);
        // The charge still needed covers the button from barFill down.
        if (item.chargeShown != 0)
            drawRows(item.x, item.y, spr_if_bonus_btn[1], item.barFill, item.barOffset, panel);
    }

    // The adventure picture and its flying pieces take the hero's place.
    if (adventureMap) {
        adventureMap->alpha = fade;
        adventureMap->draw();
        effects.pieceFlights.draw();
    } else {
        drawAt(at.hero_body, spr_if_hero_body, panel);
        const SettingsPos* pieces[4] = {&at.hero_helmet, &at.hero_gloves, &at.hero_sword, &at.hero_boots};
        for (int p = 0; p < 4; ++p)
            drawAt(*pieces[p], heroPanel.pictures[p], panel);
        if (gameType == PUZZLE)
            for (uint16_t i = 0; i < goals.count(); ++i) {
                const SpriteRef& kind = kindPicture(goals[i].kind);
                int w = kind.sprite ? kind.sprite->width : 0;
                int x = 200 + i * (w + 50);
                drawAt(x, 50, kind, panel);
                char count[8];
                std::snprintf(count, sizeof count, "%u", unsigned(goals[i].count));
                drawText(x, 50, count, font_digits, panel);
            }
    }

    // Darkness: a veil over everything but a glow around the mouse.
    if (darkness) {
        grFillRect(0, 0, 800, 600, 230u << 24);
        if (cursor && spr_darkness_fx_glow.sprite)
            drawAt(cursor->x - spr_darkness_fx_glow.sprite->width / 2,
                   cursor->y - spr_darkness_fx_glow.sprite->height / 2, spr_darkness_fx_glow, 0xFFFFFFFF);
    }
}
