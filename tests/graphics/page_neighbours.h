#pragma once
// A picture walled in by other pictures in its page (a tall one to its left,
// a wide one below, a block to its right, the page's edge above), drawn
// turned, scaled, mirrored, tinted and additive. Whatever its neighbours
// hold, the picture must draw the same: the filter reads only its own texels.
#include "gr_fixture.h"

namespace neighbours {

// The walled-in picture: opaque, every texel of its own colour, darker than
// the neighbours' brightest fill so that a texel of theirs shows.
inline std::vector<uint32_t> twig()
{
    std::vector<uint32_t> p(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            p[size_t(y) * 32 + x] = 0xFF000000 | uint32_t(40 + x * 3) << 16 | uint32_t(60 + y * 2) << 8 | uint32_t(20 + (x ^ y));
    return p;
}

// The four pictures, the neighbours filled with fill (0: clear, as an empty
// page reads).
inline void write(uint32_t fill)
{
    grWriteFile("post.tga", makeTga(16, 256, 32, solid(16, 256, fill)));
    grWriteFile("twig.tga", makeTga(32, 32, 32, twig()));
    grWriteFile("band.tga", makeTga(224, 16, 32, solid(224, 16, fill)));
    grWriteFile("side.tga", makeTga(208, 32, 32, solid(208, 32, fill)));
}

// Loads the pictures in the order that walls the picture in (first fit: the
// post in the first cell column, the picture beside it, the band under it,
// the block to its right), draws the scene on the device grInit made, and
// gives the frame; every picture is released after.
inline std::vector<uint32_t> draw()
{
    std::vector<CSprite*> s = {sprGet("post.tga"), sprGet("twig.tga"), sprGet("band.tga"), sprGet("side.tga")};
    std::vector<uint32_t> px(800 * 600);
    const SpriteTile& t = sprExt(s[1])->tiles[0];
    const SpriteTile& band = sprExt(s[2])->tiles[0];
    const SpriteTile& side = sprExt(s[3])->tiles[0];
    EXPECT_TRUE(t.page && t.page == band.page && t.page == side.page && t.page == sprExt(s[0])->tiles[0].page);
    EXPECT_EQ(t.pageX, 16);
    EXPECT_EQ(t.pageY, 0);
    EXPECT_EQ(band.pageX, 16);
    EXPECT_EQ(band.pageY, 32);
    EXPECT_EQ(side.pageX, 48);
    EXPECT_EQ(side.pageY, 0);
    const SpriteRef ref{s[1], 't'}, add{s[1], 'a'};
    grClearFrame();
    grFillRect(0, 0, 800, 600, 0xFF204020);
    // Turned at its own size, larger, at angles whose edges cross texels at
    // every fraction; tinted with specular; additive.
    const float angles[] = {30.0f, 45.0f, 63.5f, 90.0f, 137.0f, 207.0f, 301.0f};
    for (int i = 0; i < 7; ++i) {
        grDrawSprite(20 + 110 * i, 20, ref, 0, 0, 0, 0, 0, 0, angles[i]);
        grDrawSprite(20 + 110 * i, 120, ref, 80, 56, 0, 0, 0, 0, angles[i]);
        grDrawSprite(20 + 110 * i, 260, ref, 48, 48, 0, 0, 0, 0, -angles[i], 0, 0xFFFF8080, 0xFF80FF80, 0xFF8080FF,
                     0xC0FFFFFF, 0xFF303030, 0, 0, 0xFF303030);
        grDrawSprite(20 + 110 * i, 360, add, 40, 40, 0, 0, 0, 0, angles[i]);
    }
    // Scaled and mirrored, as the edge insets already keep them.
    grDrawSprite(20, 460, ref, 100, 100, 0, 0, 32, 32);
    grDrawSprite(250, 460, ref, -90, 70, 0, 0, 32, 32);
    grDrawSprite(300, 460, ref, 20, 20, 0, 0, 32, 32);
    grBlit(400, 460, s[1]);
    grEndScene();
    grDevice()->readBackBuffer(px.data());
    grFlip();
    for (CSprite* p : s)
        sprRelease(p);
    return px;
}

// The pixels where two frames differ, and the largest channel difference.
inline int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int* worst)
{
    return pixelsApart(a, b, 0, worst);
}

}  // namespace neighbours
