// The screen framework: fades, swallowed keys, Escape as a command, cursor
// moves on key release, the stack operations, the flow of updates and
// drawing, the loading screen and a menu driven through the root as the
// frame driver would drive it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/registry.h"
#include "content/settings.h"
#include "screens/root.h"
#include "screens/window.h"
#include "ui/ui_fixture.h"

using namespace uitest;

namespace {

// A menu screen that records the commands reaching it and closes on "play".
class TestMenu : public UIMenu {
public:
    // A null script leaves the menu without script children, which is enough for tests that look
    // at the fader alone. The default name reads whatever menu.ini the test last wrote; SetUp puts
    // kMenuScript there.
    explicit TestMenu(const char* script = "menu.ini")
    {
        if (script)
            load(script, nullptr);
    }
    ~TestMenu() override
    {
        // The flag lives outside the menu, so a test can still read it once the menu is gone. Left
        // null, nothing is reported.
        if (destroyed)
            *destroyed = true;
    }
    int command(UIWnd* sender) override
    {
        // The sender may be null, as a command can arrive without one, so the name is taken only
        // from a real window.
        std::string n = sender ? sender->name : "<none>";
        commands.push_back(n);
        // Only "play" starts the fade-out. Any other name is just recorded, so a test can send
        // several commands through the same menu.
        if (n == "play")
            close("play");
        return 1;
    }
    void onClosed(const CStr& pending) override { closed.push_back(pending.c_str()); }

    std::vector<std::string> commands;
    std::vector<std::string> closed;
    bool* destroyed = nullptr;
};

// The entries with stage=1 are the ones the cursor can land on: play, options and quit. "locked"
// sits between play and options without it, so a step down from play must go to options. The
// buttons span x 100 to 300 and are 40 pixels high, which the mouse positions in the tests rely
// on: y 110 hits play, 210 options, 260 quit.
const char* kMenuScript =
    "[title]\ntype=sprite\nx=0\ny=0\nxs=10\nys=10\n"
    "[play]\ntype=sprite\nx=100\ny=100\nxs=200\nys=40\nstage=1\n"
    "[locked]\ntype=sprite\nx=100\ny=150\nxs=200\nys=40\n"
    "[options]\ntype=sprite\nx=100\ny=200\nxs=200\nys=40\nstage=1\n"
    "[quit]\ntype=sprite\nx=100\ny=250\nxs=200\nys=40\nstage=1\n";

// Fixture for tests that work on process-wide state: the fade speed, the mouse cursor, the screen
// registry, the content loader and the root. SetUp gives each test the same start and TearDown
// puts the state back, so no test depends on the one that ran before it.
class FrameworkTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_fadespeed = g_settings.menu.fadespeed;
        // At 10, a fade takes 27 update steps: 26 to use up 255 (25 full steps and a rest of 5)
        // and one more to idle. The step counts in the tests below follow from this value.
        g_settings.menu.fadespeed = 10;
        MouseCursor = UIMouseCursor();
        screenClearRegistry();
        screenSetContentLoader(nullptr);
        putFile("menu.ini", kMenuScript);
    }
    void TearDown() override
    {
        // A test that deletes the root itself must set it to null, which makes this delete do
        // nothing. The root has to be gone before the next test, as one of them asserts that
        // screenRoot() is null.
        delete root;
        root = nullptr;
        screenClearRegistry();
        screenSetContentLoader(nullptr);
        g_settings.menu.fadespeed = m_fadespeed;
        MouseCursor = UIMouseCursor();
        UiTest::TearDown();
    }

    // Runs frames as the frame driver does: one update step, then the drawing.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Every step passes 25, so a screen's time grows by 25 per frame it runs: three frames
            // make 75.
            root->update(25);
            root->draw();
        }
    }
    UIWnd* top() const
    {
        // The last child is the top of the stack. An empty root gives null, which the dynamic_cast
        // checks on the result accept.
        int n = root->childCount();
        return n ? root->children[n - 1] : nullptr;
    }
    // A key press and release through the root, as gameMessage routes them.
    void key(int code, uint32_t param = 0)
    {
        root->keyDown(code, param);
        root->keyUp(code, param);
    }

    UIRoot* root = nullptr;
    uint8_t m_fadespeed = 0;
};

// The loader takes no arguments and returns nothing, so what it sees is passed to the test through
// these globals. The test sets them anew before use.
int g_contentLoads = 0;
bool g_drawnBeforeLoad = false;
UILoading* g_loading = nullptr;
void countingLoader()
{
    ++g_contentLoads;
    // Samples the loading screen at the moment the load runs. With g_loading null the result is
    // false, so the test must set the pointer before the first update.
    g_drawnBeforeLoad = g_loading && g_loading->drawn;
}

UIWnd* makeTestMenu() { return new TestMenu("menu.ini"); }

}  // namespace

// --- fades ---

TEST_F(FrameworkTest, MenuFadesInFromBlackIn255DividedByFadespeedSteps)
{
    // The second number is 255 divided by the speed, rounded up, and the third is one more for the
    // step to idle. Speed 100 needs 3 steps (155, 55, 0) and is idle after 4. Speed 0 must still
    // finish, and takes as long as 255.
    struct Case {
        uint8_t fadespeed;
        int clearAfter, idleAfter;
    } cases[] = {{10, 26, 27}, {3, 85, 86}, {255, 1, 2}, {100, 3, 4}, {0, 1, 2}};
    for (const Case& c : cases) {
        // The speed has to be set before the menu is constructed, since the fader takes its step
        // at that point.
        g_settings.menu.fadespeed = c.fadespeed;
        TestMenu m(nullptr);
        EXPECT_EQ(m.fader.alpha, 255);
        EXPECT_EQ(m.fader.mode, ScreenFader::FADE_IN);
        int steps = 0;
        // The cap of 1000 turns a fade that never ends into a failed comparison instead of a
        // hanging test.
        while (m.fader.alpha != 0 && steps < 1000) {
            m.update(25);
            ++steps;
        }
        EXPECT_EQ(steps, c.clearAfter) << int(c.fadespeed);
        // Goes on with the same counter, so idleAfter counts from the start of the fade and not
        // from the moment it is clear.
        while (m.fader.mode != ScreenFader::IDLE && steps < 1000) {
            m.update(25);
            ++steps;
        }
        EXPECT_EQ(steps, c.idleAfter) << int(c.fadespeed);
    }
}

TEST_F(FrameworkTest, VeilIsDrawnOverTheMenu)
{
    // The picture fills all of the 800 by 600 screen, so a black pixel in the middle can only come
    // from the veil over it.
    writeSolidTga("gfx/red.tga", 800, 600, 0xFFFF0000);
    putFile("menu.ini", "[back]\ntype=sprite\nstage=1\nnormal=gfx/red.tga\n");
    TestMenu m;
    drawFrame(m);
    EXPECT_EQ(pixel(400, 300), 0u) << "fully black when it opens";
    for (int i = 0; i < 27; ++i)
        m.update(25);
    drawFrame(m);
    EXPECT_EQ(pixel(400, 300), 0xFF0000u);
}

// --- keys ---

TEST_F(FrameworkTest, KeysBeforeTheFirstUpdateStepAreSwallowed)
{
    TestMenu m;
    // Return acts on the active child, so play is selected first. Without a target, an empty
    // command list would prove nothing about swallowing.
    m.selectChild(m.indexOfChild("play"), 1);
    EXPECT_EQ(m.keyDown(VK_RETURN_CODE, 0), 1);
    EXPECT_EQ(m.findChild("play")->state, WND_ACTIVE) << "the press did not reach the button";
    EXPECT_EQ(m.keyUp(VK_RETURN_CODE, 0), 1);
    EXPECT_TRUE(m.commands.empty());
    // One step is enough to end the swallowing, although the fade-in still has 26 steps to go.
    m.update(25);
    m.keyDown(VK_RETURN_CODE, 0);
    m.keyUp(VK_RETURN_CODE, 0);
    EXPECT_EQ(m.commands, std::vector<std::string>{"play"});
}

TEST_F(FrameworkTest, EscapeIsACommandFromTheEscapeChild)
{
    TestMenu m;
    m.update(25);
    // The command needs a press seen by this same menu. A release alone, such as one left over
    // from a screen that has just closed, returns 0 and sends nothing.
    EXPECT_EQ(m.keyUp(VK_ESCAPE_CODE, 0), 0) << "a release without its press is no command";
    EXPECT_TRUE(m.commands.empty());
    m.keyDown(VK_ESCAPE_CODE, 0);
    EXPECT_EQ(m.escPressed, 1);
    m.keyUp(VK_ESCAPE_CODE, 0);
    EXPECT_EQ(m.commands, std::vector<std::string>{"escape"});
    EXPECT_EQ(m.escPressed, 0);
    // The escape child comes before the script's children and is ignored by the cursor, so it can
    // be the sender of a command but never the selected button.
    EXPECT_EQ(m.children[0], m.findChild("escape"));
    EXPECT_EQ(m.children[0]->state, WND_IGNORE);
}

TEST_F(FrameworkTest, CursorMovesOnKeyReleaseAndSkipsIgnoredButtons)
{
    TestMenu m;
    m.update(25);
    const int play = m.indexOfChild("play"), options = m.indexOfChild("options"), quit = m.indexOfChild("quit");
    struct Step {
        int key;
        // Traced: Home selects play, Down skips locked and reaches options, then quit, and the
        // next Down wraps to play. Up from play wraps back to quit, End stays on quit, and two
        // steps up return to play.
        int active;
    } steps[] = {
        {VK_HOME_CODE, play},    {VK_DOWN_CODE, options}, {VK_DOWN_CODE, quit},
        {VK_DOWN_CODE, play},    {VK_UP_CODE, quit},      {VK_END_CODE, quit},
        {VK_UP_CODE, options},   {VK_UP_CODE, play},
    };
    for (const Step& s : steps) {
        int before = m.activeChild;
        // The press returns 0 and the release 1: a cursor key is handled only when it is let go.
        EXPECT_EQ(m.keyDown(s.key, 0), 0);
        EXPECT_EQ(m.activeChild, before) << "nothing moves on the press";
        EXPECT_EQ(m.keyUp(s.key, 0), 1);
        EXPECT_EQ(m.activeChild, s.active) << s.key;
        EXPECT_EQ(m.children[s.active]->state, WND_ACTIVE);
    }
    EXPECT_EQ(m.keyUp('Q', 0), 0) << "other keys are left to the caller";
}

TEST_F(FrameworkTest, NothingReactsWhileAMenuFadesOut)
{
    TestMenu m;
    // 30 steps are more than the 27 of the fade-in, so what is swallowed further down is due to
    // the fade-out alone.
    for (int i = 0; i < 30; ++i)
        m.update(25);
    m.mouseMove(0, at(150, 210));
    ASSERT_EQ(MouseCursor.x, 150);
    m.keyDown(VK_LBUTTON_CODE, at(150, 210));
    m.keyUp(VK_LBUTTON_CODE, at(150, 210));
    ASSERT_EQ(m.commands, std::vector<std::string>{"options"});
    // This menu's command closes only on "play", so the test starts the closing itself after the
    // click on options.
    m.close("options");
    EXPECT_EQ(MouseCursor.visible, 0);

    // A result of 1 means the event was taken, though nothing changes. The new position has the
    // same x as the old one, so it is y, still 210 and not 110, that shows the frozen cursor.
    EXPECT_EQ(m.mouseMove(0, at(150, 110)), 1);
    EXPECT_EQ(MouseCursor.x, 150);
    EXPECT_EQ(MouseCursor.y, 210) << "the cursor is frozen";
    EXPECT_EQ(m.findChild("play")->state, WND_NORMAL) << "no mouse selection";
    EXPECT_EQ(m.keyDown(VK_LBUTTON_CODE, at(150, 210)), 1);
    EXPECT_EQ(m.keyUp(VK_LBUTTON_CODE, at(150, 210)), 1);
    EXPECT_EQ(m.keyUp(VK_DOWN_CODE, 0), 1);
    EXPECT_EQ(m.commands.size(), 1u);

    int steps = 0;
    // onClosed runs when the fade-out has finished, not when close() is called, so the steps until
    // then measure the whole fade.
    while (m.closed.empty() && steps < 100) {
        m.update(25);
        ++steps;
    }
    EXPECT_EQ(steps, 27) << "255 / 10 rounded up, plus the step to idle";
    EXPECT_EQ(m.closed, std::vector<std::string>{"options"});
    EXPECT_EQ(MouseCursor.visible, 1);
    EXPECT_EQ(m.fader.mode, ScreenFader::FADE_IN) << "the veil clears when it is shown again";
    // A further step must not report the closing again.
    m.update(25);
    EXPECT_EQ(m.closed.size(), 1u);
}

TEST_F(FrameworkTest, CursorMenusFollowTheMouseOnlyWhileTheCursorIsVisible)
{
    UICursorMenu m;
    m.load("menu.ini", nullptr);
    m.mouseMove(0, at(120, 260));
    EXPECT_EQ(MouseCursor.x, 120);
    EXPECT_EQ(m.activeChild, m.indexOfChild("quit"));
    // Hiding the cursor by hand, without any fade, shows that visibility alone decides: the move
    // onto play is taken but the selection stays on quit.
    MouseCursor.visible = 0;
    EXPECT_EQ(m.mouseMove(0, at(120, 110)), 1);
    EXPECT_EQ(m.activeChild, m.indexOfChild("quit"));
    EXPECT_EQ(MouseCursor.sprite, &spr_user_cursor1);
}

// --- the stack ---

TEST_F(FrameworkTest, StackOperationsOpenReplaceAndReset)
{
    // The constructor makes this the root that the free stack functions work on, and puts a
    // loading screen on it.
    root = new UIRoot;
    ASSERT_EQ(screenRoot(), root);
    ASSERT_NE(dynamic_cast<UILoading*>(top()), nullptr) << "the loading screen comes first";
    bool firstGone = false, secondGone = false;
    auto* first = new TestMenu;
    // Set before the screen is handed over, because the stack may destroy it in any later call and
    // it must not be touched after that.
    first->destroyed = &firstGone;
    openScreen(first);
    EXPECT_EQ(top(), first);
    EXPECT_EQ(root->activeChild, root->childCount() - 1);
    openScreen(nullptr);
    EXPECT_EQ(top(), first);

    auto* second = new TestMenu;
    second->destroyed = &secondGone;
    // Replacing destroys the old screen before the call returns, so the pointer first is dead from
    // here on.
    replaceScreen(first, second);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(top(), second);

    resetScreens(nullptr);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(root->childCount(), 0) << "the root's escape child goes too";
    frames(2);
    key(VK_ESCAPE_CODE);  // a command without sender, ignored by the root

    auto* third = new TestMenu;
    resetScreens(third);
    // The earlier reset removed the root's own escape child as well, so the new screen is the only
    // child, and Escape must reach it without help from the root.
    EXPECT_EQ(root->childCount(), 1);
    frames(1);
    key(VK_ESCAPE_CODE);
    EXPECT_EQ(third->commands, std::vector<std::string>{"escape"});
}

// A dialog that closes itself from its command, the way dialogs do, and
// answers 0: nothing of it may be used afterwards (run under the sanitizers).
class SelfClosingDialog : public UICursorMenu {
public:
    explicit SelfClosingDialog(bool* gone) : m_gone(gone) { load("menu.ini", nullptr); }
    ~SelfClosingDialog() override { *m_gone = true; }
    int command(UIWnd*) override
    {
        // removeChild destroys this object, so nothing after it may use a member. The 0 returned
        // next is a constant and needs none.
        parent->removeChild(this);
        return 0;
    }

private:
    bool* m_gone;
};

TEST_F(FrameworkTest, AScreenThatDestroysItselfInsideACommandEndsTheKeysJourney)
{
    root = new UIRoot;
    resetScreens(nullptr);
    auto* below = new TestMenu;
    openScreen(below);
    // Three ways for a command to reach the dialog: Return on the selected button, Escape through
    // the escape child, and a click. Each passes its result back up through the root menu and the
    // root after the dialog is gone.
    struct Case {
        int key;
        bool byMouse;
    } cases[] = {{VK_RETURN_CODE, false}, {VK_ESCAPE_CODE, false}, {VK_LBUTTON_CODE, true}};
    for (const Case& c : cases) {
        bool gone = false;
        auto* rm = new UIRootMenu(new SelfClosingDialog(&gone));
        openScreen(rm);
        frames(1);
        // Child 0 of the root menu is its escape child, so the dialog is child 1. After the dialog
        // removes itself, the count of 1 checked below is that escape child.
        auto* dialog = rm->children[1];
        dialog->selectChild(dialog->indexOfChild("play"), 1);
        uint32_t pos = c.byMouse ? at(150, 110) : 0;
        root->keyDown(c.key, pos);
        root->keyUp(c.key, pos);
        EXPECT_TRUE(gone) << c.key;
        EXPECT_EQ(rm->childCount(), 1);
        resetScreens(nullptr);
        // The reset destroyed the previous screen below, so the pointer has to be set to a new one
        // before it is used again.
        below = new TestMenu;
        openScreen(below);
    }
    frames(2);
    // Two frames of 25 on the last screen made, which shows that the stack still runs after the
    // dialogs have destroyed themselves.
    EXPECT_EQ(below->time, 50);
}

TEST_F(FrameworkTest, StackOperationsWithoutARootDoNothing)
{
    ASSERT_EQ(screenRoot(), nullptr);
    auto* w = new TestMenu;
    // Without a root nobody takes the screen over, so the test has to delete it at the end.
    openScreen(w);  // no root: stays the caller's
    replaceScreen(nullptr, nullptr);
    resetScreens(nullptr);
    delete w;
}

TEST_F(FrameworkTest, OnlyTheTopScreenRunsUnlessItLetsTheOneBelowRun)
{
    root = new UIRoot;
    resetScreens(nullptr);
    auto* below = new TestMenu;
    openScreen(below);
    frames(3);
    EXPECT_EQ(below->time, 75);

    auto* dialog = new StopAfterUpdate(0);  // like the level-end dialogs
    openScreen(dialog);
    frames(2);
    // 75 from the three frames before plus 50 from the two under the dialog. Under a TestMenu the
    // value then stays at 125.
    EXPECT_EQ(below->time, 125) << "a screen that returns 0 lets the one below run";
    replaceScreen(dialog, new TestMenu);
    frames(2);
    EXPECT_EQ(below->time, 125) << "a menu on top freezes it";
}

TEST_F(FrameworkTest, ScreensAreDrawnBottomFirst)
{
    writeSolidTga("gfx/red.tga", 800, 600, 0xFFFF0000);
    writeSolidTga("gfx/green.tga", 100, 100, 0xFF00FF00);
    putFile("red.ini", "[back]\ntype=sprite\nstage=1\nnormal=gfx/red.tga\n");
    putFile("green.ini", "[box]\ntype=sprite\nx=50\ny=50\nstage=1\nnormal=gfx/green.tga\n");
    root = new UIRoot;
    resetScreens(nullptr);
    auto* bottom = new UIWindow;
    bottom->load("red.ini", nullptr);
    auto* upper = new UIWindow;
    upper->load("green.ini", nullptr);
    openScreen(bottom);
    openScreen(upper);
    // The box covers 50 to 150 on both axes, so (60, 60) lies in both pictures and shows which
    // came last, while (300, 300) lies only in the red one.
    drawFrame(*root);
    EXPECT_EQ(pixel(60, 60), 0x00FF00u);
    EXPECT_EQ(pixel(300, 300), 0xFF0000u);
}

// --- the screen registry ---

TEST_F(FrameworkTest, RegistryMakesScreensByName)
{
    EXPECT_EQ(screenCreate(SCREEN_MAIN_MENU), nullptr);
    screenRegister(SCREEN_MAIN_MENU, makeTestMenu);
    // The name is matched without regard to case, both here and in the call below that registers
    // null.
    UIWnd* made = screenCreate("MainMenu");
    EXPECT_NE(dynamic_cast<TestMenu*>(made), nullptr);
    delete made;
    // Registering null takes the entry away, so creating the screen gives null again, as for a
    // name that was never registered.
    screenRegister("mainmenu", nullptr);
    EXPECT_EQ(screenCreate("mainmenu"), nullptr);
}

// --- start-up and a whole session through the root ---

TEST_F(FrameworkTest, LoadingScreenLoadsOnceAfterItsFirstDrawingThenOpensTheMainMenu)
{
    screenRegister(SCREEN_MAIN_MENU, makeTestMenu);
    // The loader replaces the loading of the real content, so this test needs no content files on
    // disk.
    screenSetContentLoader(countingLoader);
    g_contentLoads = 0;
    g_drawnBeforeLoad = false;
    root = new UIRoot;
    g_loading = dynamic_cast<UILoading*>(top());
    ASSERT_NE(g_loading, nullptr);
    int steps = 0;
    while (!dynamic_cast<UIRootMenu*>(top()) && steps < 1000) {
        root->update(25);
        root->draw();
        ++steps;
    }
    // The loading screen has left the stack by now. Clearing the pointer keeps a later call of
    // countingLoader from reading it.
    g_loading = nullptr;
    // 85 steps of fade-in and one to idle; the load; 85 steps of fade-out and one to idle.
    EXPECT_EQ(steps, 172);
    EXPECT_EQ(g_contentLoads, 1);
    EXPECT_TRUE(g_drawnBeforeLoad);
    EXPECT_EQ(MouseCursor.x, 400);
    EXPECT_EQ(MouseCursor.y, 300);
    ASSERT_EQ(root->childCount(), 2) << "the escape child and the root menu";
    auto* rm = dynamic_cast<UIRootMenu*>(top());
    ASSERT_NE(rm, nullptr);
    EXPECT_NE(dynamic_cast<TestMenu*>(rm->children[rm->childCount() - 1]), nullptr);
}

TEST_F(FrameworkTest, LoadingWithoutAMainMenuLeavesAnEmptyRootMenu)
{
    screenSetContentLoader([] {});
    root = new UIRoot;
    // More than the 172 steps the loading screen takes, so it has been left even though no main
    // menu is registered.
    frames(200);
    auto* rm = dynamic_cast<UIRootMenu*>(top());
    ASSERT_NE(rm, nullptr);
    EXPECT_EQ(rm->childCount(), 1);
    key(VK_RETURN_CODE);
    frames(2);
}

TEST_F(FrameworkTest, AMenuDrivenThroughTheRootByKeysAndMouse)
{
    screenRegister(SCREEN_MAIN_MENU, makeTestMenu);
    screenSetContentLoader([] {});
    root = new UIRoot;
    // Exactly the length of the loading screen: the menu exists after the last frame but has not
    // had an update step of its own, so the first key is swallowed.
    frames(172);
    auto* rm = dynamic_cast<UIRootMenu*>(top());
    ASSERT_NE(rm, nullptr);
    auto* menu = dynamic_cast<TestMenu*>(rm->children[rm->childCount() - 1]);
    ASSERT_NE(menu, nullptr);

    key(VK_DOWN_CODE);
    EXPECT_TRUE(menu->commands.empty());
    EXPECT_EQ(menu->activeChild, menu->indexOfChild("quit")) << "the keys of the first frame were swallowed";
    frames(1);
    key(VK_DOWN_CODE);
    EXPECT_EQ(menu->activeChild, menu->indexOfChild("play")) << "from the last button round to the first";
    // From play, Down passes over locked to options, and Return then sends that name.
    key(VK_DOWN_CODE);
    key(VK_RETURN_CODE);
    EXPECT_EQ(menu->commands, std::vector<std::string>{"options"});

    root->mouseMove(0, at(150, 120));
    EXPECT_EQ(MouseCursor.x, 150);
    EXPECT_EQ(menu->activeChild, menu->indexOfChild("play"));
    root->keyDown(VK_LBUTTON_CODE, at(150, 120));
    root->mouseMove(1, at(150, 500));
    // y 500 is below every button. The button pressed at (150, 120) sends its command only if the
    // release lands on it too, as it does at (151, 121) further down.
    root->keyUp(VK_LBUTTON_CODE, at(150, 500));
    EXPECT_EQ(menu->commands.size(), 1u) << "released outside: no click";

    root->mouseMove(0, at(150, 120));
    root->keyDown(VK_LBUTTON_CODE, at(150, 120));
    root->keyUp(VK_LBUTTON_CODE, at(151, 121));
    EXPECT_EQ(menu->commands, (std::vector<std::string>{"options", "play"}));
    EXPECT_EQ(menu->closing, 1);
    key(VK_ESCAPE_CODE);
    EXPECT_EQ(menu->commands.size(), 2u) << "swallowed during the fade-out";
    frames(27);
    EXPECT_EQ(menu->closed, std::vector<std::string>{"play"});
}

TEST_F(FrameworkTest, TheRealContentLoaderFillsTheTablesTheMenusRead)
{
    writeSolidTga("gfx/sky.tga", 16, 16, 0xFF0000FF);
    writeSolidTga("gfx/loading.tga", 16, 16, 0xFFFFFFFF);
    // The scripts and pictures have to be on disk before the root is made, because the loading
    // screen takes its picture while it is constructed.
    putFile("data/scripts/sprites.ini",
              "[spr_loading]\nname=gfx/loading.tga\n[spr_menubkgr_sky]\nname=gfx/sky.tga\n");
    writeTestFont("gfx/font");
    putFile("data/scripts/fonts.ini", "[game]\nname=gfx/font.tga\n");
    putFile("data/scripts/music.ini", "[menu]\nname=music/menu.ogg\n[one]\nname=music/one.ogg\n");
    putFile("data/scripts/sounds.ini", "[main]\n");
    putFile("data/scripts/game/settings.ini", "[menu]\nfadespeed=51\n");
    // Differs from the 51 in the settings file, so finding 51 later proves that the file was read.
    g_settings.menu.fadespeed = 0;
    screenRegister(SCREEN_MAIN_MENU, makeTestMenu);
    root = new UIRoot;
    auto* loading = dynamic_cast<UILoading*>(top());
    ASSERT_NE(loading, nullptr);
    EXPECT_NE(loading->picture.sprite, nullptr);
    sounds.clear();
    frames(172);
    auto* rm = dynamic_cast<UIRootMenu*>(top());
    ASSERT_NE(rm, nullptr);
    EXPECT_EQ(g_settings.menu.fadespeed, 51);
    auto* menu = dynamic_cast<TestMenu*>(rm->children[rm->childCount() - 1]);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->fader.step, 51) << "the settings were loaded before the menu was made";
    EXPECT_NE(spr_menubkgr_sky.sprite, nullptr);
    EXPECT_NE(fontOf(font_game), nullptr);
    // music.ini has two entries but one is counted: the menu track is kept apart from the others.
    EXPECT_EQ(musicTrackCount(), 1);
    frames(1);
    bool menuMusic = false;
    for (const std::string& s : sounds)
        menuMusic |= s == "music:music/menu.ogg";
    EXPECT_TRUE(menuMusic) << "the menu background asks for the menu track";
    // The root and its screens go before the registry whose sprites and fonts they draw with.
    delete root;
    root = nullptr;
    registryRelease();
}

// The content of the real loader, small: a sky, a font, music and settings.
void writeSmallContent()
{
    writeSolidTga("gfx/sky.tga", 16, 16, 0xFF0000FF);
    writeSolidTga("gfx/loading.tga", 16, 16, 0xFFFFFFFF);
    putFile("data/scripts/sprites.ini", "[spr_loading]\nname=gfx/loading.tga\n[spr_menubkgr_sky]\nname=gfx/sky.tga\n");
    writeTestFont("gfx/font");
    putFile("data/scripts/fonts.ini", "[game]\nname=gfx/font.tga\n");
    putFile("data/scripts/music.ini", "[menu]\nname=music/menu.ogg\n");
    putFile("data/scripts/sounds.ini", "[main]\n");
    putFile("data/scripts/game/settings.ini", "[menu]\nfadespeed=51\n");
}

// Nobody presses: the content loads a part a step while the picture fades
// in (sprites in three parts, fonts, sounds, settings), and the screens
// follow as they did when it loaded in one step after the fade-in.
TEST_F(FrameworkTest, TheContentLoadsInPartsDuringTheFadeInAndTheFadesKeepTheirSteps)
{
    writeSmallContent();
    g_settings.menu.fadespeed = 0;
    screenRegister(SCREEN_MAIN_MENU, makeTestMenu);
    root = new UIRoot;
    auto* loading = dynamic_cast<UILoading*>(top());
    ASSERT_NE(loading, nullptr);
    // The first step loads nothing, as the picture has not been drawn yet. Steps 2 and 3 bring two
    // sprite parts, step 4 the menu sprites, 5 the fonts, 6 the sounds and 7 the settings.
    frames(3);
    EXPECT_EQ(spr_menubkgr_sky.sprite, nullptr) << "the menu sprites are the third part";
    frames(1);
    EXPECT_NE(spr_menubkgr_sky.sprite, nullptr);
    EXPECT_EQ(fontOf(font_game), nullptr);
    frames(2);
    EXPECT_NE(fontOf(font_game), nullptr);
    EXPECT_EQ(g_settings.menu.fadespeed, 0) << "the settings come last";
    frames(1);
    EXPECT_EQ(g_settings.menu.fadespeed, 51);
    EXPECT_EQ(loading->loaded, 1);
    EXPECT_EQ(loading->fader.mode, ScreenFader::FADE_IN);
    // Seven steps of 3 leave 234. Loading a part neither delays the fade nor skips a step of it.
    EXPECT_EQ(loading->fader.alpha, 255 - 7 * 3) << "the fade-in went on at its pace";
    std::vector<int> alphas;
    int steps = 7;
    while (top() == loading && steps < 1000) {
        // Taken before each frame, so alphas[k] is the veil after 7 + k steps; the checks below
        // subtract 7 from a step number for that reason. Up to step 171 that makes 165 values.
        alphas.push_back(loading->fader.alpha);
        frames(1);
        ++steps;
    }
    EXPECT_EQ(steps, 172) << "85 steps in and one to idle, 85 out and one to idle";
    ASSERT_EQ(alphas.size(), 165u);
    EXPECT_EQ(alphas[85 - 7], 0) << "clear after the fade-in";
    EXPECT_EQ(alphas[86 - 7], 0);
    EXPECT_EQ(alphas[87 - 7], 3) << "then the fade-out";
    EXPECT_EQ(alphas.back(), 255);
    EXPECT_NE(dynamic_cast<UIRootMenu*>(top()), nullptr);
    delete root;
    root = nullptr;
    registryRelease();
}

// A key or click during the loading screen: the rest of the content loads in
// the next step and the main menu opens in that same step, before the fade
// ends; a press before the picture was drawn waits for its first drawing.
TEST_F(FrameworkTest, APressDuringTheLoadingScreenOpensTheMainMenuOnceTheContentIsIn)
{
    struct Case {
        int framesBefore;  // update steps and drawings before the press
        int key;
        int stepsAfter;    // update steps until the main menu is on top
    } cases[] = {
        {1, VK_LBUTTON_CODE, 1},   // drawn once, nothing loaded yet: all of it in one step
        {2, ' ', 1},     // the first part in
        {3, VK_RETURN_CODE, 1},
        {40, VK_LBUTTON_CODE, 1},  // all in, fading in
        {100, VK_ESCAPE_CODE, 1},  // fading out
        {170, 'A', 1},             // the last step of the fade-out
    };
    writeSmallContent();
    screenRegister(SCREEN_MAIN_MENU, makeTestMenu);
    for (const Case& c : cases) {
        SCOPED_TRACE("press after " + std::to_string(c.framesBefore) + " frames, key " + std::to_string(c.key));
        // The case before has loaded 51, so the value is cleared to make the check of each case
        // count.
        g_settings.menu.fadespeed = 0;
        MouseCursor = UIMouseCursor();
        root = new UIRoot;
        frames(c.framesBefore);
        ASSERT_NE(dynamic_cast<UILoading*>(top()), nullptr);
        root->keyDown(c.key, at(4, 4));
        root->keyUp(c.key, at(4, 4));
        int steps = 0;
        while (!dynamic_cast<UIRootMenu*>(top()) && steps < 200) {
            // Updates without drawing: the frames before the press have already drawn the picture.
            // Even after 170 frames the menu must come in one step, where an undisturbed screen
            // would need two more.
            root->update(25);
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsAfter);
        EXPECT_EQ(g_settings.menu.fadespeed, 51) << "every part is in before the menu is made";
        EXPECT_NE(spr_menubkgr_sky.sprite, nullptr);
        EXPECT_EQ(MouseCursor.x, 400);
        root->draw();
        delete root;
        root = nullptr;
        // Empties the registry between cases, so the sky sprite found in the next case was loaded
        // by that case.
        registryRelease();
    }
}

// --- the menu background ---

TEST_F(FrameworkTest, CloudsDriftRightAndAreReplacedPastTheEdge)
{
    MenuBackground bg;
    // A first placement compares with a last placement reset to 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(bg.clouds[i].x, 20);
        EXPECT_LT(bg.clouds[i].x, 100);
        EXPECT_GE(bg.clouds[i].y, 20);
        EXPECT_LT(bg.clouds[i].y, 100);
        EXPECT_GE(bg.clouds[i].speed, 7);
        EXPECT_LE(bg.clouds[i].speed, 9);
    }
    // Later placements keep 20 pixels from the last one on both axes.
    for (int round = 0; round < 20; ++round) {
        // The cloud placed just before the next one. In round 0 that is cloud 2, the last one
        // placed by the constructor, and cloud 0 is placed anew; in round 1 cloud 0 is the
        // previous one and cloud 1 moves.
        MenuCloud& prev = bg.clouds[(round + 2) % 3];
        MenuCloud& next = bg.clouds[round % 3];
        next.place();
        EXPECT_GE(std::abs(int(next.x) - int(prev.x)), 20);
        EXPECT_GE(std::abs(int(next.y) - int(prev.y)), 20);
        EXPECT_GE(next.speed, 7);
        EXPECT_LE(next.speed, 9);
    }
    MenuCloud c = bg.clouds[0];
    uint16_t x0 = c.x;
    // With a speed of 7 this makes 70 updates and 10 pixels. A higher speed value means a slower
    // cloud.
    for (int i = 0; i < c.speed * 10; ++i)
        c.update();
    EXPECT_EQ(c.x, x0 + 10) << "one pixel every speed steps";
    c.x = 800;
    // With the counter at 0, the next speed updates contain one full move, which takes the cloud
    // past the edge.
    c.counter = 0;
    for (int i = 0; i < c.speed; ++i)
        c.update();
    EXPECT_LT(c.x, 100) << "placed anew past the right edge";
}

// Real pictures in the registry entries for one test, given back afterwards.
class RegistryPictures {
public:
    ~RegistryPictures()
    {
        // Goes backwards so that an entry set twice ends with its oldest value. The sprite put in
        // by set() is released before the saved entry overwrites the only reference to it.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            sprRelease(it->first->sprite);
            *it->first = it->second;
        }
    }
    void set(SpriteRef& ref, const char* path, int w, int h, uint32_t argb)
    {
        writeSolidTga(path, w, h, argb);
        // The old value is saved before the entry is overwritten, along with the entry's address.
        // The entry must therefore outlive this object.
        m_saved.emplace_back(&ref, ref);
        ref = SpriteRef{sprGet(path), 't'};
    }

private:
    std::vector<std::pair<SpriteRef*, SpriteRef>> m_saved;
};

TEST_F(FrameworkTest, BackgroundIsDrawnBackToFrontUnderTheMenus)
{
    // Declared before the root menu, so it is destroyed after it: the menu is gone by the time the
    // pictures are taken out of the registry.
    RegistryPictures pics;
    pics.set(spr_menubkgr_sky, "gfx/sky.tga", 800, 600, 0xFF0000FF);
    pics.set(spr_menubkgr_castle, "gfx/castle.tga", 20, 20, 0xFFFF0000);
    pics.set(spr_menubkgr_flag_holder, "gfx/holder.tga", 8, 8, 0xFF00FF00);
    pics.set(spr_menubkgr_sakura_tree, "gfx/tree.tga", 4, 4, 0xFFFFFF00);
    writeSolidTga("gfx/button.tga", 50, 50, 0xFFFFFFFF);
    putFile("menu.ini", "[b]\ntype=sprite\nx=320\ny=15\nstage=1\nnormal=gfx/button.tga\n");
    UIRootMenu rm(nullptr);
    auto* screen = new UIWindow;
    screen->load("menu.ini", nullptr);
    rm.addChild(screen);
    drawFrame(rm);
    EXPECT_EQ(pixel(400, 300), 0x0000FFu) << "sky";
    EXPECT_EQ(pixel(316, 11), 0xFF0000u) << "castle over the sky";
    // Holder and tree overlap at the top left corner. (2, 2) lies within the 4 by 4 tree as well
    // as the 8 by 8 holder and shows the order, while (6, 6) is outside the tree.
    EXPECT_EQ(pixel(2, 2), 0x00FF00u) << "the flag holder over the tree";
    EXPECT_EQ(pixel(6, 6), 0x00FF00u);
    EXPECT_EQ(pixel(330, 25), 0xFFFFFFu) << "the menu over the background";
}

TEST_F(FrameworkTest, TwigsSwingBetweenZeroAndTheirLimit)
{
    MenuBackground bg;
    EXPECT_EQ(bg.twigs[6].limit, 2.5f);
    EXPECT_EQ(bg.twigs[0].x, 360);
    EXPECT_EQ(bg.twigs[10].y, 495);
    EXPECT_EQ(bg.twigs[0].sprite, &spr_menubkgr_sakura_twig11);
    for (MenuTwig& t : bg.twigs) {
        EXPECT_GE(t.speed, 0.025f);
        EXPECT_LE(t.speed, 0.035f);
        bool turned = false;
        uint8_t wasRising = t.rising;
        for (int i = 0; i < 2000; ++i) {
            t.update();
            // The slack of 0.04 is a little more than the highest speed, 0.035, so a twig may pass
            // an end slightly before it turns.
            ASSERT_GE(t.angle, -0.04f);
            ASSERT_LE(t.angle, t.limit + 0.04f);
            // Collected over all steps, since a twig that has turned an even number of times ends
            // in the direction it started with.
            turned |= t.rising != wasRising;
        }
        EXPECT_TRUE(turned);
    }
}
