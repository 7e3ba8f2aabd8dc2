// The game settings tables: widths, wrap-around, texts and the level count.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "content/profile.h"
#include "content/settings.h"
#include "common/temp_dir.h"

namespace {

// Script files go into data/scripts/game, and a test writes only those it needs; sections and
// files left out are part of what is tested. The profile is not reset here, so a test that depends
// on it must set it up itself.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        std::filesystem::create_directories("data/scripts/game");
        // g_settings is global and would otherwise carry values over from the test that ran
        // before.
        g_settings = GameSettings{};
    }
    static void script(const std::string& name, const std::string& text)
    {
        writeFile("data/scripts/game/" + name, text);
    }
    TempDir dir;
};

// Copies up to the terminating zero, so that a stored text can be compared with a u"" literal. The
// text must be terminated; an empty one gives an empty string.
std::u16string wide(const wchar16* text)
{
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(*text));
    return out;
}

TEST_F(SettingsTest, FieldValuesKeepTheWidthOfTheirEntries)
{
    // Several values are chosen just outside the range of their entry, so a field whose type is
    // widened or changes sign fails here.
    script("settings.ini",
           "[menu]\r\nfadespeed=300\r\n"
           "[field]\r\nx=-20\r\ny=200\r\nscroll_speed=4\r\nnum_screen_rows=8\r\n"
           "num_scroll_rows=2\r\ncell_xs=48\r\ncell_ys=256\r\nelement_move_speed=6\r\n"
           "element_swap_speed=-1\r\n"
           "[game]\r\nscore=10\r\n");
    settingsLoadFor(ARCADE);
    EXPECT_EQ(g_settings.menu.fadespeed, 44);  // 300 in 8 bits
    EXPECT_EQ(g_settings.field.x, -20);
    EXPECT_EQ(g_settings.field.y, -56);  // 200 as signed 8 bits
    EXPECT_EQ(g_settings.field.scroll_speed, 4);
    EXPECT_EQ(g_settings.field.num_screen_rows, 8);
    EXPECT_EQ(g_settings.field.num_scroll_rows, 2);
    EXPECT_EQ(g_settings.field.cell_xs, 48);
    // 256 has no bits left in the low 8, so it reads as 0.
    EXPECT_EQ(g_settings.field.cell_ys, 0);
    EXPECT_EQ(g_settings.field.element_move_speed, 6);
    // This entry is unsigned: -1 becomes 255, whereas field.x above keeps its -20.
    EXPECT_EQ(g_settings.field.element_swap_speed, 255);
    EXPECT_EQ(g_settings.game.score, 10);
}

TEST_F(SettingsTest, PositionsOffsetsAndBonusValues)
{
    script("interface.ini",
           "[main]\r\nx=600\r\ny=-3\r\n[progress]\r\nx=70000\r\ny=12\r\n"
           "[hero_boots]\r\nx=1\r\ny=2\r\n[adventure_map]\r\nx=5\r\ny=6\r\n");
    script("obstacles.ini",
           "[lock]\r\nx=3\r\ny=4\r\n[box_metal]\r\nx=-7\r\ny=8\r\n"
           "[ice]\r\nfreezeTime=261\r\n[snowStorm]\r\nradius=90\r\n");
    script("bonuses.ini",
           "[x2]\r\nx=1\r\ny=2\r\nprobability=20\r\neffect_time=15\r\n"
           "[blackhole]\r\nx=9\r\ny=10\r\nprobability=5\r\n"
           "[random]\r\nx=11\r\ny=12\r\nprobability=258\r\neffect_time=3\r\n"
           "[generator]\r\nscore=70000\r\ntime=4\r\n");
    script("fx.ini", "[bomb]\r\noffset=12\r\nspeed=0.05\r\n");
    settingsLoadFor(ARCADE);
    EXPECT_EQ(g_settings.iface.main.x, 600);
    EXPECT_EQ(g_settings.iface.main.y, -3);
    EXPECT_EQ(g_settings.iface.progress.x, 70000);  // 32-bit positions do not wrap
    EXPECT_EQ(g_settings.iface.hero_boots.y, 2);
    EXPECT_EQ(g_settings.iface.adventure_map.x, 5);
    EXPECT_EQ(g_settings.obstacles.lock.x, 3);
    EXPECT_EQ(g_settings.obstacles.box_metal.x, -7);
    // 261 - 256 = 5. The value comes from section ice and the radius below from snowStorm, yet
    // both land directly in obstacles.
    EXPECT_EQ(g_settings.obstacles.freezeTime, 5);
    EXPECT_EQ(g_settings.obstacles.radius, 90);
    EXPECT_EQ(g_settings.bonuses.offset[BONUS_X2].y, 2);
    EXPECT_EQ(g_settings.bonuses.offset[BONUS_BLACKHOLE].x, 9);  // section blackhole
    EXPECT_EQ(g_settings.bonuses.offset[BONUS_RANDOM].y, 12);
    EXPECT_EQ(g_settings.bonuses.probability[BONUS_X2], 20);
    // 258 - 256 = 2, as probabilities are held in 8 bits.
    EXPECT_EQ(g_settings.bonuses.probability[BONUS_RANDOM], 2);
    // The script has no section for this bonus, which leaves zero.
    EXPECT_EQ(g_settings.bonuses.probability[BONUS_ICE], 0);
    EXPECT_EQ(g_settings.bonuses.x2EffectTime, 15);
    EXPECT_EQ(g_settings.bonuses.randomEffectTime, 3);
    // Held in 16 bits: 70000 becomes 4464.
    EXPECT_EQ(g_settings.bonuses.generatorScore, 70000 - 65536);
    EXPECT_EQ(g_settings.bonuses.generatorTime, 4);
    EXPECT_EQ(g_settings.bomb.offset, 12);
    // 0.05 has no exact binary form, so the comparison allows for rounding.
    EXPECT_FLOAT_EQ(g_settings.bomb.speed, 0.05f);
}

TEST_F(SettingsTest, UpgradeValuesPricesAndDescriptions)
{
    // Longer than a description entry can hold, to show where the text is cut.
    std::string longDesc(300, 'a');
    writeFile("data/translation.ini", "#helm=Strong helmet\r\n");
    // The keys count from 1 and the tables from 0, so upgrade3 is checked at index 2. Keys left
    // out, such as price2 of x2, are simply absent from the script.
    script("upgrade.ini",
           "[cash]\r\nmoney=25\r\n"
           "[x2]\r\nupgrade1=2\r\nupgrade2=3\r\nupgrade3=261\r\nprice1=100\r\nprice3=65537\r\n"
           "desc1=Double score\r\n"
           "[blackHole]\r\nupgrade2=7\r\nprice2=300\r\ndesc3=" + longDesc + "\r\n"
           "[helmet]\r\nupgrade1=1000\r\nprice3=900\r\ndesc2=#helm\r\n"
           "[boots]\r\nupgrade3=70000\r\n");
    settingsLoadFor(ARCADE);
    EXPECT_EQ(g_settings.upgrade.cashMoney, 25);
    EXPECT_EQ(g_settings.upgrade.bonusUpgrade[BONUS_X2][0], 2);
    EXPECT_EQ(g_settings.upgrade.bonusUpgrade[BONUS_X2][1], 3);
    // Bonus upgrades have 8 bits, 261 - 256 = 5, while prices have 16, so 65537 below becomes 1.
    EXPECT_EQ(g_settings.upgrade.bonusUpgrade[BONUS_X2][2], 5);
    EXPECT_EQ(g_settings.upgrade.bonusPrice[BONUS_X2][0], 100);
    EXPECT_EQ(g_settings.upgrade.bonusPrice[BONUS_X2][2], 1);
    EXPECT_EQ(g_settings.upgrade.bonusUpgrade[BONUS_BLACKHOLE][1], 7);  // section blackHole
    EXPECT_EQ(g_settings.upgrade.bonusPrice[BONUS_BLACKHOLE][1], 300);
    EXPECT_EQ(g_settings.upgrade.armourUpgrade[ARMOUR_HELMET][0], 1000);  // 16-bit armour values
    EXPECT_EQ(g_settings.upgrade.armourPrice[ARMOUR_HELMET][2], 900);
    EXPECT_EQ(g_settings.upgrade.armourUpgrade[ARMOUR_BOOTS][2], 70000 - 65536);
    EXPECT_EQ(wide(g_settings.upgrade.bonusDesc[BONUS_X2][0]), u"Double score");
    // The script holds only the key #helm; the text is looked up in data/translation.ini.
    EXPECT_EQ(wide(g_settings.upgrade.armourDesc[ARMOUR_HELMET][1]), u"Strong helmet");
    // 300 letters are cut to 255, and the terminator is still in place, since wide stops there.
    EXPECT_EQ(wide(g_settings.upgrade.bonusDesc[BONUS_BLACKHOLE][2]).size(), 255u);
    EXPECT_EQ(wide(g_settings.upgrade.bonusDesc[BONUS_ICE][0]), u"");
}

TEST_F(SettingsTest, MissingFilesLeaveEveryEntryEmpty)
{
    // A previous load's values must not survive a load without the files.
    script("upgrade.ini", "[x2]\r\nupgrade1=2\r\nprice1=100\r\ndesc1=Double\r\n");
    settingsLoadFor(ARCADE);
    // Proves that the first load did fill the table; otherwise the zeros below would say nothing.
    ASSERT_EQ(g_settings.upgrade.bonusPrice[BONUS_X2][0], 100);
    std::filesystem::remove("data/scripts/game/upgrade.ini");
    // The order matters: the file is removed, then the open ini files are closed, and only then
    // are the settings loaded again, so the second load has to look for the file anew.
    iniCloseAll();
    settingsLoadFor(ARCADE);
    for (int b = 0; b < BONUS_COUNT; ++b)
        for (int l = 0; l < kUpgradeLevels; ++l) {
            EXPECT_EQ(g_settings.upgrade.bonusUpgrade[b][l], 0);
            EXPECT_EQ(g_settings.upgrade.bonusPrice[b][l], 0);
            // A zero first character means an empty text.
            EXPECT_EQ(g_settings.upgrade.bonusDesc[b][l][0], 0);
        }
    for (int a = 0; a < ARMOUR_COUNT; ++a)
        for (int l = 0; l < kUpgradeLevels; ++l) {
            EXPECT_EQ(g_settings.upgrade.armourPrice[a][l], 0);
            EXPECT_EQ(g_settings.upgrade.armourDesc[a][l][0], 0);
        }
    EXPECT_EQ(g_settings.field.cell_xs, 0);
    // There is no arcade.ini either, so there are no sections to count.
    EXPECT_EQ(g_settings.levelCount, 0);
}

TEST_F(SettingsTest, LevelCountIsTheSectionCountOfTheProfilesGameType)
{
    std::string arcade, puzzle;
    for (int i = 1; i <= 3; ++i)
        arcade += "[" + std::to_string(i) + "]\r\nmap=m\r\n";
    // These sections hold no keys at all and are counted all the same.
    for (int i = 1; i <= 300; ++i)
        puzzle += "[" + std::to_string(i) + "]\r\n";
    script("arcade.ini", arcade);
    script("puzzle.ini", puzzle);
    settingsLoadFor(ARCADE);
    EXPECT_EQ(g_settings.levelCount, 3);
    // The second load replaces the count of 3 instead of adding to it.
    settingsLoadFor(PUZZLE);
    EXPECT_EQ(g_settings.levelCount, 300 - 256);  // held in 8 bits

    profileReset();
    g_profile.gameType = ARCADE;
    // Takes the game type from g_profile instead of an argument. The count was 44 just before, so
    // getting 3 shows that arcade.ini was really read.
    settingsLoad();
    EXPECT_EQ(g_settings.levelCount, 3);
}

}  // namespace
