// Buttons: the three-part picture, prompts following the keyboard cursor,
// and the glow of the menu buttons.
#include <gtest/gtest.h>

#include "content/registry.h"
#include "ui/button.h"
#include "ui/ui_fixture.h"

using namespace uitest;

namespace {

// Draws buttons into a test frame and reads single pixels and rows back, so the colour found at a
// place tells which part of a button was drawn there. The fixture writes one solid picture per
// part, each in its own colour. The script tests write menu.ini, load it into a UIWndSprite and
// draw that; the glow tests build an IEButtonExt in code and move its fade and clock on with
// update(25). Expected numbers follow from the picture sizes in SetUp, so changing a size there
// changes the spans checked below.
class ButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The files take colours with alpha, while the pixel helpers compare without it:
        // 0xFFFF0000 here is 0xFF0000 in the checks. The caps differ in width, 20 and 30, so
        // swapped caps would show up in the spans.
        writeSolidTga("gfx/left.tga", 20, 30, 0xFFFF0000);
        writeSolidTga("gfx/right.tga", 30, 30, 0xFF0000FF);
        writeSolidTga("gfx/middle.tga", 10, 30, 0xFF00FF00);
        writeSolidTga("gfx/prompt.tga", 40, 10, 0xFFFFFF00);
    }
};

}  // namespace

TEST_F(ButtonTest, ThreePartButtonStretchesItsMiddleBetweenTheCaps)
{
    putFile("menu.ini",
              "[capped]\ntype=ieButton\nx=100\ny=100\nxs=200\nstage=1\nnormal=gfx/middle.tga\n"
              "leftnormal=gfx/left.tga\nrightnormal=gfx/right.tga\n"
              "[bare]\ntype=ieButton\nx=100\ny=200\nxs=200\nstage=1\nnormal=gfx/middle.tga\n");
    UIWndSprite screen;
    screen.loadChildren("menu.ini");
    UIWnd* capped = screen.findChild("capped");
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(capped->xs, 200);
    EXPECT_EQ(capped->ys, 30) << "the middle sizes the button; the caps do not";
    drawFrame(screen);

    // The button covers x 100 to 299: the left cap takes 100 to 119, the right cap 270 to 299,
    // which leaves 150 pixels for the middle. The check asks for 148 and samples x 121 and 268,
    // one pixel inside each seam, so blending at the seams is tolerated.
    EXPECT_EQ(countInRow(115, 0xFF0000), 20);
    EXPECT_EQ(spanInRow(115, 0xFF0000), std::make_pair(100, 119));
    EXPECT_GE(countInRow(115, 0x00FF00), 148);
    EXPECT_EQ(pixel(121, 115), 0x00FF00u);
    EXPECT_EQ(pixel(268, 115), 0x00FF00u);
    EXPECT_EQ(spanInRow(115, 0x0000FF), std::make_pair(270, 299));

    EXPECT_GE(countInRow(215, 0x00FF00), 198) << "without caps the middle fills the width";
    EXPECT_EQ(pixel(101, 215), 0x00FF00u);
    EXPECT_EQ(pixel(298, 215), 0x00FF00u);
}

// Real caps are rounded: their outer corners are transparent, so a middle
// drawn wider than the space between the caps would show through them.
TEST_F(ButtonTest, CapsWithTransparentCornersShowNoMiddleBehindThem)
{
    // 20 x 30 caps whose 6 x 6 outer corners and 2 x 2 inner corners have alpha 0.
    auto cap = [](const std::string& name, uint32_t argb, bool left) {
        // An uncompressed 32-bit TGA built by hand: an 18-byte header with the width at byte 12
        // and the height at byte 14, then the pixels. Rows are written from 29 down to 0 because
        // this header puts the origin at the bottom.
        std::string b(18, '\0');
        b[2] = 2;
        b[12] = 20;
        b[14] = 30;
        b[16] = 32;
        b[17] = 8;
        for (int row = 29; row >= 0; --row)
            for (int col = 0; col < 20; ++col) {
                // Distance from the cap's outer edge, so one corner rule serves both sides: column
                // 19 of the right cap has outer 0, as column 0 of the left cap has.
                const int outer = left ? col : 19 - col;
                const bool corner = (outer < 6 && (row < 6 || row >= 24)) || (outer >= 18 && (row < 2 || row >= 28));
                const uint32_t c = corner ? 0u : argb;
                // Lowest byte first, which gives the order blue, green, red, alpha: 0xFFFF0000
                // becomes 00 00 FF FF.
                for (int k = 0; k < 4; ++k)
                    b.push_back(char((c >> (8 * k)) & 0xFF));
            }
        putFile(name, b);
    };
    cap("gfx/roundleft.tga", 0xFFFF0000, true);
    cap("gfx/roundright.tga", 0xFF0000FF, false);
    putFile("menu.ini",
            "[b]\ntype=ieButton\nx=100\ny=100\nxs=200\nstage=1\nnormal=gfx/middle.tga\n"
            "leftnormal=gfx/roundleft.tga\nrightnormal=gfx/roundright.tga\n");
    UIWndSprite screen;
    screen.loadChildren("menu.ini");
    drawFrame(screen);
    // Picture rows 0, 5, 24 and 29, the first and last rows of the outer corners. With two
    // 20-pixel caps the middle must be exactly 200 - 40 = 160 wide here, with no slack.
    for (int y : {100, 105, 124, 129}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(countInRow(y, 0x00FF00, 100, 120), 0) << "three-part button rule: the middle starts after the left cap";
        EXPECT_EQ(countInRow(y, 0x00FF00, 280, 300), 0) << "three-part button rule: the middle ends before the right cap";
        EXPECT_EQ(pixel(100, y), 0u) << "the left cap's transparent corner shows the screen";
        EXPECT_EQ(pixel(299, y), 0u) << "the right cap's transparent corner shows the screen";
        EXPECT_EQ(countInRow(y, 0x00FF00, 120, 280), 160) << "the middle fills the space between the caps";
    }
    // Through the caps' inner corners: the screen, not a middle reaching under the caps.
    for (int y : {100, 101, 128, 129}) {
        // The inner corners are the last two columns of each cap, x 118 to 119 and 280 to 281. A
        // middle reaching even one pixel under a cap would turn 119 or 280 green.
        EXPECT_EQ(pixel(119, y), 0u) << "three-part button rule: the middle starts after the left cap, row " << y;
        EXPECT_EQ(pixel(280, y), 0u) << "three-part button rule: the middle ends before the right cap, row " << y;
        EXPECT_EQ(pixel(120, y), 0x00FF00u);
        EXPECT_EQ(pixel(279, y), 0x00FF00u);
    }
    EXPECT_EQ(spanInRow(115, 0xFF0000), std::make_pair(100, 119));
    EXPECT_EQ(spanInRow(115, 0x0000FF), std::make_pair(280, 299));
}

TEST_F(ButtonTest, CapsAreChosenByState)
{
    putFile("menu.ini",
              "[b]\ntype=ieButton\nx=0\ny=0\nxs=100\nstage=2\nnormal=gfx/middle.tga\n"
              "leftnormal=gfx/left.tga\nleftactive=gfx/right.tga\n");
    UIWndSprite screen;
    screen.loadChildren("menu.ini");
    drawFrame(screen);
    // The blue picture is set as the active left cap, so blue at x 5 proves that the state chose
    // it. The script gives the middle no active picture, and the empty pixel at x 50 shows that
    // the normal one does not stand in for it.
    EXPECT_EQ(pixel(5, 5), 0x0000FFu) << "active: the active left cap";
    EXPECT_EQ(pixel(50, 5), 0u) << "no active middle sprite";
}

TEST_F(ButtonTest, PromptOfAMissingSectionIsEmptyAndDrawsNothing)
{
    putFile("menu.ini", "[b]\ntype=ieButton\nx=0\ny=0\nstage=1\nprompt=nowhere\n");
    UIWndSprite screen;
    screen.loadChildren("menu.ini");
    auto* b = dynamic_cast<UIWndButtonPrompt*>(screen.findChild("b"));
    ASSERT_NE(b, nullptr);
    // The prompt window exists even though its section does not, so a button with a prompt key can
    // have a prompt of size zero with null sprites, and drawing has to cope with that.
    ASSERT_NE(b->prompt, nullptr);
    EXPECT_EQ(b->prompt->xs, 0);
    EXPECT_EQ(b->prompt->ys, 0);
    EXPECT_EQ(b->prompt->state, WND_IGNORE);
    for (CSprite* s : b->prompt->sprites)
        EXPECT_EQ(s, nullptr);
    drawFrame(screen);
    EXPECT_EQ(countInRow(0, 0xFFFF00), 0);
}

TEST_F(ButtonTest, PromptsAreShownOnlyUnderTheCursor)
{
    putFile("menu.ini",
              "[a]\ntype=ieButton\nx=0\ny=0\nxs=50\nys=20\nstage=1\nprompt=tipA\n"
              "[b]\ntype=ieButton\nx=0\ny=40\nxs=50\nys=20\nstage=1\nprompt=tipB\n"
              "[tipA]\nx=300\ny=0\nignore=gfx/prompt.tga\n"
              "[tipB]\nx=300\ny=50\nignore=gfx/prompt.tga\n");
    UIWndSprite screen;
    screen.loadChildren("menu.ini");
    ASSERT_EQ(screen.childCount(), 2) << "prompt sections have no type: no windows of their own";
    auto* a = dynamic_cast<UIWndButtonPrompt*>(screen.children[0]);
    auto* b = dynamic_cast<UIWndButtonPrompt*>(screen.children[1]);
    // A failed cast gives null, so this stops the test before the loop follows the prompt
    // pointers.
    ASSERT_TRUE(a && b && a->prompt && b->prompt);

    // Only the selected button's prompt shows (the first prompt covers y 5, the second y 55).
    const struct {
        int selected;
        bool firstHidden, secondHidden;
        uint32_t firstPixel, secondPixel;
    } kCases[] = {{0, false, true, 0xFFFF00u, 0u}, {1, true, false, 0u, 0xFFFF00u}};
    for (const auto& c : kCases) {
        SCOPED_TRACE("button " + std::to_string(c.selected) + " selected");
        // Selecting has to change both prompts: the second case starts with the first prompt
        // showing and expects it to be hidden again.
        screen.selectChild(c.selected, 1);
        EXPECT_EQ(bool(a->prompt->hidden), c.firstHidden);
        EXPECT_EQ(bool(b->prompt->hidden), c.secondHidden);
        drawFrame(screen);
        EXPECT_EQ(pixel(310, 5), c.firstPixel);
        EXPECT_EQ(pixel(310, 55), c.secondPixel);
    }
}

TEST_F(ButtonTest, APromptThatNamesItselfDoesNotRecurseForever)
{
    putFile("menu.ini", "[b]\ntype=ieButton\nstage=1\nprompt=b\n");
    UIWndSprite screen;
    ASSERT_EQ(screen.loadChildren("menu.ini"), 1);
    int depth = 0;
    // Each prompt is itself a button that can have a prompt, so a section naming itself would
    // build an endless chain. The count includes the button: more than 1 means at least one prompt
    // was made, and at most 8 means the nesting was cut off.
    for (UIWndButtonPrompt* p = dynamic_cast<UIWndButtonPrompt*>(screen.children[0]); p; p = p->prompt)
        ++depth;
    EXPECT_GT(depth, 1);
    EXPECT_LE(depth, 8);
}

TEST_F(ButtonTest, GlowFadesInAndOutInSeventeenSteps)
{
    TestRegistrySprites reg;
    reg.set(spr_button_dragonfly_yellow, 16, 8, 200);
    IEButtonExt b(spr_button_dragonfly_yellow);
    b.state = WND_ACTIVE;
    // Each update adds 15, so step 16 gives 240 and step 17 gives exactly 255; the update after
    // that must hold the value. Fading out mirrors this, with 15 left after step 16.
    for (int i = 1; i <= 16; ++i) {
        b.update(25);
        EXPECT_EQ(b.glowAlpha, 15 * i) << i;
    }
    b.update(25);
    EXPECT_EQ(b.glowAlpha, 255);
    b.update(25);
    EXPECT_EQ(b.glowAlpha, 255);

    b.state = WND_NORMAL;
    for (int i = 1; i <= 16; ++i) {
        b.update(25);
        EXPECT_EQ(b.glowAlpha, 255 - 15 * i) << i;
    }
    b.update(25);
    EXPECT_EQ(b.glowAlpha, 0);
}

TEST_F(ButtonTest, GlowAnimationLoopsWhileVisibleAndStandsStillWhileNot)
{
    TestRegistrySprites reg;
    reg.set(spr_button_dragonfly_blue, 16, 8, 100);
    IEButtonExt b(spr_button_dragonfly_blue);
    b.update(25);
    EXPECT_EQ(b.glowClock, 0) << "invisible: the clock stands";
    b.state = WND_ACTIVE;
    b.update(25);
    EXPECT_EQ(b.glowClock, 25);
    b.update(25);
    b.update(25);
    EXPECT_EQ(b.glowClock, 75);
    b.update(25);  // reaches 99 or more: back to 0
    EXPECT_EQ(b.glowClock, 0);
    b.update(25);
    EXPECT_EQ(b.glowClock, 25);
    b.state = WND_NORMAL;
    // The five active updates above raised the alpha to 75, so 30 updates are more than enough to
    // fade it out. The clock is read only after the alpha is known to be 0, since it may still run
    // while the glow is visible.
    for (int i = 0; i < 30; ++i)
        b.update(25);
    ASSERT_EQ(b.glowAlpha, 0);
    uint16_t frozen = b.glowClock;
    b.update(25);
    EXPECT_EQ(b.glowClock, frozen);
}

TEST_F(ButtonTest, GlowIsDrawnOnBothSidesOfTheButton)
{
    writeSolidTga("gfx/glow.tga", 16, 8, 0xFFFFFFFF);
    SpriteRef glow{sprGet("gfx/glow.tga"), 't'};
    ASSERT_NE(glow.sprite, nullptr);
    ASSERT_EQ(glow.sprite->width, 16);
    {
        // The inner block ends the button's life before sprRelease gives back the sprite it draws
        // with.
        IEButtonExt b(glow);
        b.x = 200, b.y = 100, b.xs = 100, b.ys = 30;
        b.state = WND_ACTIVE;
        drawFrame(b);
        EXPECT_EQ(pixel(310, 115), 0u) << "no glow before the first step";
        // Seventeen steps bring the alpha to 255; with fewer, the white glow would be blended and
        // the exact colour checks would fail.
        for (int i = 0; i < 17; ++i)
            b.update(25);
        drawFrame(b);
        // gy = 30 * 0.5 + 100 - 4 = 111: rows 111 ... 118.
        EXPECT_EQ(pixel(305, 114), 0xFFFFFFu);
        // The button covers x 200 to 299, so 190 and 305 lie on either side of it. Row 108 is
        // above the glow, and x 250 is inside the button, which has no picture of its own here.
        EXPECT_EQ(pixel(190, 114), 0xFFFFFFu);
        EXPECT_EQ(pixel(305, 108), 0u);
        EXPECT_EQ(pixel(250, 114), 0u);
    }
    sprRelease(glow.sprite);
}
