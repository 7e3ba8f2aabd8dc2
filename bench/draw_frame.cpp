// A frame typical of the game on the software device: a full-screen
// background, a 10 x 10 board in three layers of 50 x 50 sprites from a few
// pages, interface text and 40 small additive effect quads. Reports the
// time per frame and the draw calls the batching sends per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "limits.h"
#include <vector>

#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/sprite.h"
#include "platform/clock.h"
#include "platform/soft_device.h"
#include "platform/window.h"

namespace {

// An uncompressed TGA of w x h from a pixel function (0xAARRGGBB).
template <typename F>
void writeTga(const std::string& path, int w, int h, int bpp, F pixel)
{
    // The header is 18 zeroed bytes of which only the needed fields are set; type 2 is
    // uncompressed true colour, without an image ID or palette.
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    // Sizes are 16-bit little-endian: a width of 800 (0x320) becomes 0x20, 0x03.
    out[12] = uint8_t(w), out[13] = uint8_t(w >> 8);
    out[14] = uint8_t(h), out[15] = uint8_t(h >> 8);
    out[16] = uint8_t(bpp);
    // Bit 5 puts the origin at the top left, so the rows can follow from y = 0 downwards; without
    // it the picture would be upside down.
    out[17] = 0x20;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixel(x, y);
            // The low byte goes first because TGA stores blue, green, red; alpha follows only at
            // 32 bits and is dropped at 24.
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
            if (bpp == 32)
                out.push_back(uint8_t(c >> 24));
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

struct Scene {
    CSprite* background = nullptr;
    std::vector<CSprite*> cells, elements, overlays;
    CSprite* spark = nullptr;
    SpriteRef font;
};

// Round pictures with soft alpha edges, several per page.
uint32_t disc(int x, int y, int size, uint32_t rgb)
{
    // The half-pixel shift measures from pixel centres, so the disc is symmetric: at size 50, dx
    // runs from -24.5 to 24.5.
    const float dx = x - size * 0.5f + 0.5f, dy = y - size * 0.5f + 0.5f;
    const float d = std::sqrt(dx * dx + dy * dy) / (size * 0.5f);
    // Opaque up to 0.8 of the radius, then a linear fall to clear at the rim: d = 0.9 gives about
    // half alpha.
    const int a = d >= 1.0f ? 0 : d < 0.8f ? 255 : int((1.0f - d) * 5.0f * 255.0f);
    // The top byte of rgb must be zero, or it would mix into the alpha. The brightest element in
    // makeScene, i = 11, gives 0xD60BF0 and still fits.
    return uint32_t(a) << 24 | rgb;
}

// Writes each picture into the working directory before asking for it by name, so the caller must
// already be in its temporary folder and have called grInit.
Scene makeScene()
{
    Scene s;
    writeTga("bg.tga", 800, 600, 24, [](int x, int y) { return 0xFF000000u | uint32_t(x * 255 / 800) << 16 | uint32_t(y * 255 / 600) << 8 | 0x40; });
    s.background = sprGet("bg.tga");
    for (int i = 0; i < 3; ++i) {
        const std::string name = "cell" + std::to_string(i) + ".tga";
        writeTga(name, 50, 50, 24, [i](int x, int y) { return 0xFF202020u + uint32_t(((x / 10 + y / 10) & 1) * 0x101010 * (i + 1)); });
        s.cells.push_back(sprGet(name.c_str()));
    }
    for (int i = 0; i < 12; ++i) {
        const std::string name = "element" + std::to_string(i) + ".tga";
        writeTga(name, 50, 50, 32, [i](int x, int y) { return disc(x, y, 50, 0x3050F0u + uint32_t(i) * 0x0F1100); });
        s.elements.push_back(sprGet(name.c_str()));
    }
    for (int i = 0; i < 4; ++i) {
        const std::string name = "overlay" + std::to_string(i) + ".tga";
        // An opaque white frame four pixels wide (0 to 3 and 46 to 49) around a faint white
        // inside, so blending covers the whole cell.
        writeTga(name, 50, 50, 32, [](int x, int y) { return ((x < 4 || y < 4 || x > 45 || y > 45) ? 0xFF000000u : 0x20000000u) | 0xFFFFFF; });
        s.overlays.push_back(sprGet(name.c_str()));
    }
    writeTga("spark.tga", 16, 16, 32, [](int x, int y) { return disc(x, y, 16, 0xFFE080); });
    s.spark = sprGet("spark.tga");
    // A font of 96 glyphs 8 x 16 in one row.
    writeTga("font.tga", 256, 48, 32, [](int x, int y) { return ((x % 8) < 6 && (y % 16) > 2 && (y % 16) < 14) ? 0xFFFFFFFFu : 0x00FFFFFFu; });
    // The glyph picture holds three rows of 32. The 96 here equals the number of groups the loop
    // appends, codes 33 to 128; change them together.
    std::string fh = "0 16 96";
    for (int c = 33; c < 129; ++c) {
        const int i = c - 33;
        char group[48];
        // Code 65 has i = 32 and so starts the second row, at 0, 16.
        std::snprintf(group, sizeof group, " %d %d %d 0 7 1", c, (i % 32) * 8, (i / 32) * 16);
        fh += group;
    }
    FILE* f = std::fopen("font.fh", "wb");
    if (f) {
        std::fputs(fh.c_str(), f);
        std::fclose(f);
    }
    s.font = SpriteRef{fontGet("font.tga"), 't'};
    return s;
}

// One frame: background, board layers, text, effects.
void drawFrame(const Scene& s, int frame)
{
    // Later draws cover earlier ones, so the order is fixed from background to effects. Besides
    // the text, a frame asks for 341 sprites: 1 + 3 x 100 + 40.
    grClearFrame();
    grBlit(0, 0, s.background);
    // The board spans x 150 to 649 and y 50 to 549, which leaves the text below outside it.
    const int x0 = 150, y0 = 50;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            grBlit(x0 + c * 50, y0 + r * 50, s.cells[(r + c) % 3 == 0 ? 1 : 0]);
    // The frame number shifts the index, so every cell shows another element in each frame and the
    // board never stands still.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            grBlit(x0 + c * 50, y0 + r * 50, s.elements[(r * 7 + c * 3 + frame) % 12]);
    for (int i = 0; i < 100; ++i)
        grBlit(x0 + (i % 10) * 50, y0 + (i / 10) * 50, s.overlays[i % 4]);
    drawText(20, 20, "SCORE 123450  LEVEL 12", s.font, 0xFFFFFF00, 1, 1, 1, -1, -1);
    drawText(20, 560, "MONEY 9870", s.font, 0xFFFFFFFF, 1, 1, 1, -1, -1);
    drawText(700, 300, "x3", s.font, 0xFFFF8040, 2, 2, 1, 0, 0);
    SpriteRef spark{s.spark, 'a'};
    // The sparks keep their places over the board and only turn: the angles start 9 apart, and
    // each grows by 1 a frame.
    for (int i = 0; i < 40; ++i) {
        const float a = float(i * 9 + frame);
        grDrawSprite(300 + (i * 37) % 300, 200 + (i * 53) % 250, spark, 24, 24, 0, 0, 16, 16, a, 0,
                     0xFFFFFFFF, 0xFFFFFFFF, 0xC0FFFFFF, 0xC0FFFFFF);
    }
    grEndScene();
}

// A twig: a soft-edged stroke across a clear picture with blossoms on it,
// mostly clear texels as the menu's swaying twigs are.
uint32_t twig(int x, int y, int w, int h)
{
    // The stroke's centre moves from 20 % of the width at the top to 80 % at the bottom; d is the
    // horizontal distance from it.
    const float t = float(y) / float(h), cx = w * (0.2f + 0.6f * t);
    const float d = std::fabs(float(x) - cx);
    if (d < 4.0f)
        return 0xFF503020u;
    if (d < 6.0f)
        return uint32_t((6.0f - d) * 127.0f) << 24 | 0x503020u;
    // Blossoms sit in 32-pixel tiles, on every third diagonal of tiles. The mask clears only the
    // alpha elsewhere, so clear texels keep their colour.
    return disc(x % 32, y % 32, 32, 0xF0B0C0) & (((x / 32 + y / 32) % 3 == 0) ? 0xFFFFFFFFu : 0x00FFFFFFu);
}

}  // namespace

// The rotated-sprite path: eleven twigs of 128 x 192 turned a little more
// every frame (as the main menu's twigs sway), over the background, drawn
// whole each frame so that every turned pixel is rasterised.
static void BM_RotatedQuads(benchmark::State& state)
{
    char pattern[] = "/tmp/quor-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    char cwd[PATH_MAX];
    // The old directory is read before chdir, since the way back depends on it. mkdtemp fills in
    // pattern itself, so dir stays valid as long as that array.
    if (!dir || !getcwd(cwd, sizeof cwd) || chdir(dir) != 0) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // These switches come before grInit, which sets up the device under them.
    windowSetHeadless(true);
    timerUseVirtual(true);
    grForceSoftware(true);
    grInit(800, 600, 32, false);
    softDeviceSetRedrawAll(grDevice(), true);
    writeTga("bg.tga", 800, 600, 24, [](int x, int y) { return 0xFF000000u | uint32_t(x * 255 / 800) << 16 | uint32_t(y * 255 / 600) << 8 | 0x40; });
    CSprite* background = sprGet("bg.tga");
    std::vector<SpriteRef> twigs;
    for (int i = 0; i < 11; ++i) {
        const std::string name = "twig" + std::to_string(i) + ".tga";
        writeTga(name, 128, 192, 32, [](int x, int y) { return twig(x, y, 128, 192); });
        twigs.push_back(SpriteRef{sprGet(name.c_str()), 't'});
    }
    int frames = 0;
    const double start = benchThreadMs();
    for (auto _ : state) {
        grClearFrame();
        grBlit(0, 0, background);
        for (int i = 0; i < 11; ++i) {
            // The angle swings between -3.5 and 4.5, and i offsets the phase so that the twigs do
            // not move in step.
            const float angle = 0.5f + 4.0f * std::sin(float(frames) * 0.01f + float(i));
            grDrawSprite(250 + (i % 4) * 100, 40 + (i / 4) * 170, twigs[size_t(i)], 0, 0, 0, 0, 0, 0, angle, 0);
        }
        grEndScene();
        benchmark::DoNotOptimize(softDevicePixels(grDevice()));
        ++frames;
    }
    // 11 x 128 x 192 turned pixels a frame, 0.27 megapixels.
    const double frameMs = (benchThreadMs() - start) / frames;
    state.counters["turned_mpixels"] = 11.0 * 128 * 192 / 1e6;
    benchAtMost(state, "frame_ms", frameMs, kRotatedFrameMs);
    // Needs the device, so it comes before grDone, as does the release of the sprites.
    softDeviceSetRedrawAll(grDevice(), false);
    for (SpriteRef& t : twigs)
        sprRelease(t.sprite);
    sprRelease(background);
    grDone();
    grForceSoftware(false);
    if (chdir(cwd) != 0)
        std::perror("chdir");
    // The folder is left before it is removed; its path is absolute, so it still resolves. With ec
    // a failed removal does not throw.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_RotatedQuads)->Unit(benchmark::kMillisecond);

static void BM_DrawFrame(benchmark::State& state)
{
    char pattern[] = "/tmp/quor-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    char cwd[PATH_MAX];
    if (!dir || !getcwd(cwd, sizeof cwd) || chdir(dir) != 0) {
        state.SkipWithError("no temporary folder");
        return;
    }
    windowSetHeadless(true);
    timerUseVirtual(true);
    grForceSoftware(true);
    grInit(800, 600, 32, false);
    Scene scene = makeScene();
    int frame = 0;
    // One frame is drawn untimed, since pages are made when first drawn; frame counts it, frames
    // does not.
    drawFrame(scene, frame++);
    GrDeviceStats& stats = grDevice()->stats();
    // A copy, because stats refers to the device's running counters; the differences below then
    // cover the timed frames alone.
    const GrDeviceStats before = stats;
    int frames = 0;
    const double start = benchThreadMs();
    for (auto _ : state) {
        drawFrame(scene, frame++);
        ++frames;
    }
    const double frameMs = (benchThreadMs() - start) / frames;
    const double calls = double(stats.drawCalls - before.drawCalls) / frames;
    const double quads = double(stats.drawPrimitives - before.drawPrimitives) / frames;
    state.counters["draw_calls"] = calls;
    state.counters["quads"] = quads;
    // With no draw calls the ratio is reported as 0 instead of dividing by zero.
    benchAtLeast(state, "quads_per_call", calls > 0 ? quads / calls : 0, kQuadsPerCall);
    benchAtMost(state, "frame_ms", frameMs, kIdleFrameMs);
    grDone();
    grForceSoftware(false);
    if (chdir(cwd) != 0)
        std::perror("chdir");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);
