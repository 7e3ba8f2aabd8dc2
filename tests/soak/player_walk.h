#pragma once
// The stage of the tests that walk where a player walks: the real content
// (pictures and fonts give the buttons, map points and hero buttons the
// sizes the clicks aim at), one player in the profile file, and the root's
// input as a player's keys and clicks reach it. Frames are drawn every
// drawEvery-th update step, and the freshDraws frames after the screen on
// top changes: drawing is most of the cost under the sanitizers.
#include <unistd.h>

#include <string>

#include "content/registry.h"
#include "platform/clock.h"
#include "screens/game_screen.h"
#include "screens/map_screen.h"
#include "screens/screens_fixture.h"

namespace screentest {

inline const char* typeName(int32_t type) { return type == PUZZLE ? "puzzle" : "arcade"; }

class PlayerWalk : public ScreensTest {
protected:
    // The test is skipped when the content is not generated.
    void SetUp() override
    {
        ScreensTest::SetUp();
        loadContent();
    }
    void loadContent()
    {
        if (access(QUOR_BINARY_DIR "/data/gfx", F_OK) != 0)
            GTEST_SKIP() << "content not generated";
        std::string data = std::string(QUOR_BINARY_DIR) + "/data";
        ASSERT_EQ(symlink(data.c_str(), "data"), 0);
        iniCloseAll();  // the root was built before data/ was there
        registryLoadSprites();
        registryLoadFonts();
        loaded = true;
    }

    void TearDown() override
    {
        resetScreens(nullptr);
        if (loaded)
            registryRelease();
        ScreensTest::TearDown();
    }

    // One update step and, now and then, the frame after it.
    void step()
    {
        root->update(25);
        UIWnd* shown = seenWindow();
        if (shown != lastShown) {
            lastShown = shown;
            freshFrames = freshDraws;
        }
        ++frameCount;
        if (freshFrames > 0 || frameCount % uint32_t(drawEvery) == 0) {
            if (freshFrames > 0)
                --freshFrames;
            grClearFrame();
            root->draw();
            grEndScene();
            ++drawn;
        }
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            step();
    }
    // The screen a player sees on top: a dialog, or the menu inside a
    // UIRootMenu.
    UIWnd* seenWindow() const
    {
        UIWnd* t = top();
        if (auto* wrapper = dynamic_cast<UIRootMenu*>(t))
            if (wrapper->childCount())
                return wrapper->children[wrapper->childCount() - 1];
        return t;
    }
    std::string seen() const { return className(seenWindow()); }
    // Steps until the screen on top is `name`; false after `max` steps.
    bool until(const std::string& name, int max = 600)
    {
        for (int i = 0; i < max && seen() != name; ++i)
            step();
        return seen() == name;
    }
    UIGame* gameScreen() const { return dynamic_cast<UIGame*>(top()); }
    // Steps until the board takes input.
    bool untilPlaying(int max = 4000)
    {
        for (int i = 0; i < max; ++i) {
            UIGame* s = gameScreen();
            if (s && s->game->inputOpen() && s->fader.mode == ScreenFader::IDLE)
                return true;
            step();
        }
        return false;
    }
    // The clock the next game takes its seed from.
    static void setClock(uint32_t ms)
    {
        timerInit();
        timerAdvance(double(ms));
    }

    // Main menu: the game type's button opens the map.
    void mainMenuToMap(int32_t type)
    {
        ASSERT_TRUE(until("UIMainMenu")) << seen();
        steps(30);
        clickOn(seenWindow()->findChild(typeName(type)));
        ASSERT_TRUE(until("UIMap")) << seen();
    }
    // Map: Start, the comics before the level (a key turns each page), the game.
    void mapToGame()
    {
        steps(30);
        clickOn(seenWindow()->findChild("start"));
        for (int i = 0; i < 2000 && seen() != "UIGame"; ++i) {
            if (seen() == "UIComics") {
                steps(10);
                key(VK_RETURN_CODE);
            }
            step();
        }
        ASSERT_EQ(seen(), "UIGame");
    }
    // Escape on the board: the in-game menu.
    void openGameMenu()
    {
        key(VK_ESCAPE_CODE);
        ASSERT_TRUE(until("UIGameMenu")) << seen();
        steps(20);
    }
    // Yes on a yes/no question whose cursor starts on no.
    void answerYes()
    {
        steps(20);
        key(VK_UP_CODE);  // from no to yes
        key(VK_RETURN_CODE);
    }
    // The in-game menu's abort, confirmed: back to the main menu.
    void abortThroughTheMenu()
    {
        openGameMenu();
        clickOn(seenWindow()->findChild("abort"));
        ASSERT_TRUE(until("UIDialogAbortGame"));
        answerYes();
        ASSERT_TRUE(until("UIMainMenu")) << seen();
        EXPECT_EQ(root->childCount(), 1) << "the game screen is gone";
    }
    // No input on a settled board while the last step of time runs out:
    // "Out of time!", the lost dialog. (With seconds left, the falls of an
    // untouched board can meet a small puzzle goal and win.)
    void loseByTime()
    {
        ASSERT_TRUE(untilPlaying());
        QuorGame* g = gameScreen()->game;
        for (int i = 0; i < 2000 && !g->boardSettled(); ++i)
            step();
        g->timeBar.stepsLeft = 1;
        ASSERT_TRUE(until("UIDialogLevelLoose", 4000)) << seen();
        EXPECT_EQ(g->result, 2);
    }
    // Map: a click on a played level's point (dragged into view if need
    // be) starts its replay.
    void replayFromTheMap(uint16_t level)
    {
        auto* map = dynamic_cast<UIMap*>(seenWindow());
        ASSERT_NE(map, nullptr) << seen();
        const MapPoint& p = map->points[level - 1];
        ASSERT_EQ(p.state, 2) << "level " << level << " is not shown as played";
        for (int i = 0; i < 20; ++i) {
            int px = p.x + map->mapX;
            if (px >= 40 && px <= 700)
                break;
            int dx = px < 40 ? 300 : -300;
            move(400, 300);
            root->keyDown(VK_LBUTTON_CODE, at(400, 300));
            for (int k = 1; k <= 4; ++k) {
                move(400 + dx * k / 4, 300);
                step();
            }
            root->keyUp(VK_LBUTTON_CODE, at(400 + dx, 300));
            step();
        }
        click(p.x + map->mapX + 4, p.y + 4);
        ASSERT_TRUE(until("UIGame")) << "the point did not start a replay";
    }
    // Return on "Try again" with the clock at `seed`: a new game of `level`.
    UIGame* tryAgain(uint32_t seed, uint16_t level)
    {
        UIWnd* lost = root->children[0];
        steps(20);
        setClock(seed);
        key(VK_RETURN_CODE);
        for (int i = 0; i < 200 && (seen() != "UIGame" || top() == lost); ++i)
            step();
        UIGame* again = gameScreen();
        EXPECT_NE(again, nullptr) << seen();
        EXPECT_EQ(root->childCount(), 1) << "the lost game's screen is gone";
        if (again) {
            EXPECT_STREQ(again->game->levelName.c_str(), std::to_string(level).c_str());
        }
        return again;
    }

    bool loaded = false;
    int drawEvery = 64;
    int freshDraws = 4;  // frames drawn after the screen on top changes
    UIWnd* lastShown = nullptr;
    int freshFrames = 0;
    uint32_t frameCount = 0, drawn = 0;
};

}  // namespace screentest
