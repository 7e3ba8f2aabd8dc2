// Full screen on bare X (a virtual display with no window manager), on both
// render devices: the game's window covers the display, the picture is
// letterboxed into the window's real size, and pointer clicks made through
// the X server land on the buttons drawn under them. The window is then
// resized from outside; picture and clicks must follow the new size.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "common/temp_dir.h"
#include "common/virtual_display.h"

#ifdef QUOR_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

namespace {

const std::string kRunner = std::string(QUOR_BINARY_DIR) + "/tools/quor-run/quor-run";

// quor-run in a real window, fed its scenario through a pipe so that the
// test can act on the display between commands.
class Runner {
public:
    Runner(const std::string& display)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]})
                close(fd);
            if (!std::freopen("err.txt", "w", stderr))
                _exit(127);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execl(kRunner.c_str(), "quor-run", "--window-input", "--data", ".", "-", (char*)nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Runner()
    {
        // End of the scenario: the game stops and writes its files.
        if (m_in >= 0)
            close(m_in);
        for (int i = 0; i < 100 && m_pid > 0; ++i, usleep(100000))
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                m_pid = -1;
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }

    // Runs the command lines, then "top"; the top screen printed, or "" when
    // the run failed or printed nothing within a minute.
    std::string top(const std::string& commands)
    {
        const std::string text = commands + "top\n";
        if (m_in < 0 || write(m_in, text.data(), text.size()) != ssize_t(text.size()))
            return "";
        for (;;) {
            size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd p{m_out, POLLIN, 0};
            char chunk[256];
            ssize_t n = poll(&p, 1, 60000) == 1 ? read(m_out, chunk, sizeof chunk) : 0;
            if (n <= 0)
                return "";
            m_buffer.append(chunk, size_t(n));
        }
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buffer;
};

#ifdef QUOR_HAVE_XTEST

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The one viewable top-level window: the game's, there being no window manager.
Window gameWindow(Display* x)
{
    Window root = DefaultRootWindow(x), parent = 0, found = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && a.c_class == InputOutput)
            found = found ? Window(-1) : children[i];
    }
    XFree(children);
    return found == Window(-1) ? 0 : found;
}

Rect geometry(Display* x, Window w)
{
    XWindowAttributes a;
    Rect r;
    if (XGetWindowAttributes(x, w, &a))
        r = {a.x, a.y, a.width, a.height};
    return r;
}

// What the window shows, as the X server holds it.
Picture capture(Display* x, Window w, const Rect& size)
{
    Picture p;
    XImage* image = XGetImage(x, w, 0, 0, unsigned(size.w), unsigned(size.h), AllPlanes, ZPixmap);
    if (!image)
        return p;
    p.w = size.w;
    p.h = size.h;
    p.argb.resize(size_t(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        for (int xx = 0; xx < p.w; ++xx)
            p.argb[size_t(y) * p.w + xx] = uint32_t(XGetPixel(image, xx, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

// The 800 x 600 screen scaled to fit a window of w x h, centred.
Rect viewOf(int w, int h)
{
    Rect r{0, 0, w, h};
    if (int64_t(w) * 600 > int64_t(h) * 800)
        r.w = h * 800 / 600;
    else
        r.h = w * 600 / 800;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// Pixels outside the view (a pixel's rounding aside) that are not black.
int litOutside(const Picture& window, const Rect& view)
{
    int lit = 0;
    for (int y = 0; y < window.h; ++y)
        for (int x = 0; x < window.w; ++x) {
            bool inside = x >= view.x - 1 && x <= view.x + view.w && y >= view.y - 1 && y <= view.y + view.h;
            lit += !inside && (window.at(x, y) & 0xFFFFFF) != 0;
        }
    return lit;
}

// Share of the screen's 20 x 20 blocks whose mean colour the window shows
// (within 24 levels a channel) where the view puts them.
double shownShare(const Picture& window, const Rect& view, const Picture& screen)
{
    int good = 0, blocks = 0;
    for (int by = 0; by < 600; by += 20)
        for (int bx = 0; bx < 800; bx += 20) {
            double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
            int na = 0, nb = 0;
            for (int y = by; y < by + 20; ++y)
                for (int x = bx; x < bx + 20; ++x, ++na)
                    for (int c = 0; c < 3; ++c)
                        a[c] += (screen.at(x, y) >> (8 * c)) & 0xFF;
            const int x0 = view.x + bx * view.w / 800, x1 = view.x + (bx + 20) * view.w / 800;
            const int y0 = view.y + by * view.h / 600, y1 = view.y + (by + 20) * view.h / 600;
            for (int y = y0; y < y1 && y < window.h; ++y)
                for (int x = x0; x < x1 && x < window.w; ++x, ++nb)
                    for (int c = 0; c < 3; ++c)
                        b[c] += (window.at(x, y) >> (8 * c)) & 0xFF;
            bool same = nb > 0;
            for (int c = 0; c < 3 && same; ++c)
                same = std::abs(a[c] / na - b[c] / nb) <= 24;
            good += same;
            ++blocks;
        }
    return double(good) / blocks;
}

// A click through the X server at the window point showing screen point (sx, sy).
void clickAt(Display* x, const Rect& window, const Rect& view, int sx, int sy)
{
    const int wx = window.x + view.x + (2 * sx + 1) * view.w / 1600;
    const int wy = window.y + view.y + (2 * sy + 1) * view.h / 1200;
    XTestFakeMotionEvent(x, -1, wx, wy, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
}

#endif

class BareX : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(BareX, FullScreenIsLetterboxedIntoTheRealWindowAndClicksLandOnTheButtons)
{
#ifndef QUOR_HAVE_XTEST
    GTEST_SKIP() << "built without Xlib's XTest";
#else
    if (!onPath("Xvfb"))
        GTEST_SKIP() << "no Xvfb";
    signal(SIGPIPE, SIG_IGN);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(symlink(QUOR_BINARY_DIR "/data", "data"), 0);
    VirtualDisplay display("1280x720x24");
    ASSERT_FALSE(display.name().empty());
    writeFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=0\r\n"
                              "COMMON_SCREENMODE=1\r\nARCADE_LEVEL=1\r\nPUZZLE_LEVEL=1\r\nARCADE_MONEY=0\r\n"
                              "PUZZLE_MONEY=0\r\nmain_name=Ann\r\n");
    writeFile("game.ini", std::string("[main]\r\nFullScreen=1\r\n[video]\r\nDevice=") + GetParam() + "\r\n");
    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    Runner game(display.name());
    // The menu's buttons take their place before they answer.
    ASSERT_EQ(game.top("until UIMainMenu 400\nsteps 100\n"), "UIMainMenu") << readFile("err.txt");
    Window w = gameWindow(x);
    ASSERT_NE(w, 0u);
    // Its class is the desktop entry's StartupWMClass, so a dock ties the two.
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(x, w, &hint));
    EXPECT_STREQ(hint.res_class, QUOR_APP_ID);
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_NE(readFile(QUOR_BINARY_DIR "/" QUOR_APP_ID ".desktop").find("\nStartupWMClass=" QUOR_APP_ID "\n"),
              std::string::npos);

    // The window as the server has it, the picture in its view and a click
    // on a button near the view's edge (missed unless the mouse is mapped
    // through the same view), for each size the window is given.
    struct Stage {
        int w, h;                  // size the window is given from outside (0: full screen as it is)
        int sx, sy;                // screen point clicked
        const char *before, *after;  // top screen before and after the click
    } stages[] = {
        {0, 0, 458, 360, "UIMainMenu", "UIOptions"},  // Options, 8 pixels inside its left end
        {800, 720, 482, 510, "UIOptions", "UIMainMenu"},  // OK, bars above and below
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(std::string("clicking towards ") + stage.after);
        if (stage.w) {
            XMoveResizeWindow(x, w, 0, 0, unsigned(stage.w), unsigned(stage.h));
            XSync(x, False);
        }
        const Rect real = geometry(x, w);
        if (stage.w) {
            EXPECT_EQ(real.w, stage.w);
            EXPECT_EQ(real.h, stage.h);
        } else {
            EXPECT_EQ(real.x, 0);
            EXPECT_EQ(real.y, 0);
            EXPECT_EQ(real.w, 1280);
            EXPECT_EQ(real.h, 720);
        }
        const Rect view = viewOf(real.w, real.h);
        // The frame on the screen is the one shot; the server may take a
        // moment to show it, and a resize a few frames.
        double shown = 0;
        int lit = -1;
        for (int tries = 0; tries < 40 && (shown < 0.9 || lit != 0); ++tries) {
            ASSERT_EQ(game.top("steps 1\nshot screen.png\n"), stage.before) << readFile("err.txt");
            usleep(20000);
            const Picture window = capture(x, w, real);
            const Picture screen = readPng("screen.png");
            ASSERT_EQ(screen.w, 800);
            ASSERT_EQ(window.w, real.w);
            shown = shownShare(window, view, screen);
            lit = litOutside(window, view);
        }
        EXPECT_GE(shown, 0.9) << "the screen is not shown in the view " << view.x << "," << view.y << " " << view.w
                              << "x" << view.h;
        EXPECT_EQ(lit, 0) << "pixels drawn on the bars";
        clickAt(x, real, view, stage.sx, stage.sy);
        std::string top;
        for (int tries = 0; tries < 100 && (top = game.top("steps 2\n")) == stage.before; ++tries)
            usleep(10000);
        EXPECT_EQ(top, stage.after) << readFile("err.txt");
        // Menus fade out and in; the next one answers once it is up, which
        // only the next stage waits for.
        const bool last = &stage == &stages[std::size(stages) - 1];
        ASSERT_EQ(game.top("until " + std::string(stage.after) + " 200\n" + (last ? "" : "steps 100\n")), stage.after);
    }
    XCloseDisplay(x);
#endif
}

INSTANTIATE_TEST_SUITE_P(Devices, BareX, ::testing::Values("gl", "soft"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
