// Full screen at 1920 x 1080 on OpenGL under a virtual display with a window
// manager: the main menu drawn at the output's size from the 2x pictures has
// edges (rims, letter stems) about as narrow as the 1x pictures drawn 1:1 in
// an 800 x 600 window, and far narrower than the 1x pictures scaled up.
// Writes the two crops side by side when QUOR_GALLERY names a PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// Widths of the strong transitions along the rows of a rectangle: each
// monotonic run of at least 96 luminance levels measured from its 10% to its
// 90% crossing, in output pixels, the crossings placed by linear
// interpolation between pixel centres. Every run counts; none is picked.
std::vector<double> edgeWidths(const Picture& p, int x0, int y0, int x1, int y1)
{
    std::vector<double> widths;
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
            auto cross = [&](double t) {
                for (size_t i = a; i < b; ++i)
                    if ((l[i] - t) * (l[i + 1] - t) <= 0)
                        return double(i) + (t - l[i]) / (l[i + 1] - l[i]);
                return double(a);
            };
            widths.push_back(std::abs(cross(l[a] + 0.9 * (l[b] - l[a])) - cross(l[a] + 0.1 * (l[b] - l[a]))));
        }
    }
    std::sort(widths.begin(), widths.end());
    return widths;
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
    if (access(QUOR_SOURCE_DIR "/data/2x/fonts/button.tgaz", F_OK) != 0)
        GTEST_SKIP() << "content not generated";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(symlink(QUOR_SOURCE_DIR "/data", "data"), 0);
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
    const std::vector<double> twoX = edgeWidths(shots[0], 0, 0, 1440, 1080);
    const std::vector<double> oneX = edgeWidths(shots[1], 0, 0, 1440, 1080);
    const std::vector<double> window = edgeWidths(shots[2], 0, 0, 800, 600);
    ASSERT_GT(twoX.size(), 5000u);
    ASSERT_GT(oneX.size(), 5000u);
    ASSERT_GT(window.size(), 2000u);
    std::printf("edge widths (output pixels), median and quartiles: 2x full screen %.2f %.2f %.2f, "
                "1x scaled %.2f %.2f %.2f, 1x in an 800 x 600 window %.2f %.2f %.2f\n",
                quantile(twoX, 0.5), quantile(twoX, 0.25), quantile(twoX, 0.75), quantile(oneX, 0.5),
                quantile(oneX, 0.25), quantile(oneX, 0.75), quantile(window, 0.5), quantile(window, 0.25),
                quantile(window, 0.75));
    // This measure reads an edge with one intermediate pixel at half
    // coverage, the sharpest an antialiased edge gets, as 1.6 pixels: the 1x
    // picture at 800 x 600 measures about 1.57 at the median itself, so the
    // 2x picture is held to that picture, not to a fixed 1.5.
    EXPECT_LE(quantile(twoX, 0.5), quantile(window, 0.5) + 0.15);
    EXPECT_GE(quantile(oneX, 0.5), 2.2);
    EXPECT_LE(quantile(twoX, 0.5), 0.65 * quantile(oneX, 0.5));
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
