// Every level of both game types is played by the tuning player on five
// seeds: at least four must be won, no win may leave more than 80 % of the
// time, and no level may print a single diagnostic while it loads and plays.
// From level 13 on the player owns the upgrades that the money won by then
// buys and uses the hero's powers, as tools/gen/tune_levels.sh assumes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "content_ini.h"

using namespace content_test;

namespace {
struct Run {
    std::string result;
    long timeLeft = -1;
    std::string diagnostics;
};

std::string player() { return std::string(QUOR_BINARY_DIR) + "/tools/gen/quor-tune"; }

// A scratch working folder that sees the real data/: the game writes its
// diagnostic log gerr.log into the working folder, so it must stay absent.
std::filesystem::path scratch() {
    static std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("quor_levels_cwd_" + std::to_string(getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        std::filesystem::create_directory_symlink(std::filesystem::path(root()) / "data", d / "data");
        return d;
    }();
    // Removed when the test program ends (the link only, not the data).
    static struct Cleanup {
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup;
    return dir;
}

// The profile of a player at the given level: armour and bonus levels in the
// order helmet, gloves, sword, boots, x2, black hole, quake, ice, flash, power.
std::string profileFor(int level) {
    if (level < 13) return "";
    const char* plan = level >= 37 ? "2 2 0 1 2 1 1 0 2 1" : level >= 25 ? "2 1 0 1 2 1 1 0 1 0" : "1 1 0 1 1 0 0 0 1 0";
    int band = level >= 37 ? 37 : level >= 25 ? 25 : 13;
    std::filesystem::path f = scratch() / ("profile" + std::to_string(band) + ".ini");
    // Written once: the five seeds of a level read it while they start.
    if (std::filesystem::exists(f)) return " --profile " + f.string() + " --powers";
    const char* keys[] = {"IB0", "IB1", "IB2", "IB3", "X2", "BLACKHOLE", "QUAKE", "ICE", "FLASH", "POWER"};
    std::string text = "[MAIN]\r\nMAIN_PLAYER=Tuner\r\n[Tuner]\r\nmain_name=Tuner\r\nCOMMON_GAMETYPE=0\r\n";
    for (const char* mode : {"ARCADE", "PUZZLE"}) {
        text += std::string(mode) + "_LEVEL=" + std::to_string(band) + "\r\n";
        std::stringstream vals(plan);
        for (const char* k : keys) {
            int v;
            vals >> v;
            text += std::string(mode) + "_" + k + "=" + std::to_string(v) + "\r\n";
        }
    }
    FILE* out = std::fopen(f.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return " --profile " + f.string() + " --powers";
}

std::string readLog() {
    std::string text;
    FILE* f = std::fopen((scratch() / "gerr.log").c_str(), "r");
    char line[512];
    while (f && std::fgets(line, sizeof line, f)) text += line;
    if (f) std::fclose(f);
    std::remove((scratch() / "gerr.log").c_str());
    return text;
}

// Starts the five seeds of one level at once and reads their results.
std::vector<Run> playLevel(const char* type, int level) {
    std::vector<FILE*> pipes;
    std::vector<std::string> errs;
    for (int seed = 1; seed <= 5; seed++) {
        std::string err = (std::filesystem::temp_directory_path() /
                           ("quor_levels_" + std::to_string(getpid()) + "_" + std::string(type) + std::to_string(level) + "_" + std::to_string(seed)))
                              .string();
        std::string cmd = "cd " + scratch().string() + " && " + player() + " " + type + " " + std::to_string(level) +
                          " --seed " + std::to_string(seed) + profileFor(level) + " 2>" + err;
        pipes.push_back(popen(cmd.c_str(), "r"));
        errs.push_back(err);
    }
    std::vector<Run> runs;
    for (size_t i = 0; i < pipes.size(); i++) {
        Run r;
        char line[512];
        while (pipes[i] && std::fgets(line, sizeof line, pipes[i])) {
            char res[16];
            long left;
            if (std::sscanf(line, "result=%15s score=%*u steps=%*u time_left=%ld", res, &left) == 2) {
                r.result = res;
                r.timeLeft = left;
            }
        }
        if (pipes[i]) pclose(pipes[i]);
        FILE* e = std::fopen(errs[i].c_str(), "r");
        while (e && std::fgets(line, sizeof line, e)) r.diagnostics += line;
        if (e) std::fclose(e);
        std::remove(errs[i].c_str());
        runs.push_back(r);
    }
    return runs;
}

void checkType(const char* type) {
    ASSERT_TRUE(std::filesystem::exists(player())) << "build quor-tune first";
    Script levels = load(std::string("data/scripts/game/") + type + ".ini");
    ASSERT_EQ(levels.sections.size(), 45u);
    for (int level = 1; level <= 45; level++) {
        long time = atol(levels.get(std::to_string(level), "time").c_str());
        ASSERT_GT(time, 0) << type << " " << level;
        int wins = 0;
        std::vector<Run> runs = playLevel(type, level);
        EXPECT_EQ(readLog(), "") << type << " " << level << ": diagnostics in gerr.log";
        for (const Run& r : runs) {
            EXPECT_EQ(r.diagnostics, "") << type << " " << level;
            if (r.result != "won") continue;
            wins++;
            EXPECT_LE(r.timeLeft, time * 40 * 8 / 10) << type << " " << level << ": won with too much time left";
        }
        EXPECT_GE(wins, 4) << type << " " << level << ": won on " << wins << " of 5 seeds";
    }
}
}  // namespace

TEST(ContentLevels, ArcadeLevelsAreWonInTheirTime) { checkType("arcade"); }

TEST(ContentLevels, PuzzleLevelsAreWonInTheirTime) { checkType("puzzle"); }
