// The main menu, the player selection with its list position and scrolling,
// and the options screen with the screen mode and the volume bars.
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens_fixture.h"
#include "common/small_disk.h"
#include "ui/switch.h"
#include <cmath>

#include "content/play_options.h"
#include "content/registry.h"
#include "screens/dialog.h"
#include "sound/sound.h"

using namespace screentest;

namespace {

// The list row takes its place from [first] or [selected]. The two sections differ only in x, 446
// against 440, so a test can tell from the x of a row which section it was built from.
const char* const kPlayerScript =
    "[name]\ntype=ieEdit\nx=446\ny=180\nxs=256\nys=24\nstage=1\nfont=font.tga\n"
    "[new]\ntype=sprite\nx=446\ny=396\nxs=124\nys=30\nstage=1\n"
    "[delete]\ntype=sprite\nx=578\ny=396\nxs=124\nys=30\nstage=1\n"
    "[ok]\ntype=sprite\nx=480\ny=450\nxs=190\nys=30\nstage=1\n"
    "[up]\ntype=sprite\nx=704\ny=258\nxs=20\nys=20\nstage=1\n"
    "[down]\ntype=sprite\nx=704\ny=346\nxs=20\nys=20\nstage=1\n"
    "[first]\ntype=sprite\nx=446\ny=262\nxs=256\nys=30\n"
    "[selected]\ntype=sprite\nx=440\ny=262\nxs=256\nys=30\n";

// The keys 0=, 1= and 2= name further sections, which the last line supplies. The trailing line
// break matters too: several tests append sections of their own to this text.
const char* const kOptionsScript =
    "[scrmode]\ntype=switch\nx=450\ny=178\nxs=240\nys=46\nstage=1\n0=scr_window\n1=scr_full\n"
    "[sound]\ntype=progress\nx=450\ny=258\nxs=200\nys=28\nstage=1\n0=bar\n1=bar\n2=bar\n"
    "[varsound]\ntype=text\nx=660\ny=272\nxs=40\nys=30\n"
    "[music]\ntype=progress\nx=450\ny=318\nxs=200\nys=28\nstage=1\n0=bar\n1=bar\n2=bar\n"
    "[varmusic]\ntype=text\nx=660\ny=332\nxs=40\nys=30\n"
    "[elements]\ntype=sprite\nx=406\ny=382\nxs=270\nys=44\n"
    "[ok]\ntype=sprite\nx=480\ny=450\nxs=190\nys=30\nstage=1\n"
    "[scr_window]\nname=window\n[scr_full]\nname=full\n[bar]\n";

// The fixture writes small scripts of its own, so the tests can rely on the positions and section
// names above. A test that needs more controls overwrites the script before it opens the screen.
class MenuTest : public ScreensTest {
protected:
    // The font has to be written because the player script names font.tga for its edit field.
    // main.ini gets just two buttons here; tests that need others replace it.
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The list position is a global that outlives the screen, and -1 means that none is kept,
        // so the next player screen places the list by the current player. A value left by an
        // earlier test would shift the rows.
        listTop = -1;
        writeTestFont("font");
        putFile("data/scripts/menu/player.ini", kPlayerScript);
        putFile("data/scripts/menu/options.ini", kOptionsScript);
        putFile("data/scripts/menu/main.ini", button("arcade", 450, 170) + button("options", 450, 226));
    }
    void TearDown() override
    {
        // Reset here as well, so that tests of other fixtures in the same program do not inherit a
        // scrolled list.
        listTop = -1;
        ScreensTest::TearDown();
    }
    // The screen shown inside the UIRootMenu on top.
    UIWnd* menu() const
    {
        // The cast gives null when the top is another kind of window, such as the name dialog,
        // which lies on the root itself. Tests check that one through top() and the dialogs inside
        // the wrapper through menu().
        auto* wrapper = dynamic_cast<UIRootMenu*>(top());
        if (!wrapper || wrapper->childCount() == 0)
            return nullptr;
        // The last child is the one in front: a dialog opened over a menu is added after it. Fetch
        // it anew after a click, since the click may have put another screen there.
        return wrapper->children[wrapper->childCount() - 1];
    }
    // Seven players after MAIN, p1 ... p7 in file order, one of them current.
    void sevenPlayers(const char* current)
    {
        // The file is written directly, so the order of the players is certain. The list shows
        // them the other way round: p7 is entry 0 and p1 is entry 6.
        std::string file = "[MAIN]\nMAIN_PLAYER=" + std::string(current) + "\n";
        for (int i = 1; i <= 7; ++i)
            file += "[p" + std::to_string(i) + "]\nCOMMON_SCREENMODE=0\n";
        putFile("profiles.ini", file);
        // Closing the cached files makes loadProfile read the text just written. A failed ASSERT
        // leaves only this helper, not the test that called it.
        iniCloseAll();
        ASSERT_TRUE(loadProfile(current));
    }
    // The names of the list entries, top to bottom.
    std::vector<std::string> listed(const UIWnd* screen) const
    {
        std::vector<std::string> out;
        // The child array ends with a null entry, which stops the loop. The digit test keeps
        // controls of the screen such as up, down and ok out of the result.
        for (int i = 0; screen->children[i]; ++i) {
            const char* n = screen->children[i]->name;
            if (n[0] == 'p' && n[1] >= '1' && n[1] <= '7')
                out.push_back(n);
        }
        return out;
    }
};

}  // namespace

TEST_F(MenuTest, FirstStartAsksForANameAtTheFirstStep)
{
    // The name dialog is not opened by the constructor: the root still has one child here, and the
    // dialog is on top only after the first step.
    show(new UIRootMenu(new UIMainMenu));
    EXPECT_EQ(root->childCount(), 1);
    frames(1);
    EXPECT_EQ(className(top()), "UIDialogEnterYourName");

    // The second half needs an empty root and a player before the menu is built, or the name
    // dialog would come up again.
    resetScreens(nullptr);
    makePlayer("Ann");
    show(new UIRootMenu(new UIMainMenu));
    frames(3);
    EXPECT_EQ(className(top()), "UIRootMenu");
    EXPECT_EQ(className(menu()), "UIMainMenu");
    // Escape asks whether to quit; the menu stays below the dialog.
    key(VK_ESCAPE_CODE);
    EXPECT_EQ(className(menu()), "UIDialogExitGame");
}

TEST_F(MenuTest, PlayerListPlacesTheCurrentPlayerAndScrolls)
{
    // Four rows fit, so the first shown entry runs from 0 to 7 - 4 = 3, and the list starts at the
    // current player unless that would leave rows empty. p2 is entry 5 and is held to 3, which
    // shows p4 to p1; p6 is entry 1 and p7 entry 0, and both start the list themselves.
    struct Case {
        const char* current;
        int16_t listTop;
        std::vector<std::string> rows;
        bool upEnabled, downEnabled;
    } cases[] = {
        {"p2", 3, {"p4", "p3", "p2", "p1"}, true, false},
        {"p6", 1, {"p6", "p5", "p4", "p3"}, true, true},
        {"p7", 0, {"p7", "p6", "p5", "p4"}, false, true},
    };
    for (const Case& c : cases) {
        // Without this the position of the previous case would be kept, and the current player
        // would not decide it.
        listTop = -1;
        sevenPlayers(c.current);
        show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_UP)));
        UIWnd* screen = menu();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(listTop, c.listTop) << c.current;
        EXPECT_EQ(listed(screen), c.rows) << c.current;
        for (size_t n = 0; n < c.rows.size(); ++n) {
            const UIWnd* entry = screen->findChild(c.rows[n].c_str());
            EXPECT_EQ(entry->y, 262 + 32 * int(n)) << c.rows[n];
            // The current player's row is built from its own section.
            EXPECT_EQ(entry->x, c.rows[n] == c.current ? 440 : 446) << c.rows[n];
            EXPECT_EQ(captionOf(entry), c.rows[n]);
        }
        // Up works while entries lie above the first row, down while some lie below the last.
        // Position 3 therefore has no down, 0 has no up and 1 has both.
        EXPECT_EQ(screen->findChild("up")->state != WND_IGNORE, c.upEnabled) << c.current;
        EXPECT_EQ(screen->findChild("down")->state != WND_IGNORE, c.downEnabled) << c.current;
    }
}

TEST_F(MenuTest, ScrollingKeepsTheListPositionAcrossRebuilds)
{
    sevenPlayers("p6");
    show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_UP)));
    frames(1);
    // The list starts at 1 for p6, so one step down gives 2, and entries 2 to 5 are p5 to p2.
    clickOn(menu()->findChild("down"));
    EXPECT_EQ(listTop, 2);
    EXPECT_EQ(listed(menu()), (std::vector<std::string>{"p5", "p4", "p3", "p2"}));
    // The button is looked up again after the click because scrolling builds the screen anew; a
    // pointer taken before it could be stale.
    UIWnd* down = menu()->findChild("down");
    EXPECT_EQ(menu()->children[menu()->activeChild], down) << "the cursor stays on down";
    frames(1);
    clickOn(menu()->findChild("up"));
    frames(1);
    clickOn(menu()->findChild("up"));
    EXPECT_EQ(listTop, 0);
    EXPECT_EQ(menu()->findChild("up")->state, WND_IGNORE);
    // Choosing a row makes that player current.
    frames(1);
    // p5 is entry 2 and would start the list at 2 if the list were placed afresh. That it stays at
    // 0 shows that choosing a visible row does not scroll.
    clickOn(menu()->findChild("p5"));
    EXPECT_STREQ(profileCurrentName(), "p5");
    EXPECT_EQ(listTop, 0);
    frames(1);
    clickOn(menu()->findChild("ok"));
    // Leaving with ok drops the kept position, so the next visit starts from the current player
    // again.
    EXPECT_EQ(listTop, -1);
    EXPECT_EQ(className(menu()), "UIMainMenu");
}

TEST_F(MenuTest, NewPlayerIsCreatedAndAnExistingNameRefused)
{
    putFile("data/scripts/menu/dialogs/playerexists.ini", "[dialog]\nys=20\nspeed=10\n" + button("ok", 0, 0));
    iniCloseAll();
    makePlayer("ann");
    show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_NAME)));
    frames(1);
    // The name goes in through key events and is confirmed with Return, while the second attempt
    // sets the text directly and uses the button. Both ways of creating a player are covered.
    type("bob");
    key(VK_RETURN_CODE);
    EXPECT_STREQ(profileCurrentName(), "bob");
    EXPECT_TRUE(profileExists("bob"));
    frames(1);
    auto* screen = menu();
    // The player made above is "ann" in lower case, so a comparison that minds the case would let
    // "ANN" through as a second player.
    screen->findChild("name")->setCaptionText("ANN");
    clickOn(screen->findChild("new"));
    EXPECT_EQ(className(menu()), "UIDialogOK") << "the name exists, whatever its case";
    EXPECT_STREQ(profileCurrentName(), "bob");
}

// With 10,000 players the name of the last one is still taken: the new
// player is refused and the existing one keeps its progress.
TEST_F(MenuTest, NewPlayerNamedAsTheTenThousandthIsRefused)
{
    putFile("data/scripts/menu/dialogs/playerexists.ini", "[dialog]\nys=20\nspeed=10\n" + button("ok", 0, 0));
    // The file is put together in memory and written once, since creating ten thousand players one
    // at a time would mean a save for each. Level 9 marks the existing progress that the refusal
    // must not overwrite.
    std::string file = "[MAIN]\r\nMAIN_PLAYER=P0000\r\nmain_name=MAIN\r\n";
    char name[8];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(name, sizeof name, "P%04d", i);
        file += std::string("[") + name + "]\r\nmain_name=" + name + "\r\nARCADE_LEVEL=9\r\n";
    }
    putFile("profiles.ini", file);
    iniCloseAll();
    ASSERT_TRUE(loadProfile("P0000"));
    show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_NAME)));
    frames(1);
    menu()->findChild("name")->setCaptionText("P9999");
    clickOn(menu()->findChild("new"));
    EXPECT_EQ(className(menu()), "UIDialogOK");
    EXPECT_STREQ(profileCurrentName(), "P0000");
    // Closing the files first makes the check read what is on disk. Level 9 there shows that the
    // refused attempt left the section of P9999 as it was.
    iniCloseAll();
    EXPECT_EQ(iniGetInt("profiles.ini", "P9999", "ARCADE_LEVEL"), 9);
}

// Delete asks first with No under the cursor; yes deletes and loads the
// last player, or returns to the main menu when nobody is left.
TEST_F(MenuTest, DeleteAsksFirstAndNoKeepsThePlayer)
{
    putFile("data/scripts/menu/dialogs/delete_player.ini",
            "[dialog]\nys=20\nspeed=10\n" + button("yes", 0, 0) + button("no", 100, 0));
    iniCloseAll();
    // bob is created last and is therefore the current player, the one that delete asks about.
    makePlayer("ann");
    makePlayer("bob");
    show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_UP)));
    frames(1);
    clickOn(menu()->findChild("delete"));
    ASSERT_EQ(className(menu()), "UIDialogDeletePlayer");
    EXPECT_TRUE(profileExists("bob")) << "nothing is deleted before the answer";
    // The dialog gets twenty steps to open before it is given a key.
    frames(20);
    UIWnd* dialog = menu();
    EXPECT_EQ(dialog->activeChild, dialog->indexOfChild("no"));
    key(VK_RETURN_CODE);
    frames(20);
    EXPECT_EQ(className(menu()), "UIPlayer");
    EXPECT_TRUE(profileExists("bob"));
    EXPECT_STREQ(profileCurrentName(), "bob");
    // The helper looks up both buttons at the moment of the click, because the first click puts a
    // dialog in place of the player screen. It is run twice: once with ann left over, once with
    // nobody left.
    auto yes = [this] {
        clickOn(menu()->findChild("delete"));
        frames(20);
        clickOn(menu()->findChild("yes"));
        frames(20);
    };
    yes();
    EXPECT_FALSE(profileExists("bob"));
    EXPECT_STREQ(profileCurrentName(), "ann");
    EXPECT_EQ(className(menu()), "UIPlayer");
    yes();
    // This dialog is checked through top(), as it lies on the root and not inside the wrapper.
    EXPECT_EQ(className(top()), "UIDialogEnterYourName") << "nobody is left: the main menu asks for a name";
}

// Names are trimmed; a refused name says why in a dialog of its own.
TEST_F(MenuTest, NamesAreTrimmedAndRefusalsSayWhy)
{
    putFile("data/scripts/menu/dialogs/playerexists.ini", "[dialog]\nys=20\nspeed=10\n" + button("ok", 0, 0));
    putFile("data/scripts/menu/dialogs/noname.ini", "[dialog]\nys=20\nspeed=10\n" + button("ok", 0, 0));
    putFile("data/scripts/menu/dialogs/badname.ini", "[dialog]\nys=20\nspeed=10\n" + button("ok", 0, 0));
    iniCloseAll();
    makePlayer("Bob");
    // The rows run in order and share the profiles: a refused name leaves Bob current, then Ann
    // and Cy are created and take over. A name becomes a section of profiles.ini, where MAIN is
    // already used and a ] would end the section header early. The literal for Cy is split because
    // C is a hexadecimal digit and would otherwise be read as part of the \xA0 escape.
    struct Case {
        const char* typed;
        const char* dialog;  // the script of the dialog that opens, "" for none
        const char* current;
    } cases[] = {
        {" Bob ", "data/scripts/menu/dialogs/playerexists.ini", "Bob"},
        {"   ", "data/scripts/menu/dialogs/noname.ini", "Bob"},
        {"", "data/scripts/menu/dialogs/noname.ini", "Bob"},
        {" main", "data/scripts/menu/dialogs/badname.ini", "Bob"},
        {"a]b", "data/scripts/menu/dialogs/badname.ini", "Bob"},
        {"\xA0 \xA0", "data/scripts/menu/dialogs/noname.ini", "Bob"},  // no-break spaces are blanks too
        {"  Ann  ", "", "Ann"},
        {"\xA0" "Cy\xA0", "", "Cy"},
    };
    for (const Case& c : cases) {
        show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_NAME)));
        frames(1);
        menu()->findChild("name")->setCaptionText(c.typed);
        clickOn(menu()->findChild("new"));
        // The cast gives null while the player screen itself is still shown, which is the expected
        // result for an accepted name. The script path tells which of the refusals was given.
        auto* dialog = dynamic_cast<UIDialog*>(menu());
        if (c.dialog[0]) {
            ASSERT_NE(dialog, nullptr) << c.typed;
            EXPECT_STREQ(dialog->script.c_str(), c.dialog) << c.typed;
        } else {
            EXPECT_EQ(dialog, nullptr) << c.typed;
        }
        EXPECT_STREQ(profileCurrentName(), c.current) << "[" << c.typed << "]: trimmed of blanks";
    }
    EXPECT_FALSE(profileExists(" Bob ")) << "no second Bob";
}

// M mutes and unmutes anywhere, except while a name is being typed.
TEST_F(MenuTest, MuteKeyOnAnyScreenButNotWhileTyping)
{
    makePlayer("ann");
    show(new UIRootMenu(new UIMainMenu));
    frames(1);
    const int kM = 'M';  // the key code the platform gives the M key
    // Muting is global and not part of a screen, so the test sets a known state before it and
    // clears it at the end.
    sndSetMuted(false);
    key(kM);
    EXPECT_TRUE(sndMuted()) << "M mutes";
    key(kM);
    EXPECT_FALSE(sndMuted()) << "M again unmutes";
    show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_NAME)));
    frames(1);
    key(kM);
    EXPECT_FALSE(sndMuted()) << "the name field has the cursor";
    sndSetMuted(false);
}

// While muted a mark shows in the top right corner on any screen, and the
// options' volume values say so; the volumes stay as they were.
TEST_F(MenuTest, MutedShowsAMarkAndTheOptionsSaySo)
{
    writeSolidTga("gfx/muted.tga", 32, 28, 0xFFFF0000);
    // The picture is a global shared by all screens. It is swapped for a plain red one, so a
    // single pixel can tell whether the mark is drawn, and put back at the end.
    SpriteRef saved = spr_ui_muted;
    spr_ui_muted = SpriteRef{sprGet("gfx/muted.tga"), 't'};
    putFile("data/translation.ini", "#opt_sound=Sound\r\n#opt_music=Music\r\n#opt_muted=(muted)\r\n");
    // The base script has values but no labels, and the labels are what carries the muted text, so
    // they are added here.
    putFile("data/scripts/menu/options.ini", std::string(kOptionsScript) +
                                                 "[lsound]\ntype=text\nx=450\ny=240\nxs=200\nys=20\nname=#opt_sound\n"
                                                 "[lmusic]\ntype=text\nx=450\ny=300\nxs=200\nys=20\nname=#opt_music\n");
    iniCloseAll();
    makePlayer("ann");
    sndSetMuted(false);
    show(new UIRootMenu(new UIMainMenu));
    frames(1);
    // The middle of the mark: it is 32 by 28 and lies 6 pixels from the top and right edges of the
    // 800 wide screen, so x is 800 - 6 - 16 = 778 and y is 6 + 14 = 20.
    const int markX = 800 - 6 - 16, markY = 6 + 14;
    drawFrame(*root);
    EXPECT_NE(pixel(markX, markY), 0xFF0000u) << "no mark while the sound plays";
    key(UIRoot::kMuteKey);
    drawFrame(*root);
    EXPECT_EQ(pixel(markX, markY), 0xFF0000u) << "the mark while muted";
    show(new UIRootMenu(new UIOptions(0)));
    frames(1);
    UIWnd* options = menu();
    ASSERT_NE(options, nullptr);
    // The note is joined to the label with a no-break space, so the two cannot be parted at a line
    // end. The comparison has to use the same character.
    EXPECT_EQ(captionOf(options->findChild("lsound")), "Sound\xA0(muted)");
    EXPECT_EQ(captionOf(options->findChild("lmusic")), "Music\xA0(muted)");
    // The volume runs from 0 to 1 and is shown in tenths, so 0.5 reads as 5. Muting must not turn
    // the shown value into 0.
    EXPECT_EQ(captionOf(options->findChild("varsound")), std::to_string(std::lround(g_profile.soundVolume * 10)))
        << "the volume stays as set";
    drawFrame(*root);
    EXPECT_EQ(pixel(markX, markY), 0xFF0000u) << "on the options screen too";
    key(UIRoot::kMuteKey);
    frames(1);
    EXPECT_FALSE(sndMuted());
    EXPECT_EQ(captionOf(options->findChild("lsound")), "Sound");
    EXPECT_EQ(captionOf(options->findChild("lmusic")), "Music");
    drawFrame(*root);
    EXPECT_NE(pixel(markX, markY), 0xFF0000u) << "gone once the sound is back";
    // The test picture is released while the global still refers to it; after the next line the
    // reference would be lost.
    sprRelease(spr_ui_muted.sprite);
    spr_ui_muted = saved;
    sndSetMuted(false);
}

TEST_F(MenuTest, MainMenuShowsWhoPlays)
{
    // The [who] text is missing from the script of the fixture, so the main menu gets one here.
    // Its caption is made of the translated words, a blank and the name of the current player.
    putFile("data/scripts/menu/main.ini", button("arcade", 450, 170) +
                                              "[who]\ntype=text\nx=370\ny=544\nxs=400\nys=30\n");
    putFile("data/translation.ini", "#menu_player=Playing:\r\n");
    iniCloseAll();
    makePlayer("Ann");
    show(new UIRootMenu(new UIMainMenu));
    frames(1);
    EXPECT_EQ(captionOf(menu()->findChild("who")), "Playing: Ann");
}

TEST_F(MenuTest, OptionsSwitchHintAndReshuffleIntoGameIni)
{
    putFile("data/scripts/menu/options.ini",
            std::string(kOptionsScript) +
                "[hint]\ntype=switch\nx=450\ny=300\nxs=240\nys=46\nstage=1\n0=off\n1=on\n"
                "[reshuffle]\ntype=switch\nx=450\ny=352\nxs=240\nys=46\nstage=1\n0=off\n1=on\n"
                "[off]\nname=off\n[on]\nname=on\n");
    iniCloseAll();
    makePlayer("ann");
    g_playOptions = PlayOptions{};
    // The first pass leaves with Escape, the second with ok. The second also proves that Escape
    // discarded the change, because its new screen has to show item 1 again.
    for (bool keep : {false, true}) {
        auto* options = new UIOptions(0);
        show(new UIRootMenu(options));
        frames(1);
        auto* hint = dynamic_cast<UISwitch*>(options->findChild("hint"));
        auto* reshuffle = dynamic_cast<UISwitch*>(options->findChild("reshuffle"));
        ASSERT_NE(hint, nullptr);
        ASSERT_NE(reshuffle, nullptr);
        EXPECT_EQ(hint->activeChild, 1) << "on shows item 1";
        EXPECT_EQ(reshuffle->activeChild, 1);
        // The switch has two items, so a step on from item 1 wraps round to item 0, which is off.
        reshuffle->stepNext();
        EXPECT_EQ(g_playOptions.reshuffle, 1) << "kept only by ok";
        if (!keep) {
            key(VK_ESCAPE_CODE);
            EXPECT_EQ(g_playOptions.reshuffle, 1);
            continue;
        }
        // The writes are counted as a difference, since the setup has already written files. At
        // least one must follow, or nothing was saved; more than two would mean that single
        // options are written one by one.
        const int32_t writes = iniDiskWrites();
        clickOn(options->findChild("ok"));
        EXPECT_LE(iniDiskWrites() - writes, 2) << "OK on the options is one write of game.ini and one of profiles.ini";
        EXPECT_GE(iniDiskWrites() - writes, 1);
        EXPECT_EQ(g_playOptions.reshuffle, 0);
        EXPECT_EQ(g_playOptions.hint, 1);
    }
    iniCloseAll();
    EXPECT_EQ(iniGetInt("game.ini", "play", "Reshuffle"), 0);
    EXPECT_EQ(iniGetInt("game.ini", "play", "Hint"), 1);
    // The play options are global, so the defaults are put back for the tests that follow.
    g_playOptions = PlayOptions{};
}

// Options accepted on a full disk: the play options apply at once, the
// player is told, and game.ini gets them with the next save once space returns.
TEST_F(MenuTest, OptionsOkOnAFullDiskApplyAndAreWrittenLater)
{
    putFile("data/scripts/menu/options.ini",
            std::string(kOptionsScript) + "[reshuffle]\ntype=switch\nx=450\ny=352\nxs=240\nys=46\nstage=1\n0=off\n1=on\n"
                                          "[off]\nname=off\n[on]\nname=on\n");
    putFile(UISaveNotice::kScript, "[savefail]\nfont=font.tga\nfull=#save_full\n");
    putFile("data/translation.ini", "#save_full=full\r\n");
    putFile("game.ini", "[main]\r\nname=Quor\r\n");
    iniCloseAll();
    makePlayer("ann");
    g_playOptions = PlayOptions{};
    auto* options = new UIOptions(0);
    show(new UIRootMenu(options));
    frames(1);
    // The size is taken after the screen is open, so the limit below matches game.ini as it stands
    // and leaves no room for another line.
    std::string before = readFile("game.ini");
    {
        // The limit holds as long as this object lives. The braces end it before the later save,
        // which stands for space being free again.
        FileSizeLimit disk(before.size());
        ASSERT_TRUE(disk.ok());
        dynamic_cast<UISwitch*>(options->findChild("reshuffle"))->stepNext();
        clickOn(options->findChild("ok"));
        frames(1);
        EXPECT_EQ(g_playOptions.reshuffle, 0) << "applies although not written";
        EXPECT_EQ(readFile("game.ini"), before);
        // The characters of the notice are narrowed one by one to compare them with a plain
        // string. At most 7 are copied into the 8 zeroed bytes, so the text is always terminated.
        char shown[8] = {};
        for (int i = 0; i < 7 && root->saveNotice.text()[i]; ++i)
            shown[i] = char(root->saveNotice.text()[i]);
        EXPECT_STREQ(shown, "full");
    }
    // No option is touched again: saving the profile is enough to write the play options that are
    // still waiting.
    saveProfile(true);
    EXPECT_NE(readFile("game.ini").find("Reshuffle=0"), std::string::npos) << readFile("game.ini");
    g_playOptions = PlayOptions{};
}

// A click with a pointer that has not moved since the screen changed goes
// to the button under it, not to the button that has the keyboard cursor.
TEST_F(MenuTest, StillPointerClickTakesTheButtonUnderIt)
{
    makePlayer("Ann");
    makePlayer("Bob");
    // The press carries its position in the button events and sends no move first. Using move or
    // clickOn here would hide the case under test.
    auto press = [this](int x, int y) {
        root->keyDown(VK_LBUTTON_CODE, at(x, y));
        root->keyUp(VK_LBUTTON_CODE, at(x, y));
        frames(1);
    };
    putFile("data/scripts/menu/main.ini",
            button("arcade", 450, 170) + button("options", 450, 226) + button("player", 450, 282));
    show(new UIRootMenu(new UIMainMenu));
    frames(2);
    // The point lies 40 right of and 10 below the corner of the options button at (450, 226),
    // clear of arcade at y 170.
    press(490, 236);
    EXPECT_EQ(className(menu()), "UIOptions") << "the first click, no move before it";
    // Back with Escape, the pointer still on the same spot: the main menu's
    // own button there takes the next click.
    show(new UIRootMenu(new UIMainMenu));
    frames(2);
    move(490, 292);
    frames(1);
    press(490, 292);
    EXPECT_EQ(className(menu()), "UIPlayer");
    key(VK_ESCAPE_CODE);
    frames(2);
    ASSERT_EQ(className(menu()), "UIMainMenu");
    // The pointer was last moved before the player screen opened, so the rebuilt main menu has had
    // no move event when this press comes.
    press(490, 292);
    EXPECT_EQ(className(menu()), "UIPlayer") << "again without moving";
}

TEST_F(MenuTest, PlayerChosenFromTheGameReturnsToTheMainMenu)
{
    makePlayer("ann");
    show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_DOWN)));
    frames(1);
    // The screen is left with Escape and without choosing a row; the test checks only which menu
    // follows.
    key(VK_ESCAPE_CODE);
    EXPECT_EQ(className(menu()), "UIMainMenu");
}

TEST_F(MenuTest, OptionsEscapeAfterAModeChangeSwitchesBackToTheProfilesMode)
{
    makePlayer("ann");
    // The profile and the real display both start windowed, so a later difference can come only
    // from the switch.
    g_profile.fullScreen = 0;
    saveProfile(true);
    grInit(800, 600, 32, false);
    auto* options = new UIOptions(0);
    show(new UIRootMenu(options));
    frames(1);
    EXPECT_EQ(options->chosenFullScreen, 0);
    auto* mode = dynamic_cast<UISwitch*>(options->findChild("scrmode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->activeChild, 0);
    // The display changes at once, without a step, while the profile keeps the old mode. That is
    // what lets Escape find the way back.
    mode->stepNext();
    EXPECT_TRUE(grFullScreen());
    EXPECT_EQ(options->chosenFullScreen, 1);
    key(VK_ESCAPE_CODE);
    EXPECT_FALSE(grFullScreen());
    EXPECT_EQ(className(menu()), "UIMainMenu");
    EXPECT_EQ(g_profile.fullScreen, 0);
}

TEST_F(MenuTest, OptionsOkKeepsTheModeAndTheVolumes)
{
    makePlayer("ann");
    g_profile.fullScreen = 0;
    g_profile.soundVolume = 1.0f;
    saveProfile(true);
    grInit(800, 600, 32, false);
    // The argument decides where the screen returns to: with 1 it is the in-game menu, with 0 the
    // main menu.
    auto* options = new UIOptions(1);
    show(new UIRootMenu(options));
    frames(1);
    EXPECT_EQ(captionOf(options->findChild("varsound")), "10");
    dynamic_cast<UISwitch*>(options->findChild("scrmode"))->stepNext();
    UIWnd* bar = options->findChild("sound");
    // Setting the value does not tell the screen, so the test passes the bar to command itself.
    // One volume then appears in three scales: 0.3 for the sound, 3 on the screen and 30 in the
    // profile file.
    bar->setValue(0.3f);
    options->command(bar);
    EXPECT_EQ(captionOf(options->findChild("varsound")), "3");
    EXPECT_FLOAT_EQ(sndGetTypeVolume(SNDTYPE_SOUND), 0.3f);
    clickOn(options->findChild("ok"));
    EXPECT_TRUE(grFullScreen());
    EXPECT_EQ(g_profile.fullScreen, 1);
    EXPECT_FLOAT_EQ(g_profile.soundVolume, 0.3f);
    // The default of -1 lies outside the range 0 to 100, so a value that was never saved cannot
    // pass for a real one.
    EXPECT_EQ(profileGetInt("COMMON", "SOUND", 0, 100, -1), 30);
    EXPECT_EQ(className(menu()), "UIGameMenu") << "opened from the game";
}

TEST_F(MenuTest, OptionsEscapeRestoresTheVolumesAndMusicFollowsItsBar)
{
    makePlayer("ann");
    g_profile.musicVolume = 0.5f;
    auto* options = new UIOptions(0);
    show(new UIRootMenu(options));
    frames(1);
    UIWnd* bar = options->findChild("music");
    bar->setValue(0.0f);
    // Earlier entries are cleared, so the musicStop found below must come from moving the bar to
    // 0.
    sounds.clear();
    options->command(bar);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "musicStop:"), sounds.end());
    EXPECT_EQ(captionOf(options->findChild("varmusic")), "0");
    key(VK_ESCAPE_CODE);
    // The bar changed only the sound system, not the profile, so Escape can take the old 0.5 from
    // there.
    EXPECT_FLOAT_EQ(sndGetTypeVolume(SNDTYPE_MUSIC), 0.5f);
    EXPECT_FLOAT_EQ(g_profile.musicVolume, 0.5f);
}

TEST_F(MenuTest, AltEnterFlipsTheShownModeWithoutSwitching)
{
    grInit(800, 600, 32, false);
    auto* options = new UIOptions(0);
    show(new UIRootMenu(options));
    frames(1);
    UIWnd* mode = options->findChild("scrmode");
    // Bit 29 of the key data says that Alt is held, as in a Windows key message. With it Return
    // must not press the focused button, so the options stay open.
    key(VK_RETURN_CODE, 1u << 29);
    EXPECT_EQ(mode->activeChild, 1);
    EXPECT_FALSE(grFullScreen());
    // The second press wraps from item 1 back to item 0.
    key(VK_RETURN_CODE, 1u << 29);
    EXPECT_EQ(mode->activeChild, 0);
    EXPECT_EQ(className(menu()), "UIOptions");
}

TEST_F(MenuTest, EveryScreenIsRegisteredByName)
{
    // The names have to be registered before screenCreate can find them.
    screensRegister();
    struct Case {
        const char* name;
        const char* screen;
    } cases[] = {{"mainmenu", "UIMainMenu"}, {"player", "UIPlayer"},   {"options", "UIOptions"},
                 {"score", "UIScore"},       {"map", "UIMap"},         {"comics", "UIComics"},
                 {"finalcomics", "UIComics"}, {"gamemenu", "UIGameMenu"}, {"upgrade", "UIUpgradeMenu"}};
    // The screens are created but never shown, so no parent owns them and the loop deletes them
    // itself. An unknown name gives null instead of a default screen.
    for (const Case& c : cases) {
        UIWnd* w = screenCreate(c.name);
        EXPECT_EQ(className(w), c.screen) << c.name;
        delete w;
    }
    EXPECT_EQ(screenCreate("nowhere"), nullptr);
}
