// The translation of SDL input into the shell's messages: virtual-key codes,
// key parameters, characters, packed and letterboxed mouse positions.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl_events.h"
#include "platform/window.h"

namespace {

// Builds a key event as SDL would queue it. The pressed or released state follows from the type,
// so the two cannot disagree, and mod travels inside the event, apart from the mods argument of
// translate.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0)
{
    SDL_Event e;
    // SDL_Event is a union that starts uninitialised, so it is zeroed first; fields the helper
    // does not set, such as the window id, then read as 0 and not as stack garbage.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event textEvent(const char* text)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer. The zeroed last byte then ends the string even
    // when the text is cut, which strncpy by itself would not ensure.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

// The button's state field stays 0 for presses too, so a test built on this tells a press from a
// release by the event type alone.
SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

SDL_Event windowEvent(Uint8 kind)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

// The result of one translation: count says how many leading entries of events were filled, so the
// tests check it before they read an entry.
struct Translated {
    int count = 0;
    ShellEvent events[4];
};

// Runs one SDL event through eventTranslate with room for four messages. The default window is as
// large as the 800 x 600 game screen, so mouse positions pass through unscaled unless a test gives
// another size.
Translated translate(const SDL_Event& e, uint32_t mods = 0, int w = 800, int h = 600)
{
    Translated t;
    t.count = eventTranslate(e, mods, w, h, t.events, 4);
    return t;
}

// Packs a position as the messages carry it, x in the low 16 bits and y in the high 16: (100, 50)
// becomes 0x00320064. Going through uint16_t keeps the sign bits of a negative x out of y's half.
uint32_t pack(int x, int y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }

}  // namespace

TEST(EventKeys, VirtualKeyCodes)
{
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        // The expected code. Letters give their upper-case value (SDLK_a is 97, the code 65), left
        // and right Shift or Ctrl share one code, and a key with neither a known keycode nor a
        // known position gives 0.
        int vk;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 65},          {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_0, SDL_SCANCODE_0, 48},          {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8}, {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13}, {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16}, {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},  {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, 18},    {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},  {SDLK_END, SDL_SCANCODE_END, 35},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36},    {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},    {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_F1, SDL_SCANCODE_F1, 112},       {SDLK_F12, SDL_SCANCODE_F12, 123},
        // A Cyrillic layout: the letter key's position gives its code.
        {SDLK_UNKNOWN + 0x0444, SDL_SCANCODE_A, 65},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eventVirtualKey(c.sym, c.scan), c.vk) << "keycode " << c.sym;
}

TEST(EventKeys, PressAndReleaseParameters)
{
    Translated down = translate(keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE));
    // A letter's press gives the key message alone; its character comes from a separate
    // SDL_TEXTINPUT event, so a second message here would type the letter twice.
    ASSERT_EQ(down.count, 1);
    EXPECT_EQ(down.events[0].kind, ShellEventKind::message);
    EXPECT_EQ(down.events[0].code, 256u);
    EXPECT_EQ(down.events[0].p1, 65u);
    EXPECT_EQ(down.events[0].p2 & (KEYF_ALT | KEYF_PREVIOUS | KEYF_RELEASE), 0u);

    // An auto-repeated press is still delivered as a press; the KEYF_PREVIOUS bit is what tells it
    // from the first one.
    Translated repeat = translate(keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 1));
    ASSERT_EQ(repeat.count, 1);
    EXPECT_NE(repeat.events[0].p2 & KEYF_PREVIOUS, 0u);

    Translated up = translate(keyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_NONE));
    ASSERT_EQ(up.count, 1);
    EXPECT_EQ(up.events[0].code, 257u);
    EXPECT_EQ(up.events[0].p1, 65u);
    EXPECT_NE(up.events[0].p2 & KEYF_RELEASE, 0u);
}

// The options screen reads bit 29 to tell Alt+Enter from Enter.
TEST(EventKeys, AltSetsBit29)
{
    Translated altEnter = translate(keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
    // At least one, because the number differs between the two cases: plain Enter also sends a
    // character and Alt+Enter does not. The press comes first in both, so entry 0 is the one to
    // check.
    ASSERT_GE(altEnter.count, 1);
    EXPECT_EQ(altEnter.events[0].p1, 13u);
    EXPECT_NE(altEnter.events[0].p2 & (1u << 29), 0u);

    Translated enter = translate(keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE));
    ASSERT_GE(enter.count, 1);
    EXPECT_EQ(enter.events[0].p2 & (1u << 29), 0u);

    // Alt alone reaches the game as key 18, held on its press.
    Translated alt = translate(keyEvent(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE));
    // The event carries KMOD_NONE, so the Alt flag has to come from the key itself and not from
    // the modifier state.
    ASSERT_EQ(alt.count, 1);
    EXPECT_EQ(alt.events[0].p1, 18u);
    EXPECT_NE(alt.events[0].p2 & KEYF_ALT, 0u);
}

TEST(EventKeys, AltF4ClosesAfterTheKey)
{
    Translated t = translate(keyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT));
    // The key message has to come before the close. F4 is 115 because the function keys count up
    // from F1 at 112.
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.events[0].code, 256u);
    EXPECT_EQ(t.events[0].p1, 115u);
    EXPECT_EQ(t.events[1].kind, ShellEventKind::close);

    // Without Alt the same key must not close the game, and F4 makes no character, so one message
    // is left.
    Translated plain = translate(keyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_NONE));
    ASSERT_EQ(plain.count, 1);
}

// Keys that make a character on their own send it after the press, as the
// Windows key translation does; text input supplies all the others.
TEST(EventKeys, ControlKeysMakeCharacters)
{
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        Uint16 mod;
        // The number of character messages expected after the press. Ctrl+C gives 3, as C is the
        // third letter (99 & 31 = 3), while plain C gives none here because text input supplies
        // it. Alt suppresses the character of Enter.
        int chars;
        uint32_t code;
    } cases[] = {
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, 1, 8},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, 1, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, 1, 27},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, 1, 9},
        {SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, 1, 3},
        {SDLK_c, SDL_SCANCODE_C, KMOD_NONE, 0, 0},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 0, 0},
    };
    for (const Case& c : cases) {
        Translated t = translate(keyEvent(SDL_KEYDOWN, c.sym, c.scan, c.mod));
        ASSERT_EQ(t.count, 1 + c.chars) << "keycode " << c.sym;
        // Rows without a character have no second message, so their code of 0 is a filler and is
        // not compared.
        if (c.chars) {
            EXPECT_EQ(t.events[1].code, 258u);
            EXPECT_EQ(t.events[1].p1, c.code);
        }
    }
}

TEST(EventText, EightBitCodesKeptOthersDropped)
{
    // "a", e acute (U+00E9), the euro sign (U+20AC), an emoji, "Z".
    Translated t = translate(textEvent("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80Z"));
    // Five characters go in and three come out: the euro sign and the emoji lie above 0xFF and do
    // not fit an eight-bit code. The two bytes C3 A9 decode to (3 << 6) | 0x29 = 0xE9, so one
    // message stands for both.
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.events[0].code, 258u);
    EXPECT_EQ(t.events[0].p1, uint32_t('a'));
    EXPECT_EQ(t.events[1].p1, 0xE9u);
    EXPECT_EQ(t.events[2].p1, uint32_t('Z'));

    // Broken UTF-8 gives no characters for the broken sequence.
    Translated broken = translate(textEvent("\xC3x"));
    // C3 announces a two-byte sequence, but x is no continuation byte. The lead byte alone is
    // dropped and decoding resumes at x, so a broken sequence does not swallow the valid character
    // after it.
    ASSERT_EQ(broken.count, 1);
    EXPECT_EQ(broken.events[0].p1, uint32_t('x'));

    // With Alt held the characters are system characters, not text; with
    // AltGr (the right Alt) they are text.
    EXPECT_EQ(translate(textEvent("a"), EVMOD_ALT | EVMOD_LEFT_ALT).count, 0);
    // EVMOD_ALT without EVMOD_LEFT_ALT means that the Alt held is the right one. Dropping text on
    // EVMOD_ALT alone would lose characters such as @ on layouts that type them with AltGr.
    EXPECT_EQ(translate(textEvent("@"), EVMOD_ALT).count, 1);
}

TEST(EventMouse, ButtonsAndPackedPositions)
{
    struct Case {
        Uint32 type;
        Uint8 button;
        // Buttons share the codes 256 and 257 with the keys and are told apart by p1. Its values
        // are not SDL's button numbers: SDL's right button is 3 and gives 2, its middle button is
        // 2 and gives 4.
        uint32_t code, key;
    } cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 256, 1},  {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 257, 1},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 256, 2}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 257, 2},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 256, 4}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 257, 4},
    };
    for (const Case& c : cases) {
        Translated t = translate(buttonEvent(c.type, c.button, 100, 50));
        ASSERT_EQ(t.count, 1);
        EXPECT_EQ(t.events[0].code, c.code);
        EXPECT_EQ(t.events[0].p1, c.key);
        EXPECT_EQ(t.events[0].p2, pack(100, 50));
    }
    // A double click is a second press; the side buttons are ignored.
    Translated dbl = translate(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 2));
    // The click count of 2 adds no message and changes no code, so a double click has to be
    // recognised from two presses.
    ASSERT_EQ(dbl.count, 1);
    EXPECT_EQ(dbl.events[0].code, 256u);
    EXPECT_EQ(translate(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 10, 20)).count, 0);
}

TEST(EventMouse, MotionFlagsAndWheelIgnored)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 799;
    e.motion.y = 599;
    // For motion p1 holds the set of what is down: the buttons come from this mask, Shift from the
    // mods passed to translate.
    e.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK;
    Translated t = translate(e, EVMOD_SHIFT);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.events[0].code, 512u);
    EXPECT_EQ(t.events[0].p1, uint32_t(MK_LEFT | MK_MIDDLE | MK_SHIFTKEY));
    EXPECT_EQ(t.events[0].p2, pack(799, 599));

    SDL_Event wheel;
    std::memset(&wheel, 0, sizeof wheel);
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    EXPECT_EQ(translate(wheel).count, 0);
}

// A full-screen window of 1920 x 1080 shows the 800 x 600 screen scaled by
// 1.8 between bars of 240 pixels on the left and right.
TEST(EventMouse, LetterboxedWindowMapsToTheVirtualScreen)
{
    struct Case {
        // Window size, point in the window, expected point on the screen. At 1920 x 1080 the
        // smaller scale, 1080 / 600 = 1.8, wins and the picture is 1440 wide, so x = 960 gives
        // (960 - 240) / 1.8 = 400. Fractions are cut off: y = 500 gives 277.7, hence 277. At 800 x
        // 1000 the scale is 1 with bars of 200, so y = 50 falls above the picture and is held at
        // 0.
        int w, h, wx, wy, sx, sy;
    } cases[] = {
        {800, 600, 123, 456, 123, 456},
        {1600, 1200, 200, 100, 100, 50},
        {1920, 1080, 240, 0, 0, 0},
        {1920, 1080, 960, 540, 400, 300},
        {1920, 1080, 1679, 1079, 799, 599},
        {1920, 1080, 100, 500, 0, 277},      // on the left bar: the screen's edge
        {1920, 1080, 1900, 500, 799, 277},   // on the right bar
        {800, 1000, 400, 50, 400, 0},        // bars above and below
        {800, 1000, 400, 500, 400, 300},
    };
    for (const Case& c : cases) {
        // Starts outside the screen, so a coordinate the call left unwritten fails the comparison.
        int sx = -1, sy = -1;
        windowMapPoint(c.w, c.h, c.wx, c.wy, &sx, &sy);
        EXPECT_EQ(sx, c.sx) << c.w << "x" << c.h << " at " << c.wx << "," << c.wy;
        EXPECT_EQ(sy, c.sy) << c.w << "x" << c.h << " at " << c.wx << "," << c.wy;
    }
    // The same centre point sent as a click shows that eventTranslate applies this mapping, with
    // the window size it is given, before it packs the position.
    Translated t = translate(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 960, 540), 0, 1920, 1080);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.events[0].p2, pack(400, 300));
}

// game.ini may ask for a window one pixel wide or high: the picture in it
// shrinks to nothing, yet a mouse over it still lands on the screen.
TEST(EventMouse, ATinyWindowStillMapsTheMouse)
{
    struct Case {
        int w, h, wx, wy;
    } cases[] = {{1, 600, 0, 300}, {1, 1, 0, 0}, {600, 1, 300, 0}, {1, 2, 0, 1}};
    // For 1 x 600 the picture would be 600 / 800 = 0.75 rows high, which is none in whole pixels,
    // so the mapping must not divide by that height. The exact point has no meaning here and the
    // range alone is checked.
    for (const Case& c : cases) {
        int sx = -1, sy = -1;
        windowMapPoint(c.w, c.h, c.wx, c.wy, &sx, &sy);
        EXPECT_GE(sx, 0) << c.w << "x" << c.h;
        EXPECT_LE(sx, 799) << c.w << "x" << c.h;
        EXPECT_GE(sy, 0) << c.w << "x" << c.h;
        EXPECT_LE(sy, 599) << c.w << "x" << c.h;
    }
}

TEST(EventWindow, ActivationMinimisingAndClose)
{
    struct Case {
        Uint8 event;
        ShellEventKind kind;
    } cases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, ShellEventKind::activated},
        {SDL_WINDOWEVENT_FOCUS_LOST, ShellEventKind::deactivated},
        {SDL_WINDOWEVENT_MINIMIZED, ShellEventKind::minimized},
        {SDL_WINDOWEVENT_RESTORED, ShellEventKind::sized},
        {SDL_WINDOWEVENT_ENTER, ShellEventKind::cursorEnter},
        {SDL_WINDOWEVENT_LEAVE, ShellEventKind::cursorLeave},
        {SDL_WINDOWEVENT_CLOSE, ShellEventKind::close},
    };
    for (const Case& c : cases) {
        Translated t = translate(windowEvent(c.event));
        // The cast prints the event as a number; a Uint8 would be written as a character.
        ASSERT_EQ(t.count, 1) << int(c.event);
        EXPECT_EQ(t.events[0].kind, c.kind) << int(c.event);
    }
    // SDL_QUIT is an event type of its own, not a window event, yet it must end in the same close
    // message as the window's close button.
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    Translated t = translate(quit);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.events[0].kind, ShellEventKind::close);
}

// The whole path on SDL's dummy video driver: a window, events pushed into
// SDL's queue, and what the shell polls out of it.
class DummyVideo : public ::testing::Test {
protected:
    // The driver has to be chosen before windowInitSystem, because SDL reads the variable when its
    // video starts. A failed assertion here skips the test body.
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(windowInitSystem(false));
        ASSERT_TRUE(windowCreate("Quor test", 10, 20, 800, 600));
        ShellEvent e;
        // Creating a window can queue events of its own. They are drained here so that the tests,
        // which count on exact messages in order, see just what they push.
        while (eventPoll(&e)) {
        }
    }
    void TearDown() override { windowShutdownSystem(); }
};

TEST_F(DummyVideo, PushedEventsArriveTranslated)
{
    ASSERT_NE(windowSdl(), nullptr);
    EXPECT_FALSE(windowIsHeadless());
    SDL_Event key = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    // The key names its window as real input does; the click below leaves the id at 0 and is
    // expected to arrive all the same.
    key.key.windowID = SDL_GetWindowID(windowSdl());
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    SDL_Event click = buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50);
    ASSERT_EQ(SDL_PushEvent(&click), 1);

    // Two SDL events become three messages: Escape gives its press and the character 27, then
    // comes the click. As each poll hands out one message, the character has to be kept for the
    // second call and still come ahead of the click.
    ShellEvent e;
    ASSERT_TRUE(eventPoll(&e));
    EXPECT_EQ(e.code, 256u);
    EXPECT_EQ(e.p1, 27u);
    ASSERT_TRUE(eventPoll(&e));
    EXPECT_EQ(e.code, 258u);
    EXPECT_EQ(e.p1, 27u);
    ASSERT_TRUE(eventPoll(&e));
    EXPECT_EQ(e.code, 256u);
    EXPECT_EQ(e.p1, 1u);
    EXPECT_EQ(e.p2, pack(100, 50));
    EXPECT_FALSE(eventPoll(&e));
}

// One text event may carry a whole word (an input method's commit).
TEST_F(DummyVideo, EveryCharacterOfOneTextEventArrives)
{
    SDL_Event text = textEvent("Quor ok");
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    std::string got;
    ShellEvent e;
    // Seven characters come out of a single SDL event, so the loop polls until nothing is left.
    // Comparing the joined string catches a lost, doubled or reordered character.
    while (eventPoll(&e)) {
        EXPECT_EQ(e.code, 258u);
        got += char(e.p1);
    }
    EXPECT_EQ(got, "Quor ok");
}

TEST_F(DummyVideo, WindowFitsTheGameScreen)
{
    windowFit(false);
    int w = 0, h = 0;
    windowClientSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_FALSE(windowFullScreenMode());
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    // The screen's size is up to the video driver, so the test asks for no more than a positive
    // one.
    EXPECT_GT(sw, 0);
    EXPECT_GT(sh, 0);
}

TEST(WindowHeadless, NoWindowAndNoEvents)
{
    // False here means that no video was started, as was asked for, and is no error;
    // windowIsHeadless tells the two apart.
    EXPECT_FALSE(windowInitSystem(true));
    EXPECT_TRUE(windowIsHeadless());
    EXPECT_FALSE(windowCreate("Quor", 0, 0, 800, 600));
    EXPECT_EQ(windowSdl(), nullptr);
    int w = 0, h = 0;
    windowScreenSize(&w, &h);
    // Without a display the screen size is a fixed 1024 x 768 and not 0, so code that places a
    // window from it still has numbers to work with.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    ShellEvent e;
    // Polling without a window reports an empty queue, so a loop that drains events ends at once
    // in a headless run.
    EXPECT_FALSE(eventPoll(&e));
    windowShutdownSystem();
}
