#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef QUOR_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

struct WindowState {
    bool headless = false;
    bool sdlStarted = false;
    bool fullScreen = false;
    bool openGL = true;
    SDL_Window* window = nullptr;
    // Where the window's outer corner goes when it is windowed: game.ini's
    // place at first, then wherever it was before it last went full screen.
    int placeX = 0, placeY = 0;
    bool placeKnown = false;
    // The X window's size as last read, and whether it may have changed
    // since (set by the event watch, on the pumping thread).
    int realW = 0, realH = 0;
    bool realKnown = false;
    std::atomic<bool> realStale{true};
    // On X the window is mapped without waiting for it (see startShowing);
    // until SDL has seen it shown, the request is made again now and then.
    bool showPending = false;
    Uint64 mapAskedAt = 0;
};

WindowState g_window;

#ifdef QUOR_HAVE_X11
Display* g_heldDisplay = nullptr;
#endif

void letGoOfTheDisplay()
{
#ifdef QUOR_HAVE_X11
    if (g_heldDisplay)
        XCloseDisplay(g_heldDisplay);
    g_heldDisplay = nullptr;
#endif
}

#ifdef QUOR_HAVE_X11
// The X window behind the SDL window; false on other video drivers.
bool x11Window(SDL_Window* sdl, Display** display, ::Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *window = info.info.x11.window;
    return *display && *window;
}
#endif

// The window's size as the display server has it. SDL reports the size it
// asked for: with no window manager a full-screen request is never carried
// out and the window keeps its old size. Reading it is a round trip, so it
// is read again only after a window event or a resize of our own.
bool realWindowSize(SDL_Window* sdl, int* w, int* h)
{
#ifdef QUOR_HAVE_X11
    if (sdl == g_window.window && g_window.realStale.exchange(false)) {
        Display* display = nullptr;
        ::Window window = 0;
        XWindowAttributes attributes;
        g_window.realKnown = x11Window(sdl, &display, &window) && (XSync(display, False), true) &&
                             XGetWindowAttributes(display, window, &attributes) && attributes.width > 0 &&
                             attributes.height > 0;
        if (g_window.realKnown) {
            g_window.realW = attributes.width;
            g_window.realH = attributes.height;
        }
    }
    if (sdl == g_window.window && g_window.realKnown) {
        *w = g_window.realW;
        *h = g_window.realH;
        return true;
    }
#endif
    (void)sdl;
    (void)w;
    (void)h;
    return false;
}

// Any change to the window (size, place, mapping) and the X server's own
// configure notices make the size read again.
int SDLCALL watchWindow(void*, SDL_Event* event)
{
    bool changed = event->type == SDL_WINDOWEVENT;
#ifdef QUOR_HAVE_X11
    if (event->type == SDL_SYSWMEVENT && event->syswm.msg && event->syswm.msg->subsystem == SDL_SYSWM_X11)
        changed = event->syswm.msg->msg.x11.event.type == ConfigureNotify;
#endif
    if (changed)
        g_window.realStale = true;
    return 1;
}

#ifdef QUOR_HAVE_X11
// A window manager that is just starting can take a map request in and never
// act on it (openbox leaves it unread in its queue until some other event
// comes). The request is made again after this long.
constexpr Uint64 kMapAgainMs = 750;

void askToMap(Display* display, ::Window window)
{
    XMapRaised(display, window);
    XFlush(display);
    g_window.mapAskedAt = SDL_GetTicks64();
}

// True when no window manager of the desktop conventions runs: nobody else
// then gives the window the keyboard focus.
bool noWindowManager(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data)
        XFree(data);
    return !found;
}
#endif

// SDL's own show waits for the map to be carried out, for ever if it never
// is, before the first frame. On X the window is mapped here without waiting
// instead; SDL marks it shown when the map arrives. Other drivers show it.
void startShowing()
{
#ifdef QUOR_HAVE_X11
    Display* display = nullptr;
    ::Window window = 0;
    if (x11Window(g_window.window, &display, &window)) {
        g_window.showPending = true;
        askToMap(display, window);
        return;
    }
#endif
    SDL_ShowWindow(g_window.window);
}

// What SDL's show does once the window is mapped: the frame is placed where
// game.ini says (its size is known only now) and, with no window manager,
// the window takes the keyboard focus.
void finishShowing()
{
    int top = 0, left = 0;
    if (g_window.placeKnown && !(SDL_GetWindowFlags(g_window.window) & SDL_WINDOW_FULLSCREEN) &&
        SDL_GetWindowBordersSize(g_window.window, &top, &left, nullptr, nullptr) == 0 && (top || left))
        SDL_SetWindowPosition(g_window.window, g_window.placeX + left, g_window.placeY + top);
#ifdef QUOR_HAVE_X11
    Display* display = nullptr;
    ::Window window = 0;
    XWindowAttributes attributes;
    if (x11Window(g_window.window, &display, &window) && noWindowManager(display) &&
        XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        XSetInputFocus(display, window, RevertToNone, CurrentTime);
        XFlush(display);
    }
#endif
    g_window.realStale = true;
}

// Full screen that nobody carried out (bare X): the window is placed over
// its display by hand, which X does at once without a window manager.
void coverDisplay()
{
#ifdef QUOR_HAVE_X11
    int sdlW = 0, sdlH = 0, realW = 0, realH = 0;
    SDL_GetWindowSize(g_window.window, &sdlW, &sdlH);
    SDL_Rect bounds;
    int index = SDL_GetWindowDisplayIndex(g_window.window);
    Display* display = nullptr;
    ::Window window = 0;
    if (!realWindowSize(g_window.window, &realW, &realH) || (realW == sdlW && realH == sdlH) ||
        SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0 || !x11Window(g_window.window, &display, &window))
        return;
    XMoveResizeWindow(display, window, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
    XRaiseWindow(display, window);
    XSync(display, False);
    g_window.realStale = true;
#endif
}

}  // namespace

void windowHoldDisplay()
{
#ifdef QUOR_HAVE_X11
    const char* name = std::getenv("DISPLAY");
    if (!g_heldDisplay && !g_window.sdlStarted && name && *name)
        g_heldDisplay = XOpenDisplay(nullptr);
#endif
}

bool windowInitSystem(bool headless)
{
    g_window.headless = headless;
    if (headless) {
        letGoOfTheDisplay();
        return false;
    }
    if (!g_window.sdlStarted) {
        // The window's class is the desktop entry's id (its StartupWMClass),
        // so docks tie the window to its launcher; one set by hand wins.
        setenv("SDL_VIDEO_X11_WMCLASS", QUOR_APP_ID, 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", QUOR_APP_ID, 0);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "quor: no display (%s); running headless\n", SDL_GetError());
            g_window.headless = true;
            letGoOfTheDisplay();
            return false;
        }
        // Without a display SDL falls back to a driver that shows nothing;
        // unless that was asked for by name, the run is headless.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (!asked || !*asked) &&
            (!SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy"))) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            std::fprintf(stderr, "quor: no display; running headless\n");
            g_window.headless = true;
            letGoOfTheDisplay();
            return false;
        }
        // A joystick is optional: without the subsystem there is simply none.
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        g_window.sdlStarted = true;
    }
    letGoOfTheDisplay();
    return true;
}

void windowShutdownSystem()
{
    windowDestroy();
    if (g_window.sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        g_window.sdlStarted = false;
    }
}

void windowSetHeadless(bool headless) { g_window.headless = headless; }

bool windowIsHeadless() { return g_window.headless || !g_window.sdlStarted; }

void windowSetOpenGL(bool on) { g_window.openGL = on; }

bool windowCreate(const char* title, int x, int y, int clientW, int clientH)
{
    if (windowIsHeadless() || g_window.window)
        return g_window.window != nullptr;
    // A captioned window with a close box, not resizable; GL-capable so the
    // OpenGL device can draw into it, plain when GL is not to be had.
    // Made hidden, then shown by startShowing, which does not wait for the display.
    Uint32 flags = SDL_WINDOW_HIDDEN | (g_window.openGL ? SDL_WINDOW_OPENGL : 0);
    g_window.window = SDL_CreateWindow(title, x, y, clientW, clientH, flags);
    if (!g_window.window && g_window.openGL)
        g_window.window = SDL_CreateWindow(title, x, y, clientW, clientH, SDL_WINDOW_HIDDEN);
    if (!g_window.window) {
        std::fprintf(stderr, "quor: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    startShowing();
    // Positions are of the outer frame; SDL places the client area.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(g_window.window, &top, &left, nullptr, nullptr) == 0 &&
        (top || left))
        SDL_SetWindowPosition(g_window.window, x + left, y + top);
    g_window.placeX = x;
    g_window.placeY = y;
    g_window.placeKnown = true;
    g_window.realStale = true;
    SDL_AddEventWatch(watchWindow, nullptr);
#ifdef QUOR_HAVE_X11
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
    SDL_StartTextInput();
    return true;
}

void windowCheckShown()
{
    if (!g_window.window || !g_window.showPending)
        return;
    if (SDL_GetWindowFlags(g_window.window) & SDL_WINDOW_SHOWN) {
        g_window.showPending = false;
        finishShowing();
        return;
    }
#ifdef QUOR_HAVE_X11
    Display* display = nullptr;
    ::Window window = 0;
    if (SDL_GetTicks64() - g_window.mapAskedAt >= kMapAgainMs && x11Window(g_window.window, &display, &window))
        askToMap(display, window);
#endif
}

void windowDestroy()
{
    g_window.placeKnown = false;
    if (!g_window.window)
        return;
    SDL_StopTextInput();
    SDL_DelEventWatch(watchWindow, nullptr);
    SDL_DestroyWindow(g_window.window);
    g_window.window = nullptr;
    g_window.realKnown = false;
    g_window.showPending = false;
}

bool windowExists() { return g_window.window != nullptr; }

SDL_Window* windowSdl() { return g_window.window; }

void windowFit(bool fullScreen)
{
    g_window.fullScreen = fullScreen;
    if (!g_window.window)
        return;
    g_window.realStale = true;
    const bool wasWindowed = (SDL_GetWindowFlags(g_window.window) & SDL_WINDOW_FULLSCREEN) == 0;
    if (fullScreen) {
        // Back from full screen the window returns to where it was.
        if (wasWindowed) {
            windowPosition(&g_window.placeX, &g_window.placeY);
            g_window.placeKnown = true;
        }
        SDL_SetWindowFullscreen(g_window.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        coverDisplay();
        return;
    }
    SDL_SetWindowFullscreen(g_window.window, 0);
    SDL_SetWindowSize(g_window.window, 800, 600);
    // The place game.ini gave (the shell centred one that lies off every
    // display), or the centre when none is known.
    int top = 0, left = 0;
    if (!g_window.placeKnown)
        SDL_SetWindowPosition(g_window.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    else if (SDL_GetWindowBordersSize(g_window.window, &top, &left, nullptr, nullptr) == 0)
        SDL_SetWindowPosition(g_window.window, g_window.placeX + left, g_window.placeY + top);
    else
        SDL_SetWindowPosition(g_window.window, g_window.placeX, g_window.placeY);
    g_window.realStale = true;
}

void windowScreenSize(int* w, int* h)
{
    *w = 1024;
    *h = 768;
    if (!g_window.sdlStarted)
        return;
    int display = g_window.window ? SDL_GetWindowDisplayIndex(g_window.window) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.w > 0 &&
        mode.h > 0) {
        *w = mode.w;
        *h = mode.h;
    }
}

int windowDisplays(int* xywh, int max)
{
    int count = 0;
    int displays = g_window.sdlStarted ? SDL_GetNumVideoDisplays() : 0;
    for (int i = 0; i < displays && count < max; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0)
            continue;
        int* out = xywh + 4 * count++;
        out[0] = r.x;
        out[1] = r.y;
        out[2] = r.w;
        out[3] = r.h;
    }
    if (count == 0 && max > 0) {
        xywh[0] = xywh[1] = 0;
        windowScreenSize(&xywh[2], &xywh[3]);
        count = 1;
    }
    return count;
}

int windowDesktopBits(SDL_Window* window)
{
    SDL_DisplayMode mode;
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0)
        return 32;
    return SDL_BITSPERPIXEL(mode.format) <= 16 ? 16 : 32;
}

void windowPosition(int* x, int* y)
{
    *x = 0;
    *y = 0;
    if (!g_window.window)
        return;
    SDL_GetWindowPosition(g_window.window, x, y);
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(g_window.window, &top, &left, nullptr, nullptr) == 0) {
        *x -= left;
        *y -= top;
    }
}

void windowClientSize(int* w, int* h)
{
    *w = 800;
    *h = 600;
    if (g_window.window && !realWindowSize(g_window.window, w, h))
        SDL_GetWindowSize(g_window.window, w, h);
}

void windowDrawableSize(SDL_Window* window, int* w, int* h)
{
    *w = 0;
    *h = 0;
    if (!window)
        return;
    int sdlW = 0, sdlH = 0;
    SDL_GetWindowSize(window, &sdlW, &sdlH);
    SDL_GL_GetDrawableSize(window, w, h);
    // Pixels per window unit stay SDL's; the extent is the real window's.
    int realW = 0, realH = 0;
    if (sdlW > 0 && sdlH > 0 && realWindowSize(window, &realW, &realH) && (realW != sdlW || realH != sdlH)) {
        *w = realW * *w / sdlW;
        *h = realH * *h / sdlH;
    }
}

void windowRecheckFullScreen()
{
    if (g_window.window && g_window.fullScreen)
        coverDisplay();
}

void windowRaise()
{
    if (!g_window.window)
        return;
    // SDL's show and restore of a window never mapped would wait for the map.
    if (g_window.showPending) {
        startShowing();
        return;
    }
    SDL_ShowWindow(g_window.window);
    SDL_RestoreWindow(g_window.window);
    SDL_RaiseWindow(g_window.window);
}

void windowMinimize()
{
    if (g_window.window)
        SDL_MinimizeWindow(g_window.window);
}

void windowShowCursor(bool shown)
{
    if (g_window.sdlStarted)
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void windowSetIcon(const uint32_t* argb, int w, int h)
{
    if (!g_window.window || !argb || w <= 0 || h <= 0)
        return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), w, h, 32,
                                                           w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return;
    SDL_SetWindowIcon(g_window.window, icon);
    SDL_FreeSurface(icon);
}

void windowSetFullScreenMode(bool fullScreen) { g_window.fullScreen = fullScreen; }

bool windowFullScreenMode() { return g_window.fullScreen; }

void windowViewRect(int clientW, int clientH, int* x, int* y, int* w, int* h)
{
    // The larger of the two ratios decides: the picture fills one direction.
    int64_t cw = std::max(clientW, 0), ch = std::max(clientH, 0);
    int64_t viewW = cw, viewH = ch;
    if (cw * 600 > ch * 800)
        viewW = ch * 800 / 600;
    else
        viewH = cw * 600 / 800;
    // A window a pixel or so across still shows a picture of at least one pixel.
    viewW = std::max<int64_t>(viewW, 1);
    viewH = std::max<int64_t>(viewH, 1);
    *x = int((cw - viewW) / 2);
    *y = int((ch - viewH) / 2);
    *w = int(viewW);
    *h = int(viewH);
}

void windowMapPoint(int clientW, int clientH, int wx, int wy, int* sx, int* sy)
{
    if (clientW <= 0 || clientH <= 0) {
        *sx = wx;
        *sy = wy;
        return;
    }
    int offX = 0, offY = 0, viewW = 1, viewH = 1;
    windowViewRect(clientW, clientH, &offX, &offY, &viewW, &viewH);
    int64_t x = (int64_t(wx) - offX) * 800 / viewW;
    int64_t y = (int64_t(wy) - offY) * 600 / viewH;
    *sx = int(std::clamp<int64_t>(x, 0, 799));
    *sy = int(std::clamp<int64_t>(y, 0, 599));
}
