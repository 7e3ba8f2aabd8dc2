#include <gtest/gtest.h>

#include <string>

#include "app/icon.h"
#include "common/temp_dir.h"

namespace {

uint8_t alphaOf(uint32_t p) { return uint8_t(p >> 24); }

// The generated icon: corners clear (the tile is rounded), the blossom's
// heart opaque and warm, and the top row first (the shadow lies below).
TEST(WindowIcon, TheGeneratedPictureIsTheWindowsIcon)
{
    int w = 0, h = 0;
    std::vector<uint32_t> px = shellLoadIcon(QUOR_BINARY_DIR "/data/gfx/icon.tga", &w, &h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    ASSERT_EQ(px.size(), 64u * 64u);
    for (int corner : {0, 63, 63 * 64, 64 * 64 - 1})
        EXPECT_EQ(alphaOf(px[size_t(corner)]), 0) << corner;
    uint32_t centre = px[32 * 64 + 32];
    EXPECT_EQ(alphaOf(centre), 255);
    EXPECT_GT((centre >> 16) & 255, centre & 255) << "a gold heart, more red than blue";
    // The tile's shadow falls below it: more cover two rows from the bottom than two from the top.
    int top = 0, bottom = 0;
    for (int x = 0; x < 64; ++x) {
        top += alphaOf(px[size_t(2 * 64 + x)]);
        bottom += alphaOf(px[size_t(61 * 64 + x)]);
    }
    EXPECT_GT(bottom, top);
}

TEST(WindowIcon, NoPictureOrNoAlphaLeavesTheSystemsIcon)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // A 2 x 2 TGA in 24 bits: colour without alpha.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    tga += std::string(12, '\x7F');
    writeFile("rgb.tga", tga);
    writeFile("broken.tga", "not a picture");
    for (const char* path : {"missing.tga", "rgb.tga", "broken.tga", ""}) {
        int w = 7, h = 7;
        EXPECT_TRUE(shellLoadIcon(path, &w, &h).empty()) << path;
        EXPECT_EQ(w, 0) << path;
        EXPECT_EQ(h, 0) << path;
    }
}

}  // namespace
