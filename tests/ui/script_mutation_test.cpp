// Corrupt menu scripts and key-frame files: every mutant is built into a
// window tree, driven and drawn; nothing may crash and the tree stays sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/switch.h"
#include "ui/text.h"
#include "ui/ui_fixture.h"

using namespace uitest;

namespace {

// Feeds damaged menu and key-frame scripts to the window code and checks the limits that must hold
// whatever the text says. mutate makes a damaged copy of kMenu or kKeys, which is written to disk
// and loaded again in each round. The Lcg seeds are fixed, so every run gives the same mutants,
// but its state carries over: to repeat round i, the rounds before it must run too. The last two
// tests use well-formed scripts that are simply too long.
const char* kMenu =
    "[back]\ntype=sprite\nx=0\ny=0\nnormal=gfx/a.tga\nstage=1\n"
    "[play]\ntype=ieButton\nx=100\ny=100\nxs=200\nstage=1\nname=abc\nfont=gfx/font.tga\n"
    "normal=gfx/a.tga\nleftnormal=gfx/a.tga\nrightnormal=gfx/a.tga\nprompt=tip\n"
    "[tip]\nx=300\ny=0\nignore=gfx/a.tga\nprompt=tip\n"
    "[mode]\ntype=switch\nx=100\ny=200\nstage=2\n0=on\n1=off\n2=mode\n"
    "[sel]\ntype=switchselect\nx=100\ny=250\nxs=300\nys=20\nstage=1\n0=on\n1=off\n"
    "[left]\nnormal=gfx/a.tga\n[right]\nx=-10\nnormal=gfx/a.tga\n"
    "[on]\nnormal=gfx/a.tga\n[off]\n"
    "[vol]\ntype=progress\nx=100\ny=300\nxs=200\nstage=1\n0=on\n1=off\n2=on\n"
    "[say]\ntype=text\nx=10\ny=400\nxs=50\nstage=1\nfont=gfx/font.tga\nname=abc def ghi jkl mno\n"
    "[name]\ntype=ieEdit\nx=10\ny=450\nxs=100\nys=20\nstage=1\nfont=gfx/font.tga\nname=ab\n"
    "[fly]\ntype=AnimWnd\nx=5\ny=5\nstage=1\nanimkey=keys.ini\nnormal=gfx/a.tga\n"
    "[glow]\ntype=iebutton2\nx=400\ny=400\nstage=1\nnormal=gfx/a.tga\n";

// Frames 1 and 2 share time 300, so the stretch between them has no length, and frame 3 lies at
// the ends of the 16-bit range.
const char* kKeys =
    "[0]\ntime=0\nx=0\ny=0\nvisible=1\n[1]\ntime=300\nx=50\ny=20\nvisible=0\n"
    "[2]\ntime=300\nx=-40\ny=9\nvisible=1\n[3]\ntime=900\nx=32767\ny=-32768\n";

// A small deterministic generator for the mutations.
struct Lcg {
    uint32_t s;
    // Returns 0 to n - 1, so n must not be 0. The low eight bits are dropped because in a
    // generator of this kind they repeat after short periods.
    uint32_t next(uint32_t n)
    {
        s = s * 1103515245u + 12345u;
        return (s >> 8) % n;
    }
};

std::string mutate(const std::string& in, Lcg& r)
{
    std::string out = in;
    // The zero byte needs the count form of the constructor, as a plain literal would end before
    // it.
    static const std::string inserts[] = {"[", "]", "=", "\n", "-", "99999999999", "\xFF", "%s%n",
                                          std::string(1, '\0'), "type=switchselect", "stage=200",
                                          "xs=-32768", "0=", "time=0", "prompt=", std::string(300, 'q')};
    int edits = 1 + int(r.next(6));
    // A cut at position 0 leaves nothing; the empty check then ends the edits, which also keeps
    // next from being called with 0.
    for (int e = 0; e < edits && !out.empty(); ++e) {
        size_t at = r.next(uint32_t(out.size()));
        switch (r.next(4)) {
        case 0:
            out[at] = char(r.next(256));
            break;
        case 1:
            out.erase(at, 1 + r.next(20));
            break;
        case 2:
            out.insert(at, inserts[r.next(sizeof inserts / sizeof inserts[0])]);
            break;
        default:
            out.resize(at);
            break;
        }
    }
    return out;
}

class MutationTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        writeSolidTga("gfx/a.tga", 20, 10, 0xFF808080);
        writeTestFont("gfx/font");
    }

    // Builds, drives and draws one script; checks the tree's invariants.
    void exercise()
    {
        CountingBox screen;
        screen.loadChildren("menu.ini");
        int n = screen.childCount();
        // At least one entry of the child table must stay unused. A failed ASSERT leaves only
        // exercise, not the test's loop, so later rounds still run.
        ASSERT_LE(n, WND_MAX_CHILDREN - 1);
        for (int step = 0; step < 30; ++step) {
            screen.update(25);
            // The factors spread the points over 800 by 600: step 22 gives x 814 % 800 = 14 and y
            // 1166 % 600 = 566.
            screen.hoverAt(at(int(step * 37 % 800), int(step * 53 % 600)));
            // With the last child active this asks for an index past the end; the final check
            // requires activeChild to stay within -1 to n - 1.
            screen.selectChild(screen.activeChild + 1, 1);
            static const int keys[] = {VK_RETURN_CODE, VK_LEFT_CODE, VK_RIGHT_CODE, VK_BACK_CODE,
                                       VK_DELETE_CODE, VK_HOME_CODE, VK_END_CODE, VK_LBUTTON_CODE};
            int key = keys[step % 8];
            screen.keyDown(key, at(150, 110));
            // The character and the mouse move come between press and release, so windows also
            // receive them while a key is down.
            screen.onChar('a' + step % 20, 0);
            screen.mouseMove(1, at(step * 10, 300));
            screen.keyUp(key, at(150, 110));
        }
        screen.moveBy(3, -4);
        grClearFrame();
        screen.draw();
        grEndScene();
        ASSERT_TRUE(screen.activeChild >= -1 && screen.activeChild < n);
    }
};

}  // namespace

TEST_F(MutationTest, TheUnchangedScriptBuildsEveryWindow)
{
    putFile("menu.ini", kMenu);
    putFile("keys.ini", kKeys);
    CountingBox screen;
    // Nine of the fourteen sections have a type; tip, left, right, on and off are only referred to
    // by others.
    EXPECT_EQ(screen.loadChildren("menu.ini"), 9);
    exercise();
}

TEST_F(MutationTest, CorruptMenuScriptsNeverCrash)
{
    putFile("keys.ini", kKeys);
    Lcg r{12345};
    for (int i = 0; i < 1500; ++i) {
        putFile("menu.ini", mutate(kMenu, r));
        iniCloseAll();
        SCOPED_TRACE(i);
        exercise();
    }
}

TEST_F(MutationTest, CorruptKeyFrameFilesNeverCrash)
{
    putFile("menu.ini", kMenu);
    Lcg r{777};
    for (int i = 0; i < 1500; ++i) {
        putFile("keys.ini", mutate(kKeys, r));
        iniCloseAll();
        SCOPED_TRACE(i);
        UIAnimWnd a;
        a.load("menu.ini", "fly");
        ASSERT_GE(a.keyCount, 1);
        ASSERT_LE(a.keyCount, ANIM_MAX_KEYS);
        // The strides grow from 25 to 25 + 79 * 7 = 578, so some are longer than the 300 between
        // the first two frames of the undamaged file.
        for (int step = 0; step < 80; ++step)
            a.update(25 + step * 7);
    }
}

TEST_F(MutationTest, ThirtyTwoKeyFramesAreTheMost)
{
    std::string keys;
    for (int k = 0; k < 40; ++k)
        keys += "[" + std::to_string(k) + "]\ntime=" + std::to_string(k * 10 + 1) + "\nx=" + std::to_string(k) + "\n";
    putFile("keys.ini", keys);
    // No type is needed here, because the test loads the section by name into a window it made
    // itself.
    putFile("menu.ini", "[fly]\nanimkey=keys.ini\n");
    UIAnimWnd a;
    a.load("menu.ini", "fly");
    EXPECT_EQ(a.keyCount, ANIM_MAX_KEYS);
}

TEST_F(MutationTest, AScriptWithMoreWindowsThanTheTableHoldsKeepsTheFirst47)
{
    std::string menu;
    for (int i = 0; i < 60; ++i)
        menu += "[w" + std::to_string(i) + "]\ntype=sprite\nstage=1\n";
    putFile("menu.ini", menu);
    UIWnd box;
    EXPECT_EQ(box.loadChildren("menu.ini"), 47);
    EXPECT_EQ(box.childCount(), 47);
    // The 47th window counting from w0, so the first ones are kept in script order and the last 13
    // are dropped.
    EXPECT_STREQ(box.children[46]->name, "w46");
}
