/*
 * Keeps the quit request in a flag until reset; full-screen state comes from the window layer.
 */
#include "platform/shell.h"

#include "platform/window.h"

namespace {
bool g_quitRequested = false;
}

bool shellIsFullScreen() { return windowFullScreenMode(); }

void gameQuit() { g_quitRequested = true; }

bool gameQuitRequested() { return g_quitRequested; }

void gameQuitReset() { g_quitRequested = false; }
