#pragma once
#include "graphics/font.h"
// Helpers shared by the screens' own files; not for other subsystems.
#include <cstdio>
#include <cstring>

#include "content/settings.h"
#include "foundation/str.h"
#include "ui/wnd.h"

// A text from a translated format: %s takes name (when given), %d the
// number; out holds max characters with the end.
inline void screenFormatText(wchar16* out, int max, const wchar16* format, const wchar16* name, unsigned number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", number);
    int n = 0;
    for (int i = 0; format[i] && n < max - 1; ++i) {
        if (format[i] == '%' && format[i + 1] == 's' && name) {
            for (int k = 0; name[k] && n < max - 1; ++k)
                out[n++] = name[k];
            ++i;
        } else if (format[i] == '%' && format[i + 1] == 'd') {
            for (int k = 0; digits[k] && n < max - 1; ++k)
                out[n++] = wchar16(digits[k]);
            ++i;
        } else {
            out[n++] = format[i];
        }
    }
    out[n] = 0;
}

// The name a sender carries (empty for none), copied before the command
// may destroy the sender.
struct SenderName {
    explicit SenderName(const UIWnd* sender) { strCopyN(text, sender ? sender->name : "", sizeof text); }
    bool is(const char* other) const { return std::strcmp(text, other) == 0; }
    char text[WND_NAME_LEN];
};

// Exact comparison of a command text, as screens compare their senders.
inline bool commandIs(const CStr& command, const char* name) { return std::strcmp(command.c_str(), name) == 0; }

// The number of levels of the game type in play, counted when the settings loaded.
inline int screenLevelCount() { return g_settings.levelCount; }

// Adds a screen or dialog to a container; a refused one is destroyed.
inline void screenAddTo(UIWnd* container, UIWnd* w)
{
    if (!w)
        return;
    if (!container || !container->addChild(w))
        delete w;
}

// Replaces a screen within its container (a UIRootMenu): next is added,
// then old is removed and destroyed. A full container keeps old.
inline void screenSwitch(UIWnd* old, UIWnd* next)
{
    UIWnd* container = old ? old->parent : nullptr;
    if (!next)
        return;
    if (!container || !container->addChild(next)) {
        delete next;
        return;
    }
    container->removeChild(old);
}

// Sets a window's caption from a display text (cut to the caption's size).
inline void wndSetCaptionW(UIWnd* w, const wchar16* text)
{
    int i = 0;
    for (; text && text[i] && i < WND_CAPTION_LEN - 1; ++i)
        w->caption[i] = text[i];
    w->caption[i] = 0;
}

// Cuts a caption that is wider than maxWidth in the window's font, ending it
// with ".." so that a long name stays inside its row.
inline void wndFitCaption(UIWnd* w, int maxWidth)
{
    if (!w || !w->font || fontTextWidthW(w->font, w->caption) <= maxWidth)
        return;
    int n = wstrLen(w->caption);
    while (n > 0) {
        w->caption[--n] = 0;
        wchar16 tail[WND_CAPTION_LEN];
        int i = 0;
        for (; i < n; ++i)
            tail[i] = w->caption[i];
        tail[i++] = '.';
        tail[i++] = '.';
        tail[i] = 0;
        if (fontTextWidthW(w->font, tail) <= maxWidth || n == 0) {
            for (int k = 0; k <= i; ++k)
                w->caption[k] = tail[k];
            return;
        }
    }
}
