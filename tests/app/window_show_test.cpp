// The game's window under a window manager that loses map requests, as one
// that is just starting can: a manager of the test's own on a virtual
// display takes every map request in and carries out only those after the
// first few. The game must not wait for its window for ever: it asks again,
// shows the window and draws into it, and SIGTERM ends it while the window
// is still unmapped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef QUOR_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include "common/game_on_display.h"
#include "foundation/temp_dir.h"

namespace {

#ifdef QUOR_HAVE_X11

// The game's window can go at any moment: an error on it is no failure.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Redirects the root's children to itself: map requests after the first
// `lost` ones are carried out, configure requests as asked.
class LossyWindowManager {
public:
    LossyWindowManager(const std::string& name, int lost) : m_lost(lost)
    {
        m_display = XOpenDisplay(name.c_str());
        if (!m_display)
            return;
        XSetErrorHandler(ignoreXError);
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~LossyWindowManager()
    {
        if (m_display)
            XCloseDisplay(m_display);
        XSetErrorHandler(nullptr);
    }
    LossyWindowManager(const LossyWindowManager&) = delete;
    LossyWindowManager& operator=(const LossyWindowManager&) = delete;

    bool ok() const { return m_display != nullptr; }
    int mapRequests() const { return m_requests; }
    // Seconds since the first map request came in (0 before it).
    double sinceFirstRequest() const
    {
        return m_requests ? std::chrono::duration<double>(std::chrono::steady_clock::now() - m_first).count() : 0;
    }
    bool mapped() const { return m_mapped; }
    bool drew() const { return m_drew; }
    // Whether the window has had the keyboard focus, which nobody but the
    // game gives it under this manager.
    bool focused() const { return m_focused; }

    // Handles what has come in; once the window is mapped, looks for a
    // picture in it (anything but black).
    void serve()
    {
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            if (e.type == MapRequest && m_requests == 0)
                m_first = std::chrono::steady_clock::now();
            if (e.type == MapRequest && ++m_requests > m_lost) {
                m_window = e.xmaprequest.window;
                XMapWindow(m_display, m_window);
            } else if (e.type == ConfigureRequest) {
                const XConfigureRequestEvent& r = e.xconfigurerequest;
                XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
                XConfigureWindow(m_display, r.window, unsigned(r.value_mask), &changes);
            } else if (e.type == MapNotify && e.xmap.window == m_window && m_window) {
                m_mapped = true;
            }
        }
        XFlush(m_display);
        if (m_mapped && !m_drew)
            m_drew = showsAPicture();
        ::Window focus = 0;
        int revert = 0;
        if (m_mapped && !m_focused && XGetInputFocus(m_display, &focus, &revert))
            m_focused = focus == m_window;
    }

private:
    bool showsAPicture()
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_display, m_window, &a) || a.map_state != IsViewable)
            return false;
        XImage* image = XGetImage(m_display, m_window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        bool lit = false;
        for (int y = 0; y < a.height && !lit; y += 8)
            for (int x = 0; x < a.width && !lit; x += 8)
                lit = (XGetPixel(image, x, y) & 0xffffff) != 0;
        XDestroyImage(image);
        return lit;
    }

    Display* m_display = nullptr;
    int m_lost;
    int m_requests = 0;
    std::chrono::steady_clock::time_point m_first;
    ::Window m_window = 0;
    bool m_mapped = false, m_drew = false, m_focused = false;
};

class WindowShow : public GameOnOwnDisplay {
protected:
    void SetUp() override
    {
        GameOnOwnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeFile("game.ini", "[main]\r\nname=Quor " + std::to_string(getpid()) +
                                  "\r\nx=40\r\ny=30\r\nxs=800\r\nys=600\r\nAlwaysActive=1\r\n");
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The game on the software device until it is ended; output to out.txt.
    void startGame() { m_pid = startOnDisplay({"--device", "soft"}); }

    // Serves the window manager until done() (then SIGTERM to the game) and
    // the game's end, for up to seconds: the game's wait status, or -1 when
    // it had to be killed.
    template <class Done>
    int serveUntil(LossyWindowManager& wm, double seconds, Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            wm.serve();
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            if (!m_termSent && done()) {
                kill(m_pid, SIGTERM);
                m_termSent = true;
            }
            usleep(20000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return -1;
    }
    // Why a run had to be killed.
    std::string killed(const LossyWindowManager& wm) const
    {
        return "killed after " + std::to_string(kSeconds) + " s; " + std::to_string(wm.mapRequests()) +
               " map requests, mapped " + std::to_string(wm.mapped()) + ", drew " + std::to_string(wm.drew()) +
               ", focused " + std::to_string(wm.focused()) + (m_termSent ? ", SIGTERM sent" : ", no SIGTERM sent") +
               "\n" + readFile("out.txt") + "\ngerr.log:\n" + readFile("gerr.log");
    }

    // Long enough for a start under the sanitizers on a loaded machine; a
    // game that waits for its window waits for ever.
    static constexpr int kSeconds = 20;

    pid_t m_pid = -1;
    bool m_termSent = false;
};
#endif

}  // namespace

#ifdef QUOR_HAVE_X11
// The first map request is lost: the game asks again, draws into its window
// and takes the focus (as SDL's own show does without a desktop manager).
TEST_F(WindowShow, ALostMapRequestIsMadeAgain)
{
    LossyWindowManager wm(display->name(), 1);
    ASSERT_TRUE(wm.ok());
    startGame();
    const int status = serveUntil(wm, kSeconds, [&] { return wm.drew() && wm.focused(); });
    ASSERT_NE(status, -1) << killed(wm);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << readFile("out.txt");
    EXPECT_GE(wm.mapRequests(), 2);
    EXPECT_TRUE(wm.mapped());
    EXPECT_TRUE(wm.drew());
    EXPECT_TRUE(wm.focused());
}

// No map request is ever carried out: the game keeps asking, and SIGTERM
// (once it has asked again, or a while after its first request) ends it all
// the same.
TEST_F(WindowShow, SigtermEndsAGameWhoseWindowIsNeverMapped)
{
    LossyWindowManager wm(display->name(), INT_MAX);
    ASSERT_TRUE(wm.ok());
    startGame();
    const int status =
        serveUntil(wm, kSeconds, [&] { return wm.mapRequests() >= 2 || wm.sinceFirstRequest() > 3; });
    ASSERT_NE(status, -1) << killed(wm);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << readFile("out.txt");
    EXPECT_GE(wm.mapRequests(), 2);
    EXPECT_FALSE(wm.mapped());
}
#endif
