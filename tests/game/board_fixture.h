#pragma once
// A fresh working folder with tiny level scripts and maps, the board's
// settings set in the tables, the sound requests recorded, and helpers to
// put elements on cells.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/profile.h"
#include "content/settings.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "game/game.h"
#include "platform/clock.h"
#include "sound/sound.h"

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldDir_ = std::filesystem::current_path();
        char tmpl[] = "/tmp/quor_board_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::current_path(dir_);
        std::filesystem::create_directories("data/scripts/game/adventure");
        iniCloseAll();
        logClose();
        timerUseVirtual(true);
        g_settings = GameSettings{};
        auto& f = g_settings.field;
        f.x = 0;
        f.y = 100;
        f.cell_xs = 40;
        f.cell_ys = 40;
        f.num_screen_rows = 4;
        f.num_scroll_rows = 2;
        f.scroll_speed = 10;
        f.element_move_speed = 10;
        f.element_swap_speed = 10;
        g_settings.game.score = 10;
        g_settings.obstacles.freezeTime = 2;
        g_settings.bomb.speed = 0.25f;
        g_settings.bomb.offset = 6;
        profileReset();
        writeFile("data/scripts/game/elements.ini", "[red]\n[green]\n[blue]\n[yellow]\n[pink]\n[white]\n");
        sndLoadEffects();
        sndSetRecorder([this](const char* kind, const char* name) {
            if (std::string(kind) == "play")
                sounds.push_back(name);
        });
    }

    void TearDown() override
    {
        sndSetRecorder(nullptr);
        g_elementPools.destroyAll();
        iniCloseAll();
        logClose();
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir_);
    }

    static void writeFile(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    // Lines joined by CR LF, no line break after the last.
    static std::string mapText(const std::vector<std::string>& lines)
    {
        std::string s;
        for (size_t i = 0; i < lines.size(); ++i)
            s += (i ? "\r\n" : "") + lines[i];
        return s;
    }

    // Level `number` of a game type with its keys and map (written as map<number>.txt).
    void writeLevel(int gameType, int number, const std::string& keys, const std::vector<std::string>& map)
    {
        std::string mapPath = "data/map" + std::to_string(gameType) + "_" + std::to_string(number) + ".txt";
        writeFile(mapPath, mapText(map));
        levels_[gameType][number] = "map=" + mapPath + "\n" + keys + "\n";
        std::string script;
        for (const auto& [n, text] : levels_[gameType])
            script += "[" + std::to_string(n) + "]\n" + text;
        writeFile(settingsLevelScript(gameType), script);
        iniCloseAll();
    }

    bool heard(const char* name) const
    {
        for (const std::string& s : sounds)
            if (s == name)
                return true;
        return false;
    }

    // An ordinary element of `kind` at rest on the cell.
    static QuorFieldElementStd* put(QuorLevel* level, int c, int r, uint8_t kind, char special = '0',
                                    char bonus = '0')
    {
        QuorFieldCell* cell = level->cellAt(uint16_t(c), uint16_t(r));
        QuorFieldElementStd* e = g_elementPools.stdPool.acquire();
        e->reset();
        e->kind = kind;
        e->special = special;
        e->bonus = bonus;
        e->x = cell->x;
        e->y = cell->y;
        cell->element = e;
        return e;
    }

    // Takes every element off the board (they go back to their pools).
    static void clearBoard(QuorLevel* level)
    {
        for (int i = 0; i < level->width * level->rows; ++i)
            if (level->cells[i].element) {
                level->cells[i].element->release();
                level->cells[i].element = nullptr;
            }
    }

    // A game of a cols x viewRows open board, not held, whose cells hold a
    // lineless pattern of five kinds; `extra` adds level keys.
    std::unique_ptr<QuorGame> makePatterned(int type, int cols, int viewRows, const std::string& extra = "")
    {
        g_settings.field.num_screen_rows = uint8_t(viewRows);
        std::vector<std::string> map(size_t(viewRows + 1), std::string(size_t(cols), '1'));
        writeLevel(type, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\ntime=60\n" + extra, map);
        auto g = std::make_unique<QuorGame>(type, 1);
        g->rng.state = 5;
        g->hold = 0;
        clearBoard(g->level);
        for (int r = 1; r <= viewRows; ++r)
            for (int c = 0; c < cols; ++c)
                put(g->level, c, r, uint8_t((c + 2 * r) % 5));
        return g;
    }

    // The armour piece bought at `level` (1 to 3), its item charging with
    // `charge` points.
    static void ownPiece(QuorArmourIndex piece, int level, uint16_t charge)
    {
        g_profile.mode().armour[piece] = uint8_t(level);
        g_settings.upgrade.armourUpgrade[piece][level - 1] = charge;
    }

    // The list of one cell.
    static QuorCellList one(QuorFieldCell* cell)
    {
        QuorCellList l;
        l.add(cell);
        return l;
    }

    // Runs updates until the board is playable (revealed, hold cleared, quiet).
    static void playUntilOpen(QuorGame& game, int maxSteps = 4000)
    {
        for (int i = 0; i < maxSteps && !(game.inputOpen() && game.isBoardQuiet()); ++i)
            game.update(25);
    }

    std::vector<std::string> sounds;
    std::filesystem::path oldDir_;
    std::string dir_;
    std::map<int, std::string> levels_[2];
};
