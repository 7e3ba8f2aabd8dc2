#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/window.h"

namespace {
std::vector<std::string> g_boxes;
}

void platformMessageBox(const char* title, const char* text)
{
    const char* t = title ? title : "";
    const char* m = text ? text : "";
    g_boxes.push_back(std::string(t) + ": " + m);
    // Headless runs never block on a box: the record and standard error serve.
    if (!windowIsHeadless() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t, m, windowSdl()) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", t, m);
}

const std::vector<std::string>& platformMessageBoxLog() { return g_boxes; }

void platformMessageBoxClear() { g_boxes.clear(); }
