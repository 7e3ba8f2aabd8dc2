// The adventure map: centring and clamping on the current point, scrolling
// at the edges and by dragging, the marker's and the ship's travel, the
// clouds, and where its buttons lead.
#include <cmath>

#include "screens/game_screen.h"
#include "screens/map_screen.h"
#include "screens/score_screen.h"
#include "screens_fixture.h"
#include "ui/button.h"

using namespace screentest;

namespace {

class MapTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        sprites.set(spr_map_map, 1600, 600);
        sprites.set(spr_map_point, 20, 20);
        sprites.set(spr_map_point_off, 20, 20);
        sprites.set(spr_map_point_on, 16, 30);
        sprites.set(spr_map_ship, 100, 80);
        for (SpriteRef* cloud : {&spr_map_cloud_top1, &spr_map_cloud_top2, &spr_map_cloud_top3,
                                 &spr_map_cloud_center1, &spr_map_cloud_center2, &spr_map_cloud_bottom1,
                                 &spr_map_cloud_bottom2})
            sprites.set(*cloud, 120, 60);
        putFile("data/scripts/menu/map.ini", button("menu", 30, 540) + button("start", 580, 540));
        makePlayer("Ann");
    }
    // Points at these x (y 300) for the levels 1, 2, ...; the rest at (0, 0).
    void points(std::initializer_list<int> xs)
    {
        std::string file;
        int level = 1;
        for (int x : xs)
            file += "[" + std::to_string(level++) + "]\nx=" + std::to_string(x) + "\ny=300\n";
        putFile("data/scripts/menu/map_points.ini", file);
        iniCloseAll();
    }
    UIMap* openMap(uint16_t level)
    {
        g_profile.mode().level = level;
        auto* map = new UIMap;
        show(map);
        return map;
    }

    TestRegistrySprites sprites;
};

}  // namespace

TEST_F(MapTest, CurrentPointIsCentredAndTheMapClampedToTheScreen)
{
    points({100, 900, 1500});
    struct Case {
        uint16_t level;
        int16_t mapX;
    } cases[] = {{1, 0}, {2, -500}, {3, -800}};
    for (const Case& c : cases) {
        UIMap* map = openMap(c.level);
        EXPECT_EQ(map->mapX, c.mapX) << c.level;
        EXPECT_EQ(map->mapW, 1600);
        EXPECT_EQ(map->points[c.level - 1].x, c.level == 1 ? 100 : c.level == 2 ? 900 : 1500);
        for (int i = 0; i < c.level - 1; ++i)
            EXPECT_EQ(map->points[i].state, 2);
        EXPECT_EQ(map->points[c.level - 1].state, 0);
        EXPECT_EQ(map->children[map->activeChild], map->findChild("start"));
    }
}

TEST_F(MapTest, CursorAtAnEdgeScrollsTenPixelsAStep)
{
    points({100, 900, 1500});
    UIMap* map = openMap(3);
    move(400, 300);
    frames(2);
    EXPECT_EQ(map->mapX, -800);
    move(10, 300);
    frames(1);
    EXPECT_EQ(map->mapX, -790);
    frames(78);
    EXPECT_EQ(map->mapX, -10);
    frames(5);
    EXPECT_EQ(map->mapX, 0);
    move(790, 300);
    frames(3);
    EXPECT_EQ(map->mapX, -30);
    move(400, 300);
    frames(3);
    EXPECT_EQ(map->mapX, -30) << "the middle of the screen does not scroll";
}

TEST_F(MapTest, DraggingMovesTheMapAndEndsAtTheScreensEdge)
{
    points({100, 900, 1500});
    UIMap* map = openMap(2);
    move(400, 200);
    frames(2);
    root->keyDown(VK_LBUTTON_CODE, at(400, 200));
    EXPECT_EQ(map->dragging, 1);
    move(430, 200);
    EXPECT_EQ(map->mapX, -470) << "dragged right by 30";
    move(380, 200);
    EXPECT_EQ(map->mapX, -520);
    move(790, 200);
    EXPECT_EQ(map->dragging, 0) << "past x 785 the drag ends";
    EXPECT_EQ(map->mapX, -110) << "the last move still counts";
    move(600, 200);
    EXPECT_EQ(map->mapX, -110);
    root->keyUp(VK_LBUTTON_CODE, at(600, 200));
    root->keyDown(VK_LBUTTON_CODE, at(600, 200));
    move(100, 200);
    EXPECT_EQ(map->mapX, -610);
    move(760, 200);
    EXPECT_EQ(map->mapX, 0) << "clamped to the map's left edge";
    EXPECT_EQ(map->dragging, 1);
    root->keyUp(VK_LBUTTON_CODE, at(760, 200));

    // Down through the bottom band and up at the top end the drag too.
    root->keyDown(VK_LBUTTON_CODE, at(600, 200));
    move(600, 590);
    move(600, 595);
    EXPECT_EQ(map->dragging, 0);
    root->keyUp(VK_LBUTTON_CODE, at(600, 595));
    EXPECT_EQ(map->dragging, 0);
}

TEST_F(MapTest, MarkerTravelsFromThePreviousPointAfterTheFade)
{
    points({100, 225});
    UIMap* map = openMap(2);
    EXPECT_FLOAT_EQ(map->markerSpeed, 0.01f);
    int ox = map->markerFrom[0] - 100, start = map->markerX;
    EXPECT_EQ(start, 100 + ox);
    move(400, 300);
    frames(1);  // the veil clears; the marker waits until the fade is idle
    EXPECT_EQ(map->markerX, start);
    int steps = 0;
    while (map->markerT < 1.0f && steps < 200) {
        frames(1);
        ++steps;
    }
    EXPECT_GE(steps, 99);
    EXPECT_LE(steps, 101);
    frames(5);
    EXPECT_NEAR(map->markerX, 225 + ox, 1);
}

TEST_F(MapTest, AtLevelThirteenTheShipCarriesTheMarkerToPointThirteen)
{
    std::initializer_list<int> xs = {100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 1000};
    points(xs);
    UIMap* map = openMap(13);
    move(400, 300);
    EXPECT_NE(map->shipSpeed, 0.0f);
    EXPECT_FLOAT_EQ(map->shipX, 1450.0f);
    bool hidden = false;
    for (int i = 0; i < 2000 && (map->shipSpeed != 0.0f || map->markerT < 1.0f); ++i) {
        frames(1);
        hidden = hidden || map->markerHidden;
    }
    EXPECT_TRUE(hidden) << "the marker rides hidden on the ship";
    EXPECT_NEAR(map->shipX, 1000.0f, 1.5f);
    EXPECT_NEAR(map->shipY, 300.0f, 1.5f);
    EXPECT_EQ(map->markerHidden, 0);
    EXPECT_NEAR(map->markerX, 1000 + (20 / 2 / 2 - 16 / 2 + 1), 2);

    // After level 13 the ship lies at point 13 at once.
    map = openMap(14);
    EXPECT_FLOAT_EQ(map->shipX, 1000.0f);
    EXPECT_EQ(map->shipSpeed, 0.0f);
}

TEST_F(MapTest, CloudsDriftingLeftComeBackFromTheRight)
{
    points({100});
    UIMap* map = openMap(1);
    frames(2);
    cloudDirection = 0;
    MapCloud& c = map->clouds[0];
    c.x = int16_t(-120);
    c.counter = uint16_t(c.speed - 1);
    frames(1);
    EXPECT_GE(c.x, 1600) << "placed right of the map";
    EXPECT_LT(c.x, 1600 + 800);
    EXPECT_GE(c.speed, 3);
    EXPECT_LE(c.speed, 9);
}

// The clock passes 2^31 ms after some 25 days of running; the clouds must
// still be seeded from it rather than all from one clipped value.
TEST_F(MapTest, CloudsPlacedPastTwoToTheThirtyOneMillisecondsFollowTheClock)
{
    points({100});
    timerAdvance(3.0e9);
    uint32_t first = openMap(1)->clouds[0].seed;
    timerAdvance(1.0e6);
    uint32_t later = openMap(1)->clouds[0].seed;
    EXPECT_NE(first, later);
}

TEST_F(MapTest, ButtonsLeadToTheComicsOrTheMainMenu)
{
    points({100, 200});
    putFile("data/scripts/game/comics.ini", "[2]\n1=spr_page\n");
    putFile("data/scripts/menu/main.ini", button("arcade", 450, 170));
    struct Case {
        const char* button;
        const char* next;
    } cases[] = {{"start", "UIComics"}, {"menu", "UIRootMenu"}, {"escape", "UIRootMenu"}};
    for (const Case& c : cases) {
        UIMap* map = openMap(2);
        frames(2);
        if (std::string(c.button) == "escape")
            key(VK_ESCAPE_CODE);
        else
            clickOn(map->findChild(c.button));
        EXPECT_EQ(map->closing, 1);
        frames(3);
        EXPECT_EQ(className(top()), c.next) << c.button;
        EXPECT_EQ(root->childCount(), 1);
    }
}

// Once every level is done the map stays, all points played, so that levels
// can be played again; its start shows the final comics again.
TEST_F(MapTest, EveryLevelDoneKeepsTheMapAndStartShowsTheFinalComics)
{
    points({100, 200});
    putFile("data/scripts/game/comics.ini", "[final]\n1=spr_page\n");
    g_settings.levelCount = 2;
    UIMap* map = openMap(3);
    EXPECT_EQ(map->allDone, 1);
    EXPECT_EQ(map->points[0].state, 2);
    EXPECT_EQ(map->points[1].state, 2);
    frames(5);
    EXPECT_EQ(top(), map) << "the map stays";
    EXPECT_EQ(map->markerSpeed, 0.0f) << "the marker stands on the last point";
    EXPECT_EQ(map->markerX, int16_t(map->markerTo[0]));
    EXPECT_GT(map->markerTo[0], 150.0f);
    clickOn(map->findChild("start"));
    frames(3);
    auto* comics = dynamic_cast<UIComics*>(top());
    ASSERT_NE(comics, nullptr);
    EXPECT_EQ(comics->isFinal, 1);

    // The last level itself is still played.
    map = openMap(2);
    EXPECT_EQ(map->allDone, 0);
}

// Let go on a played point plays that level again; the current point, a point
// past it and a press that was dragged off its point do not.
TEST_F(MapTest, APlayedPointClickedPlaysItsLevelAgain)
{
    points({100, 200, 300});
    g_settings.levelCount = 3;
    struct Case {
        int downX, upX;
        uint16_t replay;
    } cases[] = {{110, 110, 1}, {210, 210, 2}, {310, 310, 0}, {110, 160, 0}};
    for (const Case& c : cases) {
        UIMap* map = openMap(3);
        frames(40);
        move(c.downX, 310);
        root->keyDown(VK_LBUTTON_CODE, at(c.downX, 310));
        move(c.upX, 310);
        root->keyUp(VK_LBUTTON_CODE, at(c.upX, 310));
        EXPECT_EQ(g_replayLevel, c.replay) << c.downX << " to " << c.upX;
        EXPECT_EQ(map->closing, c.replay ? 1 : 0) << c.downX;
        g_replayLevel = 0;
    }
}

// A played point under the cursor shows "Play again" centred over it (below
// it at the top of the screen); the current point, empty map, a press held
// off the point and the fade-in show nothing. The prompt draws its pictures.
TEST_F(MapTest, APlayedPointUnderTheCursorOffersToPlayItAgain)
{
    writeSolidTga("data/gfx/prompt.tga", 8, 20, 0xFF00C000);
    putFile("data/scripts/menu/map.ini", button("menu", 30, 540) + button("start", 580, 540) +
                                             "[replayprompt]\nxs=60\nys=20\nname=Play again\n"
                                             "ignore=data/gfx/prompt.tga\n");
    putFile("data/scripts/menu/map_points.ini", "[1]\nx=100\ny=300\n[2]\nx=200\ny=5\n[3]\nx=300\ny=300\n");
    iniCloseAll();
    g_settings.levelCount = 3;
    makePlayer("Ann");
    UIMap* map = openMap(3);
    ASSERT_NE(map->replayPrompt, nullptr);
    UIWnd* prompt = map->replayPrompt;
    EXPECT_EQ(captionOf(prompt), "Play again");
    move(110, 310);
    frames(1);
    EXPECT_TRUE(prompt->hidden) << "not while the map fades in";
    frames(40);
    struct Case {
        int x, y;
        bool shown;
        int promptY;  // top of the prompt when shown
    } cases[] = {
        {110, 310, true, 300 - 20 - 2},  // point 1: above it
        {210, 15, true, 5 + 20 + 2},     // point 2 at the top: below it
        {310, 310, false, 0},            // the current point
        {500, 310, false, 0},            // nothing there
    };
    for (const Case& c : cases) {
        move(c.x, c.y);
        frames(1);
        EXPECT_EQ(!prompt->hidden, c.shown) << c.x;
        if (!c.shown)
            continue;
        EXPECT_EQ(prompt->y, c.promptY) << c.x;
        EXPECT_EQ(prompt->x + prompt->xs / 2, c.x) << "centred over the point";
        drawFrame(*root);
        EXPECT_EQ(pixel(prompt->x + prompt->xs / 2, prompt->y + 10), 0x00C000u) << c.x;
    }
    // With a best replay score the prompt names it.
    putFile("data/translation.ini", "#map_replay_best=Play again (best %d)\r\n");
    putFile("replays.ini", "[" + std::string(profileCurrentName()) + "]\r\nARCADE_1=5780\r\n");
    iniCloseAll();
    move(500, 310);
    frames(1);
    move(110, 310);
    frames(1);
    EXPECT_EQ(captionOf(prompt), "Play again (best 5780)");
    move(210, 15);
    frames(1);
    EXPECT_EQ(captionOf(prompt), "Play again") << "level 2 has none";
    // Held down elsewhere and dragged over a played point: no offer.
    move(500, 310);
    root->keyDown(VK_LBUTTON_CODE, at(500, 310));
    move(110, 310);
    frames(1);
    EXPECT_TRUE(prompt->hidden) << "a drag passing over";
    root->keyUp(VK_LBUTTON_CODE, at(110, 310));
}

// Left and Right walk over the played points (the nearest the ship first,
// past the unplayed), show "Play again" there, and Return plays it again;
// Up or Down go back to the buttons, and the pointer moving takes over.
TEST_F(MapTest, ArrowsWalkThePlayedPointsAndReturnPlaysOneAgain)
{
    putFile("data/scripts/menu/map.ini", button("menu", 30, 540) + button("start", 580, 540) +
                                             "[replayprompt]\nxs=60\nys=20\nname=Play again\n");
    points({100, 200, 300, 400});
    g_settings.levelCount = 4;
    UIMap* map = openMap(4);
    frames(40);
    ASSERT_NE(map->replayPrompt, nullptr);
    key(VK_LEFT_CODE);
    EXPECT_EQ(map->keyPoint, 2) << "the last played point first";
    frames(1);
    EXPECT_FALSE(map->replayPrompt->hidden);
    EXPECT_EQ(map->replayPrompt->x + map->replayPrompt->xs / 2, 300 + map->mapX + 10);
    key(VK_LEFT_CODE);
    key(VK_LEFT_CODE);
    key(VK_LEFT_CODE);
    EXPECT_EQ(map->keyPoint, 0) << "held at the first";
    key(VK_RIGHT_CODE);
    EXPECT_EQ(map->keyPoint, 1);
    key(VK_RIGHT_CODE);
    key(VK_RIGHT_CODE);
    EXPECT_EQ(map->keyPoint, 2) << "the current point is not played";
    EXPECT_EQ(map->closing, 0);
    key(VK_RETURN_CODE);
    EXPECT_EQ(g_replayLevel, 3);
    EXPECT_EQ(map->closing, 1);
    g_replayLevel = 0;

    map = openMap(4);
    frames(40);
    key(VK_LEFT_CODE);
    key(VK_DOWN_CODE);
    EXPECT_EQ(map->keyPoint, -1) << "Down goes back to the buttons";
    key(VK_LEFT_CODE);
    move(700, 100);
    frames(1);
    EXPECT_EQ(map->keyPoint, -1);
    EXPECT_TRUE(map->replayPrompt->hidden) << "the pointer took over";
    key(VK_RETURN_CODE);
    EXPECT_EQ(g_replayLevel, 0) << "Return is the focused button's again";
}
