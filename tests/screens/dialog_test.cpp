// Dialogs: the frame's phases and timing, the placing of the contents, the
// default buttons, what each dialog does when it closes, the level-won
// texts and the time format, the veils.
#include <cstring>

#include "screens/main_menu.h"
#include "screens/score_screen.h"
#include "screens/upgrade_screen.h"
#include "screens_fixture.h"
#include "ui/text.h"

using namespace screentest;

namespace {

// Ends in a slash because writeDialog appends the bare file name to it.
const char* const kDialogs = "data/scripts/menu/dialogs/";

// The [dialog] section that gives a dialog its frame. x is the left edge, but y is the middle
// line: with ys=200 the open frame has its top at 300 - 100 = 200. speed is the percentage opened
// in each step, so 10 takes ten steps.
std::string frame(int ys, int speed)
{
    return "[dialog]\nx=100\ny=300\nxs=200\nys=" + std::to_string(ys) + "\nspeed=" + std::to_string(speed) + "\n";
}

class DialogTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // Many tests end by counting root's children down to 0 or 1, which holds only if no
        // earlier screen is still there.
        resetScreens(nullptr);
    }
    // The fixed speed of 10 sets the waits used below: ten steps to open and an eleventh in which
    // the children appear, hence frames(11); ten steps to roll up and one more to be removed,
    // hence frames(12) with one to spare.
    void writeDialog(const char* name, const std::string& body)
    {
        putFile(std::string(kDialogs) + name, frame(200, 10) + body);
    }
};

}  // namespace

TEST_F(DialogTest, OpensInTenStepsShowsItsButtonsInTheEleventhAndRollsUpInTen)
{
    putFile("dlg.ini", frame(200, 10) + button("ok", 0, 50));
    auto* d = new UIDialogOK("dlg.ini");
    openScreen(d);
    // The children do not exist yet at 100 percent: step 10 still counts as OPENING, and a
    // findChild before the eleventh step gives null.
    for (int i = 1; i <= 10; ++i) {
        frames(1);
        EXPECT_EQ(d->open, 10 * i);
        EXPECT_EQ(d->phase, UIDialog::OPENING);
        EXPECT_EQ(d->findChild("ok"), nullptr) << "step " << i;
    }
    EXPECT_EQ(d->alpha, 255);
    frames(1);
    EXPECT_EQ(d->phase, UIDialog::OPEN);
    UIWnd* ok = d->findChild("ok");
    ASSERT_NE(ok, nullptr);
    // Centred on the frame's middle, hanging from the opened top.
    EXPECT_EQ(ok->x, 100 + 100 - 40);
    // The opened top is 300 - 100 = 200, and the button's own y of 50 is added to that, giving
    // 250.
    EXPECT_EQ(ok->y, 300 - 100 + 50);
    EXPECT_EQ(ok->state, WND_ACTIVE);

    clickOn(ok);
    EXPECT_EQ(d->phase, UIDialog::CLOSING);
    EXPECT_EQ(d->childCount(), 0) << "the contents vanish at once";
    // Rolling up starts in the frame after the click, so open goes 90, 80 and so on to 0, and at 0
    // the dialog is still the top screen. Its removal takes one more frame, after which the test
    // looks only at root.
    for (int i = 1; i <= 10; ++i) {
        frames(1);
        ASSERT_EQ(top(), d) << "step " << i;
        EXPECT_EQ(d->open, 100 - 10 * i);
    }
    frames(1);
    EXPECT_EQ(root->childCount(), 0) << "onClosed removed the dialog";
}

TEST_F(DialogTest, ADialogWithoutAFrameOpensAndClosesAtOnce)
{
    putFile("bare.ini", button("ok", 0, 0));
    auto* d = new UIDialogOK("bare.ini");
    openScreen(d);
    frames(1);
    EXPECT_EQ(d->phase, UIDialog::OPEN);
    frames(1);
    key(VK_RETURN_CODE);
    EXPECT_EQ(d->phase, UIDialog::CLOSING);
    // With no [dialog] section there are no steps to roll up, so a single frame removes the dialog
    // where a framed one needs eleven.
    frames(1);
    EXPECT_EQ(root->childCount(), 0);
}

TEST_F(DialogTest, FrameIsDrawnAtTheFramesOpacity)
{
    TestRegistrySprites sprites;
    writeSolidTga("white.tga", 8, 8, 0xFFFFFFFF);
    sprites.set(spr_dialog_center, 8, 8);
    spr_dialog_center.sprite = sprGet("white.tga");
    putFile("dlg.ini", frame(200, 10));
    // This dialog lives on the stack and never goes through openScreen, so the test has to update
    // and draw it directly; each update(25) is one step.
    UIDialogOK d("dlg.ini");
    d.update(25);
    drawFrame(d);
    // After one step of ten the centre shows at a tenth of its opacity.
    uint32_t half = pixel(200, 300) & 0xFF;
    // A tenth of 255 is about 25. The band from 1 to 59 leaves room for rounding in the blend but
    // still fails if the centre is missing or drawn at full strength.
    EXPECT_GT(half, 0u);
    EXPECT_LT(half, 60u);
    // Nine steps on top of the first make ten, which is open = 100 and full opacity.
    for (int i = 0; i < 9; ++i)
        d.update(25);
    drawFrame(d);
    EXPECT_EQ(pixel(200, 300), 0xFFFFFFu);
    // The open frame begins at row 200, so row 195 must still be black.
    EXPECT_EQ(pixel(200, 195), 0u) << "above the opened frame";
    sprRelease(spr_dialog_center.sprite);
}

TEST(DialogTimeText, MinutesAndSecondsWithTwoDigits)
{
    // Two digits are a minimum, not a limit: minutes never carry into hours, so 6000 seconds gives
    // 100 minutes and a three-digit field.
    struct Case {
        uint16_t seconds;
        const char* text;
    } cases[] = {{45, "00:45"}, {75, "01:15"}, {605, "10:05"}, {720, "12:00"}, {0, "00:00"}, {6000, "100:00"}};
    for (const Case& c : cases)
        EXPECT_STREQ(dialogTimeText(c.seconds).c_str(), c.text) << c.seconds;
}

TEST_F(DialogTest, LevelWonShowsItsTextsAndTheTimeUsed)
{
    writeDialog("level_win.ini", "[vartotalscore]\ntype=text\nx=0\ny=10\nxs=100\nys=20\n"
                                 "[varlevelscore]\ntype=text\nx=0\ny=30\nxs=100\nys=20\n"
                                 "[varelemcol]\ntype=text\nx=0\ny=50\nxs=100\nys=20\n"
                                 "[varleveltime]\ntype=text\nx=0\ny=70\nxs=100\nys=20\n" +
                                     button("ok", 0, 120));
    // The time shown is given minus left, at 40 counts to the second. In the first case 2800 -
    // 1000 = 1800, and 1800 / 40 = 45 seconds. The third leaves 3020 counts, or 75.5 seconds, and
    // shows 01:15: the part second is dropped.
    struct Case {
        int32_t left, given;
        const char* text;
    } cases[] = {{1000, 1000 + 45 * 40, "00:45"}, {0, 720 * 40, "12:00"}, {39, 75 * 40 + 39 + 20, "01:15"}};
    for (const Case& c : cases) {
        auto* d = new UIDialogLevelWin(5200, 300, c.left, c.given, 77);
        openScreen(d);
        frames(11);
        EXPECT_EQ(captionOf(d->findChild("vartotalscore")), "5200");
        EXPECT_EQ(captionOf(d->findChild("varlevelscore")), "300");
        EXPECT_EQ(captionOf(d->findChild("varelemcol")), "77");
        EXPECT_EQ(captionOf(d->findChild("varleveltime")), c.text);
        // Clears the screens without closing the dialog, so the screen that follows a won level
        // does not open between cases.
        resetScreens(nullptr);
    }
}

TEST_F(DialogTest, LevelEndDialogsLetTheScreenBelowRunAndDarkenIt)
{
    writeDialog("level_win.ini", button("ok", 0, 120));
    // Counts its own updates, which shows whether the dialog above lets them through, during its
    // opening steps as well.
    auto* below = new StopAfterUpdate(1);
    openScreen(below);
    auto* d = new UIDialogLevelWin(0, 0, 0, 0, 0);
    openScreen(d);
    frames(50);
    // Steps of 3 give 99 after 33 steps, which has not passed 100 yet, so the veil stops at 102
    // after the 34th. Fifty frames are more than enough to get there, and the five further frames
    // show that it rests.
    EXPECT_EQ(below->updates, 50) << "the level-won dialog returns 0 from its update";
    // The veil darkens by 3 a step until it passes 100, then rests.
    EXPECT_EQ(d->veil.alpha, 102);
    frames(5);
    EXPECT_EQ(d->veil.alpha, 102);
    key('A');
    frames(3);
    // Three closing steps of 10 on top of 102.
    EXPECT_EQ(d->veil.alpha, 132) << "while rolling up it darkens by 10 a step";
}

TEST_F(DialogTest, AnyKeyClosesTheLevelWonDialogAndTheShopOrTheFinalComicsFollow)
{
    writeDialog("level_win.ini", button("ok", 0, 120));
    struct Case {
        uint16_t levelAfterWin;
        const char* next;
    } cases[] = {{2, "UIUpgradeMenu"}, {45, "UIUpgradeMenu"}, {46, "UIComics"}};
    putFile("data/scripts/game/comics.ini", "[final]\n1=spr_final_page\n");
    for (const Case& c : cases) {
        // The level as it stands after the win has been counted. It decides what follows: up to 45
        // the shop comes next, at 46 the final comics.
        g_profile.mode().level = c.levelAfterWin;
        auto* d = new UIDialogLevelWin(0, 0, 0, 0, 0);
        openScreen(d);
        frames(11);
        UIWnd* ok = d->findChild("ok");
        ASSERT_NE(ok, nullptr);
        // The press alone closes it, with an empty command.
        uint32_t onOk = at(ok->x + 5, ok->y + 5);
        // The position is worked out before the press because closing takes the buttons away at
        // once; ok must not be used after this call, and the release below no longer has a button
        // under it.
        root->keyDown(VK_LBUTTON_CODE, onOk);
        EXPECT_EQ(d->phase, UIDialog::CLOSING);
        EXPECT_STREQ(d->pendingCommand.c_str(), "");
        root->keyUp(VK_LBUTTON_CODE, onOk);
        frames(12);
        EXPECT_EQ(className(top()), c.next) << c.levelAfterWin;
        EXPECT_EQ(root->childCount(), 1);
        resetScreens(nullptr);
    }
}

// "Try again" plays the same level again at once.
TEST_F(DialogTest, LevelLostTriesTheSameLevelAgain)
{
    writeDialog("level_loose.ini", button("ok", 0, 120));
    openScreen(new StopAfterUpdate(1));
    auto* d = new UIDialogLevelLoose;
    openScreen(d);
    key('A');
    EXPECT_EQ(d->phase, UIDialog::OPENING) << "keys are swallowed while it opens";
    frames(11);
    key(VK_ESCAPE_CODE);
    frames(12);
    EXPECT_EQ(className(top()), "UIGame");
    // The new game replaces the screen that lay under the dialog as well as the dialog itself.
    EXPECT_EQ(root->childCount(), 1);
}

TEST_F(DialogTest, BuyConfirmationWritesTheAnswerBeforeItCloses)
{
    writeDialog("upgrade_buy.ini", button("yes", -50, 100) + button("no", 50, 100) + button("info", 0, 150));
    struct Case {
        const char* press;
        int32_t answer;
    } cases[] = {{"yes", 1}, {"no", 0}, {"escape", 0}, {"info", -1}};
    for (const Case& c : cases) {
        // The dialog writes its answer through this pointer, so the variable has to outlive it;
        // the frames(12) at the end of the loop body sees to that. Starting from -1 shows that
        // "info" closes the dialog without writing anything, while "no" and Escape both write 0.
        int32_t answer = -1;
        auto* d = new UIDialogAreYouSureToBuyThisBonus(&answer);
        openScreen(d);
        frames(11);
        EXPECT_NE(d->activeChild, d->indexOfChild("yes")) << "yes is chosen one step later";
        frames(1);
        EXPECT_EQ(d->activeChild, d->indexOfChild("yes"));
        if (std::strcmp(c.press, "escape") == 0)
            key(VK_ESCAPE_CODE);
        else
            clickOn(d->findChild(c.press));
        EXPECT_EQ(answer, c.answer) << c.press;
        EXPECT_EQ(d->phase, UIDialog::CLOSING) << c.press;
        frames(12);
        EXPECT_EQ(root->childCount(), 0) << c.press;
    }
}

// Buttons side by side follow Left and Right as they follow Up and Down;
// in a name field Left and Right move the text cursor and leave the field.
TEST_F(DialogTest, LeftAndRightMoveBetweenButtonsButNotOutOfANameField)
{
    writeDialog("upgrade_buy.ini", button("yes", -50, 100) + button("no", 50, 100));
    int32_t answer = -1;
    auto* d = new UIDialogAreYouSureToBuyThisBonus(&answer);
    openScreen(d);
    frames(12);
    ASSERT_EQ(d->activeChild, d->indexOfChild("yes"));
    key(VK_RIGHT_CODE);
    EXPECT_EQ(d->activeChild, d->indexOfChild("no"));
    key(VK_LEFT_CODE);
    EXPECT_EQ(d->activeChild, d->indexOfChild("yes"));
    key(VK_RIGHT_CODE);
    key(VK_RETURN_CODE);
    EXPECT_EQ(answer, 0) << "Return answers with the button the arrows chose";
    frames(12);

    writeTestFont("font");
    writeDialog("newplayer.ini",
                "[name]\ntype=ieEdit\nx=0\ny=40\nxs=180\nys=24\nstage=1\nfont=font.tga\n" + button("ok", 0, 120));
    auto* n = new UIDialogEnterYourName;
    openScreen(n);
    frames(11);
    auto* field = dynamic_cast<UIEditIE*>(n->findChild("name"));
    ASSERT_NE(field, nullptr);
    type("abc");
    // Typing "abc" leaves the cursor at 3, so two moves left put it at 1. Were the arrows to
    // change the active child as they do between buttons, the cursor would stay at 3.
    key(VK_LEFT_CODE);
    key(VK_LEFT_CODE);
    EXPECT_EQ(field->cursorPos, 1);
    EXPECT_EQ(n->children[n->activeChild], field) << "the field keeps the keys";
    key(VK_RIGHT_CODE);
    EXPECT_EQ(field->cursorPos, 2);
    EXPECT_EQ(n->children[n->activeChild], field);
}

TEST_F(DialogTest, NameDialogTakesElevenCharactersWithARedCursorAndCreatesThePlayer)
{
    writeTestFont("font");
    writeDialog("newplayer.ini",
                "[name]\ntype=ieEdit\nx=0\ny=40\nxs=180\nys=24\nstage=1\nfont=font.tga\n" + button("ok", 0, 120));
    auto* d = new UIDialogEnterYourName;
    openScreen(d);
    frames(11);
    auto* field = dynamic_cast<UIEditIE*>(d->findChild("name"));
    ASSERT_NE(field, nullptr);
    // The limit counts the terminating zero, so 12 leaves room for 11 characters: of the 16 typed
    // below, "a" to "k" are kept.
    EXPECT_EQ(field->maxLen, 12);
    EXPECT_EQ(field->cursorColour, 0xFFFF0000u);
    EXPECT_EQ(d->children[d->activeChild], field);
    type("abcdefghijklmnop");
    EXPECT_EQ(captionOf(field), "abcdefghijk");
    // The cursor blinks in red while the field is active.
    bool red = false;
    // The cursor may be in the dark half of its blink when the search starts, so up to 30 steps of
    // 25 ms are drawn and the field's middle row is scanned until red turns up. pixel() gives the
    // colour without alpha, hence 0xFF0000 against the cursorColour of 0xFFFF0000.
    for (int i = 0; i < 30 && !red; ++i) {
        frames(1);
        timerAdvance(25);
        drawFrame(*root);
        for (int x = field->x; x < field->x + field->xs && !red; ++x)
            red = pixel(x, field->y + field->ys / 2) == 0xFF0000u;
    }
    EXPECT_TRUE(red);
    key(VK_RETURN_CODE);
    EXPECT_EQ(d->phase, UIDialog::CLOSING);
    // The player is created on the key press itself, before the dialog has rolled up.
    EXPECT_STREQ(profileCurrentName(), "abcdefghijk");
    EXPECT_TRUE(profileExists("abcdefghijk"));
    frames(12);
    EXPECT_EQ(root->childCount(), 0);
}

// The first-start dialog stays the only way on, but says what it needs;
// the name is trimmed of spaces.
TEST_F(DialogTest, NameDialogSaysWhyItRefusesAndTrimsTheName)
{
    putFile("data/translation.ini", "#dlg_welcome=Welcome\r\n#dlg_noname=Type a name first.\r\n"
                                    "#dlg_badname=Not that one.\r\n");
    writeDialog("newplayer.ini", "[msg]\ntype=text\nx=0\ny=10\nxs=180\nys=24\nname=#dlg_welcome\n"
                                 "[name]\ntype=ieEdit\nx=0\ny=40\nxs=180\nys=24\nstage=1\n" +
                                     button("ok", 0, 120));
    auto* d = new UIDialogEnterYourName;
    openScreen(d);
    frames(12);
    EXPECT_EQ(captionOf(d->findChild("msg")), "Welcome");
    // Three spaces trim to nothing and get the same message as an empty field. " Main " trims to a
    // name that is not empty but is refused, with the other message.
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {{"", "Type a name first."}, {"   ", "Type a name first."}, {" Main ", "Not that one."}};
    for (const Case& c : cases) {
        // Sets the whole text at once, so nothing is left over from the case before. A refusal
        // keeps the dialog open with its children in place, which is why one dialog serves all the
        // cases.
        d->findChild("name")->setCaptionText(c.typed);
        clickOn(d->findChild("ok"));
        EXPECT_EQ(d->phase, UIDialog::OPEN) << c.typed;
        EXPECT_EQ(captionOf(d->findChild("msg")), c.message) << "[" << c.typed << "]";
        EXPECT_LT(profileCount(), 2) << "no player besides MAIN";
        EXPECT_STREQ(profileCurrentName(), "");
    }
    d->findChild("name")->setCaptionText("  Bob ");
    clickOn(d->findChild("ok"));
    EXPECT_STREQ(profileCurrentName(), "Bob");
}

TEST_F(DialogTest, ExitDialogEscapeLeavesTheMenuAndYesEndsTheProgram)
{
    writeDialog("exit.ini", button("yes", -50, 100) + button("no", 50, 100));
    auto* wrapper = new UIRootMenu(new StopAfterUpdate(1));
    openScreen(wrapper);
    auto* d = new UIDialogExitGame;
    // The dialog is a child of the menu's wrapper, not a screen on root, so its closing shows in
    // the wrapper's child count.
    wrapper->addChild(d);
    frames(12);
    key(VK_ESCAPE_CODE);
    frames(12);
    EXPECT_EQ(wrapper->childCount(), 2) << "escape child and the menu";
    EXPECT_FALSE(gameQuitRequested());

    // Escape removed the first dialog, so answering "yes" needs a new one. That answer also
    // empties root, wrapper included.
    d = new UIDialogExitGame;
    wrapper->addChild(d);
    frames(12);
    clickOn(d->findChild("yes"));
    frames(12);
    EXPECT_TRUE(gameQuitRequested());
    EXPECT_EQ(root->childCount(), 0);
}

TEST_F(DialogTest, NoMoneyDialogClosesOnAnyCommandEvenWhileOpening)
{
    writeDialog("upgrade_no_money.ini", button("ok", 0, 100));
    auto* d = new UIDialogNoMoneyToBuyThisBonus;
    openScreen(d);
    frames(11);
    // Here the button is already chosen in the eleventh step, whereas the buy confirmation chooses
    // "yes" only in the twelfth.
    EXPECT_EQ(d->activeChild, d->indexOfChild("ok"));
    // Called directly with a null command, so it is neither a key nor a button's name that closes
    // the dialog.
    d->command(nullptr);
    EXPECT_EQ(d->phase, UIDialog::CLOSING);
    frames(12);
    EXPECT_EQ(root->childCount(), 0);
}
