// The play options of game.ini: defaults, switches read, both written back
// without touching the window's section.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/temp_dir.h"
#include "content/play_options.h"

namespace {

// Runs each text through playOptionsLoad in one shared folder. The table pins the reading rules:
// section and key names match in any case, a missing or empty value gives 1, another number than 0
// gives 1 (7 and -1 alike), and text that is no number, such as "no" or "x", gives 0.
TEST(PlayOptions, ReadsSwitchesAndKeepsDefaultsForMissingKeys)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    struct Case {
        const char* text;
        int hint, reshuffle, cleanDeal, keys, gamepad;
    } cases[] = {
        {nullptr, 1, 1, 1, 1, 1},
        {"[main]\r\nname=Quor\r\n", 1, 1, 1, 1, 1},
        {"[play]\r\nHint=0\r\n", 0, 1, 1, 1, 1},
        {"[play]\r\nReshuffle=0\r\nHint=1\r\n", 1, 0, 1, 1, 1},
        {"[PLAY]\r\nhint=7\r\nreshuffle=\r\n", 1, 1, 1, 1, 1},
        {"[play]\r\nHint=no\r\nReshuffle=-1\r\n", 0, 1, 1, 1, 1},
        {"[play]\r\nCleanDeal=0\r\n", 1, 1, 0, 1, 1},
        {"[play]\r\nKeys=0\r\n", 1, 1, 1, 0, 1},
        {"[play]\r\nGamepad=0\r\n", 1, 1, 1, 1, 0},
        {"[play]\r\nKeys=-1\r\nGamepad=2\r\nCleanDeal=x\r\n", 1, 1, 0, 1, 1},
        {"[play]\r\nKeys=\r\nGamepad=\r\nCleanDeal=\r\n", 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        std::remove("game.ini");
        // The ini cache must go along with the old file, or a case could be answered from the text
        // of the one before.
        iniCloseAll();
        if (c.text)
            writeFile("game.ini", c.text);
        // 9 is neither 0 nor 1, so a field the load leaves untouched fails its comparison, even
        // where the default is expected.
        g_playOptions.hint = g_playOptions.reshuffle = g_playOptions.cleanDeal = 9;
        g_playOptions.keys = g_playOptions.gamepad = 9;
        playOptionsLoad("game.ini");
        const char* where = c.text ? c.text : "no file";
        EXPECT_EQ(g_playOptions.hint, c.hint) << "Hint of " << where;
        EXPECT_EQ(g_playOptions.reshuffle, c.reshuffle) << "Reshuffle of " << where;
        EXPECT_EQ(g_playOptions.cleanDeal, c.cleanDeal) << "CleanDeal of " << where;
        EXPECT_EQ(g_playOptions.keys, c.keys) << "Keys of " << where;
        EXPECT_EQ(g_playOptions.gamepad, c.gamepad) << "Gamepad of " << where;
    }
    // The options are global and outlive the test.
    g_playOptions = PlayOptions{};
}

TEST(PlayOptions, SaveWritesSectionPlayBesideTheWindowSettings)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    writeFile("game.ini", "[main]\r\nname=Quor\r\nxs=800\r\n");
    g_playOptions.hint = 0;
    g_playOptions.reshuffle = 1;
    g_playOptions.cleanDeal = 0;
    // Only the difference counts, as earlier writes may already be in the counter.
    const int32_t writes = iniDiskWrites();
    EXPECT_TRUE(playOptionsSave("game.ini"));
    EXPECT_EQ(iniDiskWrites() - writes, 1) << "the play options are one write of game.ini";
    // Makes the load further down read the disk rather than cached content.
    iniCloseAll();
    std::ifstream in("game.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    // rfind from position 0 matches only at the start, so the old section must come first and
    // unchanged.
    EXPECT_EQ(out.rfind("[main]\r\nname=Quor\r\nxs=800\r\n[play]\r\n", 0), 0u) << out;
    // The leading line break ties the key to a line start, while the order of keys stays free.
    EXPECT_NE(out.find("\r\nHint=0\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\nReshuffle=1\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\nCleanDeal=0\r\n"), std::string::npos) << out;
    // Drops the values set above; a 0 after the load must then come from the file, since a missing
    // key reads as 1.
    g_playOptions = PlayOptions{};
    playOptionsLoad("game.ini");
    EXPECT_EQ(g_playOptions.hint, 0);
    EXPECT_EQ(g_playOptions.reshuffle, 1);
    EXPECT_EQ(g_playOptions.cleanDeal, 0);
    g_playOptions = PlayOptions{};
}

}  // namespace
