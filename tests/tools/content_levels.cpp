// Every level of both game types is played by the careful tuning player
// (--policy best --powers last) at a person's pace, two seconds of thought
// before each move, with the profile a player reaching that level would have
// (quor-profiles), on a sample of the check seeds the times are never tuned
// on (31-38): at least five of the eight are won, the median seed leaves
// 5 to 80 % of the time, the median win takes at most six minutes, and no
// level prints a diagnostic. The first ten of each type are also won on five
// of the eight at three seconds a move. The full table (both players, seeds
// 1-60) is tools/gen/tune/check_times.sh's; see tools/gen/tune/README.md.
// Under the sanitizers the players are slow: a few levels only.
#include <gtest/gtest.h>

#include <algorithm>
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

std::string bin(const char* name) { return std::string(QUOR_BINARY_DIR) + name; }

// A scratch working folder that sees the real data/: the game writes its
// diagnostic log gerr.log into the working folder, so it must stay absent.
// The profiles of the tuning are written there once.
std::filesystem::path scratch() {
    static std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("quor_levels_cwd_" + std::to_string(getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        std::filesystem::create_directory_symlink(std::filesystem::path(root()) / "data", d / "data");
        std::string cmd = "cd " + d.string() + " && " + bin("/tools/gen/quor-profiles") + " profiles >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return d;
    }();
    // Removed when the test program ends (the link only, not the data).
    static struct Cleanup {
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup;
    return dir;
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

// The sample of the check seeds.
const std::vector<int>& sampleSeeds() {
    static const std::vector<int> seeds = {31, 32, 33, 34, 35, 36, 37, 38};
    return seeds;
}

// Plays one level on every seed of the sample, all at once, and reads their
// results.
std::vector<Run> playLevel(const char* type, int level, int think) {
    std::vector<Run> runs;
    char profile[64];
    std::snprintf(profile, sizeof profile, "profiles/profile%02d.ini", level);
    const std::vector<int>& seeds = sampleSeeds();
    for (size_t from = 0; from < seeds.size(); from += 8) {
        std::vector<FILE*> pipes;
        std::vector<std::string> errs;
        for (size_t i = from; i < seeds.size() && i < from + 8; i++) {
            std::string seed = std::to_string(seeds[i]);
            std::string err = (std::filesystem::temp_directory_path() /
                               ("quor_levels_" + std::to_string(getpid()) + "_" + std::string(type) + std::to_string(level) + "_" + seed))
                                  .string();
            std::string cmd = "cd " + scratch().string() + " && " + bin("/tools/gen/quor-tune") + " " + type + " " +
                              std::to_string(level) + " --seed " + seed + " --think " + std::to_string(think) +
                              " --profile " + profile + " --policy best --powers last 2>" + err;
            pipes.push_back(popen(cmd.c_str(), "r"));
            errs.push_back(err);
        }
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
    }
    return runs;
}

// The middle value (the upper of the two middle ones for an even count).
long median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// The levels first..last of one type (a sample of them under the sanitizers).
void checkLevels(const char* type, int first, int last) {
    ASSERT_TRUE(std::filesystem::exists(bin("/tools/gen/quor-tune"))) << "build quor-tune first";
    Script levels = load(std::string("data/scripts/game/") + type + ".ini");
    ASSERT_EQ(levels.sections.size(), 45u);
    for (int level = first; level <= last; level++) {
#ifdef QUOR_SANITIZED
        if (level != 1 && level != 23 && level != 45) continue;
#endif
        std::string at = std::string(type) + " " + std::to_string(level);
        long time = atol(levels.get(std::to_string(level), "time").c_str());
        ASSERT_GT(time, 0) << at;
        for (int think : {2, 3}) {
            if (think == 3 && level > 10) break;
            int wins = 0;
            std::vector<long> shares, used;  // per mille of the time left; seconds a win took
            std::vector<Run> runs = playLevel(type, level, think);
            EXPECT_EQ(readLog(), "") << at << ": diagnostics in gerr.log";
            for (const Run& r : runs) {
                EXPECT_EQ(r.diagnostics, "") << at;
                bool won = r.result == "won";
                wins += won;
                shares.push_back(won ? r.timeLeft * 1000 / (time * 40) : 0);
                if (won) used.push_back(time - r.timeLeft / 40);
            }
            // Eight seeds tell a share only roughly: a level won on 85 % of
            // all seeds loses three or more of eight one time in ten.
            const int want = int(runs.size() * 5 / 8);  // five of eight
            EXPECT_EQ(runs.size(), sampleSeeds().size()) << at;
            EXPECT_GE(wins, want) << at << " at " << think << " s a move: won on " << wins << " of " << runs.size() << " seeds";
            if (think != 2) continue;
            long share = median(shares);
            EXPECT_GE(share, 50) << at << ": the median seed leaves " << share / 10 << " % of the time";
            EXPECT_LE(share, 800) << at << ": the median seed leaves " << share / 10 << " % of the time";
            EXPECT_LE(median(used), 360) << at << ": the median win takes " << median(used) << " s";
        }
    }
}
}  // namespace

// In parts, so that the test runner spreads them over the cores.
TEST(ContentLevels, Arcade1To15AreWonAtAPersonsPace) { checkLevels("arcade", 1, 15); }
TEST(ContentLevels, Arcade16To30AreWonAtAPersonsPace) { checkLevels("arcade", 16, 30); }
TEST(ContentLevels, Arcade31To45AreWonAtAPersonsPace) { checkLevels("arcade", 31, 45); }
TEST(ContentLevels, Puzzle1To15AreWonAtAPersonsPace) { checkLevels("puzzle", 1, 15); }
TEST(ContentLevels, Puzzle16To30AreWonAtAPersonsPace) { checkLevels("puzzle", 16, 30); }
TEST(ContentLevels, Puzzle31To45AreWonAtAPersonsPace) { checkLevels("puzzle", 31, 45); }
