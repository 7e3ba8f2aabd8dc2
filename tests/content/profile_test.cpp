// Player profiles on profiles.ini: the file after creating a player, the
// reading limits, the events that write profiles and a corrupt file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "content/profile.h"
#include "content/settings.h"
#include "common/temp_dir.h"
#include "foundation/ini.h"

namespace {

using Section = std::map<std::string, std::string>;
using IniMap = std::map<std::string, Section>;

// The sections and keys of an INI file as a map (last value of a key wins).
IniMap parseIni(const std::string& text)
{
    // Works on runs of CR and LF, so blank lines vanish. A line starting with '[' opens a section,
    // one with '=' adds a key to the section open at that point, and other lines are skipped. Keys
    // ahead of the first section land under the empty name. Damaged text goes through the same
    // path.
    IniMap out;
    std::string current;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find_first_of("\r\n", p);
        std::string line = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
        // A text that ends in line breaks gives npos here, which the next lines turn into the text
        // size to end the loop.
        p = e == std::string::npos ? text.size() : text.find_first_not_of("\r\n", e);
        if (p == std::string::npos)
            p = text.size();
        if (line.size() > 1 && line[0] == '[') {
            // In "[Anna]" the ']' stands at 5, so 4 characters are taken. With no ']' the count
            // becomes huge and substr takes the rest of the line.
            current = line.substr(1, line.find(']') - 1);
            // The bare lookup creates the entry, so a section without keys is still counted.
            out[current];
        } else if (size_t eq = line.find('='); eq != std::string::npos) {
            // Cut at the first '=', so a value may hold further ones.
            out[current][line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return out;
}

std::vector<std::string> modeKeys(const std::string& group)
{
    // Fourteen keys a group: four armour slots, level, score, money and seven bonuses.
    std::vector<std::string> keys;
    for (const char* k : {"IB0", "IB1", "IB2", "IB3", "LEVEL", "SCORE", "MONEY", "X2", "BLACKHOLE",
                          "QUAKE", "ICE", "FLASH", "POWER", "RANDOM"})
        keys.push_back(group + "_" + k);
    return keys;
}

// Fixture for code that keeps its state in globals: the file name, the current player, the hooks,
// g_profile and g_settings. SetUp puts them at a known start in an empty folder, and TearDown
// clears hooks and profile, so that a test does not hand its player or callbacks to the next one.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        profileSetFile("profiles.ini");
        profileReset();
        profileSetHooks(nullptr, nullptr);
        g_settings = GameSettings{};
    }
    void TearDown() override
    {
        profileSetHooks(nullptr, nullptr);
        profileReset();
    }
    // Reads the bytes on disk rather than asking the profile code, so a change that was not
    // written is noticed. A missing file reads as "<missing>", which parses to an empty map.
    static IniMap onDisk() { return parseIni(readFile("profiles.ini")); }
    // Every change is written at once; a memory-backed folder keeps the syncs cheap.
    TempDir dir{std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"};
};

TEST_F(ProfileTest, NewPlayerFileHoldsExactlyTheProfileKeys)
{
    ASSERT_TRUE(profileNewPlayer("Anna"));
    IniMap file = onDisk();
    // MAIN and the player, and no third section.
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file["MAIN"], (Section{{"MAIN_PLAYER", "Anna"}, {"main_name", "MAIN"}}));

    Section expected = {{"main_name", "Anna"},     {"COMMON_GAMETYPE", "0"}, {"COMMON_SOUND", "100"},
                        {"COMMON_MUSIC", "70"},    {"COMMON_SCREENMODE", "0"}};
    // Each mode key is first expected as 0. The loop after this one then overwrites the two that
    // start at 1.
    for (const char* group : {"ARCADE", "PUZZLE"})
        for (const std::string& key : modeKeys(group))
            expected[key] = "0";
    for (const char* group : {"ARCADE", "PUZZLE"}) {
        expected[std::string(group) + "_LEVEL"] = "1";
        expected[std::string(group) + "_IB2"] = "1";  // the sword starts at level 1
    }
    EXPECT_EQ(file["Anna"], expected);
    // main_name, four COMMON_ keys and fourteen keys per game type.
    EXPECT_EQ(file["Anna"].size(), 1u + 4u + 28u);
    EXPECT_STREQ(profileCurrentName(), "Anna");
}

// Each key is written in the save order and a new key becomes the first line
// of its section, so the file lists the keys in reverse save order.
TEST_F(ProfileTest, NewPlayerFileFollowsTheSaveOrder)
{
    ASSERT_TRUE(profileNewPlayer("Anna"));
    std::string section;
    // The file runs backwards, so PUZZLE standing first means it was saved last, and main_name on
    // the last line was the first key written.
    for (const char* group : {"PUZZLE", "ARCADE"}) {
        const char* keys[] = {"RANDOM", "QUAKE", "POWER", "ICE", "FLASH", "BLACKHOLE", "X2", "MONEY",
                              "SCORE", "LEVEL", "IB3", "IB2", "IB1", "IB0"};
        for (const char* key : keys) {
            bool one = std::string(key) == "LEVEL" || std::string(key) == "IB2";
            section += std::string(group) + "_" + key + "=" + (one ? "1" : "0") + "\r\n";
        }
    }
    // No window here: the new player keeps the windowed mode in use.
    section += "COMMON_SCREENMODE=0\r\nCOMMON_MUSIC=70\r\nCOMMON_SOUND=100\r\nCOMMON_GAMETYPE=0\r\n";
    // Compares the whole file byte for byte, so line ends, key order and section order are all
    // fixed by this test.
    EXPECT_EQ(readFile("profiles.ini"), "[MAIN]\r\nMAIN_PLAYER=Anna\r\nmain_name=MAIN\r\n[Anna]\r\n" +
                                            section + "main_name=Anna\r\n");
}

TEST_F(ProfileTest, InvalidNamesAreRefusedAndNothingIsWritten)
{
    // A ']' would close the section header early and a line break would split it. MAIN is the
    // section that names the last player, so it is refused in either case of letters.
    for (const char* name : {"", "a]b", "line\nbreak", "tab\there", "MAIN", "main"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(createProfile(name));
        EXPECT_FALSE(profileNewPlayer(name));
        EXPECT_STREQ(profileCurrentName(), "");
    }
    EXPECT_FALSE(profileSelect(""));
    // One character over the limit is refused; the last check of this test shows that a name of
    // exactly kProfileNameMax is accepted.
    EXPECT_FALSE(profileSelect(std::string(kProfileNameMax + 1, 'n').c_str()));
    EXPECT_EQ(readFile("profiles.ini"), "<missing>");
    // With nothing selected the store neither reads nor writes.
    profileSetInt("COMMON", "SOUND", 5);
    // 42 is the fallback of this call. Getting it back shows that the 5 was dropped.
    EXPECT_EQ(profileGetInt("COMMON", "SOUND", 0, 100, 42), 42);
    EXPECT_STREQ(profileGetString("COMMON", "SOUND", 10), "");
    saveProfile(false);
    EXPECT_EQ(readFile("profiles.ini"), "<missing>");
    EXPECT_TRUE(createProfile(std::string(kProfileNameMax, 'n').c_str()));
}

// One key with its raw text in the file, and the number the matching profile field must hold after
// loading.
struct LimitCase {
    const char* key;
    const char* value;
    int expected;
};

TEST_F(ProfileTest, ReadingLimitsReplaceBadValuesByDefaults)
{
    // A value out of range gives the default and is not clamped: sound -1 becomes 100, not 0.
    // Level and money are checked against a wide range first and then cut to 16 bits, so 70000
    // passes and is stored as 4464, and money 65537 as 1. Level 268435456 is outside the range and
    // gives the default 1.
    const LimitCase cases[] = {
        {"COMMON_GAMETYPE", "1", 1},     {"COMMON_GAMETYPE", "2", 0},    {"COMMON_GAMETYPE", "x", 0},
        {"COMMON_SOUND", "150", 100},    {"COMMON_SOUND", "35", 35},     {"COMMON_SOUND", "-1", 100},
        {"COMMON_MUSIC", "", 70},        {"COMMON_MUSIC", "101", 70},    {"COMMON_MUSIC", "0", 0},
        {"COMMON_SCREENMODE", "0", 0},   {"COMMON_SCREENMODE", "7", 1},  {"ARCADE_IB1", "-1", 0},
        {"ARCADE_IB1", "3", 3},          {"ARCADE_IB1", "4", 0},         {"ARCADE_LEVEL", "70000", 70000 - 65536},
        {"ARCADE_LEVEL", "268435456", 1}, {"ARCADE_LEVEL", "12abc", 1},  {"ARCADE_SCORE", "268435455", 268435455},
        {"ARCADE_SCORE", "-5", 0},       {"ARCADE_MONEY", "65537", 1},   {"PUZZLE_RANDOM", "2", 2},
        {"PUZZLE_X2", "9", 0},           {"PUZZLE_BLACKHOLE", " 3 ", 3}, {"PUZZLE_LEVEL", "99999999999999999999", 1},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // The store is closed before the file is replaced, so the load below cannot be answered
        // from the case before.
        iniCloseAll();
        writeFile("profiles.ini", std::string("[P]\r\n") + c.key + "=" + c.value + "\r\n");
        profileReset();
        ASSERT_TRUE(loadProfile("P"));
        const std::string key = c.key;
        // Mode 0 holds the ARCADE keys and mode 1 the PUZZLE keys. For COMMON_ keys the record is
        // picked but not used.
        const QuorModeRecord& m = g_profile.modes[key.rfind("PUZZLE", 0) == 0 ? 1 : 0];
        // The volumes are held as fractions in a float. Adding 0.5 rounds them back to whole
        // percent, where a plain cast could turn 35 into 34.
        int got = 0;
        if (key == "COMMON_GAMETYPE")
            got = g_profile.gameType;
        else if (key == "COMMON_SOUND")
            got = static_cast<int>(g_profile.soundVolume * 100.0f + 0.5f);
        else if (key == "COMMON_MUSIC")
            got = static_cast<int>(g_profile.musicVolume * 100.0f + 0.5f);
        else if (key == "COMMON_SCREENMODE")
            got = g_profile.fullScreen;
        else if (key.ends_with("IB1"))
            got = m.armour[1];
        else if (key.ends_with("LEVEL"))
            got = m.level;
        else if (key.ends_with("SCORE"))
            got = m.score;
        else if (key.ends_with("MONEY"))
            got = m.money;
        else if (key.ends_with("RANDOM"))
            got = m.bonusLevels[BONUS_RANDOM];
        else if (key.ends_with("BLACKHOLE"))
            got = m.bonusLevels[BONUS_BLACKHOLE];
        else if (key.ends_with("X2"))
            got = m.bonusLevels[BONUS_X2];
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ProfileTest, LoadingAndSavingUnchangedNeverChangesTheFile)
{
    writeFile("profiles.ini",
              "[MAIN]\r\nmain_name=MAIN\r\nMAIN_PLAYER=Bo\r\n"
              "[Bo]\r\nmain_name=Bo\r\nCOMMON_MUSIC=70\r\nCOMMON_SOUND=33\r\nCOMMON_GAMETYPE=1\r\n"
              "COMMON_SCREENMODE=0\r\nPUZZLE_SCORE=1234\r\nPUZZLE_MONEY=77\r\nPUZZLE_ICE=2\r\n");
    // The empty name loads the player that MAIN_PLAYER names, here Bo.
    ASSERT_TRUE(loadProfile(""));
    EXPECT_STREQ(profileCurrentName(), "Bo");
    EXPECT_EQ(g_profile.gameType, PUZZLE);
    EXPECT_EQ(g_profile.mode().score, 1234);
    EXPECT_EQ(g_profile.mode().bonusLevels[BONUS_ICE], 2);
    saveProfile(false);
    // The snapshot is taken after the first save, because the text above holds only some of the
    // keys and a full save adds the rest. From then on a load and save must leave the sections
    // alike.
    IniMap first = onDisk();
    EXPECT_EQ(first["Bo"]["COMMON_MUSIC"], "70");
    // 33 percent passes through a float on its way, so a save that cuts instead of rounding could
    // drift with each round.
    EXPECT_EQ(first["Bo"]["COMMON_SOUND"], "33");
    EXPECT_EQ(first["Bo"]["PUZZLE_MONEY"], "77");
    ASSERT_TRUE(loadProfile("Bo"));
    saveProfile(false);
    EXPECT_EQ(onDisk(), first);
}

// Every event that writes profiles replaces the file once, and the bytes it
// leaves are those of the same writes made key by key.
TEST_F(ProfileTest, EachSaveEventIsOneWriteWithTheKeyByKeyBytes)
{
    struct Event {
        const char* name;
        void (*run)();
    };
    const Event events[] = {
        {"create Ann", [] { profileNewPlayer("Ann"); }},
        {"create Ben", [] { profileNewPlayer("Ben"); }},
        // Ben's settings changed since his last save: saved, then Ann chosen.
        {"select Ann",
         [] {
             g_profile.musicVolume = 0.4f;
             profileSwitchPlayer("Ann");
         }},
        {"level won", [] { profileLevelWon(1234); }},
        {"purchase",
         [] {
             g_profile.mode().money = uint16_t(g_profile.mode().money - 20);
             g_profile.mode().bonusLevels[BONUS_X2] = 1;
             saveProfile(false);
         }},
        {"options",
         [] {
             g_profile.musicVolume = 0.25f;
             g_profile.fullScreen = 0;
             saveProfile(true);
         }},
        {"start", [] { profileReset(); loadProfile(""); }},
        {"delete", [] { profileDeleteCurrent(); }},
        {"delete the last", [] { profileDeleteCurrent(); }},
    };
    g_settings.upgrade.cashMoney = 30;
    std::vector<std::string> keyByKey;
    iniSetWriteEachKey(true);
    profileSetFile("each.ini");
    for (const Event& e : events) {
        e.run();
        keyByKey.push_back(readFile("each.ini"));
    }
    iniSetWriteEachKey(false);
    iniCloseAll();
    profileReset();
    profileSetFile("once.ini");
    std::string before = readFile("once.ini");
    for (size_t i = 0; i < std::size(events); ++i) {
        int32_t writes = iniDiskWrites();
        events[i].run();
        std::string now = readFile("once.ini");
        EXPECT_EQ(now, keyByKey[i]) << events[i].name;
        EXPECT_EQ(iniDiskWrites() - writes, now == before ? 0 : 1) << events[i].name << " is one write of profiles.ini";
        before = now;
    }
    EXPECT_NE(keyByKey[3], keyByKey[2]);
    EXPECT_NE(keyByKey[4], keyByKey[3]);
}

TEST_F(ProfileTest, LastPlayerIsNeededToLoadWithoutAName)
{
    // There is no file yet, so no MAIN_PLAYER to fall back on.
    EXPECT_FALSE(loadProfile(""));
    EXPECT_STREQ(profileCurrentName(), "");
    // A name without a section reads the range defaults and creates the section.
    ASSERT_TRUE(loadProfile("Ghost"));
    // Here the sword is 0, whereas a created player starts with 1: loading a bare name does not
    // apply the starting values.
    EXPECT_EQ(g_profile.modes[0].armour[2], 0);
    EXPECT_EQ(g_profile.modes[0].level, 1);
    EXPECT_FLOAT_EQ(g_profile.musicVolume, 0.7f);
    EXPECT_TRUE(profileExists("ghost"));
}

TEST_F(ProfileTest, SettingsOnlySaveWritesNoModeKeys)
{
    ASSERT_TRUE(loadProfile("Cy"));
    g_profile.soundVolume = 0.456f;
    // Changed in memory only, so a settings save that also wrote the mode keys would leave
    // ARCADE_MONEY in the file.
    g_profile.modes[0].money = 5;
    saveProfile(true);
    IniMap file = onDisk();
    EXPECT_EQ(file["MAIN"]["MAIN_PLAYER"], "Cy");
    EXPECT_EQ(file["Cy"]["COMMON_SOUND"], "46");  // rounded to the nearest percent
    // The key must be absent, which a comparison with "0" or "" would not show.
    EXPECT_EQ(file["Cy"].count("ARCADE_MONEY"), 0u);
}

TEST_F(ProfileTest, StoreListsFindsAndDeletesSections)
{
    ASSERT_TRUE(profileNewPlayer("Ann"));
    ASSERT_TRUE(profileNewPlayer("Ben"));
    // The count includes MAIN, so two players make three sections, listed in the order in which
    // they were created.
    EXPECT_EQ(profileCount(), 3);
    EXPECT_STREQ(profileNameAt(0), "MAIN");
    EXPECT_STREQ(profileNameAt(1), "Ann");
    EXPECT_STREQ(profileNameAt(2), "Ben");
    EXPECT_STREQ(profileNameAt(3), "");
    EXPECT_TRUE(profileExists("aNN"));
    EXPECT_FALSE(profileExists(""));
    EXPECT_FALSE(profileExists("Carl"));
    ASSERT_TRUE(profileSelect("Ann"));
    // The case differs from the stored "Ann" on purpose: deleting matches names as profileExists
    // does.
    profileDelete("ANN");
    EXPECT_FALSE(profileExists("Ann"));
    // The deleted section was selected: nothing is written back into it.
    profileSetInt("COMMON", "SOUND", 1);
    EXPECT_FALSE(profileExists("Ann"));
}

TEST_F(ProfileTest, SwitchingAndDeletingPlayers)
{
    ASSERT_TRUE(profileNewPlayer("Ann"));
    g_profile.modes[0].score = 500;
    saveProfile(false);
    ASSERT_TRUE(profileNewPlayer("Ben"));
    // Not saved here, so the 20 found on disk below can only come from the switch, which has to
    // store Ben before Ann's values replace g_profile.
    g_profile.musicVolume = 0.2f;
    ASSERT_TRUE(profileSwitchPlayer("Ann"));
    EXPECT_STREQ(profileCurrentName(), "Ann");
    EXPECT_EQ(g_profile.modes[0].score, 500);
    EXPECT_EQ(onDisk()["Ben"]["COMMON_MUSIC"], "20");  // Ben's settings were saved first
    EXPECT_EQ(onDisk()["MAIN"]["MAIN_PLAYER"], "Ann");

    // Deleting also loads a remaining player and names him in MAIN, so the next start finds a
    // player that exists.
    profileDeleteCurrent();
    EXPECT_STREQ(profileCurrentName(), "Ben");
    EXPECT_FALSE(profileExists("Ann"));
    EXPECT_EQ(onDisk()["MAIN"]["MAIN_PLAYER"], "Ben");

    // The last player gone: nobody is current and MAIN names nobody.
    profileDeleteCurrent();
    EXPECT_STREQ(profileCurrentName(), "");
    // Only the MAIN section is left.
    EXPECT_EQ(profileCount(), 1);
    // With nobody current a save must not bring a section back, which the unchanged count
    // confirms.
    saveProfile(false);
    EXPECT_EQ(profileCount(), 1);
    profileReset();
    EXPECT_FALSE(loadProfile(""));
}

// Deleting the current player loads the last section of the file that is
// a valid player name and not MAIN (the plain "last section" could be MAIN
// itself or a section no player can have).
TEST_F(ProfileTest, DeletingLoadsTheLastValidPlayerNotMain)
{
    ASSERT_TRUE(profileNewPlayer("Ann"));
    ASSERT_TRUE(profileNewPlayer("Ben"));
    // Ann is made current so that the deletion has to choose among the others.
    ASSERT_TRUE(profileSwitchPlayer("Ann"));
    iniCloseAll();
    // MAIN moved to the end, after a section whose name is too long for a player.
    std::string text = readFile("profiles.ini");
    // Finds where the second section begins. Adding 2 below leaves the line break with the MAIN
    // part, so both parts stay whole lines.
    size_t end = text.find("\r\n[", 1);
    ASSERT_NE(end, std::string::npos);
    std::string main = text.substr(0, end + 2);
    ASSERT_EQ(main.rfind("[MAIN]", 0), 0u);
    // The order is now Ann, Ben, the overlong name, MAIN. Going back from the end, MAIN and the
    // long name have to be passed over before Ben is reached.
    writeFile("profiles.ini", text.substr(end + 2) + "[" + std::string(kProfileNameMax + 5, 'Z') + "]\r\nX=1\r\n" + main);
    iniCloseAll();
    ASSERT_TRUE(loadProfile("Ann"));
    profileDeleteCurrent();
    EXPECT_STREQ(profileCurrentName(), "Ben") << "the last valid player section, not MAIN nor the long name";
    EXPECT_FALSE(profileExists("Ann"));
    EXPECT_EQ(onDisk()["MAIN"]["MAIN_PLAYER"], "Ben");
}

// Both sums pass their limit: 65530 + 30 would wrap to 24 in 16 bits, and 268435000 + 1000 exceeds
// 268435455, the largest score the reading limits are shown to accept. Each is held at its top
// value. Only the mode being played gains anything.
TEST_F(ProfileTest, WinningALevelAddsProgressAndSaves)
{
    g_settings.upgrade.cashMoney = 30;
    ASSERT_TRUE(profileNewPlayer("Ann"));
    g_profile.gameType = PUZZLE;
    g_profile.modes[1].money = 65530;
    g_profile.modes[1].score = 268435000;
    profileLevelWon(1000);
    EXPECT_EQ(g_profile.modes[1].level, 2);
    EXPECT_EQ(g_profile.modes[1].money, 65535);         // no wrap to a few coins
    EXPECT_EQ(g_profile.modes[1].score, 268435455);     // still readable back
    EXPECT_EQ(g_profile.modes[0].level, 1);
    IniMap file = onDisk();
    EXPECT_EQ(file["Ann"]["PUZZLE_LEVEL"], "2");
    EXPECT_EQ(file["Ann"]["PUZZLE_SCORE"], "268435455");
    // Drops the values in memory, so the score below has to be read from the file.
    profileReset();
    ASSERT_TRUE(loadProfile("Ann"));
    EXPECT_EQ(g_profile.modes[1].score, 268435455);
}

// --- outside effects of loading ---

int g_switches;
// The hooks get no context argument, so they leave what they were told in globals. The last mode
// means something only once g_switches has gone up.
bool g_lastMode;
float g_sound, g_music;
void onScreen(bool full)
{
    // Counts calls, not changes, so a needless switch to the mode already in use is seen too.
    ++g_switches;
    g_lastMode = full;
}
void onVolume(float sound, float music)
{
    g_sound = sound;
    g_music = music;
}

TEST_F(ProfileTest, LoadPassesVolumesAndSwitchesTheScreenWhenDue)
{
    g_switches = 0;
    profileSetHooks(onVolume, onScreen);
    writeFile("profiles.ini",
              "[A]\r\nCOMMON_SOUND=40\r\nCOMMON_MUSIC=10\r\nCOMMON_SCREENMODE=0\r\n"
              "[B]\r\nCOMMON_SCREENMODE=0\r\n[C]\r\nCOMMON_SCREENMODE=1\r\n");
    ASSERT_TRUE(loadProfile("A"));  // first load of the run
    // The first load of a run hands over the screen mode even though it is windowed; later loads
    // do so only on a change. So A counts 1, B with the same mode stays at 1, and C makes it 2.
    EXPECT_EQ(g_switches, 1);
    EXPECT_FALSE(g_lastMode);
    EXPECT_FLOAT_EQ(g_sound, 0.4f);
    EXPECT_FLOAT_EQ(g_music, 0.1f);
    ASSERT_TRUE(loadProfile("B"));  // same mode: no switch
    EXPECT_EQ(g_switches, 1);
    ASSERT_TRUE(loadProfile("C"));
    EXPECT_EQ(g_switches, 2);
    EXPECT_TRUE(g_lastMode);

    // A new player at the start of a run keeps the screen as it is.
    profileReset();
    // After the reset a load would count as the first again and call the hook, so 0 shows that
    // creating a player takes another path.
    g_switches = 0;
    ASSERT_TRUE(profileNewPlayer("D"));
    EXPECT_EQ(g_switches, 0);
}

// At the start, a last player whose section is gone (deleted by hand, or
// lost with a damaged file) is no player: the file stays as it is, no empty
// record is made and the screen is not switched to the record's full screen.
TEST_F(ProfileTest, ALastPlayerWithoutASectionIsNoPlayer)
{
    g_switches = 0;
    profileSetHooks(onVolume, onScreen);
    const std::string file = "[MAIN]\r\nMAIN_PLAYER=Ghost\r\nmain_name=MAIN\r\n"
                             "[Ann]\r\nmain_name=Ann\r\nCOMMON_SCREENMODE=0\r\n";
    writeFile("profiles.ini", file);
    EXPECT_FALSE(loadProfile(""));
    EXPECT_STREQ(profileCurrentName(), "");
    EXPECT_FALSE(profileExists("Ghost"));
    EXPECT_EQ(g_switches, 0);
    saveProfile(false);
    iniCloseAll();
    EXPECT_EQ(readFile("profiles.ini"), file);
    // Its name in another case still finds it.
    writeFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=ann\r\nmain_name=MAIN\r\n[Ann]\r\nmain_name=Ann\r\n");
    iniCloseAll();
    EXPECT_TRUE(loadProfile(""));
}

// --- a corrupt file ---

// Every player section that a mutation left intact keeps its values through
// a load of another player and a full save.
TEST_F(ProfileTest, CorruptFileNeverCrashesNorLosesIntactPlayers)
{
    // Each player gets one value of his own, so a section that is lost or mixed up with another is
    // noticed.
    ASSERT_TRUE(profileNewPlayer("Ann"));
    g_profile.modes[0].score = 111;
    saveProfile(false);
    ASSERT_TRUE(profileNewPlayer("Ben"));
    g_profile.modes[1].money = 222;
    saveProfile(false);
    ASSERT_TRUE(profileNewPlayer("Cat"));
    g_profile.modes[0].level = 33;
    saveProfile(false);
    const std::string good = readFile("profiles.ini");
    const IniMap goodMap = parseIni(good);

    // The fixed seed repeats the same damage in each run of a build, so the round number in a
    // failure message is enough to find it again.
    std::mt19937 gen(7);
    for (int round = 0; round < 1000; ++round) {
        std::string bad = good;
        // The four kinds take turns: one byte replaced, the file cut off, one to four copies of a
        // byte that matters to the format put in, or up to twenty bytes removed. A cut at position
        // 0 leaves an empty file.
        int kind = round % 4;
        size_t pos = gen() % bad.size();
        if (kind == 0)
            bad[pos] = static_cast<char>(gen() % 256);
        else if (kind == 1)
            bad.resize(pos);
        else if (kind == 2)
            bad.insert(pos, std::string(1 + gen() % 4, "\0[]=\r\n\xff"[gen() % 7]));
        else
            bad.erase(pos, 1 + gen() % 20);
        iniCloseAll();
        writeFile("profiles.ini", bad);
        // What the independent parser still finds in the damaged text is the measure for the
        // checks after the save.
        const IniMap before = parseIni(bad);

        // The player list of the selection screen, read from the damaged file.
        const int count = profileCount();
        ASSERT_GE(count, 0);
        for (int i = 0; i < count; ++i) {
            std::string listed = profileNameAt(i);
            ASSERT_FALSE(listed.empty()) << "round " << round << " entry " << i;
            // A listed name must also be found by name, or the selection screen would offer a
            // player who cannot be picked.
            EXPECT_TRUE(profileExists(listed.c_str())) << "round " << round << " " << listed;
        }
        // One past the end and -1 both give an empty name instead of reading outside the list.
        EXPECT_STREQ(profileNameAt(count), "");
        EXPECT_STREQ(profileNameAt(-1), "");
        profileReset();
        // The result is ignored, because the damage may have hit MAIN_PLAYER. Ben is then loaded
        // by name, which works even without his section, and the full save rewrites it.
        loadProfile("");
        loadProfile("Ben");
        saveProfile(false);
        iniCloseAll();
        const IniMap after = onDisk();
        for (const char* name : {"Ann", "Ben", "Cat"}) {
            // Ben is left out because he was just saved, and a section that no longer equals the
            // good one has nothing to keep. For the others the comparison covers the whole
            // section, so an added key fails as well as a lost one.
            auto b = before.find(name);
            // Sections the mutation did not touch survive with every key.
            if (b == before.end() || b->second != goodMap.at(name) || std::string(name) == "Ben")
                continue;
            auto a = after.find(name);
            ASSERT_NE(a, after.end()) << "round " << round << " lost " << name;
            EXPECT_EQ(a->second, b->second) << "round " << round << " changed " << name;
        }
    }
}

}  // namespace
