// The pictures of the loading step (every sprite of the registry and the
// three fonts, from the shipped content) at 1x and with the 2x twins: on the
// software device, and on OpenGL in an 800 x 600 window when a display is
// there. Each iteration loads them into empty pages; releasing them is not
// timed. Reports the pages and the atlas textures they took.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/registry.h"
#include "graphics/gr.h"
#include "graphics/sprite.h"
#include "limits.h"
#include "platform/window.h"

namespace {

// The device (and for OpenGL its window) in the build folder (it holds the data/ tree).
class Loader {
public:
    Loader(int scale, bool gl)
    {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd) || chdir(QUOR_BINARY_DIR) != 0)
            return;
        m_old = cwd;
        if (access("data/2x/fonts/button.tgaz", F_OK) != 0 && access("data/2x/fonts/button.tga", F_OK) != 0)
            return;
        grSetScaleChoice(scale == 2 ? GrScaleChoice::two : GrScaleChoice::one);
        if (gl) {
            if (!std::getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                return;
            m_sdl = true;
            m_window = SDL_CreateWindow("bench", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (!m_window)
                return;
            grSetDeviceChoice(GrDeviceChoice::gl);
        }
        grInit(800, 600, 32, false, m_window);
        m_ready = grDevice() != nullptr && (!gl || std::string(grDevice()->name()) == "opengl");
    }
    ~Loader()
    {
        registryRelease();
        grDone();
        grSetScaleChoice(GrScaleChoice::automatic);
        grSetDeviceChoice(GrDeviceChoice::automatic);
        if (m_window)
            SDL_DestroyWindow(m_window);
        if (m_sdl)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!m_old.empty() && chdir(m_old.c_str()) != 0)
            std::perror("chdir");
    }
    bool ready() const { return m_ready; }

private:
    std::string m_old;
    SDL_Window* m_window = nullptr;
    bool m_sdl = false, m_ready = false;
};

void loadPictures(benchmark::State& state, bool gl)
{
    const int scale = int(state.range(0));
    Loader loader(scale, gl);
    if (!loader.ready()) {
        state.SkipWithError(gl ? "no OpenGL window or no content" : "no content");
        return;
    }
    int atlases = 0, pages = 0;
    double texelsPerPage = 0;
    double spent = 0;
    for (auto _ : state) {
        const double start = benchThreadMs();
        registryLoadSprites();
        registryLoadFonts();
        spent += benchThreadMs() - start;
        state.PauseTiming();
        atlases = sprAtlasCount();
        pages = sprPageTable().count();
        int live = 0;
        for (int32_t i = 0; i < sprPageTable().count(); ++i)
            live += sprPageTable().at(i) != nullptr;
        texelsPerPage = live ? double(sprAtlasResidentBytes()) / 1024.0 / live : 0.0;
        registryRelease();
        state.ResumeTiming();
    }
    state.counters["scale"] = scale;
    state.counters["atlases"] = atlases;
    state.counters["pages"] = pages;
    // The pictures of the loading step: 400 ms at 1x, which they took before
    // loading was made cheaper (331 ms software, 405 ms OpenGL); the 2x
    // pictures at most 1.5 times that.
    benchAtMost(state, "load_ms", spent / double(state.iterations()), scale == 2 ? 600.0 : 400.0);
    // OpenGL holds a page's texels for each page and nothing for the slots of
    // an atlas that hold none (38 % of the 2x atlases' slots were empty and
    // held: 1.6 MiB a page); the software device the memory pages of its
    // pages, borders included (812 KiB a page at 1x when it held the rows of
    // eight slots side by side).
    benchAtMost(state, "texel_KiB_per_page", texelsPerPage, (gl ? 256.0 : 264.0) * scale * scale);
}

void BM_LoadPicturesSoftware(benchmark::State& state) { loadPictures(state, false); }
BENCHMARK(BM_LoadPicturesSoftware)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LoadPicturesOpenGl(benchmark::State& state) { loadPictures(state, true); }
BENCHMARK(BM_LoadPicturesOpenGl)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
