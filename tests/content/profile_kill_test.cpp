// A new player's first saves killed at random moments: profiles.ini must
// always hold what some whole save left, and a restart leaves no temporary.
// QUOR_KILLS sets the number of trials (50 by default).
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "content/profile.h"
#include "content/settings.h"
#include "foundation/file.h"
#include "foundation/ini.h"

namespace {

// The save events of a new player's way to a first bonus, as the screens
// make them: the name, the game type chosen, a won level, a purchase.
void firstSaves()
{
    profileNewPlayer("Hero");
    g_profile.gameType = PUZZLE;
    saveProfile(true);
    profileLevelWon(1234);
    g_profile.mode().money = uint16_t(g_profile.mode().money - 40);
    g_profile.mode().bonusLevels[BONUS_X2] = 1;
    saveProfile(false);
}

// Runs firstSaves in a child working in folder; the child's id.
pid_t startSaves(const std::string& folder)
{
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(2);
        iniCloseAll();
        profileReset();
        profileSetFile("profiles.ini");
        g_settings = GameSettings{};
        g_settings.upgrade.cashMoney = 40;
        firstSaves();
        _exit(0);
    }
    return child;
}

std::vector<std::string> temporariesIn(const std::string& folder)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(".~") != std::string::npos)
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

}  // namespace

TEST(ProfileKill, KilledSavesLeaveOnlyWholeSavesAndNoTemporaries)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    int trials = 50;
    if (const char* kills = std::getenv("QUOR_KILLS"))
        trials = std::max(1, std::atoi(kills));

    // The whole saves: the file after each event of an uninterrupted run.
    std::vector<std::string> whole = {"<missing>"};
    {
        ASSERT_EQ(mkdir("whole", 0700), 0);
        g_settings = GameSettings{};
        g_settings.upgrade.cashMoney = 40;
        profileReset();
        profileSetFile("whole/profiles.ini");
        profileNewPlayer("Hero");
        whole.push_back(readFile("whole/profiles.ini"));
        g_profile.gameType = PUZZLE;
        saveProfile(true);
        whole.push_back(readFile("whole/profiles.ini"));
        profileLevelWon(1234);
        whole.push_back(readFile("whole/profiles.ini"));
        g_profile.mode().money = uint16_t(g_profile.mode().money - 40);
        g_profile.mode().bonusLevels[BONUS_X2] = 1;
        saveProfile(false);
        whole.push_back(readFile("whole/profiles.ini"));
        profileReset();
        profileSetFile("profiles.ini");
        iniCloseAll();
    }

    // How long the saves take uninterrupted; kills fall over that span.
    double spanUs = 0;
    for (int i = 0; i < 3; ++i) {
        std::string folder = dir.path() + "/calibrate" + std::to_string(i);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        auto t0 = std::chrono::steady_clock::now();
        pid_t child = startSaves(folder);
        ASSERT_GT(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        spanUs = std::max(spanUs, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        EXPECT_EQ(readFile(folder + "/profiles.ini"), whole.back());
    }

    std::mt19937 random(14);
    std::uniform_real_distribution<double> when(0.0, spanUs * 1.1);
    int killed = 0, broken = 0, leftBefore = 0, leftAfter = 0;
    std::vector<int> states(whole.size(), 0);
    for (int t = 0; t < trials; ++t) {
        std::string folder = dir.path() + "/t" + std::to_string(t);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        pid_t child = startSaves(folder);
        ASSERT_GT(child, 0);
        usleep(useconds_t(when(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status))
            ++killed;
        std::string now = readFile(folder + "/profiles.ini");
        auto found = std::find(whole.begin(), whole.end(), now);
        if (found == whole.end()) {
            ++broken;
            ADD_FAILURE() << "trial " << t << " left a record no whole save leaves:\n" << now;
        } else {
            ++states[size_t(found - whole.begin())];
        }
        leftBefore += int(temporariesIn(folder).size());
        // The restart: the start clears what the killed save left.
        fileRemoveOrphans((folder + "/profiles.ini").c_str());
        std::vector<std::string> left = temporariesIn(folder);
        leftAfter += int(left.size());
        EXPECT_TRUE(left.empty()) << "trial " << t << ": " << left.front();
    }
    std::printf("%d trials over %.0f us of saves: %d killed, %d broken records, "
                "temporaries %d before and %d after the restart; whole saves found:",
                trials, spanUs, killed, broken, leftBefore, leftAfter);
    for (int n : states)
        std::printf(" %d", n);
    std::printf("\n");
    EXPECT_GT(killed, 0);
}
