// The comics: the pages of a level's section up to the first missing page,
// each fading in and turned by any key or click, then the game screen; a
// level without comics goes to the game unseen; the final comics end in a
// new main menu with every other screen gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens/score_screen.h"
#include "screens_fixture.h"
#include "shipped_scripts.h"

using namespace screentest;

namespace {

// Level 1 has the pages 1, 2 and 4; level 2 has none; level 3 lacks page 1
// but has pages 2 and 3; level 5 has an empty section.
const char* kComics =
    "[1]\n1=pg_red\n2=pg_green\n4=pg_blue\n"
    "[3]\n2=pg_green\n3=pg_green\n"
    "[5]\n"
    "[final]\n1=pg_blue\n2=pg_red\n";
// The section names are the values that kComics gives its pages, so 1=pg_red leads through
// [pg_red] to gfx/red.tga. A page name without a section here would have no picture.
const char* kSprites =
    "[pg_red]\nname=gfx/red.tga\n[pg_green]\nname=gfx/green.tga\n[pg_blue]\nname=gfx/blue.tga\n";

// These are the colours as pixel() returns them, without the alpha byte, so a picture written as
// 0xFFFF0000 is compared with 0xFF0000.
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class ComicsPagesTest : public ScreensTest {
protected:
    // The base SetUp goes first because the scripts and pictures below replace what it leaves. 255
    // / 51 is exactly 5, so the alpha passes through 204, 153, 102 and 51 to 0, and the tests can
    // name exact values.
    void SetUp() override
    {
        ScreensTest::SetUp();
        g_settings.menu.fadespeed = 51;  // five steps of fade, one to idle
        writeSolidTga("gfx/red.tga", 200, 150, 0xFFFF0000);
        writeSolidTga("gfx/green.tga", 200, 150, 0xFF00FF00);
        writeSolidTga("gfx/blue.tga", 200, 150, 0xFF0000FF);
        putFile("data/scripts/game/comics.ini", kComics);
        putFile("data/scripts/sprites.ini", kSprites);
        iniCloseAll();  // the loading screen has read sprites.ini before it existed
        g_profile.mode().level = 1;
    }

    // Null when the stack is empty or another kind of screen is on top, which is how the loops
    // below notice that the comics are over.
    UIComics* comics() const { return dynamic_cast<UIComics*>(top()); }

    // Plays the comics on top as a player who waits for each page to appear
    // and then presses turnKey: the colours of the pages seen, in order.
    std::vector<uint32_t> readAll(int turnKey = VK_RETURN_CODE)
    {
        std::vector<uint32_t> seen;
        // The guard ends the loop after twenty rounds, so comics that never close fail the
        // comparison of colours instead of hanging the test.
        for (int guard = 0; guard < 20 && comics(); ++guard) {
            UIComics* page = comics();
            // The pointer is compared before the fader is read: once the page has been replaced,
            // page must no longer be dereferenced.
            for (int i = 0; i < 50 && comics() == page && page->fader.mode != ScreenFader::IDLE; ++i)
                frames(1);
            // A page that went away without a key was not readable, so it adds no colour and the
            // loop looks at its successor.
            if (comics() != page)
                continue;
            // The fader is idle here, so no veil dims the colour. The point 100, 75 is the middle
            // of the 200 x 150 picture, and 300, 300 lies outside it.
            drawFrame(*root);
            seen.push_back(pixel(100, 75));
            EXPECT_EQ(pixel(300, 300), 0u) << "the picture at its own size at the top left";
            root->keyDown(turnKey, turnKey == VK_RETURN_CODE ? 0 : at(400, 300));
            root->keyUp(turnKey, turnKey == VK_RETURN_CODE ? 0 : at(400, 300));
            // Waits out the fade-out; without this the next round would meet the same page again.
            for (int i = 0; i < 50 && comics() == page; ++i)
                frames(1);
        }
        return seen;
    }
};

}  // namespace

TEST_F(ComicsPagesTest, PagesOneAndTwoAreShownThenTheGameAndPageFourNever)
{
    // Page 1 gives red and page 2 green. Page 3 is missing, which ends the comics, so the blue
    // page 4 behind the gap is not reached.
    show(new UIComics(1, 0));
    EXPECT_EQ(readAll(), (std::vector<uint32_t>{kRed, kGreen}));
    EXPECT_NE(dynamic_cast<UIGame*>(top()), nullptr);
    EXPECT_EQ(root->childCount(), 1) << "each page replaced the one before";
}

TEST_F(ComicsPagesTest, ALevelWithoutItsFirstPageGoesToTheGameUnseen)
{
    // Three ways to lack page 1. Level 3 is the hard one: its pages 2 and 3 exist, and a search
    // that skipped the gap would show them.
    struct Case {
        uint16_t level;
        const char* why;
    } cases[] = {{2, "no section"}, {5, "no pages"}, {3, "pages, but not page 1"}};
    for (const Case& c : cases) {
        g_profile.mode().level = c.level;
        show(new UIComics(1, 0));
        int steps = 0;
        // Each round draws before it steps, so the very first frame is examined too. Row 75
        // crosses the 150 pixel high pictures, and green is the one colour level 3 could let
        // through.
        while (comics() && steps < 10) {
            drawFrame(*root);
            EXPECT_EQ(countInRow(75, kGreen), 0) << c.why;
            EXPECT_EQ(pixel(100, 75), 0u) << c.why << ": black at step " << steps;
            frames(1);
            ++steps;
        }
        EXPECT_LE(steps, 2) << c.why;
        EXPECT_NE(dynamic_cast<UIGame*>(top()), nullptr) << c.why;
    }
}

TEST_F(ComicsPagesTest, AKeyDuringTheFadeInTurnsAtOnceAndLaterKeysWaitForTheNextPage)
{
    show(new UIComics(1, 0));
    UIComics* first = comics();
    frames(2);
    // Two steps of 51 from 255 leave 153, a veil in the middle of its fade-in.
    ASSERT_EQ(first->fader.alpha, 255 - 2 * 51);
    key(VK_RETURN_CODE);
    EXPECT_EQ(first->closing, 1);
    EXPECT_EQ(first->fader.mode, ScreenFader::FADE_OUT);
    EXPECT_EQ(first->fader.alpha, 153) << "the fade-out starts where the fade-in was";

    int steps = 0;
    // A key and a click arrive before every step of the fade-out. If one of them counted, the
    // comics would open beyond page 2.
    while (comics() == first && steps < 20) {
        key(VK_RETURN_CODE);
        click(400, 300);
        frames(1);
        ++steps;
    }
    EXPECT_EQ(steps, 3) << "153 to 255 in two steps, then the step to idle";
    ASSERT_NE(comics(), nullptr);
    EXPECT_EQ(comics()->page, 2) << "the keys of the fade-out turned no further";
    EXPECT_EQ(comics()->fader.alpha, 255) << "the next page fades in from black";
}

TEST_F(ComicsPagesTest, FinalComicsEndInANewMainMenuWithEveryOtherScreenGone)
{
    // Three screens are stacked so that the count of 1 at the end proves the lower ones were
    // removed as well. Level 46 has no section in kComics, so the pages must come from [final],
    // whose order is blue, then red.
    show(new UIRootMenu(new UIMainMenu));
    openScreen(new UIWindow);
    g_profile.mode().level = 46;
    openScreen(new UIComics(1, 1));
    EXPECT_EQ(readAll(VK_RBUTTON_CODE), (std::vector<uint32_t>{kBlue, kRed})) << "any mouse button turns a page";
    ASSERT_EQ(root->childCount(), 1);
    auto* rm = dynamic_cast<UIRootMenu*>(top());
    ASSERT_NE(rm, nullptr);
    EXPECT_NE(dynamic_cast<UIMainMenu*>(rm->children[rm->childCount() - 1]), nullptr);
}

TEST_F(ComicsPagesTest, FinalComicsWithoutTheirFirstPageGoStraightToTheMainMenu)
{
    // The new script has pages but no page 1. The open scripts are closed after the write so that
    // the comics read this text and not the one from SetUp.
    putFile("data/scripts/game/comics.ini", "[final]\n2=pg_green\n3=pg_green\n");
    iniCloseAll();
    show(new UIRootMenu(new UIMainMenu));
    openScreen(new UIWindow);
    openScreen(new UIComics(1, 1));
    int steps = 0;
    while (comics() && steps < 10) {
        drawFrame(*root);
        EXPECT_EQ(countInRow(75, kGreen), 0) << "step " << steps;
        frames(1);
        ++steps;
    }
    EXPECT_LE(steps, 2);
    ASSERT_EQ(root->childCount(), 1);
    auto* rm = dynamic_cast<UIRootMenu*>(top());
    ASSERT_NE(rm, nullptr);
    EXPECT_NE(dynamic_cast<UIMainMenu*>(rm->children[rm->childCount() - 1]), nullptr);
}

TEST_F(ComicsPagesTest, ThePageIsDrawnUntintedUnderTheVeil)
{
    show(new UIComics(1, 0));
    drawFrame(*root);
    EXPECT_EQ(pixel(100, 75), 0u) << "black as it opens";
    // Two steps leave the veil at 153 of 255, so about 102 of the red comes through. Green and
    // blue must stay 0, which shows that the veil is black and the picture has no tint.
    frames(2);
    drawFrame(*root);
    uint32_t half = pixel(100, 75);
    EXPECT_GT(half >> 16, 0u);
    EXPECT_LT(half >> 16, 0xFFu) << "red under a veil of 153";
    EXPECT_EQ(half & 0xFFFF, 0u);
    // Three of these five steps clear the veil, one makes the fader idle and one is spare. The
    // pixels 199, 149 and 200, 150 then mark the last one inside the picture and the first one
    // outside.
    frames(5);
    drawFrame(*root);
    EXPECT_EQ(pixel(100, 75), kRed);
    EXPECT_EQ(pixel(199, 149), kRed);
    EXPECT_EQ(pixel(200, 150), 0u);
}

TEST_F(ComicsPagesTest, TheGamesOwnComicsNamePicturesOfTheSpriteScript)
{
    copyGameScripts();
    int pages = 0;
    // The last entry, 0, stands for the final comics, which are chosen by the flag and not by the
    // level.
    for (uint16_t level : {uint16_t(1), uint16_t(13), uint16_t(25), uint16_t(37), uint16_t(0)}) {
        g_profile.mode().level = level;
        uint8_t isFinal = level == 0;
        for (uint16_t page = 1; comicsPageSection(page, isFinal)[0]; ++page, ++pages) {
            std::string section = comicsPageSection(page, isFinal);
            EXPECT_STRNE(iniGetString("data/scripts/sprites.ini", section.c_str(), "name"), "") << section;
        }
        // Without this check a level whose section vanished would pass, since the loop above would
        // simply run zero times.
        EXPECT_STRNE(comicsPageSection(1, isFinal), "") << "level " << level << " has comics";
    }
    EXPECT_GE(pages, 5);
}
