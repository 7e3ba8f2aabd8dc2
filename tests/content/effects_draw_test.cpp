// The drawing of the effects and the time bar on the software device.
#include <gtest/gtest.h>

#include "content/effects.h"
#include "content/registry.h"
#include "content/settings.h"
#include "content/time_bar.h"
#include "common/temp_dir.h"
#include "graphics/gr.h"
#include "platform/soft_device.h"
#include "tests/content/test_pictures.h"

namespace {

// Fixture that draws on the 800 by 600 software device and checks single pixels. Software mode is
// chosen before grInit, and the sprites are written before registryLoadSprites reads them.
// TearDown takes the steps back in reverse and turns software mode off again.
class EffectsDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        grForceSoftware(true);
        grInit(800, 600, 32, false);
        test_pictures::writeSprites();
        registryLoadSprites();
        g_settings = GameSettings{};
        g_settings.field.cell_xs = 32;
        g_settings.field.cell_ys = 32;
        g_settings.iface.bar = {740, 100};
        g_settings.iface.progress = {745, 105};
    }
    void TearDown() override
    {
        registryRelease();
        grDone();
        grForceSoftware(false);
    }
    template <typename Draw>
    void frame(Draw draw)
    {
        grClearFrame();
        draw();
        grEndScene();
        // The pixels belong to the device, so pixel() reads the frame drawn last and is of use
        // only after a call of frame().
        pixels = softDevicePixels(grDevice());
    }
    // Rows follow one another, 800 pixels each. The mask drops the top byte, so a comparison with
    // 0 looks at the colour alone.
    uint32_t pixel(int x, int y) const { return pixels[y * 800 + x] & 0x00FFFFFF; }

    TempDir dir;
    const uint32_t* pixels = nullptr;
};

TEST_F(EffectsDrawTest, LightningOfNoReachDrawsOneCellEachWay)
{
    FxLightnings pool;
    pool.start(400, 300, 0, 0);
    // The opacity rises by 35 a step: seven steps give 245 and the eighth stops at 255.
    for (int i = 0; i < 8; ++i)
        pool.step(25);
    ASSERT_EQ(pool.at(0).alpha, 255);
    frame([&] { pool.draw(); });
    // Vertical beams from y - 21 to y + 21, horizontal ones from x - 21 to x + 21.
    for (int d : {-20, -10, 10, 20}) {
        EXPECT_NE(pixel(400, 300 + d), 0u) << "vertical " << d;
        EXPECT_NE(pixel(400 + d, 300), 0u) << "horizontal " << d;
    }
    // 25 lies just past the reach of 21, so a beam drawn too long is caught here.
    for (int d : {-25, 25}) {
        EXPECT_EQ(pixel(400, 300 + d), 0u) << "vertical " << d;
        EXPECT_EQ(pixel(400 + d, 300), 0u) << "horizontal " << d;
    }
    // 20 pixels up and left of the centre lies between the beams, so a filled square would fail
    // here.
    EXPECT_EQ(pixel(380, 280), 0u);
}

TEST_F(EffectsDrawTest, TimeBarShowsTheFilledRowsFromTheBottom)
{
    TimeBar bar;
    bar.alpha = 255;
    frame([&] { bar.draw(); });
    uint32_t empty = pixel(755, 105 + 100);
    EXPECT_NE(empty, 0u);
    EXPECT_LT((empty >> 8) & 0xFF, 0x40u) << "no time: the bar shows empty";

    bar.addTime(10);
    for (int i = 0; i < 200; ++i)
        bar.step();
    ASSERT_EQ(bar.fillHeight, 60);
    frame([&] { bar.draw(); });
    EXPECT_LT((pixel(755, 105 + 40) >> 8) & 0xFF, 0x40u) << "upper half empty";
    EXPECT_GT((pixel(755, 105 + 100) >> 8) & 0xFF, 0x80u) << "lower half full";
    EXPECT_NE(pixel(741, 101), 0u) << "the frame";

    // The frozen veil covers the filled rows only.
    uint32_t full = pixel(755, 105 + 100);
    // Both samples are kept as numbers, because the next frame() sets pixels anew.
    uint32_t upper = pixel(755, 105 + 40);
    bar.freeze(5);
    for (int i = 0; i < 20; ++i)
        bar.step();
    frame([&] { bar.draw(); });
    EXPECT_NE(pixel(755, 105 + 100), full);
    EXPECT_EQ(pixel(755, 105 + 40), upper);

    // The panel's opacity fades the whole bar.
    bar.alpha = 0;
    frame([&] { bar.draw(); });
    EXPECT_EQ(pixel(741, 101), 0u);
}

}  // namespace
