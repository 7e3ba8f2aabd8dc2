// The game screen and the in-game menu on the real scripts and a real level:
// Escape and the menu button, the fade back in after resume, the menu
// button's highlight, recording a won level and the level-end dialogs, and
// aborting a level.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "content/replay_scores.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens_fixture.h"

using namespace screentest;

namespace {

class GameScreenTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The interface scripts name the generated pictures.
        if (access(QUOR_BINARY_DIR "/data/gfx", F_OK) != 0)
            GTEST_SKIP() << "content not generated";
        std::string data = std::string(QUOR_BINARY_DIR) + "/data";
        ASSERT_EQ(symlink(data.c_str(), "data"), 0);
        settingsLoadFor(PUZZLE);
        g_settings.menu.fadespeed = 255;
        makePlayer("Ann", 1, 5, PUZZLE);
        if (HasFatalFailure())
            return;
        game = show(new UIGame);
        frames(2);
    }
    // The screen inside the UIRootMenu on top (null when the top is no UIRootMenu).
    UIWnd* menu() const
    {
        auto* wrapper = dynamic_cast<UIRootMenu*>(top());
        return wrapper && wrapper->childCount() ? wrapper->children[wrapper->childCount() - 1] : nullptr;
    }

    static std::string readFile(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    UIGame* game = nullptr;
};

}  // namespace

TEST_F(GameScreenTest, EscapeFadesOutAndOpensTheInGameMenuWhichEscapeDoesNotLeave)
{
    key(VK_ESCAPE_CODE);
    // No frame has run yet, so the command is still only stored; the three frames below carry it
    // out.
    EXPECT_EQ(game->closing, 1);
    EXPECT_STREQ(game->pendingCommand.c_str(), "escape");
    frames(3);
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->children[0], game) << "the game screen waits below";
    EXPECT_EQ(className(menu()), "UIGameMenu");
    int32_t frozen = game->time;
    frames(3);
    EXPECT_EQ(game->time, frozen) << "no update steps while paused";
    key(VK_ESCAPE_CODE);
    frames(2);
    EXPECT_EQ(className(menu()), "UIGameMenu");

    // resume: the menu goes, the game screen fades in from black.
    UIWnd* gameMenu = menu();
    // Return acts on the active child, so this must hold for the key below to mean resume.
    EXPECT_EQ(gameMenu->children[gameMenu->activeChild], gameMenu->findChild("resume"));
    key(VK_RETURN_CODE);
    EXPECT_EQ(top(), game);
    EXPECT_EQ(game->fader.mode, ScreenFader::FADE_IN);
    EXPECT_EQ(game->fader.alpha, 255);
    frames(2);
    EXPECT_EQ(game->fader.alpha, 0);
}

TEST_F(GameScreenTest, MenuButtonIsHighlightedByTheMouseAlone)
{
    UIWnd* button = game->menuButton;
    ASSERT_NE(button, nullptr);
    move(button->x + 5, button->y + 5);
    EXPECT_EQ(button->state, WND_ACTIVE);
    // The far corner is x + xs, not x + xs - 1: a button at 10 with width 50 still reacts at 60.
    move(button->x + button->xs, button->y + button->ys);
    EXPECT_EQ(button->state, WND_ACTIVE) << "both bounds belong to the button";
    move(button->x - 1, button->y + 5);
    EXPECT_EQ(button->state, WND_NORMAL);
    clickOn(button);
    EXPECT_EQ(game->closing, 1);
    EXPECT_STREQ(game->pendingCommand.c_str(), "menu");
}

TEST_F(GameScreenTest, AWonLevelIsRecordedOnceAndTheDialogOpensOverTheRunningGame)
{
    game->game->levelScore = 0;
    game->game->result = 1;
    // Result and hidden are set together, and the next single frame must record the win and open
    // the dialog.
    game->game->hidden = 1;
    frames(1);
    EXPECT_EQ(game->levelEnded, 1);
    EXPECT_EQ(g_profile.modes[PUZZLE].level, 2);
    EXPECT_EQ(g_profile.modes[PUZZLE].money, 5 + g_settings.upgrade.cashMoney) << "the reward even for no score";
    EXPECT_EQ(g_profile.modes[ARCADE].level, 1);
    EXPECT_EQ(profileGetInt("PUZZLE", "LEVEL", 0, 1000, -1), 2) << "saved at once";
    EXPECT_EQ(className(top()), "UIDialogLevelWin");
    int32_t before = game->time;
    frames(5);
    // Each frame advances the time by 25, so five frames add 125.
    EXPECT_EQ(game->time, before + 5 * 25) << "the game screen runs on below the dialog";
    EXPECT_EQ(g_profile.modes[PUZZLE].level, 2) << "recorded once";
    // The game screen and one dialog; a second recording that opened another dialog would make
    // three.
    EXPECT_EQ(root->childCount(), 2);
}

// A won level played again from the map: the panel shows the replay's own
// points, the profile stays as it was, and the best replay score of the
// level is kept in replays.ini beside profiles.ini.
TEST_F(GameScreenTest, AReplayShowsItsOwnScoreAndKeepsTheLevelsBest)
{
    g_profile.modes[PUZZLE].level = 3;
    g_profile.modes[PUZZLE].score = 1260;
    saveProfile(false);
    const std::string profiles = readFile("profiles.ini");
    for (uint32_t score : {5780u, 6100u, 3000u}) {
        g_replayLevel = 1;
        game = show(new UIGame);
        frames(2);
        ASSERT_EQ(game->replayLevel, 1);
        game->game->levelScore = score;
        game->game->shownScore = score - 5;
        EXPECT_EQ(std::string(game->game->scoreText.c_str()), "0") << "the panel starts from the replay's 0";
        game->game->stepScore();
        EXPECT_EQ(std::string(game->game->scoreText.c_str()), std::to_string(score)) << "not added to the total 1260";
        game->game->result = 1;
        game->game->hidden = 1;
        frames(1);
        ASSERT_EQ(className(top()), "UIDialogLevelWin");
        EXPECT_EQ(g_profile.modes[PUZZLE].level, 3);
        EXPECT_EQ(g_profile.modes[PUZZLE].score, 1260);
        EXPECT_EQ(readFile("profiles.ini"), profiles) << "the profile file is left alone";
    }
    g_replayLevel = 0;
    EXPECT_EQ(replayBest("Ann", PUZZLE, 1), 6100u) << "the best of 5780, 6100 and 3000";
    EXPECT_EQ(replayBest("Ann", ARCADE, 1), 0u);
    EXPECT_EQ(replayBest("Ann", PUZZLE, 2), 0u);
    EXPECT_NE(readFile("replays.ini").find("PUZZLE_1=6100"), std::string::npos) << readFile("replays.ini");
}

TEST_F(GameScreenTest, ALostLevelOpensTheLevelLostDialogAndRecordsNothing)
{
    game->game->result = 2;
    game->game->hidden = 1;
    frames(1);
    EXPECT_EQ(className(top()), "UIDialogLevelLoose");
    EXPECT_EQ(g_profile.modes[PUZZLE].level, 1);
    EXPECT_EQ(g_profile.modes[PUZZLE].money, 5);
}

TEST_F(GameScreenTest, AbortYesLeavesOnlyTheMainMenuOverTheBackground)
{
    key(VK_ESCAPE_CODE);
    frames(3);
    UIWnd* gameMenu = menu();
    ASSERT_NE(gameMenu, nullptr);
    clickOn(gameMenu->findChild("abort"));
    EXPECT_EQ(className(menu()), "UIDialogAbortGame");
    frames(20);
    key(VK_UP_CODE);  // no has the cursor: up to yes
    key(VK_RETURN_CODE);
    frames(20);
    ASSERT_EQ(root->childCount(), 1) << "the game screen is gone";
    auto* wrapper = dynamic_cast<UIRootMenu*>(top());
    ASSERT_NE(wrapper, nullptr);
    // One child means that both the in-game menu and the abort dialog have gone from the wrapper.
    EXPECT_EQ(wrapper->childCount(), 1);
    EXPECT_EQ(className(menu()), "UIMainMenu");
    EXPECT_EQ(g_profile.modes[PUZZLE].level, 1);
}

TEST_F(GameScreenTest, ClicksWhileTheScreenFadesOutDoNotReachTheBoard)
{
    QuorGame& g = *game->game;
    // The limit keeps a board that never settles from hanging the test; 2000 frames are 50 seconds
    // of game time.
    for (int i = 0; i < 2000 && !(g.inputOpen() && g.isBoardQuiet()); ++i)
        frames(1);
    ASSERT_TRUE(g.inputOpen());
    QuorLevel& lv = *g.level;
    const QuorFieldCell* cell = lv.cellAt(3, uint16_t(lv.top + 3));
    ASSERT_NE(cell, nullptr);
    int cx = cell->x + g_settings.field.cell_xs / 2, cy = cell->y + g_settings.field.cell_ys / 2;
    // While playing, a click picks the cell; the right button drops it again.
    click(cx, cy);
    EXPECT_EQ(g.selectedCell, cell);
    // The selection must be empty before the fade, or the null check at the end could not show
    // that the late click was ignored.
    root->keyDown(VK_RBUTTON_CODE, at(cx, cy));
    root->keyUp(VK_RBUTTON_CODE, at(cx, cy));
    EXPECT_EQ(g.selectedCell, nullptr);

    key(VK_ESCAPE_CODE);
    ASSERT_EQ(game->closing, 1);
    click(cx, cy);
    EXPECT_EQ(g.selectedCell, nullptr);
}

// Drag to swap through the screen's own events: held down, the picked
// element follows the pointer onto its neighbour; let go first, moving onto
// the neighbour swaps nothing and the selection waits for the second click.
TEST_F(GameScreenTest, ADragSwapsOnlyWhileTheButtonIsHeld)
{
    for (bool released : {false, true}) {
        QuorGame& g = *game->game;
        for (int i = 0; i < 2000 && !(g.inputOpen() && g.isBoardQuiet()); ++i)
            frames(1);
        ASSERT_TRUE(g.inputOpen());
        QuorLevel& lv = *g.level;
        QuorFieldCell* from = lv.cellAt(2, uint16_t(lv.top + 2));
        QuorFieldCell* to = lv.cellAt(3, uint16_t(lv.top + 2));
        ASSERT_TRUE(from && to && from->element && to->element);
        const QuorFieldElement* picked = from->element;
        const int half = g_settings.field.cell_xs / 2;
        move(from->x + half, from->y + half);
        root->keyDown(VK_LBUTTON_CODE, at(from->x + half, from->y + half));
        ASSERT_EQ(g.selectedCell, from);
        if (released)
            root->keyUp(VK_LBUTTON_CODE, at(from->x + half, from->y + half));
        move(to->x + half, to->y + half);
        if (released) {
            EXPECT_NE(to->element, picked) << "let go before the move: no swap";
            EXPECT_EQ(g.selectedCell, from) << "the selection waits for the second click";
        } else {
            EXPECT_EQ(to->element, picked) << "held down, the drag swaps with the neighbour";
            root->keyUp(VK_LBUTTON_CODE, at(to->x + half, to->y + half));
        }
    }
}

TEST_F(GameScreenTest, AMoveBetweenPressAndReleaseCancelsTheMenuButton)
{
    UIWnd* button = game->menuButton;
    ASSERT_NE(button, nullptr);
    int bx = button->x + 5, by = button->y + 5;
    move(bx, by);
    root->keyDown(VK_LBUTTON_CODE, at(bx, by));
    EXPECT_EQ(button->state, WND_PRESS);
    // One pixel further is still inside the button, so it stays highlighted, but the press is
    // dropped and the release below triggers nothing.
    move(bx + 1, by);
    EXPECT_EQ(button->state, WND_ACTIVE);
    root->keyUp(VK_LBUTTON_CODE, at(bx + 1, by));
    EXPECT_EQ(game->closing, 0) << "no command followed";
}

// "Try again" after the time ran out, as a player meets it: the lost game
// must leave nothing to the new one. Before, the new game was built while
// the lost one still lived: the lost one's end destroyed every pooled
// element, the new board's included (a crash in the next drawing on most
// levels), took its picture's pieces with it (an adventure level was won at
// once, with no input).
TEST_F(GameScreenTest, TryAgainAfterTheTimeRanOutPlaysTheLevelAfresh)
{
    struct Case {
        int32_t type;
        uint16_t level;
    } cases[] = {{PUZZLE, 7}, {ARCADE, 19}};  // a level that crashed, an adventure level
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type == PUZZLE ? "puzzle " : "arcade ") + std::to_string(c.level));
        settingsLoadFor(c.type);
        g_settings.menu.fadespeed = 255;
        g_profile.gameType = c.type;
        g_profile.mode().level = c.level;
        g_profile.mode().money = 5;
        auto* lost = show(new UIGame);
        QuorGame* g = lost->game;
        for (int i = 0; i < 3000 && !g->inputOpen(); ++i)
            frames(1);
        ASSERT_TRUE(g->inputOpen());
        // The sword is armed when the time runs out; a second is left.
        g->armSword();
        ASSERT_TRUE(g->swordMode);
        g->timeBar.stepsLeft = 40;
        for (int i = 0; i < 3000 && className(top()) != "UIDialogLevelLoose"; ++i)
            frames(1);
        ASSERT_EQ(className(top()), "UIDialogLevelLoose");
        EXPECT_EQ(g->result, 2);
        frames(20);
        key(VK_RETURN_CODE);  // on "Try again"
        frames(20);
        ASSERT_EQ(root->childCount(), 1);
        auto* again = dynamic_cast<UIGame*>(top());
        ASSERT_NE(again, nullptr);
        QuorGame* next = again->game;
        EXPECT_STREQ(next->levelName.c_str(), std::to_string(c.level).c_str());
        EXPECT_EQ(MouseCursor.sprite, &spr_user_cursor1) << "no sword on the cursor of the new game";
        // No input: the new game runs its time and wins nothing.
        for (int i = 0; i < 3000 && !next->inputOpen(); ++i)
            frames(1);
        ASSERT_TRUE(next->inputOpen());
        frames(200);
        EXPECT_EQ(next->result, 0);
        EXPECT_EQ(className(top()), "UIGame");
        EXPECT_EQ(g_profile.mode().level, c.level);
        EXPECT_EQ(g_profile.mode().money, 5);
        // Every element on the board is one its pool has handed out.
        QuorLevel* lv = next->level;
        uint32_t onBoard = 0;
        for (int i = 0; i < lv->width * lv->rows; ++i)
            for (QuorFieldElement* e = lv->cells[i].element; e;) {
                ++onBoard;
                e = e->cls == ELEM_BOX ? static_cast<QuorFieldElementBox*>(e)->inner : nullptr;
            }
        EXPECT_GT(onBoard, 0u);
        EXPECT_EQ(g_elementPools.activeCount(), onBoard);
    }
}
