// The sprite and font registry: which section fills each entry, the
// composed table names, the entries left empty, and the load order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "content/registry.h"
#include "foundation/ini.h"
#include "graphics/gr.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

// A 24-bit TGA of w x h in one colour.
void writeTga(const std::string& path, int w, int h, uint32_t rgb)
{
    // The 18 zeroed bytes are the TGA header; only the fields set below matter. Type 2 is
    // uncompressed true colour, and width and height are stored low byte first, so 16 becomes 16,
    // 0. One colour throughout makes the row order irrelevant.
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = uint8_t(w), out[13] = uint8_t(w >> 8);
    out[14] = uint8_t(h), out[15] = uint8_t(h >> 8);
    out[16] = 24;
    for (int i = 0; i < w * h; ++i) {
        // TGA stores each pixel as blue, green, red, so 0x102030 goes out as 30 20 10 in hex.
        out.push_back(uint8_t(rgb));
        out.push_back(uint8_t(rgb >> 8));
        out.push_back(uint8_t(rgb >> 16));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed assertion here returns from this helper only; the calling test carries on.
    ASSERT_NE(f, nullptr);
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.ok());
        std::filesystem::create_directories("data/scripts");
        std::filesystem::create_directories("data/gfx");
        windowSetHeadless(true);
        timerUseVirtual(true);
        // Messages from an earlier test would otherwise fail the check that missing sections are
        // silent.
        platformMessageBoxClear();
        grInit(800, 600, 32, false);
    }
    // Runs after tests that have already released the registry too, so a second release must do no
    // harm. The sprites go before the device, and closing the INI files keeps the next test from
    // reading a cached script of the same name.
    void TearDown() override
    {
        registryRelease();
        grDone();
        iniCloseAll();
        timerUseVirtual(false);
    }
    // One section per name, each with its own 16 x 16 picture.
    void writeSprites(const std::vector<std::string>& sections, const std::string& extra = "")
    {
        // The section name is also the picture's file name, so the path in a sprite tells which
        // section filled an entry. The extra text comes last and can reuse pictures already
        // listed.
        std::string ini;
        for (const std::string& s : sections) {
            writeTga("data/gfx/" + s + ".tga", 16, 16, 0x102030);
            ini += "[" + s + "]\nname=data/gfx/" + s + ".tga\n";
        }
        ini += extra;
        FILE* f = std::fopen("data/scripts/sprites.ini", "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
    }
    // An empty entry has a null sprite, which is tested before its extended data is read.
    static std::string nameOf(const SpriteRef& r) { return r.sprite ? sprExt(r.sprite)->name() : "<empty>"; }

    TempDir m_dir;
};

}  // namespace

TEST_F(RegistryTest, SinglesAndComposedTables)
{
    // Some of these sections, such as spr_if_hero_gloves0_n and spr_upgrade_hero_sword_1, must be
    // ignored. They get real pictures so that an empty entry proves the registry skips them, not
    // that the script lacks them.
    writeSprites({"spr_user_cursor1", "spr_dialog_right", "spr_element11", "spr_element212",
                  "spr_if_hero_helmet2_a", "spr_if_hero_boots3_n", "spr_if_hero_sword1_n",
                  "spr_if_hero_sword1_a", "spr_if_hero_gloves0_n", "spr_upgrade_gloves_3p",
                  "spr_upgrade_sword_1n", "spr_upgrade_sword_2d", "spr_upgrade_hero_boots_1",
                  "spr_upgrade_hero_sword_1", "spr_upgrade_hero_helmet_0", "spr_upgrade_blackhole_3d",
                  "spr_upgrade_random_1n", "spr_upgrade_bomb_2a", "spr_fx_snowflake4", "spr_if_bonus_btn_n",
                  "spr_if_bonus_btn_a"},
                 "[spr_fx_star]\nname=data/gfx/spr_element11.tga\nmtrl=ADD\nlength=1\ntime=100\n");
    registryLoadSprites();
    EXPECT_EQ(nameOf(spr_user_cursor1), "data/gfx/spr_user_cursor1.tga");
    EXPECT_EQ(nameOf(spr_dialog_right), "data/gfx/spr_dialog_right.tga");
    // Element kind 0 comes from spr_element11; the second set is loaded too.
    EXPECT_EQ(nameOf(spr_element[0][0]), "data/gfx/spr_element11.tga");
    // The digits are the set, then the kind, both counted from 1: 212 is set 2, kind 12, hence
    // [1][11].
    EXPECT_EQ(nameOf(spr_element[1][11]), "data/gfx/spr_element212.tga");
    EXPECT_EQ(nameOf(spr_element[0][1]), "<empty>");
    // Table 1: level 0 and sword level 1 state n are never loaded.
    EXPECT_EQ(nameOf(spr_if_hero[0][2][1]), "data/gfx/spr_if_hero_helmet2_a.tga");
    // The indices are piece, level and state. Boots are piece 3, the level is used as it stands,
    // and n is state 0, so boots3_n is [3][3][0].
    EXPECT_EQ(nameOf(spr_if_hero[3][3][0]), "data/gfx/spr_if_hero_boots3_n.tga");
    EXPECT_EQ(nameOf(spr_if_hero[2][1][0]), "<empty>");
    EXPECT_EQ(nameOf(spr_if_hero[2][1][1]), "data/gfx/spr_if_hero_sword1_a.tga");
    EXPECT_EQ(nameOf(spr_if_hero[1][0][0]), "<empty>");
    // Tables 4 and 5.
    EXPECT_EQ(nameOf(spr_upgrade_armour[1][2][3]), "data/gfx/spr_upgrade_gloves_3p.tga");
    EXPECT_EQ(nameOf(spr_upgrade_armour[2][0][0]), "<empty>");
    // Levels here count from 1 but are stored from 0: sword_2d is piece 2, level index 1, state 2.
    EXPECT_EQ(nameOf(spr_upgrade_armour[2][1][2]), "data/gfx/spr_upgrade_sword_2d.tga");
    // Unlike the armour table above, the level is not shifted: boots_1 lands in [3][1].
    EXPECT_EQ(nameOf(spr_upgrade_hero[3][1]), "data/gfx/spr_upgrade_hero_boots_1.tga");
    EXPECT_EQ(nameOf(spr_upgrade_hero[2][1]), "<empty>");
    EXPECT_EQ(nameOf(spr_upgrade_hero[0][0]), "<empty>");
    // Tables 6 and 7, and the snowflakes.
    EXPECT_EQ(nameOf(spr_upgrade_bonus[1][2][2]), "data/gfx/spr_upgrade_blackhole_3d.tga");
    EXPECT_EQ(nameOf(spr_upgrade_bonus[6][0][0]), "data/gfx/spr_upgrade_random_1n.tga");
    EXPECT_EQ(nameOf(spr_upgrade_bomb[1][1]), "data/gfx/spr_upgrade_bomb_2a.tga");
    EXPECT_EQ(nameOf(spr_fx_snowflake[3]), "data/gfx/spr_fx_snowflake4.tga");
    // The bonus button's two entries share one sprite.
    EXPECT_EQ(spr_if_bonus_btn[0].sprite, spr_if_bonus_btn[1].sprite);
    // Each entry holds its own reference, so the sprite is counted twice although it was loaded
    // from one section.
    EXPECT_EQ(sprExt(spr_if_bonus_btn[0].sprite)->refCount, 2);
    // The charged button has a picture of its own.
    EXPECT_EQ(nameOf(spr_if_bonus_btn_a), "data/gfx/spr_if_bonus_btn_a.tga");
    // Material and shared pictures.
    EXPECT_EQ(spr_fx_star.material, 'a');
    // The material belongs to the entry and not to the sprite, so an additive star can share the
    // element's picture.
    EXPECT_EQ(spr_fx_star.sprite, spr_element[0][0].sprite);
    // Sections that are missing leave empty entries without a message.
    EXPECT_EQ(nameOf(spr_lock), "<empty>");
    EXPECT_TRUE(platformMessageBoxLog().empty());
}

TEST_F(RegistryTest, LoadOrderPacksPagesInScriptOrder)
{
    // The dialog comes first in the script but lands third, at x 32: the registry's own order
    // decides, and each 16-pixel picture moves the next one along by 16.
    writeSprites({"spr_dialog_right", "spr_user_cursor1", "spr_field_cursor"});
    registryLoadSprites();
    // The first entries of the load order take the first page cells.
    EXPECT_EQ(sprExt(spr_user_cursor1.sprite)->tiles[0].pageX, 0);
    EXPECT_EQ(sprExt(spr_field_cursor.sprite)->tiles[0].pageX, 16);
    EXPECT_EQ(sprExt(spr_dialog_right.sprite)->tiles[0].pageX, 32);
}

TEST_F(RegistryTest, ReleaseEmptiesTheTables)
{
    writeSprites({"spr_user_cursor1", "spr_element11"});
    registryLoadSprites();
    CSprite* cursor = spr_user_cursor1.sprite;
    // Without a loaded sprite here, the null checks after the release would prove nothing.
    ASSERT_NE(cursor, nullptr);
    registryRelease();
    EXPECT_EQ(spr_user_cursor1.sprite, nullptr);
    EXPECT_EQ(spr_element[0][0].sprite, nullptr);
    // The sprite has left the sprite table as well, not just the registry's entry.
    EXPECT_EQ(sprTable().findByName("data/gfx/spr_user_cursor1.tga"), nullptr);
}

TEST_F(RegistryTest, ReleaseAfterDeviceEndIsSafe)
{
    writeSprites({"spr_user_cursor1"});
    registryLoadSprites();
    // The reverse of the usual order: the device ends while the registry still holds sprites, and
    // the release must still clear its entries.
    grDone();
    registryRelease();
    EXPECT_EQ(spr_user_cursor1.sprite, nullptr);
    // TearDown ends the device again, so it is given one to end.
    grInit(800, 600, 32, false);
}

TEST_F(RegistryTest, Fonts)
{
    writeTga("data/gfx/font.tga", 64, 16, 0xFFFFFF);
    FILE* f = std::fopen("data/gfx/font.fh", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("0 16 1 65 0 0 0 8 0", f);
    std::fclose(f);
    f = std::fopen("data/scripts/fonts.ini", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[game]\nname=data/gfx/font.tga\n[digits]\nname=data/gfx/font.tga\nmtrl=add\n", f);
    std::fclose(f);
    registryLoadFonts();
    ASSERT_NE(fontOf(font_game), nullptr);
    // Both sections name one picture and share its sprite, while each font keeps its own material:
    // 't' when mtrl is absent, 'a' for add in either case.
    EXPECT_EQ(font_game.sprite, font_digits.sprite);
    EXPECT_EQ(font_game.material, 't');
    EXPECT_EQ(font_digits.material, 'a');
    // Two letters of 8 pixels each.
    EXPECT_EQ(fontTextWidth(fontOf(font_game), "AA"), 16);
    EXPECT_EQ(font_upgrade.sprite, nullptr);  // no section: empty font
}
