// The tuning's tools on the real content: quor-profiles writes what a player
// reaching each level has bought, by the shop's rules and within the money
// won; quor-bot's --think slows the player down by that much per move.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "content/profile.h"
#include "content/settings.h"
#include "content/upgrade_rules.h"
#include "content_ini.h"

namespace {

std::string bin(const char* name) { return std::string(QUOR_BINARY_DIR) + name; }

// A scratch folder that sees the real data/.
struct Scratch {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quor_tune_" + std::to_string(getpid()));
    Scratch()
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::create_directory_symlink(std::filesystem::path(content_test::root()) / "data", dir / "data");
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    // Runs a command there; its standard output and exit status.
    std::string run(const std::string& cmd, int* status = nullptr) const
    {
        std::string out;
        FILE* p = popen(("cd " + dir.string() + " && " + cmd + " 2>/dev/null").c_str(), "r");
        char line[512];
        while (p && std::fgets(line, sizeof line, p))
            out += line;
        int st = p ? pclose(p) : -1;
        if (status)
            *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return out;
    }
};

std::string lastLine(const std::string& out)
{
    size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos)
        return "";
    size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

unsigned field(const std::string& line, const std::string& key)
{
    size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? ~0u : unsigned(std::stoul(line.substr(at + key.size() + 2)));
}

TEST(TunePlayers, ProfilesFollowTheShopAndTheMoneyWon)
{
    Scratch s;
    int status = -1;
    std::string table = s.run(bin("/tools/gen/quor-profiles") + " profiles", &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(std::count(table.begin(), table.end(), '\n'), 46);  // heading and 45 levels
    std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(s.dir);
    settingsLoadFor(ARCADE);
    std::filesystem::current_path(home);
    const auto& up = g_settings.upgrade;
    ASSERT_GT(up.cashMoney, 0);
    QuorModeRecord before;
    for (int level = 1; level <= 45; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "profiles/profile%02d.ini", level);
        profileReset();
        profileSetFile((s.dir / name).c_str());
        ASSERT_TRUE(loadProfile("")) << name;
        const QuorModeRecord& m = g_profile.modes[ARCADE];
        const QuorModeRecord& p = g_profile.modes[PUZZLE];
        EXPECT_EQ(m.level, level);
        EXPECT_EQ(p.level, level);
        // Money won so far = money left + everything bought.
        int spent = 0;
        for (int a = 0; a < ARMOUR_COUNT; ++a) {
            EXPECT_EQ(m.armour[a], p.armour[a]);
            for (int l = QuorModeRecord{}.armour[a]; l < m.armour[a]; ++l)
                spent += up.armourPrice[a][l];
            // Bought at this level's shop visit only what it offered.
            ASSERT_GE(m.armour[a], before.armour[a]) << name;
            for (int b = before.armour[a]; b < m.armour[a]; ++b)
                EXPECT_FALSE(armourOfferHidden(b) || armourOfferLocked(level, b)) << name << " armour " << a;
        }
        for (int k = 0; k < BONUS_COUNT; ++k) {
            EXPECT_EQ(m.bonusLevels[k], p.bonusLevels[k]);
            for (int l = 0; l < m.bonusLevels[k]; ++l)
                spent += up.bonusPrice[k][l];
            ASSERT_GE(m.bonusLevels[k], before.bonusLevels[k]) << name;
            for (int b = before.bonusLevels[k]; b < m.bonusLevels[k]; ++b)
                EXPECT_FALSE(bonusOfferHidden(uint8_t(k), b) || bonusOfferLocked(uint8_t(k), level, b))
                    << name << " bonus " << k;
        }
        EXPECT_EQ(m.bonusLevels[BONUS_ICE], 0) << "ice stops the clock";
        EXPECT_EQ(spent + m.money, up.cashMoney * (level - 1)) << name;
        // Armour first: magic only once no armour level is on offer.
        bool magic = false;
        for (int k = 0; k < BONUS_COUNT; ++k)
            magic = magic || m.bonusLevels[k] > before.bonusLevels[k];
        for (int a = 0; magic && a < ARMOUR_COUNT; ++a)
            EXPECT_TRUE(armourOfferHidden(m.armour[a]) || armourOfferLocked(level, m.armour[a]))
                << name << ": magic bought before armour " << a;
        before = m;
    }
    // A player at the last level has bought something of each armour piece.
    for (int a = 0; a < ARMOUR_COUNT; ++a)
        EXPECT_GE(before.armour[a], 2);
    profileReset();
}

TEST(TunePlayers, ThinkingSlowsEachMove)
{
    Scratch s;
    for (const char* player : {"/tools/quor-bot/quor-bot", "/tools/gen/quor-tune"}) {
        std::array<std::string, 2> lines;
        for (int t = 0; t < 2; ++t) {
            int status = -1;
            lines[t] = lastLine(s.run(bin(player) + " puzzle 1 --seed 3 --think " + (t ? "2" : "0"), &status));
            EXPECT_EQ(status, 0) << player;
        }
        unsigned quickMoves = field(lines[0], "moves"), slowMoves = field(lines[1], "moves");
        ASSERT_NE(quickMoves, ~0u) << player << ": " << lines[0];
        ASSERT_NE(slowMoves, ~0u) << player << ": " << lines[1];
        EXPECT_GT(quickMoves, 3u) << player;
        EXPECT_GT(slowMoves, 3u) << player;
        // 80 steps of thought before each move on top of the play.
        unsigned quickSteps = field(lines[0], "steps"), slowSteps = field(lines[1], "steps");
        if (lines[1].find("result=won") != std::string::npos) {
            EXPECT_GE(slowSteps, 80 * slowMoves) << player;
        }
        EXPECT_GT(slowSteps, quickSteps) << player;
        int status = 0;
        s.run(bin(player) + " puzzle 1 --think", &status);
        EXPECT_NE(status, 0) << player << ": --think without seconds";
    }
    int status = 0;
    s.run(bin("/tools/quor-bot/quor-bot") + " puzzle 1 --think -1", &status);
    EXPECT_EQ(status, 2) << "a negative thinking time is bad usage";
}

// Without a profile the tuning player plays with the planned purchases of a
// player reaching the level and the hero's powers: the same game as the
// profile quor-profiles writes for it; --bare is a new player without powers.
TEST(TunePlayers, PlannedProfileIsTheDefault)
{
    Scratch s;
    int status = -1;
    s.run(bin("/tools/gen/quor-profiles") + " profiles", &status);
    ASSERT_EQ(status, 0);
    const std::string tune = bin("/tools/gen/quor-tune") + " arcade 30 --seed 2 --think 2";
    std::string planned = lastLine(s.run(tune));
    std::string fromFile = lastLine(s.run(tune + " --profile profiles/profile30.ini --powers"));
    std::string bare = lastLine(s.run(tune + " --bare"));
    ASSERT_NE(field(planned, "steps"), ~0u) << planned;
    EXPECT_EQ(planned, fromFile);
    EXPECT_NE(planned, bare) << "a bare player has no armour and no powers";
}

// A level whose map is refused (plain LF line ends) is lost at once with no
// move; quor-tune prints the refusal beside its result, so a tuning run does
// not count it as a level lost in play.
TEST(TunePlayers, ARefusedMapIsPrintedBesideTheResult)
{
    Scratch s;
    namespace fs = std::filesystem;
    const fs::path real = fs::path(content_test::root()) / "data";
    fs::remove(s.dir / "data");
    fs::create_directory(s.dir / "data");
    for (const fs::directory_entry& e : fs::directory_iterator(real))
        if (e.path().filename() != "scripts")
            fs::create_directory_symlink(e.path(), s.dir / "data" / e.path().filename());
    fs::copy(real / "scripts", s.dir / "data/scripts", fs::copy_options::recursive);
    const std::string tune = "(" + bin("/tools/gen/quor-tune") + " arcade 1 --seed 1 --think 0 2>&1)";
    const char* const kMap = "data/scripts/game/levels/arcade/01.txt";
    std::string good = s.run(tune);
    EXPECT_EQ(good.find("content:"), std::string::npos) << good;
    EXPECT_GT(field(lastLine(good), "moves"), 0u) << good;
    std::string map;
    {
        FILE* f = std::fopen((s.dir / kMap).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        for (int c; (c = std::fgetc(f)) != EOF;)
            if (c != '\r')
                map += char(c);
        std::fclose(f);
    }
    ASSERT_NE(map.find('\n'), std::string::npos);
    fs::remove(s.dir / kMap);
    FILE* f = std::fopen((s.dir / kMap).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(map.data(), 1, map.size(), f);
    std::fclose(f);
    std::string refused = s.run(tune);
    EXPECT_NE(refused.find(std::string("content: ") + kMap + ": "), std::string::npos) << refused;
    EXPECT_NE(lastLine(refused).find("result=lost"), std::string::npos) << refused;
    EXPECT_EQ(field(lastLine(refused), "moves"), 0u) << refused;
}

}  // namespace
