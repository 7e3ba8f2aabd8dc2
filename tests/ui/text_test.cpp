// Word-wrapped texts, edit fields and key-frame animated windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/text.h"
#include "ui/ui_fixture.h"

using namespace uitest;

namespace {

// Checks word wrapping, drawn text, typing into a field and windows moved by key frames, with
// expected values worked out by hand from small inputs. TextTest loads an eight-pixel font on the
// software device; EditTest adds one active field that uses it, and AnimTest starts from the bare
// UiTest because it needs no font. Tests feed in scripts or direct key calls, then read fields,
// captions or back-buffer pixels. The font has to be given up before the base fixture closes the
// device.
class TextTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        writeTestFont("gfx/font");
        font = fontGet("gfx/font.tga");
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(fontLineHeight(font), 8);
    }
    void TearDown() override
    {
        // Released before the base calls grDone, so the reference does not outlive the device.
        sprRelease(font);
        UiTest::TearDown();
    }

    static std::vector<wchar16> wide(const std::string& s)
    {
        std::vector<wchar16> w(s.begin(), s.end());
        // textWrap is given no length, so the closing zero is what ends the text.
        w.push_back(0);
        return w;
    }
    std::vector<std::string> wrap(const std::string& text, int xs)
    {
        std::vector<std::string> lines;
        auto w = wide(text);
        // The lambda captures nothing and reaches the vector through the user pointer.
        textWrap(font, w.data(), xs,
                 [](void* user, const wchar16* line, int) {
                     std::string s;
                     for (; *line; ++line)
                         s.push_back(char(*line));
                     static_cast<std::vector<std::string>*>(user)->push_back(s);
                 },
                 &lines);
        return lines;
    }

    CGraphFont* font = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace

// Glyphs are 8 pixels wide and a space 4: aaa is 24, "aaa bbb" 52.
TEST_F(TextTest, WordsWrapAfterTheWordThatOverflows)
{
    // A line breaks after the word that takes it beyond xs, so it may end up wider than xs. At 24
    // the first aaa is exactly 24, not over, and bbb still joins to make 52; at 23 aaa is already
    // over and each word stands alone. The single long word is not split for width.
    struct Case {
        std::string text;
        int xs;
        Lines lines;
    } cases[] = {
        {"aaa bbb ccc", 24, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 52, {"aaa bbb ccc"}},
        {"aaa bbb ccc", 23, {"aaa", "bbb", "ccc"}},
        {"abcdefghijklmnop", 20, {"abcdefghijklmnop"}},
        {"aa  bb", 200, {"aa  bb"}},
        {"", 100, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap(c.text, c.xs), c.lines) << c.text << " in " << c.xs;
}

TEST_F(TextTest, AnOverlongLineIsCutAt255AndGoesOnBelow)
{
    // 300 glyphs are 2400 pixels, far below the width of 100000, so only the length limit can cut
    // here, even inside a word.
    std::string word(300, 'a');
    Lines lines = wrap(word + " b", 100000);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'a'));
    EXPECT_EQ(lines[1], std::string(45, 'a') + " b");
}

TEST_F(TextTest, StaticTextDrawsItsLinesOneLineHeightApart)
{
    writeSolidTga("gfx/back.tga", 30, 30, 0xFFFFFFFF);
    putFile("menu.ini",
              "[t]\ntype=text\nx=100\ny=100\nxs=24\nxalign=-1\nstage=1\nname=aaa bbb ccc\n"
              "font=gfx/font.tga\nnormal=gfx/back.tga\n");
    UIWndSprite screen;
    screen.loadChildren("menu.ini");
    UIWnd* t = screen.findChild("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->xs, 24);
    drawFrame(screen);
    const uint32_t green = kStyleColour[1] & 0xFFFFFF;
    // First line centred on y = 100: rows 96 ... 103, 52 pixels wide; the second 8 lower.
    EXPECT_EQ(spanInRow(98, green), std::make_pair(100, 151));
    EXPECT_EQ(spanInRow(106, green), std::make_pair(100, 123));
    // Column 127 is past the 24-pixel text width but inside the 30-pixel picture, which keeps its
    // own size. Row 115 is below the second line, whose last row is 111.
    EXPECT_EQ(pixel(127, 115), 0xFFFFFFu) << "the sprite under the text";
    EXPECT_EQ(countInRow(115, green), 0) << "two lines only";
}

TEST_F(TextTest, StaticTextWithoutFontOrCaptionDrawsOnlyItsPicture)
{
    writeSolidTga("gfx/back.tga", 10, 10, 0xFFFFFFFF);
    UITextStatic t;
    t.x = 100, t.y = 100, t.xs = 200;
    t.setSprite(WND_NORMAL, "gfx/back.tga");
    // The caption is set but there is no font; row 98 is where its first line would run.
    t.setCaptionText("abc");
    drawFrame(t);
    EXPECT_EQ(pixel(105, 105), 0xFFFFFFu);
    EXPECT_EQ(countInRow(98, kStyleColour[1] & 0xFFFFFF), 0);
}

// --- edit fields ---

namespace {

class EditTest : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        field.setFont(font);
        field.x = 100, field.y = 100, field.xs = 400, field.ys = 20;
        field.state = WND_ACTIVE;
    }
    void TearDown() override
    {
        field.setFont(nullptr);  // before the device and its sprites go
        TextTest::TearDown();
    }
    std::string text() const
    {
        char out[1100];
        field.captionText(out, sizeof out);
        return out;
    }
    void type(const std::string& s)
    {
        for (char c : s)
            field.onChar(uint8_t(c), 0);
    }
    // Destroyed only after TearDown has closed the device, so its font has to be taken back in
    // TearDown.
    UIEditIE field;
};

}  // namespace

TEST_F(EditTest, LengthLimitKeepsMaxLenMinusOneCharacters)
{
    field.maxLen = 12;
    type("abcdefghijk");
    EXPECT_EQ(text(), "abcdefghijk");
    EXPECT_EQ(field.onChar('l', 0), 0);
    EXPECT_EQ(text(), "abcdefghijk");
    EXPECT_EQ(field.cursorPos, 11);
}

TEST_F(EditTest, ACharacterThatWouldFillTheWidthIsRefused)
{
    // Four glyphs take 32 pixels; a fifth would make exactly 40, and the text has to stay below
    // xs.
    field.xs = 40;
    type("abcd");
    EXPECT_EQ(text(), "abcd");
    EXPECT_EQ(field.onChar('e', 0), 0) << "40 pixels is not below the 40 of the field";
    EXPECT_EQ(text(), "abcd");
    EXPECT_EQ(field.cursorPos, 4);
}

TEST_F(EditTest, RefusesCodesOutsideTheFontAndTheByteRange)
{
    EXPECT_EQ(field.onChar('z', 0), 0) << "no glyph";
    EXPECT_EQ(field.onChar(13, 0), 0);
    EXPECT_EQ(field.onChar(300, 0), 0);
    EXPECT_EQ(field.onChar(' ', 0), 1) << "a space has its advance";
    EXPECT_EQ(text(), " ");
}

TEST_F(EditTest, TypingInsertsAtTheCursor)
{
    field.setCaptionText("abc");
    field.cursorPos = 1;
    EXPECT_EQ(field.onChar('d', 0), 1);
    EXPECT_EQ(text(), "adbc");
    EXPECT_EQ(field.cursorPos, 2);
}

TEST_F(EditTest, EditingKeysMoveAndDeleteWithinTheText)
{
    // Setting the caption leaves the cursor at 0, which the first step relies on.
    field.setCaptionText("abc");
    // The steps share one field, so each starts from what the last one left. Cursor keys answer 1
    // even when the cursor cannot move; a deletion with nothing to delete answers 0, as do keys
    // that do not edit. Letters come in through onChar, so 'A' changes nothing here.
    struct Step {
        int key;
        int result;
        const char* text;
        int cursor;
    } steps[] = {
        {VK_BACK_CODE, 0, "abc", 0},   // nothing before the cursor
        {VK_LEFT_CODE, 1, "abc", 0},
        {VK_DELETE_CODE, 1, "bc", 0},
        {VK_END_CODE, 1, "bc", 2},
        {VK_RIGHT_CODE, 1, "bc", 2},
        {VK_DELETE_CODE, 0, "bc", 2},  // nothing after the cursor
        {VK_BACK_CODE, 1, "b", 1},
        {VK_HOME_CODE, 1, "b", 0},
        {VK_RIGHT_CODE, 1, "b", 1},
        {VK_LBUTTON_CODE, 0, "b", 1},
        {'A', 0, "b", 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(field.keyDown(s.key, 0), s.result) << s.key;
        EXPECT_EQ(text(), s.text) << s.key;
        EXPECT_EQ(field.cursorPos, s.cursor) << s.key;
    }
}

TEST_F(EditTest, ACursorSetOutsideTheTextIsTakenBackIntoIt)
{
    field.setCaptionText("ab");
    // setValue stores the position unchecked; the next key or character brings it into range. 900
    // becomes 2, so backspace removes b, and -5 becomes 0, so c goes in front of a.
    field.setValue(900.4f);
    EXPECT_EQ(field.cursorPos, 900);
    EXPECT_EQ(field.keyDown(VK_BACK_CODE, 0), 1);
    EXPECT_EQ(text(), "a");
    field.setValue(-5.0f);
    EXPECT_EQ(field.onChar('c', 0), 1);
    EXPECT_EQ(text(), "ca");
}

TEST_F(EditTest, EnterReleaseReportsTheField)
{
    CountingBox screen;
    auto* f = new UIEditIE;
    f->setName("name");
    screen.addChild(f);
    EXPECT_EQ(f->keyUp(VK_ESCAPE_CODE, 0), 0);
    // The release alone is enough: no press is sent first, unlike the click of a plain window.
    f->keyUp(VK_RETURN_CODE, 0);
    EXPECT_EQ(screen.commands, std::vector<std::string>{"name"});
}

TEST_F(EditTest, TextCursorBlinksWhileTheFieldIsActive)
{
    field.xalign = -1;
    field.setCaptionText("ab");
    field.cursorPos = 1;
    // Magenta is none of the font's colours, so the pixel counts see the cursor and not the text.
    field.setColor(0, 0, 0xFFFF00FF);
    field.time = 512;
    drawFrame(field);
    // Left edge 100 + 8; rows 100 + (20 - 8) / 2 = 106 to 114.
    EXPECT_EQ(spanInRow(110, 0xFF00FF), std::make_pair(108, 110));
    field.time = 1024;
    drawFrame(field);
    EXPECT_EQ(countInRow(110, 0xFF00FF), 0) << "off for the next 512 ms";
    // Back in the phase that showed the cursor, so only the state can hide it now.
    field.time = 512;
    field.state = WND_NORMAL;
    drawFrame(field);
    EXPECT_EQ(countInRow(110, 0xFF00FF), 0) << "no cursor without the keyboard cursor";
}

TEST_F(EditTest, CentredFieldPutsTheCursorInTheCentredText)
{
    field.xalign = 0;
    field.setCaptionText("ab");  // 16 wide, centred in 400: starts at 100 + 192
    field.cursorPos = 2;
    field.setColor(0, 0, 0xFFFF00FF);
    field.time = 512;
    drawFrame(field);
    EXPECT_EQ(spanInRow(110, 0xFF00FF).first, 100 + 16 + 192);
}

// --- animated windows ---

namespace {

class AnimTest : public UiTest {
protected:
    // Steps w with 25 ms updates until its update runs at time t.
    static void runTo(UIWnd& w, int32_t t)
    {
        // Whole steps run while they fit, then the time is set to t and a zero step evaluates the
        // window exactly there: for 399 after 250 that is five steps to 375, then 399. The loop
        // needs w.time to keep growing past the end of the key-frame loop.
        while (w.time + 25 <= t)
            w.update(25);
        w.time = t;
        w.update(0);
    }

    // A screen's animated window "fly" at 300, 300 that follows the key frames
    // of anim/path.ini; null when the script did not make one.
    static UIAnimWnd* loadFlyer(UIWnd& screen, const char* frames)
    {
        // Both files must exist before loadChildren, which reads the key frames while it builds
        // the window.
        putFile("anim/path.ini", frames);
        putFile("menu.ini", "[fly]\ntype=AnimWnd\nx=300\ny=300\nstage=1\nanimkey=anim/path.ini\n");
        screen.loadChildren("menu.ini");
        return dynamic_cast<UIAnimWnd*>(screen.findChild("fly"));
    }

    // The key frames written as path.ini and loaded into a by a script of its own.
    static void loadPath(UIAnimWnd& a, const char* frames)
    {
        putFile("path.ini", frames);
        putFile("menu.ini", "[fly]\nanimkey=path.ini\n");
        a.load("menu.ini", "fly");
    }
};

}  // namespace

TEST_F(AnimTest, FollowsItsKeyFramesAndLoops)
{
    UIWnd screen;
    UIAnimWnd* a = loadFlyer(screen, "[0]\ntime=0\nx=0\ny=10\nvisible=1\n[1]\ntime=1000\nx=100\ny=-10\nvisible=1\n");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->keyCount, 2);
    EXPECT_EQ(a->x, 300) << "the script place until the first update";
    // At 500 the window is halfway, y = 10 - 20 / 2 = 0. The last key's time is already the start
    // of the next round, so 1000 shows the first place and 1250 equals 250.
    struct Case {
        int32_t time;
        int x, y;
    } cases[] = {{0, 0, 10}, {500, 50, 0}, {1000, 0, 10}, {1250, 25, 5}};
    for (const Case& c : cases) {
        runTo(*a, c.time);
        EXPECT_EQ(a->x, c.x) << c.time;
        EXPECT_EQ(a->y, c.y) << c.time;
    }
}

// Between key frames the place is (X0 * 4096 + (X1 - X0) * f) / 4096 rounded
// toward minus infinity: a window gliding to the left or upward, or across
// zero, lands a pixel further out than a rounding toward zero would put it.
TEST_F(AnimTest, KeyFramesTowardNegativePlacesRoundDown)
{
    UIWnd screen;
    UIAnimWnd* a = loadFlyer(screen, "[0]\ntime=0\nx=0\ny=5\nvisible=1\n[1]\ntime=1000\nx=-3\ny=-6\nvisible=1\n"
                                     "[2]\ntime=1600\nx=-50\ny=-1\nvisible=1\n");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->keyCount, 3);
    const struct {
        int t0, x0, y0, t1, x1, y1;
    } kSegments[] = {{0, 0, 5, 1000, -3, -6}, {1000, -3, -6, 1600, -50, -1}};
    // The rule written out: floor division by 4096 of the 12-bit fixed point.
    auto floorDiv = [](int64_t v, int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); };
    int rounded = 0;
    for (const auto& s : kSegments)
        for (int t = s.t0; t < s.t1; t += 25) {
            // At 25 ms f is 25 * 4096 / 1000 = 102, so x is -3 * 102 = -306 before the division:
            // rounding down gives -1, where plain integer division would give 0.
            const int64_t f = int64_t(t - s.t0) * 4096 / (s.t1 - s.t0);
            const int64_t vx = int64_t(s.x0) * 4096 + int64_t(s.x1 - s.x0) * f;
            const int64_t vy = int64_t(s.y0) * 4096 + int64_t(s.y1 - s.y0) * f;
            runTo(*a, t);
            ASSERT_EQ(a->x, floorDiv(vx, 4096)) << "key-frame rule (round toward minus infinity), x at " << t << " ms";
            ASSERT_EQ(a->y, floorDiv(vy, 4096)) << "key-frame rule (round toward minus infinity), y at " << t << " ms";
            // Counts the places where the two roundings differ; without enough of them the test
            // would prove nothing.
            rounded += (vx < 0 && vx % 4096 != 0) + (vy < 0 && vy % 4096 != 0);
        }
    EXPECT_GT(rounded, 20) << "the path must cross fractions below zero";
}

TEST_F(AnimTest, KeyFramesEndAtTheFirstLaterTimeOfZero)
{
    // A time of 0 is valid for the first key only. Section 2 ends the list, so section 3 is not
    // reached although its time is later.
    putFile("path.ini",
              "[0]\ntime=0\n[1]\ntime=400\nx=40\n[2]\ntime=0\nx=99\n[3]\ntime=800\nx=80\n");
    putFile("menu.ini", "[fly]\ntype=AnimWnd\nanimkey=path.ini\n");
    UIWnd screen;
    screen.loadChildren("menu.ini");
    auto* a = dynamic_cast<UIAnimWnd*>(screen.findChild("fly"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->keyCount, 2);
}

TEST_F(AnimTest, AKeyFrameWithVisibleZeroHidesUntilTheNext)
{
    // Loop of 600 ms: shown 0-200, hidden 200-400, shown 400-600.
    UIAnimWnd a;
    loadPath(a, "[0]\ntime=0\nvisible=1\n[1]\ntime=200\nvisible=0\n[2]\ntime=400\nvisible=1\n[3]\ntime=600\n");
    ASSERT_EQ(a.keyCount, 4);
    // A key's visibility shows only after its own time: 200 is still shown and 250 is hidden. 650
    // is 50 ms into the second round.
    struct Case {
        int32_t time;
        bool hidden;
    } cases[] = {{100, false}, {200, false}, {250, true}, {399, true}, {450, false}, {550, false}, {650, false}};
    for (const Case& c : cases) {
        runTo(a, c.time);
        EXPECT_EQ(bool(a.hidden), c.hidden) << c.time;
    }
}

TEST_F(AnimTest, KeyFramesOfEqualTimeShowTheLaterOne)
{
    UIAnimWnd a;
    // The first two keys span no time, so there is nothing to interpolate between them. At 850 the
    // window is halfway from 90 to 0.
    loadPath(a, "[0]\ntime=700\nx=10\nvisible=0\n[1]\ntime=700\nx=90\nvisible=1\n[2]\ntime=1000\nx=0\nvisible=1\n");
    ASSERT_EQ(a.keyCount, 3);
    runTo(a, 700);
    EXPECT_EQ(a.x, 90);
    EXPECT_FALSE(a.hidden);
    runTo(a, 850);
    EXPECT_EQ(a.x, 45);
}

TEST_F(AnimTest, OneKeyFrameOrNoFileLeavesTheWindowInPlace)
{
    // The missing file still counts as one key frame, but its place is not applied; only the time
    // runs on.
    putFile("menu.ini", "[fly]\nx=33\nanimkey=nowhere.ini\n");
    UIAnimWnd a;
    a.load("menu.ini", "fly");
    EXPECT_EQ(a.keyCount, 1);
    for (int i = 0; i < 10; ++i)
        a.update(25);
    EXPECT_EQ(a.x, 33);
    EXPECT_EQ(a.time, 250);
}
