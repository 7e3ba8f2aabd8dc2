// Drawing on the software device: the state caches, the vertex ring, the
// render modes, mirroring, trimming with colour interpolation, rotation,
// filled rectangles, lost devices, start-up failures, dumps and screenshots.
#include <cstring>

#include <memory>

#include "foundation/file.h"
#include "gr_fixture.h"
#include "graphics/image.h"
#include "page_neighbours.h"

namespace {

// A 64 x 64 picture: left half red, right half green, top-left 8 x 8 white.
std::vector<uint32_t> quadrants()
{
    std::vector<uint32_t> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            px[size_t(y) * 64 + x] = (x < 8 && y < 8) ? 0xFFFFFFFF : x < 32 ? 0xFFFF0000 : 0xFF00FF00;
    return px;
}

// A pixel of the back buffer and the colour it should have.
struct Pixel {
    int x, y;
    uint32_t colour;
};

}  // namespace

class DrawTest : public GrTest {
protected:
    // The quadrants picture, written as q.tga and loaded.
    static CSprite* quadrantsSprite()
    {
        grWriteFile("q.tga", makeTga(64, 64, 24, quadrants()));
        return sprGet("q.tga");
    }
    void expectPixels(std::initializer_list<Pixel> want)
    {
        for (const Pixel& p : want)
            EXPECT_EQ(pixel(p.x, p.y), p.colour) << "pixel " << p.x << "," << p.y;
    }
};

TEST_F(DrawTest, SameModeAndPageSendNoStateChange)
{
    grWriteFile("a.tga", makeTga(16, 16, 32, solid(16, 16, 0xFFFFFFFF)));
    CSprite* a = sprGet("a.tga");
    frame();
    grBlit(0, 0, a);
    GrDeviceStats before = grDevice()->stats();
    grBlit(20, 0, a);
    GrDeviceStats after = grDevice()->stats();
    EXPECT_EQ(after.renderStateSets, before.renderStateSets);
    EXPECT_EQ(after.stageStateSets, before.stageStateSets);
    EXPECT_EQ(after.textureSets, before.textureSets);
    EXPECT_EQ(after.drawPrimitives, before.drawPrimitives + 1);
    // A different mode does send states.
    grFillRect(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_GT(grDevice()->stats().stageStateSets, after.stageStateSets);
    end();
    // The two blits went out as one batch.
    EXPECT_EQ(grDevice()->stats().drawCalls - before.drawCalls, 2u);
}

TEST_F(DrawTest, RingStartsAgainAfter512Quads)
{
    frame();
    GrVertexRing* ring = grRing();
    for (int i = 0; i < 512; ++i) {
        grFillRect(0, 0, 2, 2, 0xFFFFFFFF);
        if (i == 0)
            EXPECT_TRUE(ring->lastLockDiscard);
        else
            EXPECT_FALSE(ring->lastLockDiscard) << i;
    }
    EXPECT_EQ(ring->position, 2048);
    grFillRect(0, 0, 2, 2, 0xFFFFFFFF);
    EXPECT_TRUE(ring->lastLockDiscard);
    EXPECT_EQ(ring->position, 4);
    end();
    // A new scene starts the ring again.
    frame();
    EXPECT_EQ(ring->position, 0);
    end();
}

TEST_F(DrawTest, NothingDrawnOutsideAScene)
{
    grFillRect(0, 0, 100, 100, 0xFFFFFFFF);
    frame();
    end();
    grFillRect(0, 0, 100, 100, 0xFFFFFFFF);
    EXPECT_EQ(pixel(50, 50), 0xFF000000u);
}

TEST_F(DrawTest, RenderModes)
{
    grWriteFile("half.tga", makeTga(8, 8, 32, solid(8, 8, 0x80FF0000)));
    CSprite* s = sprGet("half.tga");
    SpriteRef tint{s, 't'}, add{s, 'a'};
    frame();
    for (int i = 0; i < 4; ++i)
        grFillRect(i * 100, 0, i * 100 + 50, 50, 0xFF0000FF);
    grBlit(0, 0, s);                      // alpha: red over blue
    grDrawSprite(100, 0, tint, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00);
    grDrawSprite(200, 0, add);            // added to the screen
    grDrawSprite(300, 0, tint, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00);  // specular brightens
    grFillRect(400, 0, 410, 10, 0x80FFFFFF);  // fill: diffuse alpha blends
    end();
    EXPECT_LE(colourDistance(pixel(2, 2), 0xFF80007F), 1);
    EXPECT_LE(colourDistance(pixel(102, 2), 0xFF00007F), 1);  // red x green = black, half over blue
    EXPECT_EQ(pixel(202, 2), 0xFFFF00FFu);
    EXPECT_LE(colourDistance(pixel(302, 2), 0xFF80807F), 1);
    EXPECT_LE(colourDistance(pixel(402, 2), 0xFF808080), 1);
}

TEST_F(DrawTest, AlphaTestDropsNearlyTransparentTexels)
{
    std::vector<uint32_t> px = {0x01FFFFFF, 0x02FFFFFF};
    grWriteFile("t.tga", makeTga(2, 1, 32, px));
    CSprite* s = sprGet("t.tga");
    frame();
    grFillRect(0, 0, 10, 10, 0xFF000000);
    grBlit(0, 0, s);
    end();
    EXPECT_EQ(pixel(0, 0), 0xFF000000u);  // alpha 1 fails "greater than 1"
    EXPECT_EQ(pixel(1, 0), 0xFF020202u);
}

TEST_F(DrawTest, NegativeWidthMirrorsInPlace)
{
    SpriteRef ref{quadrantsSprite(), 't'};
    frame();
    grDrawSprite(100, 100, ref, -64, 64, 0, 0, 64, 64);
    grDrawSprite(200, 100, ref, 64, -64, 0, 0, 64, 64);
    end();
    expectPixels({// Mirrored horizontally: green on the left, the white corner top-right.
                  {100, 130, 0xFF00FF00},
                  {163, 130, 0xFFFF0000},
                  {160, 102, 0xFFFFFFFF},
                  {99, 130, 0xFF000000},
                  {164, 130, 0xFF000000},
                  // Mirrored vertically: the white corner bottom-left.
                  {202, 161, 0xFFFFFFFF},
                  {202, 102, 0xFFFF0000}});
}

TEST_F(DrawTest, HalfClippedQuadInterpolatesCornerColours)
{
    grWriteFile("w.tga", makeTga(64, 16, 24, solid(64, 16, 0xFFFFFFFF)));
    SpriteRef ref{sprGet("w.tga"), 't'};
    frame();
    grDrawSprite(-32, 10, ref, 64, 16, 0, 0, 64, 16, 0, 0, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000);
    end();
    // At the screen edge: halfway between red and blue.
    EXPECT_LE(colourDistance(pixel(0, 15), 0xFF800080), 4);
    EXPECT_LE(colourDistance(pixel(31, 15), 0xFF0000FF), 8);
}

TEST_F(DrawTest, TrimmedSourceStaysAligned)
{
    CSprite* s = quadrantsSprite();
    frame();
    grBlit(-16, -4, s);
    grBlit(780, 590, s);
    end();
    // The white corner's last column (x 7) lands on screen x -9: gone;
    // the red half reaches to screen x 15, the green starts at 16.
    expectPixels({{15, 10, 0xFFFF0000}, {16, 10, 0xFF00FF00}, {0, 3, 0xFFFF0000}, {787, 597, 0xFFFFFFFF},
                  {799, 599, 0xFFFF0000}});
}

TEST_F(DrawTest, RotationByNinetyTurnsClockwise)
{
    SpriteRef ref{quadrantsSprite(), 't'};
    frame();
    grDrawSprite(300, 300, ref, 0, 0, 0, 0, 0, 0, 90.0f);
    end();
    // The picture's top (white corner top-left) now faces right: white top-right,
    // red on top, green below.
    expectPixels({{310, 310, 0xFFFF0000}, {310, 355, 0xFF00FF00}, {360, 303, 0xFFFFFFFF}, {303, 303, 0xFFFF0000}});
}

// A picture walled in by others in its page draws the same whether they
// are bright or clear: turned, its rim's filter reads only its own texels,
// as a texture of its own with clamp addressing would.
TEST_F(DrawTest, TurnedPictureTakesNothingOfItsNeighboursInThePage)
{
    neighbours::write(0xFFFFFFFF);
    const std::vector<uint32_t> bright = neighbours::draw();
    neighbours::write(0);
    const std::vector<uint32_t> clear = neighbours::draw();
    // The picture is there: the middle of the first turned one.
    EXPECT_LE(colourDistance(bright[size_t(36) * 800 + 36], neighbours::twig()[16 * 32 + 16]), 16);
    int worst = 0;
    EXPECT_EQ(neighbours::differing(bright, clear, &worst), 0) << "worst channel difference " << worst;
}

TEST_F(DrawTest, ScaledDrawingAndSourceChecks)
{
    CSprite* s = quadrantsSprite();
    SpriteRef ref{s, 't'};
    frame();
    grBlitPart(0, 0, 128, 128, s, 0, 0, 64, 64);  // twice the size
    grBlitPart(200, 0, 50, 50, s, 32, 32, 40, 40);  // source outside: nothing
    grDrawSprite(300, 0, ref, 128, 64);             // srcW = w = 128 > width: nothing
    end();
    expectPixels({{5, 5, 0xFFFFFFFF}, {40, 100, 0xFFFF0000}, {100, 100, 0xFF00FF00}, {210, 10, 0xFF000000},
                  {310, 10, 0xFF000000}});
}

TEST_F(DrawTest, BlitOffsetDrawsAPartUnscaled)
{
    CSprite* s = quadrantsSprite();
    frame();
    grBlitOffset(10, 10, 16, 16, s, 24, 0);
    end();
    expectPixels({{17, 12, 0xFFFF0000}, {18, 12, 0xFF00FF00}, {26, 12, 0xFF000000}});
}

TEST_F(DrawTest, FillRectCoversItsPixels)
{
    frame();
    grFillRect(10, 20, 30, 25, 0xFF123456);
    grFillRect(900, 0, 950, 10, 0xFFFFFFFF);  // wholly outside: nothing sent
    end();
    expectPixels({{10, 20, 0xFF123456}, {29, 24, 0xFF123456}, {30, 24, 0xFF000000}, {29, 25, 0xFF000000}});
}

TEST_F(DrawTest, LostDeviceIsRebuiltByNextScene)
{
    grWriteFile("a.tga", makeTga(8, 8, 24, solid(8, 8, 0xFFFF0000)));
    CSprite* a = sprGet("a.tga");
    RenderDevice* old = grDevice();
    softDeviceSetCooperative(old, GrCoop::lost);
    grClearFrame();
    EXPECT_FALSE(grInScene());  // cannot be reset yet: no scene
    grFlip();
    EXPECT_EQ(old->stats().presents, 0u);
    softDeviceSetCooperative(old, GrCoop::notReset);
    grClearFrame();
    EXPECT_TRUE(grInScene());
    EXPECT_NE(grDevice(), nullptr);
    ASSERT_EQ(sprExt(a)->tileCount(), 1);
    grBlit(0, 0, a);
    grFlip();
    EXPECT_EQ(grDevice()->stats().presents, 1u);
    EXPECT_EQ(pixel(3, 3), 0xFFFF0000u);
}

TEST_F(DrawTest, StartUpFailuresShowTheirBoxes)
{
    static int exits = 0;
    exits = 0;
    grSetFatalHandler([] { ++exits; });
    // Linux's words for them: the library, the driver's version, the context.
    const char* texts[] = {
        "OpenGL could not be loaded (libGL.so.1). Install the OpenGL driver of your graphics card (Mesa, for "
        "example), or start the game with --device soft.",
        "The graphics driver offers no OpenGL 2.1 with what the game needs. Update the driver, or start the game "
        "with --device soft.",
        "No OpenGL context could be made on this display. Check the graphics driver, or start the game with "
        "--device soft.",
    };
    for (int stage = 1; stage <= 3; ++stage) {
        platformMessageBoxClear();
        grTestFailStart(stage);
        grInit(800, 600, 32, false);
        EXPECT_EQ(grDevice(), nullptr);
        ASSERT_EQ(platformMessageBoxLog().size(), 1u);
        EXPECT_EQ(platformMessageBoxLog()[0], std::string("Error: ") + texts[stage - 1]);
        EXPECT_EQ(exits, stage);
    }
    grSetFatalHandler(nullptr);
    grInit(800, 600, 32, false);
    EXPECT_NE(grDevice(), nullptr);
}

TEST_F(DrawTest, DumpWritesEveryPageAsTga)
{
    grWriteFile("a.tga", makeTga(16, 16, 24, solid(16, 16, 0xFF0080FF)));
    grWriteFile("b.tga", makeTga(16, 16, 32, solid(16, 16, 0x80FFFFFF)));
    sprGet("a.tga");
    sprGet("b.tga");
    grDBGOut();
    for (const char* name : {"000.tga", "001.tga"}) {
        uint8_t* data = nullptr;
        ASSERT_EQ(fileReadAll(name, &data), 18 + 256 * 256 * 3) << name;
        EXPECT_EQ(data[16], 24);
        EXPECT_EQ(data[17], 8);
        delete[] data;
    }
    std::unique_ptr<cFileImage> back(imageLoad("000.tga"));
    ASSERT_TRUE(back);
    uint32_t px = 0;
    ImageTarget t = {reinterpret_cast<uint8_t*>(&px), 0, 0, 1, 1, 4, 4, &GR_FMT_X8R8G8B8};
    back->copyColourTo(0, 0, 1, 1, t);
    EXPECT_EQ(px, 0x000080FFu);  // top-left of the page, upright
}

TEST_F(DrawTest, ScreenshotWritesPng)
{
    frame();
    grFillRect(0, 0, 10, 10, 0xFFFF0000);
    EXPECT_TRUE(grScreenshot("shot.png"));
    end();
    uint8_t* data = nullptr;
    const int32_t n = fileReadAll("shot.png", &data);
    ASSERT_GT(n, 8);
    EXPECT_EQ(std::memcmp(data, "\x89PNG", 4), 0);
    delete[] data;
    EXPECT_FALSE(grScreenshot("no/such/dir/shot.png"));
}

TEST_F(DrawTest, SoftwarePresentDoesNotSleepOnVirtualClock)
{
    const float t0 = timerNow();
    for (int i = 0; i < 100; ++i) {
        grClearFrame();
        grFlip();
    }
    EXPECT_EQ(timerNow(), t0);
    EXPECT_EQ(grDevice()->stats().presents, 100u);
}

// Blits of a page without tint and tinted quads of the same atlas draw in
// one call, with the pixels each mode gives on its own.
TEST_F(DrawTest, PlainBlitsJoinTintedQuadsOfTheAtlas)
{
    grWriteFile("a.tga", makeTga(16, 16, 32, solid(16, 16, 0x80FF0000)));
    grWriteFile("b.tga", makeTga(16, 16, 32, solid(16, 16, 0xFF00FF00)));
    grWriteFile("o.tga", makeTga(16, 16, 24, solid(16, 16, 0xFF0000FF)));
    CSprite* a = sprGet("a.tga");
    CSprite* b = sprGet("b.tga");
    CSprite* o = sprGet("o.tga");
    frame();
    const uint32_t calls0 = grDevice()->stats().drawCalls;
    grBlit(0, 0, a);                                     // texture colour and alpha
    grDrawSprite(20, 0, SpriteRef{b, 't'}, 16, 16, 0, 0, 16, 16, 0, 0, 0xFFFF0000, 0xFFFF0000,
                 0xFFFF0000, 0xFFFF0000);                 // tinted red
    grBlit(40, 0, b);
    end();
    EXPECT_EQ(grDevice()->stats().drawCalls - calls0, 1u);
    EXPECT_LE(colourDistance(pixel(5, 5), 0xFF800000), 1);
    EXPECT_EQ(pixel(25, 5), 0xFF000000u);  // green times red
    EXPECT_EQ(pixel(45, 5), 0xFF00FF00u);
    // An opaque picture over a half-transparent one: its colour, unblended.
    frame();
    grBlit(0, 0, a);
    grBlit(0, 0, o);
    end();
    EXPECT_EQ(pixel(5, 5), 0xFF0000FFu);
}
