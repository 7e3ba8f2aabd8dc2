// The window base: sizing from sprites, the keyboard cursor, the mouse and
// Enter click, states and their sounds, the child table, building children
// from a script, and the drawing of sprite, caption and children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/registry.h"
#include "ui/button.h"
#include "ui/text.h"
#include "ui/ui_fixture.h"

using namespace uitest;

namespace {

// Checks the window base through small containers: how a window gets its size, state, font and
// caption, how the container moves the keyboard cursor and passes on clicks, and what ends up on
// screen. Most tests add children by hand or build them from a script, call one container method
// and look at states, indexes, recorded sounds, commands or pixels. Adding a child also makes it
// the container's active child, so many tests set the starting index or select a child first.
// CountingBox stands in for a screen and records which sender's command reached it.
class WndTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        writeSolidTga("gfx/red100x40.tga", 100, 40, 0xFFFF0000);
        writeSolidTga("gfx/green30x20.tga", 30, 20, 0xFF00FF00);
        writeTestFont("gfx/font");
    }

    // A 50 x 20 window "ok" at 100, 100 in box, selected.
    static UIWnd* addSelectedOk(CountingBox& box)
    {
        UIWnd* b = box.addChild(new UIWndSprite);
        b->setName("ok");
        b->x = 100, b->y = 100, b->xs = 50, b->ys = 20;
        // Being the active child is not enough: selecting also puts the window in the active
        // state, from which the click tests start. Its rectangle covers 100 to 149 across and 100
        // to 119 down.
        box.selectChild(0, 1);
        return b;
    }
};

}  // namespace

// --- sizing and the common keys ---

TEST_F(WndTest, WindowTakesItsSizeFromTheFirstStateSpriteLoaded)
{
    // Each dimension still at zero is filled from the first picture loaded, on its own. So wide
    // keeps its 50 and takes only the height of 40, first keeps the 30 x 20 of its active picture
    // when the larger press picture follows, and fixed takes nothing, its negative width included.
    putFile("menu.ini",
              "[plain]\ntype=sprite\nnormal=gfx/red100x40.tga\n"
              "[wide]\ntype=sprite\nxs=50\nnormal=gfx/red100x40.tga\n"
              "[first]\ntype=sprite\nactive=gfx/green30x20.tga\npress=gfx/red100x40.tga\n"
              "[fixed]\ntype=sprite\nxs=-70\nys=9\nnormal=gfx/red100x40.tga\n");
    UIWnd box;
    ASSERT_EQ(box.loadChildren("menu.ini"), 4);
    struct Case {
        const char* name;
        int xs, ys;
    } cases[] = {{"plain", 100, 40}, {"wide", 50, 40}, {"first", 30, 20}, {"fixed", -70, 9}};
    for (const Case& c : cases) {
        UIWnd* w = box.findChild(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->xs, c.xs) << c.name;
        EXPECT_EQ(w->ys, c.ys) << c.name;
    }
}

TEST_F(WndTest, CommonKeysAreReadIntoTheirFieldWidths)
{
    // Values are narrowed, not limited: x is 70000 - 65536 = 4464 in 16 bits and select is 130 -
    // 256 = -126 in 8 bits. The window and sound names keep their first 15 characters.
    putFile("menu.ini",
              "[a_name_longer_than_fifteen]\ntype=sprite\nx=70000\ny=-5\nselect=130\nxalign=-1\n"
              "name=Play\nsndNormalActive=a_sound_name_that_is_long\nsndActivePress=click\nstage=2\n");
    UIWnd box;
    UIWnd* w = box.loadChild("menu.ini", "a_name_longer_than_fifteen", 2, -1);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "a_name_longer_t");
    EXPECT_EQ(w->x, int16_t(70000));
    EXPECT_EQ(w->y, -5);
    EXPECT_EQ(w->select, int8_t(130));
    EXPECT_EQ(w->xalign, -1);
    EXPECT_STREQ(w->sndNormalActive, "a_sound_name_th");
    EXPECT_STREQ(w->sndActivePress, "click");
    char text[16];
    w->captionText(text, sizeof text);
    EXPECT_STREQ(text, "Play");
    EXPECT_EQ(w->state, WND_ACTIVE);
}

TEST_F(WndTest, CaptionsBeginningWithHashAreTranslated)
{
    // The hash is part of the key in the translation file. A key without an entry gives an empty
    // caption, not the key itself.
    putFile("data/translation.ini", "#play=Spielen\n");
    putFile("menu.ini", "[a]\ntype=sprite\nname=#play\n[b]\ntype=sprite\nname=#missing\n");
    UIWnd box;
    box.loadChildren("menu.ini");
    char text[32];
    box.findChild("a")->captionText(text, sizeof text);
    EXPECT_STREQ(text, "Spielen");
    box.findChild("b")->captionText(text, sizeof text);
    EXPECT_STREQ(text, "");
}

// --- the keyboard cursor ---

TEST_F(WndTest, SelectChildWrapsAndSkipsWindowsThatCannotTakeTheCursor)
{
    const uint8_t I = WND_IGNORE, N = WND_NORMAL;
    // The index is first taken round the table, then moved in the given direction until a child
    // that is not ignored is found. With four children, index 5 is 1 and -1 is 3; if all are
    // ignored the result is -1.
    struct Case {
        std::vector<uint8_t> states;
        int active;  // active child before, -1 for none
        int index, direction;
        int expected;
    } cases[] = {
        {{N, N, N, N}, -1, 5, 1, 1},    // 5 wraps to 1
        {{I, I, I, I}, -1, 0, 1, -1},   // nothing selectable
        {{N, I, N, N}, 0, 1, 1, 2},     // the ignored child is skipped
        {{N, N, N, N}, 0, -1, -1, 3},   // backwards past the first
        {{N, N, I, I}, 1, 2, 1, 0},     // past the last, back to the first
        {{I, N, N, N}, 2, 0, 0, 3},     // direction 0 becomes -1 (0 < 2): 0 skipped, wraps to 3
    };
    for (const Case& c : cases) {
        UIWnd box;
        for (uint8_t s : c.states) {
            UIWnd* w = box.addChild(new UIWndSprite);
            w->state = s;
        }
        // Adding children has already moved the active index to the last one, so the starting
        // point is put in by hand, index and state together, without going through selectChild.
        box.activeChild = int8_t(c.active);
        if (c.active >= 0)
            box.children[c.active]->state = WND_ACTIVE;
        box.selectChild(c.index, c.direction);
        EXPECT_EQ(box.activeChild, c.expected) << "index " << c.index;
        for (int i = 0; i < box.childCount(); ++i) {
            // The child that was active before must fall back to its normal state, so no second
            // window is left highlighted.
            uint8_t want = i == c.expected ? uint8_t(WND_ACTIVE) : c.states[size_t(i)];
            EXPECT_EQ(box.children[i]->state, want) << "child " << i << " index " << c.index;
        }
    }
}

TEST_F(WndTest, SelectingTheActiveChildAgainChangesNothingAndPlaysNothing)
{
    UIWnd box;
    for (int i = 0; i < 3; ++i) {
        UIWnd* w = box.addChild(new UIWndSprite);
        w->state = WND_NORMAL;
        w->setName("b");
        strCopyN(w->sndNormalActive, "hover", WND_NAME_LEN);
    }
    box.selectChild(1, 1);
    // autoSounds also empties the record, so the later check hears only the second selection.
    EXPECT_EQ(autoSounds(), std::vector<std::string>{"hover"});
    box.selectChild(1, 0);
    EXPECT_EQ(box.activeChild, 1);
    EXPECT_EQ(box.children[1]->state, WND_ACTIVE);
    EXPECT_TRUE(autoSounds().empty());
}

TEST_F(WndTest, MovingTheCursorRefreshesTheContainer)
{
    CountingBox box;
    for (int i = 0; i < 3; ++i)
        box.addChild(new UIWndSprite);
    // Building the box may have refreshed it, so counting starts here. The cursor is on child 2,
    // the last one added, which makes the first selection a real move.
    box.refreshes = 0;
    box.selectChild(0, 1);
    EXPECT_EQ(box.refreshes, 1);
    box.selectChild(0, 1);  // already there
    EXPECT_EQ(box.refreshes, 1);
}

// --- states and sounds ---

TEST_F(WndTest, SetStatePlaysTheTransitionSoundsOnly)
{
    UIWnd box;
    UIWnd* w = box.addChild(new UIWndSprite);
    strCopyN(w->sndNormalActive, "hover", WND_NAME_LEN);
    strCopyN(w->sndActivePress, "press", WND_NAME_LEN);
    // The steps run on from one another, and a sound belongs to a pair of states, not to the state
    // entered. Normal to active plays hover and active to press plays press, while normal straight
    // to press is silent, as are a repeated state and each way back.
    struct Step {
        uint8_t to;
        std::vector<std::string> heard;
    } steps[] = {
        {WND_ACTIVE, {"hover"}}, {WND_ACTIVE, {}},  {WND_PRESS, {"press"}},
        {WND_NORMAL, {}},        {WND_PRESS, {}},   {WND_IGNORE, {}},
    };
    // Written directly so that the starting state itself goes through no transition.
    w->state = WND_NORMAL;
    for (const Step& s : steps) {
        w->setState(s.to);
        EXPECT_EQ(autoSounds(), s.heard) << int(s.to);
        EXPECT_EQ(w->state, s.to);
    }
}

TEST_F(WndTest, IgnoringTheActiveChildLeavesItsParentWithoutOne)
{
    UIWnd box;
    UIWnd* a = box.addChild(new UIWndSprite);
    UIWnd* b = box.addChild(new UIWndSprite);
    ASSERT_EQ(box.activeChild, 1);
    // Only the active child matters to the parent: a is not active, so the index stays. When b is
    // ignored the parent is left with -1 and no other child is chosen, even if one could take the
    // cursor.
    a->setState(WND_IGNORE);
    EXPECT_EQ(box.activeChild, 1);
    b->setState(WND_IGNORE);
    EXPECT_EQ(box.activeChild, -1);
}

// --- clicking ---

TEST_F(WndTest, PressInsideAndReleaseInsideClicksOnce)
{
    CountingBox box;
    UIWnd* b = addSelectedOk(box);
    box.hoverAt(at(110, 110));
    EXPECT_EQ(box.keyDown(VK_LBUTTON_CODE, at(110, 110)), 1);
    EXPECT_EQ(b->state, WND_PRESS);
    // The release is at another point than the press but still on the same window, which is enough
    // for a click.
    box.keyUp(VK_LBUTTON_CODE, at(120, 115));
    EXPECT_EQ(box.commands, std::vector<std::string>{"ok"});
    EXPECT_EQ(b->state, WND_ACTIVE);
}

TEST_F(WndTest, PressInsideAndReleaseOutsideGivesNoCommand)
{
    CountingBox box;
    UIWnd* b = addSelectedOk(box);
    box.keyDown(VK_LBUTTON_CODE, at(110, 110));
    ASSERT_EQ(b->state, WND_PRESS);
    // The press is already dropped when the mouse moves off, so the release that follows finds no
    // pressed window and answers 0.
    box.hoverAt(at(300, 300));
    EXPECT_EQ(b->state, WND_ACTIVE) << "moving off a pressed window releases it without sound";
    EXPECT_EQ(box.keyUp(VK_LBUTTON_CODE, at(300, 300)), 0);
    EXPECT_TRUE(box.commands.empty());
}

// A click is a press and its release on the same window: a release alone
// (the press went to another window, or never came) clicks nothing.
TEST_F(WndTest, AReleaseWithoutItsPressIsNoClick)
{
    CountingBox box;
    UIWnd* a = box.addChild(new UIWndSprite);
    a->setName("a");
    a->x = 100, a->y = 100, a->xs = 50, a->ys = 20;
    UIWnd* b = box.addChild(new UIWndSprite);
    b->setName("b");
    b->x = 200, b->y = 100, b->xs = 50, b->ys = 20;
    box.selectChild(0, 1);
    box.hoverAt(at(110, 110));
    ASSERT_EQ(a->state, WND_ACTIVE);
    EXPECT_EQ(box.keyUp(VK_LBUTTON_CODE, at(110, 110)), 0) << "mouse release with no press";
    EXPECT_EQ(box.keyUp(VK_RETURN_CODE, 0), 0) << "Enter release with no press";
    EXPECT_TRUE(box.commands.empty()) << "a release with no press gave a click";
    EXPECT_EQ(a->state, WND_ACTIVE);
    // Pressed on a, released on b: neither clicks.
    box.keyDown(VK_LBUTTON_CODE, at(110, 110));
    // Hovering over b ends the press on a and brings the cursor to b, yet b was never pressed, so
    // the release clicks neither. Nothing of the broken click may remain, or the full click on b
    // below would report something else or more than once.
    box.hoverAt(at(210, 110));
    box.keyUp(VK_LBUTTON_CODE, at(210, 110));
    EXPECT_TRUE(box.commands.empty()) << "a release on another window than the press gave a click";
    // The next full click still works.
    box.keyDown(VK_LBUTTON_CODE, at(210, 110));
    box.keyUp(VK_LBUTTON_CODE, at(210, 110));
    EXPECT_EQ(box.commands, std::vector<std::string>{"b"});
}

TEST_F(WndTest, EnterPressesTheActiveWindowAndReleasingItClicks)
{
    CountingBox box;
    UIWnd* b = box.addChild(new UIWndSprite);
    b->setName("go");
    strCopyN(b->sndActivePress, "press", WND_NAME_LEN);
    // The window is already the active child from being added, but its state is still normal, and
    // Enter goes by the state. selectChild below makes it active.
    EXPECT_EQ(box.keyDown(VK_RETURN_CODE, 0), 0) << "a normal window ignores Enter";
    box.selectChild(0, 1);
    // Throws away what selecting played, leaving only the press to be heard.
    autoSounds();
    EXPECT_EQ(box.keyDown(VK_RETURN_CODE, 0), 1);
    EXPECT_EQ(autoSounds(), std::vector<std::string>{"press"});
    box.keyUp(VK_RETURN_CODE, 0);
    EXPECT_EQ(box.commands, std::vector<std::string>{"go"});
}

TEST_F(WndTest, IgnoredWindowsTakeNoClicks)
{
    CountingBox box;
    UIWnd* b = box.addChild(new UIWndSprite);
    b->x = 0, b->y = 0, b->xs = 50, b->ys = 50;
    // The window remains the box's active child here, so the state alone has to keep the press,
    // the release and the hover away from it.
    b->state = WND_IGNORE;
    EXPECT_EQ(box.keyDown(VK_LBUTTON_CODE, at(10, 10)), 0);
    EXPECT_EQ(box.keyUp(VK_LBUTTON_CODE, at(10, 10)), 0);
    EXPECT_TRUE(box.commands.empty());
    box.hoverAt(at(10, 10));
    EXPECT_EQ(b->state, WND_IGNORE);
}

// --- the child table ---

TEST_F(WndTest, FindChildIgnoresCase)
{
    UIWnd box;
    box.addChild(new UIWndSprite)->setName("cancel");
    box.addChild(new UIWndSprite)->setName("ok");
    EXPECT_EQ(box.findChild("OK"), box.children[1]);
    EXPECT_EQ(box.indexOfChild("Cancel"), 0);
    EXPECT_EQ(box.findChild("missing"), nullptr);
    // A null name is allowed and matches no child.
    EXPECT_EQ(box.indexOfChild(nullptr), -1);
}

TEST_F(WndTest, ScreensCompareSenderNamesExactly)
{
    UIWndSprite ok;
    ok.setName("ok");
    // Unlike findChild, this comparison minds the case, and a null sender simply matches no name.
    EXPECT_TRUE(wndNameIs(&ok, "ok"));
    EXPECT_FALSE(wndNameIs(&ok, "OK"));
    EXPECT_FALSE(wndNameIs(nullptr, "ok"));
}

TEST_F(WndTest, RemovingTheActiveLastChildActivatesTheNewLastAndRefreshes)
{
    CountingBox box;
    for (int i = 0; i < 3; ++i)
        box.addChild(new UIWndSprite);
    UIWnd* second = box.children[1];
    ASSERT_EQ(box.activeChild, 2);
    box.refreshes = 0;
    // removeChild also destroys the window, so its pointer is dead afterwards. Index 2 is now past
    // the end and moves to 1, which counts as a cursor move and refreshes the box.
    box.removeChild(box.children[2]);
    EXPECT_EQ(box.childCount(), 2);
    EXPECT_EQ(box.activeChild, 1);
    EXPECT_EQ(box.children[1], second);
    EXPECT_EQ(box.refreshes, 1);
}

TEST_F(WndTest, RemovingAChildBeforeTheActiveOneKeepsTheIndex)
{
    CountingBox box;
    for (int i = 0; i < 4; ++i)
        box.addChild(new UIWndSprite);
    box.activeChild = 2;
    UIWnd* last = box.children[3];
    box.refreshes = 0;
    // The entries behind the removed one move down while the index stays at 2. It therefore now
    // points at what was the fourth child, not at the one that was active before, and no refresh
    // tells the container so.
    box.removeChild(box.children[0]);
    EXPECT_EQ(box.activeChild, 2);
    EXPECT_EQ(box.children[2], last);
    EXPECT_EQ(box.refreshes, 0);
    box.removeChild(nullptr);
    EXPECT_EQ(box.childCount(), 3);
}

TEST_F(WndTest, RemovingAWindowOfAnotherContainerTakesItOutThere)
{
    CountingBox other;
    other.addChild(new UIWndSprite);
    UIWnd* held = other.addChild(new UIWndSprite);
    UIWnd box;
    box.addChild(new UIWndSprite);
    // The child is taken out of the table of its own parent, not of the box that was asked. There
    // it was the active last child, so that container's index drops from 1 to 0.
    box.removeChild(held);
    EXPECT_EQ(other.childCount(), 1) << "no dangling pointer left in its own table";
    EXPECT_EQ(other.activeChild, 0);
    EXPECT_EQ(box.childCount(), 1);
    box.removeChild(new UIWndSprite);  // in no table: simply destroyed
    EXPECT_EQ(box.childCount(), 1);
}

TEST_F(WndTest, AddChildRefusesTheFortyEighthChild)
{
    UIWnd box;
    for (int i = 0; i < 47; ++i)
        ASSERT_NE(box.addChild(new UIWndSprite), nullptr) << i;
    // A refused window does not pass to the box: its parent stays null and the caller must delete
    // it. Entry 47 of the table is left null, so 47 children are the most a window holds.
    UIWnd* extra = new UIWndSprite;
    EXPECT_EQ(box.addChild(extra), nullptr);
    EXPECT_EQ(box.childCount(), 47);
    EXPECT_EQ(box.activeChild, 46);
    EXPECT_EQ(extra->parent, nullptr);
    EXPECT_EQ(box.children[47], nullptr);
    delete extra;
    EXPECT_EQ(box.addChild(nullptr), nullptr);
}

TEST_F(WndTest, ChildrenInheritTheParentFontUnlessTheirScriptNamesOne)
{
    writeTestFont("gfx/other");
    putFile("menu.ini",
              "[plain]\ntype=sprite\n"
              "[own]\ntype=sprite\nfont=gfx/other.tga\n");
    UIWnd box;
    // The font is set before loading because the children take it over as they are built.
    box.setFont(fontGet("gfx/font.tga"));
    // fontGet handed out a reference and setFont added another, so the first is dropped here;
    // box.font serves as the pointer to it.
    sprRelease(box.font);  // setFont took its own reference
    ASSERT_NE(box.font, nullptr);
    box.loadChildren("menu.ini");
    EXPECT_EQ(box.findChild("plain")->font, box.font);
    ASSERT_NE(box.findChild("own")->font, nullptr);
    EXPECT_NE(box.findChild("own")->font, box.font);
}

// --- building from a script ---

TEST_F(WndTest, LoadChildrenBuildsTheKnownTypesInFileOrder)
{
    // Declared before the box and so destroyed after it: the buttons that point at these sprites
    // are gone before the sprites are deleted. They are also in place before loading, as the
    // buttons take their glow while being built.
    TestRegistrySprites glows;
    glows.set(spr_button_dragonfly_yellow, 20, 10);
    glows.set(spr_button_dragonfly_blue, 20, 10);
    putFile("menu.ini",
              "[dialog]\nx=5\n"
              "[one]\ntype=SPRITE\nstage=1\n"
              "[two]\ntype=nosuchtype\nstage=1\n"
              "[three]\ntype=iebutton2\n"
              "[four]\ntype=iebutton2_1\nselect=3\n"
              "[five]\ntype=IEBUTTON2\n"
              "[six]\ntype=text\n");
    UIWnd box;
    // Three of the seven sections make no window: dialog has no type, two has an unknown one, and
    // five writes IEBUTTON2, which is accepted in small letters only, although SPRITE passes in
    // capitals. Skipped sections leave no gap in the child table.
    EXPECT_EQ(box.loadChildren("menu.ini"), 4);
    ASSERT_EQ(box.childCount(), 4);
    const char* names[] = {"one", "three", "four", "six"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(box.children[i]->name, names[i]);
    EXPECT_EQ(box.children[0]->state, WND_NORMAL);
    EXPECT_EQ(box.children[1]->state, WND_IGNORE) << "no stage: ignore";
    auto* yellow = dynamic_cast<IEButtonExt*>(box.children[1]);
    auto* blue = dynamic_cast<IEButtonExt*>(box.children[2]);
    ASSERT_NE(yellow, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(yellow->glow.sprite, spr_button_dragonfly_yellow.sprite);
    EXPECT_EQ(blue->glow.sprite, spr_button_dragonfly_blue.sprite);
    EXPECT_EQ(blue->select, 3);
    EXPECT_NE(dynamic_cast<UITextStatic*>(box.children[3]), nullptr);
}

TEST_F(WndTest, TypeKeywordsIgnoreCase)
{
    const char* words[] = {"sprite", "IEBUTTON", "Text", "switch", "SwitchSelect", "progress", "ieedit", "animwnd"};
    for (const char* w : words) {
        // The window belongs to the caller, who deletes it; a word that is not known gives null.
        UIWnd* made = createWindowByType(w);
        EXPECT_NE(made, nullptr) << w;
        delete made;
    }
    EXPECT_EQ(createWindowByType("button"), nullptr);
    EXPECT_EQ(createWindowByType(""), nullptr);
    EXPECT_EQ(createWindowByType(nullptr), nullptr);
}

TEST_F(WndTest, LoadChildWithoutAFileOnlyNamesTheChild)
{
    UIWnd box;
    EXPECT_EQ(box.loadChild(nullptr, "ghost", 1, 2), nullptr) << "no file: no type, no window";
    putFile("menu.ini", "[b]\ntype=sprite\nx=40\n");
    UIWnd* b = box.loadChild("menu.ini", "b", 1, -1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 40);
}

TEST_F(WndTest, CaptionsAreCutAt255Characters)
{
    UIWnd w;
    std::string longText(400, 'x');
    w.setCaption("%s", longText.c_str());
    // Larger than the 400 characters sent in, so the cut at 255 comes from the caption and not
    // from this buffer.
    char out[512];
    w.captionText(out, sizeof out);
    EXPECT_EQ(std::string(out), std::string(255, 'x'));
    w.setCaption("%d:%s", 42, "\xE9");
    // Index 3 follows the characters of 42 and the colon. A sign-extended char would read 0xFFE9
    // here.
    EXPECT_EQ(w.caption[3], 0xE9) << "each byte widened without conversion";
    // The size counts the closing zero, so 3 leaves room for two characters.
    w.captionText(out, 3);
    EXPECT_STREQ(out, "42");
}

TEST_F(WndTest, MoveByMovesTheChildrenToo)
{
    UIWnd box;
    UIWnd* c = box.addChild(new UIWndSprite);
    c->x = 10, c->y = 20;
    // Children hold screen positions, not offsets from their parent, so the parent has to move
    // them along: 10 + 5 = 15 and 20 - 7 = 13.
    box.moveBy(5, -7);
    EXPECT_EQ(box.x, 5);
    EXPECT_EQ(c->x, 15);
    EXPECT_EQ(c->y, 13);
}

TEST_F(WndTest, UpdateStopsAtTheFirstChildThatAsksTo)
{
    UIWnd box;
    auto* low = new StopAfterUpdate(0);
    auto* high = new StopAfterUpdate(1);
    box.addChild(low);
    box.addChild(high);
    // Children are updated from the last to the first, and a result of 1 ends the walk and is
    // passed up. The box's own time still advances. Once high answers 0 the walk goes on to low.
    EXPECT_EQ(box.update(25), 1);
    EXPECT_EQ(box.time, 25);
    EXPECT_EQ(high->updates, 1);
    EXPECT_EQ(low->updates, 0) << "the last child stopped the walk";
    high->result = 0;
    EXPECT_EQ(box.update(25), 0);
    EXPECT_EQ(low->updates, 1);
}

// --- drawing ---

TEST_F(WndTest, CaptionStyleComesFromStatePlusSelect)
{
    UIWndSprite w;
    w.x = 100, w.y = 100, w.xs = 100, w.ys = 20;
    w.xalign = -1;
    w.setFont(fontGet("gfx/font.tga"));
    sprRelease(w.font);
    w.setCaptionText("abc");
    // The style is state plus select, taken round after 3: active with select 2 makes 4 and so
    // style 0, while normal with 2 gives 3. Column 104, row 109 lies inside the first glyph
    // whether or not the pressed state shifts the line down, so one pixel tells the colour.
    struct Case {
        uint8_t state;
        int8_t select;
        int style;
    } cases[] = {{WND_NORMAL, 2, 3}, {WND_ACTIVE, 2, 0}, {WND_NORMAL, 0, 1}, {WND_PRESS, 0, 3}, {WND_IGNORE, 0, 0}};
    for (const Case& c : cases) {
        w.state = c.state;
        w.select = c.select;
        drawFrame(w);
        // The line is centred on y + ys / 2: rows 106 ... 113 (one lower when pressed).
        EXPECT_EQ(pixel(104, 109), kStyleColour[c.style] & 0xFFFFFF) << int(c.state) << "+" << int(c.select);
    }
}

TEST_F(WndTest, CaptionAlignmentFollowsXalign)
{
    UIWndSprite w;
    w.x = 100, w.y = 100, w.xs = 200, w.ys = 20;
    w.setFont(fontGet("gfx/font.tga"));
    sprRelease(w.font);
    w.setCaptionText("abcd");  // 32 pixels
    const uint32_t green = kStyleColour[1] & 0xFFFFFF;
    // The window spans 100 to 299 with its middle at 200. -1 starts the line at the left edge and
    // 0 centres it, from 184 to 215. With 1 the line ends at the middle, from 168 to 199, not at
    // the right edge.
    struct Case {
        int8_t xalign;
        int first;
    } cases[] = {{-1, 100}, {0, 200 - 16}, {1, 200 - 32}};
    for (const Case& c : cases) {
        w.xalign = c.xalign;
        drawFrame(w);
        auto span = spanInRow(109, green);
        EXPECT_EQ(span.first, c.first) << int(c.xalign);
        EXPECT_EQ(span.second, c.first + 31) << int(c.xalign);
    }
}

TEST_F(WndTest, SpriteWindowDrawsItsPictureAndChildrenUnlessHidden)
{
    putFile("menu.ini",
              "[back]\ntype=sprite\nx=10\ny=10\nnormal=gfx/red100x40.tga\nstage=1\n"
              "[stretched]\ntype=sprite\nx=200\ny=10\nxs=-60\nys=30\nnormal=gfx/green30x20.tga\nstage=1\n");
    UIWndSprite screen;
    screen.loadChildren("menu.ini");
    drawFrame(screen);
    // The picture covers columns 10 to 109 and rows 10 to 49, so these three pixels are its first
    // corner, its last corner and the first column beyond it.
    EXPECT_EQ(pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(pixel(109, 49), 0xFF0000u);
    EXPECT_EQ(pixel(110, 10), 0u);
    // Negative width: the whole picture stretched into the 60-pixel rectangle
    // (the filter may soften its outermost columns).
    EXPECT_GE(countInRow(20, 0x00FF00, 190, 300), 56);
    // The rectangle runs from 200 to 259: the sign of the width asks for stretching and does not
    // move the left edge. The probes at 195 and 265 lie just outside it.
    EXPECT_EQ(pixel(229, 20), 0x00FF00u);
    EXPECT_EQ(pixel(195, 20), 0u);
    EXPECT_EQ(pixel(265, 20), 0u);
    // Only the screen is hidden, not its children, so the black pixel shows that hiding a window
    // takes its children off too.
    screen.hidden = 1;
    drawFrame(screen);
    EXPECT_EQ(pixel(10, 10), 0u);
}
