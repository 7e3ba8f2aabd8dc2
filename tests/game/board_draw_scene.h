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
#include "tests/content/test_pictures.h"

namespace board_scene {

using namespace test_pictures;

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
