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

// The board's middle column on the screen.
int QuorGame::boardCentreX() const { return level->originX + fieldCellXs() * level->width / 2; }

// Puzzle goals in a row centred over the board, each count beside its stone;
// the row keeps within the board's width whatever the number of goals.
int QuorGame::goalX(int i, int* item) const
{
    int n = goals.count();
    CGraphFont* digits = fontOf(font_digits);
    int width = fieldCellXs() + 6 + (digits ? fontTextWidth(digits, "00") : 24) + 12;
    int room = fieldCellXs() * level->width;
    if (n * width > room && n > 0)
        width = room / n;
    if (item)
        *item = width;
    return boardCentreX() - n * width / 2 + i * width;
}

void QuorGame::drawGoals(uint32_t colour)
{
    int n = goals.count();
    if (n == 0 || !level)
        return;
    int item = 0;
    int y = kGoalsY;
    for (uint16_t i = 0; i < n; ++i) {
        int x = goalX(i, &item);
        const SpriteRef& kind = kindPicture(goals[i].kind);
        int w = sprWidth(kind), h = sprHeight(kind);
        // A stone wider than its share of the row is drawn smaller.
        float scale = w > 0 && w > item - 20 ? float(item - 20) / float(w) : 1.0f;
        grDrawSprite(x, y, kind, int(w * scale), int(h * scale), 0, 0, 0, 0, 0.0f, 0, colour, colour, colour, colour);
        char count[8];
        std::snprintf(count, sizeof count, "%u", unsigned(goals[i].count));
        drawText(x + int(w * scale) + 4, y + int(h * scale) / 2, count, font_digits, colour, 1.0f, 1.0f, 1, -1, 0);
    }
}

// Arcade: how many single and double cells of the whole map are still to break.
void QuorGame::drawTilesLeft(uint32_t colour)
{
    if (!level || !level->hasCells())
        return;
    uint32_t left = 0, total = uint32_t(level->width) * level->rows;
    for (uint32_t i = 0; i < total; ++i)
        if (level->cells[i].type == '1' || level->cells[i].type == '2')
            ++left;
    CGraphFont* font = fontOf(font_game);
    const wchar16* label = iniText("#goal_tiles_left");
    char count[16];
    std::snprintf(count, sizeof count, " %u", unsigned(left));
    int lw = fontTextWidthW(font, label), cw = fontTextWidth(font, count);
    int x = boardCentreX() - (lw + cw) / 2, y = kGoalsY + fieldCellYs() / 2;
    if (!font || (colour >> 24) == 0)
        return;
    fontDrawTextW(font, x, y, label, 1, -1, 0);
    drawText(x + lw, y, count, font_game, 0xFFFFFFFF, 1.0f, 1.0f, 1, -1, 0);
}

bool QuorGame::goalCardShown() const { return fade == 255 && !started && level && level->hasCells(); }

void QuorGame::goalCardText(wchar16* out, int max) const
{
    if (max <= 0)
        return;
    const wchar16* format =
        iniText(isAdventure ? "#goal_pieces" : gameType == ARCADE ? "#goal_arcade" : "#goal_collect");
    // "Bring the %u pieces down": the count replaces the first '%'.
    char number[8];
    std::snprintf(number, sizeof number, "%u", unsigned(adventureMap ? adventureMap->pieces.count() : 0));
    int o = 0;
    bool counted = !isAdventure;
    for (int i = 0; format && format[i] && o < max - 1; ++i) {
        if (format[i] == '%' && !counted) {
            for (const char* d = number; *d && o < max - 1; ++d)
                out[o++] = wchar16(*d);
            counted = true;
            continue;
        }
        out[o++] = format[i];
    }
    out[o] = 0;
}

// The goal card's sentence on a plate in the middle of the board while it is
// revealed; a puzzle's "Collect:" is followed by each goal's stone and count.
void QuorGame::drawGoalCard()
{
    CGraphFont* font = fontOf(font_game);
    if (!font)
        return;
    int cx = boardCentreX(), cy = level->originY + fieldCellYs() * fieldNumScreenRows() / 2;
    int h = fontLineHeight(font);
    wchar16 text[128];
    goalCardText(text, 128);
    if (isAdventure || gameType == ARCADE) {
        int w = fontTextWidthW(font, text);
        grFillRect(cx - w / 2 - 20, cy - h / 2 - 12, cx + w / 2 + 20, cy + h / 2 + 12, 0xD0281E4Au);
        fontDrawTextW(font, cx, cy, text, 1, 0, 0);
        return;
    }
    // Collect: then each goal's stone and count.
    const wchar16* label = text;
    int lw = fontTextWidthW(font, label);
    int stone = fieldCellXs(), item = stone + 8 + fontTextWidth(font, "00") + 10;
    int total = lw + 12 + goals.count() * item;
    int x = cx - total / 2;
    grFillRect(x - 20, cy - stone / 2 - 12, x + total + 20, cy + stone / 2 + 12, 0xD0281E4Au);
    fontDrawTextW(font, x, cy, label, 1, -1, 0);
    x += lw + 12;
    for (const QuorGoal& g : goals) {
        const SpriteRef& kind = kindPicture(g.kind);
        drawAt(x, cy - sprHeight(kind) / 2, kind, 0xFFFFFFFF);
        char count[8];
        std::snprintf(count, sizeof count, "%u", unsigned(g.count));
        drawText(x + sprWidth(kind) + 4, cy, count, font_game, 0xFFFFFFFF, 1.0f, 1.0f, 1, -1, 0);
        x += item;
    }
}

// The keyboard highlight: the hover frame on its cell, or the same frame
// stretched round its armour button; only while play is open.
void QuorGame::drawKeyHighlight()
{
    if (!keyShown || !inputOpen() || !level)
        return;
    const SpriteRef& frame = spr_field_cursor;
    if (!frame.sprite)
        return;
    if (keyItem >= 0 && keyItem < int(heroItems.count())) {
        const QuorHeroItem& item = heroItems[keyItem];
        int w = sprWidth(spr_if_bonus_btn[0]), h = sprHeight(spr_if_bonus_btn[0]);
        grDrawSprite(item.x - 2, item.y - 2, frame, w + 4, h + 4, 0, 0, frame.sprite->width, frame.sprite->height,
                     0.0f, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        return;
    }
    if (const QuorFieldCell* cell = level->cellAt(uint16_t(keyColumn), uint16_t(keyRow)))
        drawAt(cell->x, cell->y, frame, 0xFFFFFFFF);
}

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
    drawKeyHighlight();
    // The hint pair breathes in and out over 1.6 seconds.
    if (hintShown()) {
        uint32_t phase = idleSteps % 64;
        uint32_t glow = 60 + 5 * (phase < 32 ? phase : 64 - phase);
        drawAt(hintA->x, hintA->y, spr_field_selected_cursor, opacity(glow));
        drawAt(hintB->x, hintB->y, spr_field_selected_cursor, opacity(glow));
    }
    if (noMovesShown && level)
        drawNotice(level->originX + fieldCellXs() * level->width / 2,
                   level->originY + fieldCellYs() * fieldNumScreenRows() / 2, noMovesKey());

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
        const SpriteRef& face = item.charged() && spr_if_bonus_btn_a.sprite ? spr_if_bonus_btn_a : spr_if_bonus_btn[0];
        drawAt(item.x, item.y, face, panel);
        drawAt(item.x + 10, item.y + 5, *icons[item.piece & 3], panel);
        // The charge still needed covers the button from barFill down.
        if (item.chargeShown != 0)
            drawRows(item.x, item.y, spr_if_bonus_btn[1], item.barFill, item.barOffset, panel);
    }

    // On a board without a move, the button of the power to use breathes
    // as the hint pair does.
    if (const QuorHeroItem* item = hintItem()) {
        uint32_t phase = idleSteps % 64;
        uint32_t glow = 60 + 5 * (phase < 32 ? phase : 64 - phase);
        int w = sprWidth(spr_if_bonus_btn[0]), h = sprHeight(spr_if_bonus_btn[0]);
        uint32_t colour = (glow << 24) | 0xFFE080u;
        const int x0 = item->x, y0 = item->y, x1 = x0 + w, y1 = y0 + h;
        grFillRect(x0 - 3, y0 - 3, x1 + 3, y0, colour);
        grFillRect(x0 - 3, y1, x1 + 3, y1 + 3, colour);
        grFillRect(x0 - 3, y0, x0, y1, colour);
        grFillRect(x1, y0, x1 + 3, y1, colour);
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
            drawGoals(panel);
    }
    if (gameType == ARCADE && !isAdventure)
        drawTilesLeft(panel);
    // The goal card while the board is revealed.
    if (goalCardShown())
        drawGoalCard();

    // Darkness: a veil over everything but a glow around the mouse.
    if (darkness) {
        grFillRect(0, 0, 800, 600, 230u << 24);
        if (cursor && spr_darkness_fx_glow.sprite)
            drawAt(cursor->x - spr_darkness_fx_glow.sprite->width / 2,
                   cursor->y - spr_darkness_fx_glow.sprite->height / 2, spr_darkness_fx_glow, 0xFFFFFFFF);
    }
}
