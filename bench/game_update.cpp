// QuorGame::update on a full square board of 6 x 6 to 16 x 16 cells during
// cascades: the reference player swaps whenever the board is quiet, so lines
// keep falling. The cost of a step should grow with the cells, no worse.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "limits.h"
#include <string>

#include "content/settings.h"
#include "foundation/ini.h"
#include "game/bot.h"
#include "platform/clock.h"

namespace {

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A working folder with one n x n level of four kinds; cells of 32 pixels,
// so that the largest board still fits the screen below the panel's top.
struct Fixture {
    explicit Fixture(int n)
    {
        char tmpl[] = "/tmp/quor_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::filesystem::create_directories("data/scripts/game");
        std::string map;
        for (int r = 0; r < n + 1; ++r)
            map += (r ? "\r\n" : "") + std::string(size_t(n), '1');
        writeFile("data/map.txt", map);
        writeFile("data/scripts/game/elements.ini", "[red]\n[green]\n[blue]\n[yellow]\n");
        writeFile("data/scripts/game/arcade.ini", "[1]\nmap=data/map.txt\ne1=red\ne2=green\ne3=blue\ne4=yellow\ntime=3000\n");
        iniCloseAll();
        timerUseVirtual(true);
        auto& f = g_settings.field;
        f.y = 80;
        f.cell_xs = f.cell_ys = 32;
        f.num_screen_rows = uint8_t(n);
        f.num_scroll_rows = 2;
        f.scroll_speed = 10;
        f.element_move_speed = 10;
        f.element_swap_speed = 10;
        g_settings.game.score = 10;
        g_settings.obstacles.freezeTime = 5;
    }
    ~Fixture()
    {
        iniCloseAll();
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    std::filesystem::path old;
};

void BM_GameUpdateCascading(benchmark::State& state)
{
    const int n = int(state.range(0));
    Fixture fixture(n);
    uint32_t seed = 1;
    QuorCursor cursor;
    std::unique_ptr<QuorGame> game;
    std::unique_ptr<QuorBot> bot;
    auto fresh = [&]() {
        bot.reset();
        game.reset();
        game = std::make_unique<QuorGame>(0, 1, &seed);
        game->cursor = &cursor;
        bot = std::make_unique<QuorBot>(*game, cursor, false);
        // Past the fade-in and the reveal: the board fills and cascades.
        for (int i = 0; i < 400; ++i)
            game->update(25);
    };
    fresh();
    uint32_t step = 0;
    uint64_t destroyed = 0;
    const double start = benchThreadMs();
    double paused = 0;
    for (auto _ : state) {
        bot->act(step++);
        game->update(25);
        if (game->result != 0) {
            state.PauseTiming();
            const double pause = benchThreadMs();
            destroyed += game->destroyedCount;
            fresh();
            paused += benchThreadMs() - pause;
            state.ResumeTiming();
        }
    }
    destroyed += game->destroyedCount;
    state.counters["destroyed_per_step"] = double(destroyed) / double(state.iterations());
    state.counters["cells"] = double(n * n);
    // Time per cell and step: flat (or falling) from 6 x 6 to 16 x 16.
    state.counters["per_cell"] = benchmark::Counter(double(state.iterations()) * n * n,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The same bound for every size: the cost grows with the cells, no worse.
    // 1 us a cell keeps a 16 x 16 step near 1 % of an update's 25 ms.
    const double perCellUs = (benchThreadMs() - start - paused) * 1000.0 / (double(state.iterations()) * n * n);
    benchAtMost(state, "per_cell_us", perCellUs, 1.0);
}
BENCHMARK(BM_GameUpdateCascading)->DenseRange(6, 16, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
