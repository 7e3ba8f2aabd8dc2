// Switches, selectors and progress bars driven by keys and the mouse.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ui/switch.h"
#include "ui/ui_fixture.h"

using namespace uitest;

namespace {

// Drives the switch, the selector and the progress bar as a screen would, and checks the state,
// commands and pixels that result. Each test writes a small menu.ini, loads it into a screen
// window and finds the control by name; keys, clicks, moves and clock ticks are then passed in by
// hand. A CountingBox as the screen records the sender of each command, while the drawing tests
// use a plain UIWndSprite and read the frame back. The pictures are written first, as a control
// takes its size from them when its script is loaded.
class SwitchTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The items share one size and differ in colour, so a single pixel tells which item was
        // drawn.
        writeSolidTga("gfx/item0.tga", 60, 20, 0xFFFF0000);
        writeSolidTga("gfx/item1.tga", 60, 20, 0xFF00FF00);
        writeSolidTga("gfx/item2.tga", 60, 20, 0xFF0000FF);
        writeSolidTga("gfx/arrow.tga", 20, 20, 0xFFFFFFFF);
        // The bar pictures are 10 high while the script's bar is 16 high, which lets the drawing
        // test see that they are centred.
        writeSolidTga("gfx/bar_empty.tga", 200, 10, 0xFF0000FF);
        writeSolidTga("gfx/bar_full.tga", 200, 10, 0xFF00FF00);
        writeSolidTga("gfx/knob.tga", 10, 16, 0xFFFF0000);
    }

    // A press and a release of one key on w, as its screen passes them on.
    static int tap(UIWnd& w, int key, uint32_t param = 0)
    {
        w.keyDown(key, param);
        // The answer is the release's; what the press returned is dropped, so tests that care
        // about the press call keyDown themselves.
        return w.keyUp(key, param);
    }

    // The script written as menu.ini and loaded into screen; its window `name`.
    static UIWnd* load(UIWnd& screen, const char* script, const char* name)
    {
        putFile("menu.ini", script);
        screen.loadChildren("menu.ini");
        return screen.findChild(name);
    }

    // The active bar set to value, then the key pressed and held.
    static void holdFrom(UIWnd* bar, float value, int key)
    {
        // The press comes last, so its first step starts from value. No release is sent: the key
        // stays held until the caller passes keyUp.
        bar->setValue(value);
        bar->state = WND_ACTIVE;
        bar->keyDown(key, 0);
    }
};

// The empty 2= in [mode] ends its list, so [never] must not be loaded although 3 names it. [empty]
// has its gap at 0 and so gets no items, whatever 1 says.
const char* kSwitchScript =
    "[mode]\ntype=switch\nx=100\ny=100\nstage=2\n0=off\n1=on\n2=\n3=never\n"
    "[off]\nnormal=gfx/item0.tga\nactive=gfx/item0.tga\npress=gfx/item0.tga\n"
    "[on]\nnormal=gfx/item1.tga\nactive=gfx/item1.tga\npress=gfx/item1.tga\n"
    "[never]\nnormal=gfx/item2.tga\n"
    "[empty]\ntype=switch\nx=300\ny=300\nstage=2\n0=\n1=on\n";

}  // namespace

TEST_F(SwitchTest, SwitchReadsItemsUpToTheFirstEmptyKeyAndSizesItself)
{
    CountingBox screen;
    UIWnd* sw = load(screen, kSwitchScript, "mode");
    ASSERT_NE(sw, nullptr);
    ASSERT_EQ(sw->childCount(), 2);
    EXPECT_EQ(sw->activeChild, 1) << "the last item loaded is shown";
    EXPECT_EQ(sw->xs, 60);
    EXPECT_EQ(sw->ys, 20);
    EXPECT_EQ(sw->children[0]->x, 100) << "an item at 0 takes the switch's place";
    EXPECT_EQ(sw->children[0]->state, WND_NORMAL);
    EXPECT_EQ(screen.findChild("empty")->childCount(), 0);
}

// Loading leaves item 1 of 2 shown, so the first step right wraps to item 0. Each press and
// release together must move one item and send one command.
TEST_F(SwitchTest, SwitchStepsBothWaysAndReportsEachStep)
{
    CountingBox screen;
    UIWnd* sw = load(screen, kSwitchScript, "mode");
    struct Step {
        int key;
        int shown;
    } steps[] = {
        {VK_RIGHT_CODE, 0},   // from the last item to the first
        {VK_RIGHT_CODE, 1},
        {VK_RETURN_CODE, 0},
        {VK_LEFT_CODE, 1},    // from the first back to the last
        {VK_LEFT_CODE, 0},
    };
    int reports = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(sw->keyDown(s.key, 0), 1);
        EXPECT_EQ(sw->state, WND_PRESS);
        sw->keyUp(s.key, 0);
        ++reports;
        EXPECT_EQ(sw->activeChild, s.shown) << s.key;
        EXPECT_EQ(sw->state, WND_ACTIVE);
        EXPECT_EQ(sw->children[s.shown]->state, WND_ACTIVE);
        // An assertion rather than an expectation, because back() on an empty list would be
        // undefined.
        ASSERT_EQ(int(screen.commands.size()), reports);
        EXPECT_EQ(screen.commands.back(), "mode");
    }
}

// Each refusal changes one condition: the state, then hidden, then the key, then the mouse
// position. None of them may leave a trace, so the one accepted click at the end accounts for both
// the step from item 1 to item 0 and the single command.
TEST_F(SwitchTest, SwitchTakesKeysOnlyWhenActiveAndVisible)
{
    CountingBox screen;
    UIWnd* sw = load(screen, kSwitchScript, "mode");
    sw->state = WND_NORMAL;
    EXPECT_EQ(sw->keyDown(VK_RIGHT_CODE, 0), 0);
    sw->state = WND_ACTIVE;
    sw->hidden = 1;
    EXPECT_EQ(sw->keyDown(VK_RIGHT_CODE, 0), 0);
    sw->hidden = 0;
    EXPECT_EQ(sw->keyDown(VK_UP_CODE, 0), 0);
    EXPECT_EQ(sw->keyDown(VK_LBUTTON_CODE, at(0, 0)), 0) << "a click outside";
    EXPECT_EQ(sw->keyDown(VK_LBUTTON_CODE, at(110, 110)), 1);
    sw->keyUp(VK_LBUTTON_CODE, at(110, 110));
    EXPECT_EQ(sw->activeChild, 0);
    EXPECT_TRUE(screen.commands.size() == 1);
}

TEST_F(SwitchTest, SwitchDrawsOnlyTheShownItem)
{
    putFile("menu.ini", kSwitchScript);
    UIWndSprite screen;
    screen.loadChildren("menu.ini");
    drawFrame(screen);
    // Item 1, the last one loaded, covers x 100-159 and y 100-119, so this pixel lies inside it.
    EXPECT_EQ(pixel(130, 110), 0x00FF00u);
    screen.findChild("mode")->activeChild = 0;
    drawFrame(screen);
    EXPECT_EQ(pixel(130, 110), 0xFF0000u);
    EXPECT_EQ(pixel(310, 310), 0u) << "a switch without items draws nothing";
}

TEST_F(SwitchTest, SelectorPlacesItsArrowsAndItems)
{
    putFile("menu.ini",
              "[sel]\ntype=switchselect\nx=100\ny=50\nxs=300\nys=20\nstage=2\n0=off\n1=on\n"
              "[left]\nnormal=gfx/arrow.tga\n"
              "[right]\nx=-10\nnormal=gfx/arrow.tga\n"
              "[off]\nnormal=gfx/item0.tga\n"
              "[on]\nnormal=gfx/item1.tga\n");
    CountingBox screen;
    screen.loadChildren("menu.ini");
    auto* sel = dynamic_cast<UISwitchSelect*>(screen.findChild("sel"));
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->leftArrow.x, 100);
    // The right arrow is set from the selector's right edge: 400 less its width of 20, then its
    // own x of -10 is added, giving 370.
    EXPECT_EQ(sel->rightArrow.x, 100 + 300 - 20 - 10);
    EXPECT_EQ(sel->rightArrow.parent, sel);
    ASSERT_EQ(sel->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Items get the room between the arrows: they start after the left one, at 100 + 20, and
        // are 300 - 2 * 20 = 260 wide. The right arrow's shift of -10 does not change that room.
        EXPECT_EQ(sel->children[i]->x, 120);
        EXPECT_EQ(sel->children[i]->xs, 260);
        EXPECT_EQ(sel->children[i]->ys, 20);
    }
    // The arrows are members, not counted among the children, so the move has to reach them as
    // well as the items.
    sel->moveBy(10, 5);
    EXPECT_EQ(sel->leftArrow.x, 110);
    EXPECT_EQ(sel->rightArrow.y, 55);
    EXPECT_EQ(sel->children[0]->x, 130);
}

TEST_F(SwitchTest, SelectorArrowsReportThemselvesAndStepTheValue)
{
    putFile("menu.ini",
              "[sel]\ntype=switchselect\nx=100\ny=50\nxs=300\nys=20\nstage=1\n0=off\n1=on\n2=more\n"
              "[left]\nnormal=gfx/arrow.tga\n"
              "[right]\nnormal=gfx/arrow.tga\n"
              "[off]\n[on]\n[more]\n");
    CountingBox screen;
    screen.loadChildren("menu.ini");
    UIWnd* sel = screen.findChild("sel");
    sel->setState(WND_ACTIVE);
    auto* s = dynamic_cast<UISwitchSelect*>(sel);
    EXPECT_EQ(s->leftArrow.state, WND_ACTIVE) << "the arrows follow the selector's state";
    // Item 2 of 0-2 is shown after loading, so the step right wraps to 0. The arrow's command
    // arrives before the selector's own.
    tap(*sel, VK_RIGHT_CODE);
    EXPECT_EQ(sel->activeChild, 0);
    EXPECT_EQ(screen.commands, (std::vector<std::string>{"right", "sel"}));
    screen.commands.clear();
    tap(*sel, VK_LBUTTON_CODE, at(105, 55));  // over the left arrow
    EXPECT_EQ(sel->activeChild, 2);
    EXPECT_EQ(screen.commands, (std::vector<std::string>{"left", "sel"}));
}

// --- progress bars ---

namespace {

const char* kBarScript =
    "[volume]\ntype=progress\nx=100\ny=200\nxs=200\nys=16\nstage=2\n0=empty\n1=full\n2=knob\n"
    "[empty]\nnormal=gfx/bar_empty.tga\nactive=gfx/bar_empty.tga\npress=gfx/bar_empty.tga\n"
    "[full]\nnormal=gfx/bar_full.tga\nactive=gfx/bar_full.tga\npress=gfx/bar_full.tga\n"
    "[knob]\nnormal=gfx/knob.tga\nactive=gfx/knob.tga\npress=gfx/knob.tga\n";

}  // namespace

TEST_F(SwitchTest, ProgressBarClickSnapsNearTheEnds)
{
    CountingBox screen;
    UIWnd* bar = load(screen, kBarScript, "volume");
    ASSERT_NE(bar, nullptr);
    // The value is (mouseX - 100) / 200, held to 0..1 and snapped near both ends: 104 gives 4 /
    // 200 = 0.02 and stays, 103 gives 0.015 and becomes 0, 294 stays at 0.97, 298 gives 0.99 and
    // becomes 1. The last two clicks lie beside the bar and are still taken.
    struct Case {
        int mouseX;
        float value;
    } cases[] = {{100, 0.0f}, {102, 0.0f}, {103, 0.0f}, {104, 0.02f}, {200, 0.5f},
                 {294, 0.97f}, {298, 1.0f}, {350, 1.0f}, {20, 0.0f}};
    for (const Case& c : cases) {
        bar->state = WND_ACTIVE;
        screen.commands.clear();
        EXPECT_EQ(bar->keyDown(VK_LBUTTON_CODE, at(c.mouseX, 205)), 1);
        EXPECT_NEAR(bar->getValue(), c.value, 1e-5) << c.mouseX;
        EXPECT_EQ(bar->state, WND_PRESS);
        EXPECT_EQ(screen.commands, std::vector<std::string>{"volume"});
        bar->keyUp(VK_LBUTTON_CODE, at(c.mouseX, 205));
    }
}

TEST_F(SwitchTest, HeldArrowRepeatsEvery200Milliseconds)
{
    CountingBox screen;
    UIWnd* bar = load(screen, kBarScript, "volume");
    // These ticks move the bar's clock on before the press, as a clock at 0 counts as not updated
    // yet.
    for (int i = 0; i < 4; ++i)
        bar->update(25);
    holdFrom(bar, 0.3f, VK_RIGHT_CODE);
    EXPECT_NEAR(bar->getValue(), 0.4f, 1e-5) << "0.1 at the press";
    std::vector<float> seen;
    for (int step = 1; step <= 40; ++step) {
        bar->update(25);
        seen.push_back(bar->getValue());
    }
    // Steps 1-8 check times T .. T + 175: no repeat; step 9 checks T + 200.
    EXPECT_NEAR(seen[7], 0.4f, 1e-5);
    EXPECT_NEAR(seen[8], 0.5f, 1e-5);
    EXPECT_NEAR(seen[16], 0.6f, 1e-5);
    EXPECT_NEAR(seen[24], 0.7f, 1e-5);
    EXPECT_NEAR(seen[32], 0.8f, 1e-5);
    // Repeats fall on steps 9, 17, 25 and 33; the next would be step 41, so the value still stands
    // at 0.8 after 40.
    EXPECT_NEAR(seen[39], 0.8f, 1e-5);
    bar->keyUp(VK_RIGHT_CODE, 0);
    for (int step = 0; step < 20; ++step)
        bar->update(25);
    EXPECT_NEAR(bar->getValue(), 0.8f, 1e-5) << "released: no more repeats";
}

// A bar held across its clock's wrap (2^30 ms, after 12.4 days of running)
// keeps its 200 ms pace; the clocks never overflow nor come back to 0.
TEST_F(SwitchTest, HeldArrowKeepsItsPaceAcrossTheClockWrap)
{
    CountingBox screen;
    UIWnd* bar = load(screen, kBarScript, "volume");
    // Both clocks start 100 ms before the wrap and are ticked through the screen. Step 4 brings
    // them to the wrap value itself and step 5 to 25.
    screen.time = bar->time = int32_t(WND_CLOCK_WRAP - 100);
    holdFrom(bar, 0.3f, VK_RIGHT_CODE);
    std::vector<float> seen;
    for (int step = 1; step <= 40; ++step) {
        screen.update(25);
        EXPECT_GT(bar->time, 0);
        EXPECT_GT(screen.time, 0);
        seen.push_back(bar->getValue());
    }
    EXPECT_LT(bar->time, 1100) << "the bar's clock went back at the wrap";
    EXPECT_LT(screen.time, 1100) << "a window's clock goes back at the wrap as the bar's does";
    // The wrap restarts the count once; then a step every 200 ms again.
    EXPECT_NEAR(seen[3], 0.4f, 1e-5) << "no jump backwards nor a burst of steps";
    EXPECT_NEAR(seen[12], 0.4f, 1e-5);
    // Step 6 is the first to check a wrapped time, 25, and the count starts again there; step 14
    // checks 225, which is 200 ms later. Without the wrap the first repeat would have come at step
    // 9.
    EXPECT_NEAR(seen[13], 0.5f, 1e-5) << "200 ms after the wrap";
    EXPECT_NEAR(seen[39], 0.8f, 1e-5);
    bar->keyUp(VK_RIGHT_CODE, 0);
    // Sums that would pass 32 bits.
    EXPECT_EQ(wndClockAdd(INT32_MAX - 5, 25), int32_t((int64_t(INT32_MAX) + 20) % WND_CLOCK_WRAP));
    // A plain remainder would turn the wrap value into 0, so it has to be kept as it is.
    EXPECT_EQ(wndClockAdd(int32_t(WND_CLOCK_WRAP), 0), int32_t(WND_CLOCK_WRAP));
    EXPECT_EQ(wndClockAdd(int32_t(WND_CLOCK_WRAP) - 25, 25), int32_t(WND_CLOCK_WRAP));
    EXPECT_EQ(wndClockAdd(int32_t(WND_CLOCK_WRAP) - 24, 25), 1);
    EXPECT_EQ(wndClockAdd(0, 25), 25);
    // The wrap is 2^30 ms: 2^30 itself is still reached, one past it is 1.
    EXPECT_EQ(wndClockAdd(1073741800, 24), 1073741824);
    EXPECT_EQ(wndClockAdd(1073741800, 25), 1);
    EXPECT_EQ(wndClockAdd(536870900, 24), 536870924) << "half the wrap is no wrap";
    // A sum of whole wraps comes to 2^30, never to 0 ("not updated yet").
    EXPECT_EQ(wndClockAdd(1073741824, 1073741824), 1073741824);
}

TEST_F(SwitchTest, HeldLeftRepeatsDownwardsAndStopsAtZero)
{
    CountingBox screen;
    UIWnd* bar = load(screen, kBarScript, "volume");
    for (int i = 0; i < 4; ++i)
        bar->update(25);
    holdFrom(bar, 0.25f, VK_LEFT_CODE);
    EXPECT_NEAR(bar->getValue(), 0.15f, 1e-5);
    for (int step = 0; step < 40; ++step)
        bar->update(25);
    // From 0.15 the repeats give 0.05 and then 0, as the next 0.1 would pass below it; later
    // repeats leave it there. The exact comparison shows that the value is held at 0, with no
    // rounding remainder.
    EXPECT_EQ(bar->getValue(), 0.0f);
}

TEST_F(SwitchTest, ProgressBarFollowsADragWithTheLeftButton)
{
    CountingBox screen;
    UIWnd* bar = load(screen, kBarScript, "volume");
    bar->setValue(0.5f);
    EXPECT_EQ(bar->mouseMove(0, at(150, 205)), 1);
    EXPECT_NEAR(bar->getValue(), 0.5f, 1e-5) << "no button: no drag";
    bar->mouseMove(1, at(150, 205));
    EXPECT_NEAR(bar->getValue(), 0.25f, 1e-5);
    bar->mouseMove(1, at(900, 205));
    EXPECT_EQ(bar->getValue(), 1.0f);
    bar->mouseMove(3, at(100, 205));
    EXPECT_EQ(bar->getValue(), 1.0f) << "only the left button alone drags";
    // The four commands match the four moves, including the two that changed nothing, so setValue
    // sends none itself.
    EXPECT_EQ(screen.commands.size(), 4u) << "every move is reported";
}

TEST_F(SwitchTest, ProgressBarDrawsTheFullPartUpToTheValue)
{
    UIWndSprite screen;
    UIWnd* bar = load(screen, kBarScript, "volume");
    bar->setValue(0.5f);
    drawFrame(screen);
    // b = 200 - 10 / 2 = 195; d = round(97.5) = 98. The bar parts are centred on the bar.
    int row = 200 + 8 - 5 + 2;
    EXPECT_EQ(pixel(150, row), 0x00FF00u);
    EXPECT_EQ(pixel(250, row), 0x0000FFu);
    EXPECT_EQ(spanInRow(row, 0x00FF00).first, 100);
    // The green part covers x 100-197 and the knob starts at 196, hence 98 - 2 = 96.
    EXPECT_EQ(countInRow(row, 0x00FF00, 100, 300), 96) << "98 pixels, the last two under the knob";
    // The knob: x = 100 - 10 / 4 + 98 = 196, y = 200 + 8 - 8 = 200.
    EXPECT_EQ(pixel(200, 201), 0xFF0000u);
}
