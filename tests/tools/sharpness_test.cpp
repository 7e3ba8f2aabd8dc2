// Full screen at 1920 x 1080 on OpenGL under a virtual display with a window
// manager: the main menu drawn at the output's size from the 2x pictures has
// edges (rims, letter stems) about as narrow as the 1x pictures drawn 1:1 in
// an 800 x 600 window, and far narrower than the 1x pictures scaled up.
// Writes the two crops side by side when QUOR_GALLERY names a PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "common/virtual_display.h"
#include "platform/png_write.h"

namespace {

const std::string kRunner = std::string(QUOR_BINARY_DIR) + "/tools/quor-run/quor-run";

double luminance(uint32_t c)
{
    return (((c >> 16) & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + (c & 0xFF) * 114) / 1000.0;
}

// The strong transitions along the rows of a rectangle: each monotonic run
// of at least 96 luminance levels, normalised from 0 to 1. Every run counts;
// none is picked.
std::vector<std::vector<double>> edgeRuns(const Picture& p, int x0, int y0, int x1, int y1)
{
    std::vector<std::vector<double>> runs;
    for (int y = y0; y < y1; ++y) {
        std::vector<double> l;
        for (int x = x0; x < x1; ++x)
            l.push_back(luminance(p.argb[size_t(y) * p.w + x]));
        size_t x = 0;
        while (x + 1 < l.size()) {
            const int sign = l[x + 1] > l[x] ? 1 : l[x + 1] < l[x] ? -1 : 0;
            if (!sign) {
                ++x;
                continue;
            }
            const size_t a = x;
            while (x + 1 < l.size() && (l[x + 1] - l[x]) * sign > 0)
                ++x;
            const size_t b = x;
            if (std::abs(l[b] - l[a]) < 96)
                continue;
            std::vector<double> run;
            for (size_t i = a; i <= b; ++i)
                run.push_back((l[i] - l[a]) / (l[b] - l[a]));
            runs.push_back(run);
        }
    }
    return runs;
}

// From the 10% to the 90% crossing, the crossings placed by linear
// interpolation between pixel centres. It reads the sharpest antialiased
// edge, one pixel at half coverage between the two sides, as 1.6 pixels.
double crossingWidth(const std::vector<double>& run)
{
    auto cross = [&](double t) {
        for (size_t i = 0; i + 1 < run.size(); ++i)
            if ((run[i] - t) * (run[i + 1] - t) <= 0)
                return double(i) + (t - run[i]) / (run[i + 1] - run[i]);
        return 0.0;
    };
    return cross(0.9) - cross(0.1);
}

// The 10% to 90% width of the blurred edge with the same spread: 2.563
// standard deviations of the run's steps. An edge antialiased to one pixel
// reads 0 to 1.28 (1.0 on average over where it falls), a step spread by a
// box three pixels wide 2.09.
double spreadWidth(const std::vector<double>& run)
{
    double mean = 0, var = 0;
    for (size_t i = 0; i + 1 < run.size(); ++i)
        mean += (run[i + 1] - run[i]) * (double(i) + 0.5);
    for (size_t i = 0; i + 1 < run.size(); ++i)
        var += (run[i + 1] - run[i]) * (double(i) + 0.5 - mean) * (double(i) + 0.5 - mean);
    return 2.563 * std::sqrt(std::max(var, 0.0));
}

std::vector<double> widths(const std::vector<std::vector<double>>& runs, double (*measure)(const std::vector<double>&))
{
    std::vector<double> w;
    for (const auto& r : runs)
        w.push_back(measure(r));
    std::sort(w.begin(), w.end());
    return w;
}

double quantile(const std::vector<double>& v, double q)
{
    return v.empty() ? 99.0 : v[size_t(double(v.size() - 1) * q)];
}

}  // namespace

TEST(Sharpness, FullScreenAt1080pDrawsTwoXPicturesAtTheOutputSize)
{
#if defined(__SANITIZE_ADDRESS__)
    // Minutes of software-rasterised frames at 1440 x 1080; the plain build runs it.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    if (!onPath("Xvfb") || !onPath("twm"))
        GTEST_SKIP() << "no Xvfb or twm";
    if (access(QUOR_BINARY_DIR "/data/2x/fonts/button.tgaz", F_OK) != 0)
        GTEST_SKIP() << "content not generated";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(symlink(QUOR_BINARY_DIR "/data", "data"), 0);
    VirtualDisplay display("1920x1080x24", "twm");
    ASSERT_FALSE(display.name().empty());
    // Full screen with the 2x pictures, full screen with the 1x pictures
    // scaled, and the 1x pictures 1:1 in an 800 x 600 window.
    struct Run {
        const char* scale;
        int fullScreen, w, h;
    } runs[3] = {{"auto", 1, 1440, 1080}, {"1", 1, 1440, 1080}, {"1", 0, 800, 600}};
    Picture shots[3];
    for (int i = 0; i < 3; ++i) {
        const Run& r = runs[i];
        const std::string mode = std::to_string(r.fullScreen);
        writeFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=0\r\n"
                                  "COMMON_SCREENMODE=" + mode + "\r\nARCADE_LEVEL=1\r\nPUZZLE_LEVEL=1\r\n"
                                  "ARCADE_MONEY=0\r\nPUZZLE_MONEY=0\r\nmain_name=Ann\r\n");
        writeFile("scenario.txt", "steps 200\nexpect UIMainMenu\nshot out.png output\nshot screen.png\n");
        // The GL path itself, even where OpenGL is a software rasteriser.
        writeFile("game.ini", "[main]\r\nFullScreen=" + mode + "\r\n[video]\r\nDevice=gl\r\nScale=" + r.scale + "\r\n");
        std::string cmd = "env DISPLAY=" + display.name() + " ASAN_OPTIONS=detect_leaks=0 timeout 600 '" + kRunner +
                          "' --window --data . scenario.txt >out.txt 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << i;
        shots[i] = readPng("out.png");
        ASSERT_EQ(shots[i].w, r.w) << i;
        ASSERT_EQ(shots[i].h, r.h) << i;
        // The 800 x 600 screenshot stays 800 x 600.
        Picture screen = readPng("screen.png");
        EXPECT_EQ(screen.w, 800);
        EXPECT_EQ(screen.h, 600);
    }
    // Every strong transition along every row of the whole picture.
    const auto twoXRuns = edgeRuns(shots[0], 0, 0, 1440, 1080);
    const auto oneXRuns = edgeRuns(shots[1], 0, 0, 1440, 1080);
    const auto windowRuns = edgeRuns(shots[2], 0, 0, 800, 600);
    ASSERT_GT(twoXRuns.size(), 5000u);
    ASSERT_GT(oneXRuns.size(), 5000u);
    ASSERT_GT(windowRuns.size(), 2000u);
    const struct {
        const char* name;
        double (*measure)(const std::vector<double>&);
    } measures[] = {{"spread", spreadWidth}, {"10-90 crossings", crossingWidth}};
    double median[2][3];
    for (int m = 0; m < 2; ++m) {
        const std::vector<double> w[3] = {widths(twoXRuns, measures[m].measure), widths(oneXRuns, measures[m].measure),
                                          widths(windowRuns, measures[m].measure)};
        for (int i = 0; i < 3; ++i)
            median[m][i] = quantile(w[i], 0.5);
        std::printf("edge widths by %s (output pixels), median and quartiles: 2x full screen %.2f %.2f %.2f, "
                    "1x scaled %.2f %.2f %.2f, 1x in an 800 x 600 window %.2f %.2f %.2f\n",
                    measures[m].name, median[m][0], quantile(w[0], 0.25), quantile(w[0], 0.75), median[m][1],
                    quantile(w[1], 0.25), quantile(w[1], 0.75), median[m][2], quantile(w[2], 0.25),
                    quantile(w[2], 0.75));
    }
    // Edges of the 2x picture full screen are at most 1.5 output pixels
    // wide, where the 1x picture scaled up blurs them over 2 to 3.
    EXPECT_LE(median[0][0], 1.5);
    EXPECT_GE(median[0][1], 2.0);
    // By either measure, as narrow as those of the 1x picture drawn 1:1.
    for (int m = 0; m < 2; ++m)
        EXPECT_LE(median[m][0], median[m][2] + 0.1) << measures[m].name;
    EXPECT_LE(median[1][0], 0.65 * median[1][1]);
    if (const char* gallery = std::getenv("QUOR_GALLERY")) {
        // 1x scaled on the left, 2x on the right: the menu panel's top.
        const int cx = 760, cy = 170, cw = 480, ch = 360;
        std::vector<uint32_t> side(size_t(2 * cw) * ch);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                side[size_t(y) * 2 * cw + x] = shots[1].argb[size_t(cy + y) * 1440 + cx + x];
                side[size_t(y) * 2 * cw + cw + x] = shots[0].argb[size_t(cy + y) * 1440 + cx + x];
            }
        EXPECT_TRUE(pngWriteArgb(gallery, side.data(), 2 * cw, ch));
    }
}
