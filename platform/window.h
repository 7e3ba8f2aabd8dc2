#pragma once
// The main window on SDL2, or none at all in headless runs. The game's own
// screen is always the 800 x 600 virtual screen; the window maps onto it.
#include <cstdint>

struct SDL_Window;

// Headless runs make no window; every later subsystem works without one.
void windowSetHeadless(bool headless);
bool windowIsHeadless();

// Creates the main window with the given title, position and client size;
// false when headless or when SDL cannot make one.
bool windowCreate(const char* title, int x, int y, int clientW, int clientH);
void windowDestroy();
// The SDL window the OpenGL device draws into; null when there is none.
SDL_Window* windowSdl();
// Windowed: an 800 x 600 client area centred on the display. Full screen:
// the desktop's full screen, the picture letterboxed into it.
void windowFit(bool fullScreen);
// The display's size in pixels (1024 x 768 when there is no display).
void windowScreenSize(int* w, int* h);
// The window's outer top-left corner on the display.
void windowPosition(int* x, int* y);
// Raises a window that is already running (single-instance handoff).
void windowRaise();
