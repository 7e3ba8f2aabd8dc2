// The shipped content on the software device: the real main menu and a real
// winter board (level 20 with every bonus bought, the panel, effects and
// snow), reached as a player reaches them. Argument 0: the game runs, one
// update and its frame per iteration (the device draws what changed), held
// to the idle budget; 1: the game stands and every frame is drawn whole.
// Also the quads and draw calls a frame takes (the batching every device shares).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/frame.h"
#include "app/shell.h"
#include "content/profile.h"
#include "graphics/gr.h"
#include "graphics/sprite.h"
#include "limits.h"
#include "platform/soft_device.h"
#include "screens/root.h"
#include "screens/window.h"
#include "ui/wnd.h"

namespace {

// Runs the game headless in the build folder (it holds the data/ tree) with a profile of its own.
class RealGame {
public:
    explicit RealGame(int arcadeLevel)
    {
        char pattern[] = "/tmp/quor-bench-XXXXXX";
        if (const char* dir = mkdtemp(pattern))
            m_dir = dir;
        char cwd[PATH_MAX];
        if (m_dir.empty() || !getcwd(cwd, sizeof cwd) || chdir(QUOR_BINARY_DIR) != 0)
            return;
        m_old = cwd;
        const std::string profiles = m_dir + "/profiles.ini";
        std::ofstream(profiles, std::ios::binary)
            << "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=0\r\n"
               "COMMON_SCREENMODE=0\r\nARCADE_LEVEL="
            << arcadeLevel
            << "\r\nPUZZLE_LEVEL=1\r\nARCADE_MONEY=0\r\nPUZZLE_MONEY=0\r\nARCADE_X2=3\r\n"
               "ARCADE_BLACKHOLE=3\r\nARCADE_QUAKE=3\r\nARCADE_ICE=3\r\nARCADE_FLASH=3\r\n"
               "ARCADE_POWER=3\r\nARCADE_RANDOM=3\r\nmain_name=Ann\r\n";
        profileSetFile(profiles.c_str());
        shellHeadlessBegin();
        m_running = true;
    }
    ~RealGame()
    {
        if (m_running)
            shellHeadlessEnd();
        profileSetFile("profiles.ini");
        if (!m_old.empty() && chdir(m_old.c_str()) != 0)
            std::perror("chdir");
        std::error_code ec;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }
    bool running() const { return m_running; }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            shellHeadlessFrame(GAME_STEP_MS);
    }
    // Opens a registered screen the way a menu opens it.
    void open(const char* name)
    {
        resetScreens(nullptr);
        UIWnd* screen = screenCreate(name);
        if (screen && !dynamic_cast<UIMenu*>(screen))
            screen = new UIRootMenu(screen);
        resetScreens(screen);
    }

private:
    std::string m_dir, m_old;
    bool m_running = false;
};

// Runs the game (argument 0) or draws the standing screens whole (1), one
// frame per iteration.
void drawFrames(benchmark::State& state, RealGame& game, double idleMs = kIdleFrameMs)
{
    const bool whole = state.range(0) != 0;
    softDeviceSetRedrawAll(grDevice(), whole);
    GrDeviceStats& stats = grDevice()->stats();
    const GrDeviceStats before = stats;
    int frames = 0;
    const double start = benchThreadMs();
    for (auto _ : state) {
        if (whole) {
            grClearFrame();
            gameRoot()->draw();
            grFlip();
        } else {
            game.steps(1);
        }
        ++frames;
    }
    const double frameMs = (benchThreadMs() - start) / frames;
    softDeviceSetRedrawAll(grDevice(), false);
    const double calls = double(stats.drawCalls - before.drawCalls) / frames;
    const double quads = double(stats.drawPrimitives - before.drawPrimitives) / frames;
    state.counters["quads"] = quads;
    state.counters["draw_calls"] = calls;
    benchAtLeast(state, "quads_per_call", calls > 0 ? quads / calls : 0, kQuadsPerCall);
    benchAtMost(state, "frame_ms", frameMs, whole ? kWholeFrameMs : idleMs);
}

void BM_RealMainMenu(benchmark::State& state)
{
    RealGame game(1);
    if (!game.running()) {
        state.SkipWithError("no game folder");
        return;
    }
    game.steps(200);  // the loading screen, then the menu
    drawFrames(state, game, kIdleMenuFrameMs);
}
BENCHMARK(BM_RealMainMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RealWinterBoard(benchmark::State& state)
{
    RealGame game(20);
    if (!game.running()) {
        state.SkipWithError("no game folder");
        return;
    }
    game.steps(200);
    game.open("game");
    game.steps(400);  // the board revealed, the first storm and effects running
    drawFrames(state, game);
}
BENCHMARK(BM_RealWinterBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The texel memory the software device holds for the pictures (the memory
// pages of its atlases written and not given back) on the main menu, the
// map and a board, each screen standing a while after the one before:
// only the pictures in view hold texels, and a screen takes the room of
// the one before it.
void BM_RealScreensTexelMemory(benchmark::State& state)
{
    double menu = 0, map = 0, board = 0;
    for (auto _ : state) {
        RealGame game(1);
        if (!game.running()) {
            state.SkipWithError("no game folder");
            return;
        }
        auto held = [] { return double(sprAtlasResidentBytes()) / (1024.0 * 1024.0); };
        game.steps(200);  // the loading screen, then the menu
        menu = held();
        game.open("map");
        game.steps(200);
        map = held();
        game.open("game");
        game.steps(400);
        board = held();
    }
    benchAtMost(state, "menu_MiB", menu, kMenuTexelMiB);
    benchAtMost(state, "map_MiB", map, kMapTexelMiB);
    benchAtMost(state, "board_MiB", board, kBoardTexelMiB);
}
BENCHMARK(BM_RealScreensTexelMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
