// Resuming a level: reading its journal and replaying it silently to where
// it was left. A level of the shipped content (arcade 6, every bonus and
// armour piece owned) is played by the reference player for six minutes of
// game time, thinking two seconds before each move and setting off its
// powers, and journaled as the game screen journals it; each iteration
// reads the journal and replays it. Held to 300 ms for six minutes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/frame.h"
#include "app/shell.h"
#include "content/profile.h"
#include "game/bot.h"
#include "game/journal.h"
#include "limits.h"

namespace {

constexpr uint32_t kSixMinutes = 6 * 60 * 40;  // update steps
constexpr double kReplayMs = 300.0;

struct Recorded {
    std::string dir, old, journal;
    uint32_t steps = 0;
    uint32_t moves = 0;
    bool ok = false;
};

Recorded record()
{
    Recorded r;
    char pattern[] = "/tmp/quor-bench-XXXXXX";
    char cwd[PATH_MAX];
    if (!mkdtemp(pattern) || !getcwd(cwd, sizeof cwd) || chdir(QUOR_BINARY_DIR) != 0)
        return r;
    r.dir = pattern;
    r.old = cwd;
    const std::string profiles = r.dir + "/profiles.ini";
    std::ofstream(profiles, std::ios::binary)
        << "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=0\r\nCOMMON_SCREENMODE=0\r\n"
           "ARCADE_IB0=1\r\nARCADE_IB1=1\r\nARCADE_IB2=1\r\nARCADE_IB3=1\r\nARCADE_LEVEL=6\r\nARCADE_MONEY=0\r\n"
           "ARCADE_X2=3\r\nARCADE_BLACKHOLE=3\r\nARCADE_QUAKE=3\r\nARCADE_ICE=3\r\nARCADE_FLASH=3\r\n"
           "ARCADE_POWER=3\r\nARCADE_RANDOM=3\r\nmain_name=Ann\r\n";
    profileSetFile(profiles.c_str());
    shellHeadlessBegin();
    // The loading screen loads the content.
    for (int i = 0; i < 300; ++i)
        shellHeadlessFrame(GAME_STEP_MS);
    r.journal = r.dir + "/level.journal";
    uint32_t seed = 6;
    QuorCursor cursor;
    {
        QuorGame game(ARCADE, g_profile.mode().level, &seed);
        game.cursor = &cursor;
        QuorBot bot(game, cursor, true);
        bot.setThinkSteps(80);
        QuorJournalRecorder recorder;
        if (!recorder.start(game, r.journal.c_str(), gameJournalHeader(game, "Ann", 6, false)))
            return r;
        for (; r.steps < kSixMinutes && game.result == 0; ++r.steps) {
            bot.act(r.steps);
            recorder.beforeStep();
            game.update(GAME_STEP_MS);
            recorder.afterStep();
        }
        r.moves = bot.moves();
        recorder.close();
    }
    r.ok = true;
    return r;
}

void BM_ResumeSixMinuteLevel(benchmark::State& state)
{
    Recorded r = record();
    if (!r.ok) {
        state.SkipWithError("the level could not be played and journaled");
        return;
    }
    double total = 0;
    int runs = 0;
    std::string why;
    for (auto _ : state) {
        double start = benchThreadMs();
        LevelJournal journal;
        QuorCursor cursor;
        std::unique_ptr<QuorGame> game;
        if (levelJournalLoad(r.journal.c_str(), &journal, &why) == 1)
            game.reset(gameReplay(journal, &cursor, &why));
        if (!game) {
            state.SkipWithError(("the journal was refused: " + why).c_str());
            break;
        }
        benchmark::DoNotOptimize(game->levelScore);
        game.reset();
        total += benchThreadMs() - start;
        ++runs;
    }
    state.counters["steps"] = r.steps;
    state.counters["moves"] = r.moves;
    // A level that ended sooner is counted at its pace for six minutes.
    if (runs > 0 && r.steps > 0)
        benchAtMost(state, "replay_ms_6min", total / runs * kSixMinutes / r.steps, kReplayMs);
    shellHeadlessEnd();
    profileSetFile("profiles.ini");
    if (chdir(r.old.c_str()) != 0)
        std::perror("chdir");
    std::error_code ec;
    std::filesystem::remove_all(r.dir, ec);
}

}  // namespace

BENCHMARK(BM_ResumeSixMinuteLevel)->Unit(benchmark::kMillisecond)->Iterations(5);
