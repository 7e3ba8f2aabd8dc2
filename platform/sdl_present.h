#pragma once
// Shows a software device's frames in an SDL window through the window's
// surface: the 800 x 600 picture scaled to fit and letterboxed exactly as
// the mouse mapping of window.h expects.
#include <memory>

#include "platform/soft_device.h"

struct SDL_Window;

// A presenter for window; null when the window has no surface to draw on.
std::unique_ptr<SoftPresenter> sdlPresenterCreate(SDL_Window* window);
