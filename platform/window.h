#pragma once
// The main window on SDL2, or none at all in headless runs. The game's own
// screen is always the 800 x 600 virtual screen; the window maps onto it.
#include <cstdint>

struct SDL_Window;

// Starts SDL's video and joystick systems unless headless is asked for; with
// no display the run becomes headless. False when the run is headless.
bool windowInitSystem(bool headless);
// Holds a connection to the X display until windowInitSystem has made its
// own: a renderer probe's child is then never the display's last client,
// whose leaving makes an X server start afresh and refuse connections for a
// moment (the game would run headless). Nothing off X.
void windowHoldDisplay();
// Closes the window and shuts SDL down (safe to call twice).
void windowShutdownSystem();

// Headless runs make no window; every later subsystem works without one.
void windowSetHeadless(bool headless);
bool windowIsHeadless();

// Whether windows made from now on can carry an OpenGL context (the
// default); a window without one keeps the GL driver out of the process.
void windowSetOpenGL(bool on);
// Creates the main window with the given title, position and client size;
// false when headless or when SDL cannot make one.
bool windowCreate(const char* title, int x, int y, int clientW, int clientH);
void windowDestroy();
// Called by the event loop: a window that is not shown yet is asked to map
// again now and then (a request can be lost while a window manager starts),
// and once shown is placed by its frame as windowCreate would have.
void windowCheckShown();
// True while the main window exists.
bool windowExists();
// The SDL window the OpenGL device draws into; null when there is none.
SDL_Window* windowSdl();
// Windowed: an 800 x 600 client area with the outer corner where
// windowCreate put it (game.ini's place), or where the window was before it
// last went full screen. Full screen: the desktop's full screen, the picture
// letterboxed into it.
void windowFit(bool fullScreen);
// The display's size in pixels (1024 x 768 when there is no display).
void windowScreenSize(int* w, int* h);
// The displays' rectangles in desktop pixels, the primary first: up to max
// of them written to xywh (four ints each); returns the count written, at
// least 1 (a 1024 x 768 display at 0, 0 when there is no display).
int windowDisplays(int* xywh, int max);
// Colour depth of the desktop a window shows on: 16 or 32.
int windowDesktopBits(SDL_Window* window);
// The window's outer top-left corner on the display.
void windowPosition(int* x, int* y);
// The client area's size in window pixels (800 x 600 when there is no window).
void windowClientSize(int* w, int* h);
// A GL window's drawable size in pixels as the display server has it (0 x 0
// for none), which can differ from what SDL reports on bare X.
void windowDrawableSize(SDL_Window* window, int* w, int* h);
// After a size change: full screen that was not carried out is done by hand.
void windowRecheckFullScreen();
// Raises a window that is already running (single-instance handoff).
void windowRaise();
// Minimises the main window (focus loss with the Minimize setting).
void windowMinimize();
// Shows or hides the system cursor over the client area.
void windowShowCursor(bool shown);
// Sets the window's icon from w x h pixels 0xAARRGGBB, top row first.
void windowSetIcon(const uint32_t* argb, int w, int h);

// The full-screen mode in use: set from game.ini at start and by the render
// device whenever it is (re)initialised.
void windowSetFullScreenMode(bool fullScreen);
bool windowFullScreenMode();

// Where the 800 x 600 screen lies in a client area of clientW x clientH
// window pixels: scaled to fit, centred, black bars around it.
void windowViewRect(int clientW, int clientH, int* x, int* y, int* w, int* h);
// Maps a point of a client area of clientW x clientH window pixels onto the
// 800 x 600 screen, which is scaled to fit and centred (letterboxed); points
// on the bars are clamped to the screen's edge.
void windowMapPoint(int clientW, int clientH, int wx, int wy, int* sx, int* sy);
