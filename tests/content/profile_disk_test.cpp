// Profiles on a disk that refuses saves, and a file with more players than
// any fixed list would hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/small_disk.h"
#include "common/temp_dir.h"
#include "content/profile.h"
#include "content/settings.h"
#include "foundation/ini.h"
#include "foundation/log.h"

namespace {

class ProfileDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        logClose();
        profileSetFile("profiles.ini");
        profileReset();
        profileSetHooks([](float, float) {}, [](bool) {});
        g_settings = GameSettings{};
        g_settings.upgrade.cashMoney = 40;
    }
    void TearDown() override
    {
        iniCloseAll();
        profileSetHooks(nullptr, nullptr);
        profileReset();
        logClose();
    }
    // What the disk holds, not the cache: a copy read under a new name.
    static std::string value(const char* section, const char* key)
    {
        static int copies = 0;
        std::string copy = "disk" + std::to_string(++copies) + ".ini";
        writeFile(copy, readFile("profiles.ini"));
        return iniGetString(copy.c_str(), section, key);
    }
    // The scripts the shop, the map and the options read between two saves:
    // more than the cache's ten slots.
    static void walkScreens()
    {
        for (int i = 0; i < 12; ++i) {
            std::string name = "script" + std::to_string(i) + ".ini";
            writeFile(name, "[w]\r\nx=" + std::to_string(i) + "\r\n");
            iniGetInt(name.c_str(), "w", "x");
        }
    }
    TempDir dir{std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"};
};

}  // namespace

// A player's way: the disk is full when a level is won; shop, map and
// options are walked; space returns; the next save event (the options
// accepted) or the exit writes the win.
TEST_F(ProfileDiskTest, AWinOnAFullDiskIsWrittenOnceSpaceReturns)
{
    for (bool atExit : {false, true}) {
        std::filesystem::remove("profiles.ini");
        iniCloseAll();
        profileReset();
        ASSERT_TRUE(profileNewPlayer("Hero"));
        iniCloseAll();
        std::string before = readFile("profiles.ini");
        {
            FileSizeLimit disk(before.size() - 1);
            ASSERT_TRUE(disk.ok());
            profileLevelWon(500);
            walkScreens();
            EXPECT_EQ(readFile("profiles.ini"), before) << "byte-identical while the disk is full";
            EXPECT_EQ(iniWaitingFiles(), 1);
        }
        if (atExit) {
            iniCloseAll();
        } else {
            saveProfile(true);
        }
        EXPECT_EQ(value("Hero", "ARCADE_LEVEL"), "2") << (atExit ? "exit" : "next save");
        EXPECT_EQ(value("Hero", "ARCADE_MONEY"), "40");
        EXPECT_EQ(value("Hero", "ARCADE_SCORE"), "500");
        EXPECT_EQ(iniWaitingFiles(), 0);
    }
}

// The events that write profiles, each on a full disk: none changes the
// file, and each is on the disk after the next event once space returns.
TEST_F(ProfileDiskTest, EverySaveEventOnAFullDiskWaitsAndIsWritten)
{
    struct Event {
        const char* name;
        void (*run)();
        const char* section;
        const char* key;
        const char* expected;
    };
    const Event events[] = {
        {"create", [] { profileNewPlayer("Bo"); }, "Bo", "ARCADE_LEVEL", "1"},
        {"switch", [] { profileSwitchPlayer("Ann"); }, "MAIN", "MAIN_PLAYER", "Ann"},
        {"win", [] { profileLevelWon(7); }, "Ann", "ARCADE_LEVEL", "2"},
        {"purchase",
         [] {
             g_profile.mode().bonusLevels[BONUS_X2] = 1;
             saveProfile(false);
         },
         "Ann", "ARCADE_X2", "1"},
        {"options",
         [] {
             g_profile.musicVolume = 0.25f;
             saveProfile(true);
         },
         "Ann", "COMMON_MUSIC", "25"},
        {"delete", [] { profileDeleteCurrent(); }, "MAIN", "MAIN_PLAYER", "Bo"},
    };
    ASSERT_TRUE(profileNewPlayer("Ann"));
    for (const Event& e : events) {
        iniCloseAll();
        std::string before = readFile("profiles.ini");
        {
            FileSizeLimit disk(10);
            e.run();
            EXPECT_EQ(readFile("profiles.ini"), before) << e.name;
            walkScreens();
        }
        // Space returns: a save event that changes nothing writes it.
        { ProfileSaveEvent nothing; }
        EXPECT_EQ(value(e.section, e.key), e.expected) << e.name;
    }
}

// Every player in the file is seen, however many there are: with 10,000
// players the old 16 KB list ended near the 2,700th, and a new "P9999"
// replaced the existing one's progress.
TEST_F(ProfileDiskTest, TenThousandPlayersAreAllSeen)
{
    std::string file = "[MAIN]\r\nMAIN_PLAYER=P0000\r\nmain_name=MAIN\r\n";
    char name[8];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(name, sizeof name, "P%04d", i);
        file += std::string("[") + name + "]\r\nmain_name=" + name + "\r\nARCADE_LEVEL=7\r\n";
    }
    writeFile("profiles.ini", file);
    EXPECT_EQ(profileCount(), 10001);
    EXPECT_STREQ(profileNameAt(0), "MAIN");
    EXPECT_STREQ(profileNameAt(10000), "P9999");
    EXPECT_STREQ(profileNameAt(10001), "");
    EXPECT_STREQ(profileNameAt(-1), "");
    for (const char* n : {"P0000", "P2700", "P5000", "P9999", "p9999"})
        EXPECT_TRUE(profileExists(n)) << n;
    EXPECT_FALSE(profileExists("P10000"));
    // Deleting the current player loads the last one in the file.
    ASSERT_TRUE(loadProfile("P0000"));
    profileDeleteCurrent();
    EXPECT_STREQ(profileCurrentName(), "P9999");
    EXPECT_EQ(g_profile.modes[ARCADE].level, 7);
    EXPECT_EQ(profileCount(), 10000);
    EXPECT_FALSE(profileExists("P0000"));
}
