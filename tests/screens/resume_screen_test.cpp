// The journal of the level on the game screen: there while the level is in
// play and when the program ends in the middle of it; gone once the level
// is won, lost or left by Leave Level. The in-game Exit says the level is
// kept; the main menu's Exit, with no level in play, does not.
#include <unistd.h>

#include <fstream>

#include "content/level_journal.h"
#include "screens/dialog.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens_fixture.h"

using namespace screentest;

namespace {

class ResumeScreenTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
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
    UIWnd* menu() const
    {
        auto* wrapper = dynamic_cast<UIRootMenu*>(top());
        return wrapper && wrapper->childCount() ? wrapper->children[wrapper->childCount() - 1] : nullptr;
    }
    // A caption with its no-break spaces as plain ones.
    static std::string words(const UIWnd* w)
    {
        std::string s = captionOf(w);
        for (char& c : s)
            c = c == '\xA0' ? ' ' : c;
        return s;
    }
    static bool kept() { return access(levelJournalPath("Ann", PUZZLE).c_str(), F_OK) == 0; }
    void openGameMenu()
    {
        key(VK_ESCAPE_CODE);
        frames(3);
        ASSERT_EQ(className(menu()), "UIGameMenu");
    }

    UIGame* game = nullptr;
};

}  // namespace

TEST_F(ResumeScreenTest, ALevelInPlayIsJournaledAndKeptWhenTheProgramEnds)
{
    EXPECT_TRUE(kept());
    EXPECT_TRUE(game->journal.active());
    frames(10);
    EXPECT_EQ(game->journal.writer().steps(), 12u) << "every step reaches the file";
    resetScreens(nullptr);  // the program ends (close box, Exit's yes)
    LevelJournal j;
    std::string why;
    ASSERT_EQ(levelJournalLoad(levelJournalPath("Ann", PUZZLE).c_str(), &j, &why), 1) << why;
    EXPECT_EQ(j.steps, 12u);
    EXPECT_EQ(j.header.player, "Ann");
    EXPECT_EQ(j.header.gameType, PUZZLE);
    EXPECT_EQ(j.header.level, 1);
}

TEST_F(ResumeScreenTest, AWonOrLostLevelLeavesNoJournal)
{
    for (int result : {1, 2}) {
        game = show(new UIGame);
        frames(1);
        ASSERT_TRUE(kept());
        game->game->result = result;
        game->game->hidden = 1;
        frames(1);
        EXPECT_EQ(game->levelEnded, 1);
        EXPECT_FALSE(kept()) << (result == 1 ? "won" : "lost");
    }
}

TEST_F(ResumeScreenTest, LeaveLevelGivesTheLevelUpAndItsNoKeepsIt)
{
    openGameMenu();
    clickOn(menu()->findChild("abort"));
    frames(20);
    key(VK_RETURN_CODE);  // no has the cursor
    frames(20);
    EXPECT_EQ(className(menu()), "UIGameMenu");
    EXPECT_TRUE(kept()) << "no: the level stays";
    clickOn(menu()->findChild("abort"));
    frames(20);
    key(VK_UP_CODE);
    key(VK_RETURN_CODE);
    frames(20);
    EXPECT_EQ(className(menu()), "UIMainMenu");
    EXPECT_FALSE(kept()) << "yes: the level is given up";
}

// A replay for score left in the middle is kept as a replay: resumed from
// the main menu's offer it is still one, so its win leaves the player's
// level and coins alone and leads back to the map.
TEST_F(ResumeScreenTest, AResumedReplayIsStillAReplay)
{
    g_profile.mode().level = 3;
    saveProfile(false);
    g_replayLevel = 2;
    game = show(new UIGame);
    frames(5);
    resetScreens(nullptr);  // the program ends in the middle of the replay
    ASSERT_TRUE(kept());
    show(new UIRootMenu(new UIMainMenu));
    frames(2);
    clickOn(menu()->findChild("puzzle"));
    frames(20);
    ASSERT_EQ(className(menu()), "UIDialogResumeLevel");
    key(VK_RETURN_CODE);  // yes has the cursor
    frames(20);
    auto* resumed = dynamic_cast<UIGame*>(top());
    ASSERT_NE(resumed, nullptr) << className(top());
    EXPECT_EQ(resumed->replayLevel, 2) << "resumed, the replay of level 2 is still a replay";
    resumed->game->result = 1;
    resumed->game->hidden = 1;
    frames(1);
    EXPECT_EQ(g_profile.mode().level, 3) << "a replay's win is no progress";
    EXPECT_EQ(g_profile.mode().money, 5) << "nor coins";
    frames(20);
    key(VK_SPACE_CODE);
    frames(80);
    EXPECT_EQ(className(top()), "UIMap") << "after a replay the map follows, not the shop";
}

TEST_F(ResumeScreenTest, TheInGameExitSaysTheLevelIsKept)
{
    openGameMenu();
    clickOn(menu()->findChild("exit"));
    frames(20);
    auto* dialog = dynamic_cast<UIDialogExitGame*>(menu());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(words(dialog->findChild("msg")), "Leave Quor for now? Your level is kept.");
    EXPECT_EQ(dialog->children[dialog->activeChild], dialog->findChild("yes")) << "quitting loses nothing now";

    // From the main menu, with no level in play, the question stays as it was.
    show(new UIRootMenu(new UIMainMenu));
    frames(2);
    key(VK_ESCAPE_CODE);
    frames(20);
    auto* plain = dynamic_cast<UIDialogExitGame*>(menu());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(words(plain->findChild("msg")), "Leave Quor for now?");
}

// A deleted player's kept levels go with the player; another's stay.
TEST_F(ResumeScreenTest, DeletingAPlayerRemovesTheirKeptLevels)
{
    resetScreens(nullptr);  // Ann's puzzle level is kept
    std::ofstream(levelJournalPath("Ann", ARCADE)) << "x";
    std::ofstream(levelJournalPath("Bob", PUZZLE)) << "x";
    ASSERT_TRUE(kept());
    auto* players = new UIPlayer(UIPlayer::CURSOR_UP);
    show(new UIRootMenu(players));
    frames(2);
    players->deleteCurrent();
    EXPECT_FALSE(kept());
    EXPECT_NE(access(levelJournalPath("Ann", ARCADE).c_str(), F_OK), 0);
    EXPECT_EQ(access(levelJournalPath("Bob", PUZZLE).c_str(), F_OK), 0);
}
