#pragma once
// Shared pieces of the graphics tests: a fresh working folder, image files
// made in memory (TGA by hand, JPEG through libjpeg), and a fixture that
// runs the software device headless on the virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ini.h"
#include "common/jpeg_file.h"
#include "common/temp_dir.h"
#include "graphics/gr.h"
#include "graphics/sprite.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/soft_device.h"
#include "platform/window.h"

// A fresh folder under /tmp, entered for the object's lifetime.
using GrTempDir = TempDir;

inline void grWriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(name).parent_path());
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline void grWriteText(const std::string& name, const std::string& text)
{
    grWriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// An uncompressed true-colour TGA from 0xAARRGGBB pixels given top row first.
inline std::vector<uint8_t> makeTga(int w, int h, int bpp, const std::vector<uint32_t>& argb, bool topDown = false)
{
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = uint8_t(w), out[13] = uint8_t(w >> 8);
    out[14] = uint8_t(h), out[15] = uint8_t(h >> 8);
    out[16] = uint8_t(bpp);
    out[17] = uint8_t((bpp == 32 ? 8 : 0) | (topDown ? 0x20 : 0));
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        for (int x = 0; x < w; ++x) {
            const uint32_t c = argb[size_t(y) * w + x];
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
            if (bpp == 32)
                out.push_back(uint8_t(c >> 24));
        }
    }
    return out;
}

// An 8-bit colour-mapped TGA: 256 palette colours (0xRRGGBB), indices top row first.
inline std::vector<uint8_t> makePaletteTga(int w, int h, const std::vector<uint32_t>& palette,
                                           const std::vector<uint8_t>& index)
{
    std::vector<uint8_t> out(18, 0);
    out[1] = 1;
    out[2] = 1;
    out[5] = 0, out[6] = 1;  // 256 entries
    out[7] = 24;
    out[12] = uint8_t(w), out[13] = uint8_t(w >> 8);
    out[14] = uint8_t(h), out[15] = uint8_t(h >> 8);
    out[16] = 8;
    out[17] = 0x20;
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = i < int(palette.size()) ? palette[i] : 0x808080;
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c >> 16));
    }
    out.insert(out.end(), index.begin(), index.end());
    return out;
}

// w x h pixels of one colour.
inline std::vector<uint32_t> solid(int w, int h, uint32_t c)
{
    return std::vector<uint32_t>(size_t(w) * h, c);
}

// Headless software device on the virtual clock in a fresh folder.
class GrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windowSetHeadless(true);
        timerUseVirtual(true);
        platformMessageBoxClear();
        ASSERT_FALSE(dir.path().empty());
        grForce16Bit(false);
        grInit(800, 600, 32, false);
        ASSERT_NE(grDevice(), nullptr);
    }
    void TearDown() override
    {
        grDone();
        grForce16Bit(false);
        timerUseVirtual(false);
    }
    // A pixel of the back buffer (0xFFRRGGBB), pending drawing included.
    uint32_t pixel(int x, int y)
    {
        back.resize(800 * 600);
        grDevice()->readBackBuffer(back.data());
        return back[size_t(y) * 800 + x];
    }
    // Begins a cleared frame.
    void frame()
    {
        grClearFrame();
        ASSERT_TRUE(grInScene());
    }
    void end() { grEndScene(); }

    GrTempDir dir;
    std::vector<uint32_t> back;
};

inline int channelOf(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// The largest channel difference of two colours.
inline int colourDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(channelOf(a, s) - channelOf(b, s)));
    return d;
}

// The pixels where two frames differ by more than tolerance in a channel,
// and the largest channel difference.
inline int pixelsApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance, int* worst)
{
    int n = 0;
    *worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = colourDistance(a[i], b[i]);
        *worst = std::max(*worst, d);
        n += d > tolerance;
    }
    return n;
}
