// A golden picture of the drawing rules that only real pictures show: a
// magnified sprite (the texture edges moved inwards so that the filter does
// not read past the source) and tinted sprites wider than one 256-pixel
// page (the corner colours interpolated over the whole sprite, tile by
// tile). QUOR_UPDATE_GOLDEN=1 rewrites the picture.
#include <memory>

#include "foundation/file.h"
#include "gr_fixture.h"

namespace {

const char* const kGolden = QUOR_SOURCE_DIR "/tests/graphics/golden/scene_magnified_tinted.rawz";
const char* const kGoldenPng = QUOR_SOURCE_DIR "/tests/graphics/golden/scene_magnified_tinted.png";
constexpr int kW = 400, kH = 200;

// The parts of the scene, each with the rule it shows.
const struct {
    int x0, y0, x1, y1;
    const char* rule;
} kParts[] = {
    {20, 20, 116, 116, "magnified sprite: the texture edges move inwards by 0.5 x (1 - src / dest) texels"},
    {140, 20, 204, 84, "magnified part of a sprite: the same inset within the source rectangle"},
    {20, 130, 320, 170, "tinted sprite 300 pixels wide: corner colours interpolated across its two tiles"},
    {20, 175, 390, 195, "tinted sprite 300 pixels wide drawn 370 wide: interpolation and inset across tiles"},
};

const char* ruleAt(int x, int y)
{
    for (const auto& p : kParts)
        if (x >= p.x0 && x < p.x1 && y >= p.y0 && y < p.y1)
            return p.rule;
    return "the black screen around the parts";
}

std::string hex(uint32_t v)
{
    char b[16];
    snprintf(b, sizeof b, "%08X", v);
    return b;
}

}  // namespace

using SceneGoldenTest = GrTest;

TEST_F(SceneGoldenTest, MagnifiedAndWideTintedSpritesMatchTheGoldenPicture)
{
    // A 4 x 4 checker of four colours, magnified 24 times.
    const uint32_t kChecker[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    std::vector<uint32_t> checker(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker[size_t(y) * 4 + x] = kChecker[(x + 2 * y) % 4];
    grWriteFile("checker.tga", makeTga(4, 4, 24, checker));
    // 300 x 40 white with a grey column every 50 pixels, across the page edge at 256.
    std::vector<uint32_t> wide(300 * 40, 0xFFFFFFFF);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; x += 50)
            wide[size_t(y) * 300 + x] = 0xFF808080;
    grWriteFile("wide.tga", makeTga(300, 40, 24, wide));
    CSprite* c = sprGet("checker.tga");
    CSprite* w = sprGet("wide.tga");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->width, 300);
    SpriteRef cref{c, 't'}, wref{w, 't'};
    frame();
    grBlitPart(20, 20, 96, 96, c, 0, 0, 4, 4);
    grDrawSprite(140, 20, cref, 64, 64, 1, 1, 2, 2);
    grDrawSprite(20, 130, wref, 0, 0, 0, 0, 0, 0, 0.0f, 0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00);
    grDrawSprite(20, 175, wref, 370, 20, 0, 0, 300, 40, 0.0f, 0, 0xFFFFFFFF, 0xFF00FFFF, 0xFFFF00FF, 0xFF202020);
    end();
    std::vector<uint32_t> screen(800 * 600);
    grDevice()->readBackBuffer(screen.data());
    std::vector<uint32_t> got(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            got[size_t(y) * kW + x] = screen[size_t(y) * 800 + x] | 0xFF000000u;

    if (std::getenv("QUOR_UPDATE_GOLDEN")) {
        uint8_t* packed = nullptr;
        int32_t size = filePack(reinterpret_cast<const uint8_t*>(got.data()), kW * kH * 4, &packed);
        ASSERT_GT(size, 0);
        ASSERT_EQ(fileSave(kGolden, packed, size), size);
        delete[] packed;
        grScreenshot(kGoldenPng);
        GTEST_SKIP() << "golden picture written to " << kGolden;
    }
    uint8_t* raw = nullptr;
    int32_t size = fileReadAll(kGolden, &raw);
    ASSERT_EQ(size, kW * kH * 4) << "no golden picture at " << kGolden << " (run with QUOR_UPDATE_GOLDEN=1 to make it)";
    std::unique_ptr<uint8_t[]> owned(raw);
    const uint32_t* want = reinterpret_cast<const uint32_t*>(raw);
    // A channel may differ by one (float rounding); more is a changed rule.
    int differing = 0;
    std::string first;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t a = got[size_t(y) * kW + x], b = want[size_t(y) * kW + x];
            if (colourDistance(a, b) <= 1)
                continue;
            if (differing == 0)
                first = std::string("first at (") + std::to_string(x) + ", " + std::to_string(y) + "): got " +
                        hex(a) + ", want " + hex(b) + ", in the " + ruleAt(x, y);
            ++differing;
        }
    EXPECT_EQ(differing, 0) << differing << " pixels differ from " << kGolden << "; " << first;
}
