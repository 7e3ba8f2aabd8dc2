// One full game frame on the software device: a 10 x 10 board with bonuses
// and locks, the side panel with hero buttons, 40 running effects and the
// winter weather; the effects and the weather step once per frame.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "limits.h"
#include "tests/game/board_draw_scene.h"

using namespace board_scene;

namespace {

// A board of n x n cells from the rows of the 10 x 10 one, repeated or cut.
std::string squareMap(int n)
{
    const char* rows[] = {"1y112Z1121", "21y1121Z12", "11211y1211", "Z121121y11", "1211Z11211",
                          "11y1211121", "2112y1Z112", "1121121y11", "y112112112", "11Z1121121"};
    std::string map(size_t(n), '1');
    for (int r = 0; r < n; ++r) {
        map += "\r\n";
        for (int c = 0; c < n; ++c)
            map += rows[r % 10][c % 10];
    }
    return map;
}

// The map has eleven lines of ten characters: a first line of plain 1s, then the ten in rows.
// Lines are joined by CR LF with none after the last. The benchmark below only addresses rows 1 to
// 10, so the extra first line must stay.
std::string tenByTenMap()
{
    std::string map = "1111111111";
    const char* rows[] = {"1y112Z1121", "21y1121Z12", "11211y1211", "Z121121y11", "1211Z11211",
                          "11y1211121", "2112y1Z112", "1121121y11", "y112112112", "11Z1121121"};
    for (const char* r : rows)
        map += std::string("\r\n") + r;
    return map;
}

// Keeps ten of each of four effect kinds running.
void keepEffects(QuorGame& game, int frame)
{
    QuorEffects& fx = game.effects;
    QuorLevel& level = *game.level;
    // Starting at count() tops up only what has ended: with 7 texts running, i takes 7, 8 and 9.
    // With ten or more running nothing starts.
    for (int i = fx.scoreTexts.count(); i < 10; ++i)
        fx.scoreTexts.start(int16_t(150 + 30 * i), 300, uint16_t(10 * (frame + i)));
    for (int i = fx.cellBreaks.count(); i < 10; ++i) {
        // Columns stay at 0 to 9 and rows at 1 to 10, the range cellAt is asked for. In frame 3, i
        // = 9 gives column 9, row 1 + 12 % 10 = 3, so the places move on with the frame.
        QuorFieldCell* cell = level.cellAt(uint16_t(i), uint16_t(1 + (frame + i) % 10));
        fx.cellBreaks.start(cell->x, cell->y, uint8_t(i & 1));
    }
    for (int i = fx.lightnings.count(); i < 10; ++i) {
        QuorFieldCell* cell = level.cellAt(uint16_t(i), uint16_t(1 + (frame * 3 + i) % 10));
        fx.lightnings.start(cell->x + 16, cell->y + 16, 2, 2);
    }
    for (int i = fx.explosions.count(); i < 10; ++i) {
        QuorFieldCell* cell = level.cellAt(uint16_t(9 - i), uint16_t(1 + (frame * 7 + i) % 10));
        fx.explosions.start(cell->x + 16, cell->y + 16);
    }
}

void BM_BoardFrame(benchmark::State& state)
{
    // mkdtemp fills in the X characters in place and returns this same array, so pattern must
    // outlive the last use of dir.
    char pattern[] = "/tmp/quor-bench-XXXXXX";
    char* dir = mkdtemp(pattern);
    char old[PATH_MAX];
    if (!dir || !getcwd(old, sizeof old) || chdir(dir) != 0) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        // The profile is global, so it is reset before the scene is built. The inner block ends
        // the scene's life before the folder is left and removed.
        g_profile = QuorProfile{};
        Scene scene(10, tenByTenMap());
        QuorGame& game = *scene.game;
        // Hero buttons for every armour piece.
        for (int p = 0; p < 4; ++p)
            game.profile.modes[0].armour[p] = 1 + p % 3;
        game.heroItems.clear();
        game.buildHeroItems();
        const char bonuses[] = {'2', 'i', 'f', 'q', 'p', 'r', 'h', '0', '0', '0'};
        // Neighbours in a row or column differ by one in (c + r) % 4, so no two alike touch. As 3
        // and 10 share no factor, c * 3 + r meets all ten bonus entries once in each row.
        for (int r = 1; r <= 10; ++r)
            for (int c = 0; c < 10; ++c)
                scene.place({uint8_t(c), uint8_t(r), uint8_t((c + r) % 4), bonuses[(c * 3 + r) % 10]});
        // The level's background over the whole screen.
        writePicture("gfx/back.tga", 800, 600, 0xFF204060, 0xFF102030);
        writeText("bench.ini", "[back]\r\nname=gfx/back.tga\r\n");
        game.background = sprLoadRef("bench.ini", "back");
        game.season = SEASON_WINTER;
        weatherStart(SEASON_WINTER);
        // 300 steps of 25 advance the weather by 7500 before the clock starts, so the timed frames
        // do not begin with a fresh sky.
        for (int i = 0; i < 300; ++i)
            weatherStep(SEASON_WINTER, 25);
        game.scoreText = "12345";
        game.levelName = "7";

        int frame = 0;
        const double start = benchThreadMs();
        for (auto _ : state) {
            keepEffects(game, frame++);
            game.effects.step(25);
            weatherStep(SEASON_WINTER, 25);
            benchmark::DoNotOptimize(scene.frame());
        }
        // frame rose once per iteration and so is the divisor. The time includes restarting and
        // stepping the effects, not just drawing.
        benchAtMost(state, "frame_ms", (benchThreadMs() - start) / frame, kIdleFrameMs);
        state.counters["effects"] = game.effects.scoreTexts.count() + game.effects.cellBreaks.count() +
                                    game.effects.lightnings.count() + game.effects.explosions.count();
    }
    if (chdir(old) != 0)
        state.SkipWithError("chdir back failed");
    // The error_code form keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Board frames over the board sizes: the game's whole frame (board, panel,
// no effects) with every cell filled, drawn whole, 6 x 6 to 16 x 16; the
// cost per cell stays under one bound at every size.
void BM_BoardFrameSizes(benchmark::State& state)
{
    const int n = int(state.range(0));
    char pattern[] = "/tmp/quor-bench-XXXXXX";
    char* dir = mkdtemp(pattern);
    char old[PATH_MAX];
    if (!dir || !getcwd(old, sizeof old) || chdir(dir) != 0) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        g_profile = QuorProfile{};
        Scene scene(n, squareMap(n));
        QuorGame& game = *scene.game;
        const char bonuses[] = {'2', 'i', 'f', 'q', 'p', 'r', 'h', '0', '0', '0'};
        for (int r = 1; r <= n; ++r)
            for (int c = 0; c < n; ++c)
                scene.place({uint8_t(c), uint8_t(r), uint8_t((c + r) % 4), bonuses[(c * 3 + r) % 10]});
        softDeviceSetRedrawAll(grDevice(), true);
        // The first frames take the pictures in (pages made when first
        // drawn): not the cost of a frame.
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(scene.frame());
        int frames = 0;
        const double start = benchThreadMs();
        for (auto _ : state) {
            benchmark::DoNotOptimize(scene.frame());
            ++frames;
        }
        const double frameMs = (benchThreadMs() - start) / frames;
        softDeviceSetRedrawAll(grDevice(), false);
        state.counters["cells"] = double(n * n);
        state.counters["frame_ms"] = frameMs;
        benchAtMost(state, "per_cell_us", frameMs * 1000.0 / (n * n), kBoardCellUs);
        (void)game;
    }
    if (chdir(old) != 0)
        state.SkipWithError("chdir back failed");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_BoardFrameSizes)->DenseRange(6, 16, 2)->Unit(benchmark::kMillisecond);
