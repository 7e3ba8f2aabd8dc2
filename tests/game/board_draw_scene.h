#pragma once
// A small game picture built from nothing but this repository: generated
// TGA pictures, a sprites.ini naming them, a level script and map, a
// QuorGame on the software device and elements placed by hand. Used by the
// board drawing's golden picture test and the board frame benchmark.
// Everything is written into the current working directory.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/effects.h"
#include "content/profile.h"
#include "content/registry.h"
#include "content/settings.h"
#include "content/weather.h"
#include "foundation/ini.h"
#include "game/game.h"
#include "graphics/gr.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "platform/clock.h"
#include "platform/soft_device.h"

namespace board_scene {

// A procedural picture: a filled body, a border, a diagonal and a see-through corner.
inline void writePicture(const std::string& path, int w, int h, uint32_t body, uint32_t border,
                         bool hollow = false)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            uint32_t c = edge ? border : hollow ? 0 : body;
            if (!edge && !hollow && (x == y || x + 1 == y))
                c = border;
            if (!edge && !hollow && x < w / 4 && y < h / 4)
                c = (c & 0x00FFFFFF) | 0x40000000;
            // Darker towards the top, so that a cut picture shows which rows it kept.
            if (!edge && !hollow) {
                uint32_t k = 140 + 115 * uint32_t(y) / uint32_t(h);
                uint32_t r = ((c >> 16) & 0xFF) * k / 255, g = ((c >> 8) & 0xFF) * k / 255;
                uint32_t b = (c & 0xFF) * k / 255;
                c = (c & 0xFF000000) | r << 16 | g << 8 | b;
            }
            px[size_t(y) * w + x] = c;
        }
    cTGAImage tga;
    tga.save(path.c_str(), reinterpret_cast<const uint8_t*>(px.data()), 32, w, -h);
}

struct PictureSpec {
    const char* section;
    int w, h;
    uint32_t body, border;
    bool hollow;
    int frames = 1;   // stacked frames: the picture is frames times as high
    int period = 0;
};

inline const std::vector<PictureSpec>& pictures()
{
    static const std::vector<PictureSpec> list = {
        {"spr_cell_single", 32, 32, 0xFF3A5A8A, 0xFF1A2A4A, false},
        {"spr_cell_double", 32, 32, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_cell_broken", 32, 32, 0xFF2A2A2A, 0xFF151515, false},
        {"spr_element11", 28, 28, 0xFFE04040, 0xFF801010, false},
        {"spr_element12", 28, 28, 0xFF40D040, 0xFF106010, false},
        {"spr_element13", 28, 28, 0xFFE0E040, 0xFF707010, false},
        {"spr_element14", 28, 28, 0xFF40E0E0, 0xFF107070, false},
        {"spr_bonus_x2", 12, 12, 0xFFFFFFFF, 0xFFFF8000, false},
        {"spr_bonus_x3", 12, 12, 0xFFFFFFFF, 0xFFFF00FF, false},
        {"spr_bonus_ice", 12, 12, 0xFFB0E0FF, 0xFF0060FF, false},
        {"spr_bonus_flash", 12, 12, 0xFFFFFF80, 0xFFFFFF00, false},
        {"spr_bonus_quake", 12, 12, 0xFF8B5A2B, 0xFF402000, false},
        {"spr_bonus_power", 12, 12, 0xFFFF4040, 0xFFFFFFFF, false},
        {"spr_bonus_random", 32, 32, 0x60FFFFFF, 0xFFFFC000, true, 2, 400},
        {"spr_blackhole", 20, 20, 0xFF000000, 0xFF8000FF, false},
        {"spr_bomb", 20, 20, 0xFF303030, 0xFFFF2000, false},
        {"spr_lock", 32, 32, 0, 0xFFC0C0C0, true},
        {"spr_lock2", 32, 32, 0, 0xFFFFD700, true},
        {"spr_ice", 32, 32, 0xFFA0D8FF, 0xFFFFFFFF, false},
        {"spr_trash", 28, 28, 0xFF6B4E2E, 0xFF3B2E1E, false},
        {"spr_box_wood", 32, 32, 0xFFA0703C, 0xFF60401C, false},
        {"spr_box_metal", 32, 32, 0xFF909090, 0xFF505050, false},
        {"spr_fx_star", 16, 16, 0xFFFFFF60, 0xFFFFA000, false, 2, 200},
        {"spr_fx_sakura", 16, 16, 0xFFFFB0D0, 0xFFFF60A0, false},
        {"spr_fx_cell_expl_fire", 20, 20, 0xFFFF8020, 0xFFFF2000, false},
        {"spr_field_cursor", 32, 32, 0, 0xFF00FF00, true},
        {"spr_field_selected_cursor", 32, 32, 0, 0xFFFF0000, true},
        {"spr_if_main", 160, 220, 0xFF203040, 0xFF8090A0, false},
        {"spr_if_flag", 40, 30, 0xFFC02020, 0xFFFFFFFF, false},
        {"spr_if_bar", 30, 130, 0, 0xFFFFFFFF, true},
        {"spr_if_bar_empty", 20, 120, 0xFF202020, 0xFF404040, false},
        {"spr_if_bar_full", 20, 120, 0xFF20C020, 0xFF108010, false},
        {"spr_if_bar_frozen", 20, 120, 0x80A0E0FF, 0xFFFFFFFF, false},
        {"spr_fx_flash_vt", 12, 32, 0xFFFFFFFF, 0xFF80C0FF, false},
        {"spr_fx_flash_hr", 32, 12, 0xFFFFFFFF, 0xFF80C0FF, false},
        {"spr_fx_cell_single_pt1", 16, 16, 0xFF3A5A8A, 0xFF1A2A4A, false, 1, 500},
        {"spr_fx_cell_single_pt2", 16, 16, 0xFF3A5A8A, 0xFF1A2A4A, false},
        {"spr_fx_cell_single_pt3", 16, 16, 0xFF3A5A8A, 0xFF1A2A4A, false},
        {"spr_fx_cell_single_pt4", 16, 16, 0xFF3A5A8A, 0xFF1A2A4A, false},
        {"spr_fx_cell_double_pt1", 16, 16, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_fx_cell_double_pt2", 16, 16, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_fx_cell_double_pt3", 16, 16, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_fx_cell_double_pt4", 16, 16, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_fx_expl_fire", 48, 48, 0xC0FF6000, 0xFFFFA000, false, 4, 400},
        {"spr_fx_smoke", 48, 48, 0x80808080, 0xA0404040, false, 4, 600},
        {"spr_fx_snowflake1", 8, 8, 0xFFFFFFFF, 0xFFC0E0FF, false},
        {"spr_fx_snowflake2", 6, 6, 0xFFFFFFFF, 0xFFC0E0FF, false},
        {"spr_fx_snowflake3", 10, 10, 0xFFFFFFFF, 0xFFC0E0FF, false},
        {"spr_fx_snowflake4", 4, 4, 0xFFFFFFFF, 0xFFC0E0FF, false},
        {"spr_whirlpool", 64, 64, 0x80FFFFFF, 0xFFC0E0FF, true},
        {"spr_darkness_fx_glow", 64, 64, 0xFFFFFFFF, 0xFFFFFFFF, false},
    };
    return list;
}

// Writes every picture and data/scripts/sprites.ini naming them.
inline void writeSprites()
{
    std::filesystem::create_directories("gfx");
    std::filesystem::create_directories("data/scripts/game");
    std::string ini;
    for (const PictureSpec& p : pictures()) {
        std::string path = std::string("gfx/") + p.section + ".tga";
        writePicture(path, p.w, p.h * p.frames, p.body, p.border, p.hollow);
        ini += std::string("[") + p.section + "]\r\nname=" + path + "\r\n";
        if (p.frames > 1)
            ini += "length=" + std::to_string(p.frames) + "\r\ntime=" + std::to_string(p.period) + "\r\n";
        else if (p.period > 0)
            ini += "length=1\r\ntime=" + std::to_string(p.period) + "\r\n";
    }
    FILE* f = std::fopen("data/scripts/sprites.ini", "wb");
    if (f) {
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
    }
}

inline void writeText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// The settings of the scene, set directly into the tables.
inline void setSettings()
{
    g_settings = GameSettings{};
    g_settings.field.x = -100;
    g_settings.field.y = 96;
    g_settings.field.cell_xs = 32;
    g_settings.field.cell_ys = 32;
    g_settings.field.element_move_speed = 4;
    g_settings.field.element_swap_speed = 4;
    g_settings.field.scroll_speed = 2;
    g_settings.field.num_screen_rows = 4;
    g_settings.field.num_scroll_rows = 2;
    g_settings.game.score = 10;
    g_settings.bonuses.offset[BONUS_X2] = {18, 18};
    g_settings.bonuses.offset[BONUS_ICE] = {18, 2};
    g_settings.bonuses.offset[BONUS_FLASH] = {2, 18};
    g_settings.bonuses.offset[BONUS_QUAKE] = {18, 18};
    g_settings.bonuses.offset[BONUS_POWER] = {2, 2};
    g_settings.bonuses.offset[BONUS_RANDOM] = {-2, -2};
    g_settings.bonuses.offset[BONUS_BLACKHOLE] = {6, 6};
    g_settings.obstacles.lock = {0, 0};
    g_settings.obstacles.lock2 = {1, 1};
    g_settings.obstacles.trash = {2, 2};
    g_settings.obstacles.box_wood = {0, 0};
    g_settings.obstacles.box_metal = {0, 0};
    g_settings.iface.main = {620, 20};
    g_settings.iface.flag = {640, 40};
    g_settings.iface.score = {640, 80};
    g_settings.iface.level = {720, 80};
    g_settings.iface.bar = {740, 100};
    g_settings.iface.progress = {745, 105};
}

// One element of the hand-made board.
struct Placement {
    uint8_t column, row;
    uint8_t kind;
    char bonus = '0';
    char special = '0';
    int dy = 0;  // offset from the cell (sliding in)
};

// The whole scene: device, registry, game object and its board.
class Scene {
public:
    // A board from the map lines (the first is the spawn row) with `rows`
    // rows in view; no element is placed yet.
    Scene(int rows, const std::string& mapRows)
    {
        timerUseVirtual(true);
        grForceSoftware(true);
        grInit(800, 600, 32, false);
        writeSprites();
        registryLoadSprites();
        setSettings();
        g_settings.field.num_screen_rows = uint8_t(rows);
        writeText("data/scripts/game/elements.ini", "[red]\r\n[green]\r\n[yellow]\r\n[cyan]\r\n");
        writeText("data/scripts/game/map1.txt", mapRows);
        writeText("data/scripts/game/arcade.ini",
                  "[1]\r\nmap=data/scripts/game/map1.txt\r\ne1=red\r\ne2=green\r\ne3=yellow\r\ne4=cyan\r\n"
                  "time=60\r\n");
        profileReset();
        for (QuorModeRecord& m : g_profile.modes)
            for (int32_t& a : m.armour)
                a = 0;
        g_profile.modes[0].bonusLevels[BONUS_X2] = 2;
        game = std::make_unique<QuorGame>(ARCADE, 1);
        // Everything the construction dealt goes back: the picture is made by hand.
        for (uint16_t r = 0; r < game->level->rows; ++r)
            for (uint16_t c = 0; c < game->level->width; ++c) {
                QuorFieldCell* cell = game->level->cellAt(c, r);
                if (cell->element)
                    cell->element->release();
                cell->element = nullptr;
                cell->alpha = 255;
            }
        game->fade = 255;
        game->started = 1;
    }
    ~Scene()
    {
        game.reset();
        registryRelease();
        grDone();
        iniCloseAll();
        grForceSoftware(false);
        timerUseVirtual(false);
    }

    QuorFieldCell* cell(int c, int r) { return game->level->cellAt(uint16_t(c), uint16_t(r)); }

    // An ordinary element (or one of the bonus classes) at rest in a cell.
    QuorFieldElementStd* place(const Placement& p)
    {
        QuorFieldElementStd* e = nullptr;
        if (p.bonus == 'r')
            e = g_elementPools.randomPool.acquire();
        else if (p.bonus == 'h')
            e = g_elementPools.bombPool.acquire();
        else
            e = g_elementPools.stdPool.acquire();
        e->reset();
        setup(e, p);
        return e;
    }
    void setup(QuorFieldElementStd* e, const Placement& p)
    {
        QuorFieldCell* at = cell(p.column, p.row);
        e->x = at->x;
        e->y = int16_t(at->y + p.dy);
        e->kind = p.kind;
        e->state = 'i';
        e->bonus = p.bonus;
        e->special = p.special;
        e->visible = 1;
        e->anim = '0';
        e->crack = 0;
        e->animTime = 0;
        e->iceAlpha = p.special == 'i' ? 255 : 0;
        at->element = e;
    }
    void placeTrash(int c, int r)
    {
        QuorFieldElementTrash* t = g_elementPools.trashPool.acquire();
        t->reset();
        QuorFieldCell* at = cell(c, r);
        t->x = at->x;
        t->y = at->y;
        t->special = 't';
        t->kind = kObstacleKind;
        t->visible = 1;
        t->state = 'i';
        at->element = t;
    }
    void placeBox(int c, int r, char special)
    {
        QuorFieldElementBox* b = g_elementPools.boxPool.acquire();
        b->reset();
        QuorFieldCell* at = cell(c, r);
        b->x = at->x;
        b->y = at->y;
        b->special = special;
        b->kind = kObstacleKind;
        b->visible = 1;
        b->state = 'i';
        at->element = b;
    }

    // One frame on the software device; the back buffer, 0xAARRGGBB.
    const uint32_t* frame()
    {
        grClearFrame();
        game->draw();
        grEndScene();
        return softDevicePixels(grDevice());
    }

    std::unique_ptr<QuorGame> game;
};

}  // namespace board_scene
