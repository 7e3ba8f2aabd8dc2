// Word-wrapped static texts, edit fields and key-frame animated windows.
#include "ui/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/ini.h"
#include "foundation/str.h"
#include "graphics/font.h"
#include "graphics/sprite.h"

// --- UITextStatic ---

// Lines are built word by word: a word is appended, then the line is
// measured; a line wider than xs ends after that word. A line that would
// pass 255 characters ends there and the text goes on on the next line.
int textWrap(CGraphFont* font, const wchar16* text, int xs,
             void (*emit)(void* user, const wchar16* line, int index), void* user)
{
    if (!text)
        return 0;
    int n = wstrLen(text);
    int p = 0, count = 0;
    wchar16 line[TEXT_LINE_MAX + 1];
    while (p < n) {
        // One line: words (and the spaces between them) up to the width.
        int len = 0, q = p;
        for (;;) {
            while (q < n && text[q] != ' ' && len < TEXT_LINE_MAX)
                line[len++] = text[q++];
            line[len] = 0;
            if (len == TEXT_LINE_MAX && q < n)
                break;
            if (fontTextWidthW(font, line, len) > xs || q >= n)
                break;
            line[len++] = ' ';
            ++q;
        }
        line[len] = 0;
        // The space that ended the line is not carried to the next one.
        p = (q < n && text[q] == ' ') ? q + 1 : q;
        if (emit)
            emit(user, line, count);
        ++count;
    }
    return count;
}

namespace {

struct TextDraw {
    const UIWnd* w;
    int hx;
    int lineHeight;
};

void drawTextLine(void* user, const wchar16* line, int index)
{
    auto* t = static_cast<TextDraw*>(user);
    fontDrawTextW(t->w->font, t->hx, t->w->y + index * t->lineHeight, line, wndCaptionStyle(*t->w),
                  t->w->xalign, 0);
}

}  // namespace

// Lines start one line height apart, the first centred on y; ys plays no part.
int UITextStatic::draw()
{
    if (hidden)
        return 0;
    drawStateSprite();
    if (caption[0] && font) {
        TextDraw t{this, xalign < 0 ? x : x + xs / 2, fontLineHeight(font)};
        textWrap(font, caption, xs, drawTextLine, &t);
    }
    drawChildren();
    return 0;
}

// --- UIEditIE ---

int UIEditIE::textLength() const { return wstrLen(caption); }

// setValue may leave the cursor outside the text; editing and drawing take
// it back into 0 ... length first.
void UIEditIE::clampCursor()
{
    int n = textLength();
    if (cursorPos > n)
        cursorPos = int16_t(n);
    if (cursorPos < 0)
        cursorPos = 0;
}

// Editing keys work whatever the field's state: it hears keys only as the
// active child of its screen.
int UIEditIE::keyDown(int key, uint32_t)
{
    clampCursor();
    int n = textLength();
    switch (key) {
    case VK_BACK_CODE:
        if (cursorPos <= 0)
            return 0;
        for (int i = cursorPos - 1; i < n; ++i)
            caption[i] = caption[i + 1];
        --cursorPos;
        return 1;
    case VK_DELETE_CODE:
        if (cursorPos >= n)
            return 0;
        for (int i = cursorPos; i < n; ++i)
            caption[i] = caption[i + 1];
        return 1;
    case VK_HOME_CODE:
        cursorPos = 0;
        return 1;
    case VK_END_CODE:
        cursorPos = int16_t(n);
        return 1;
    case VK_LEFT_CODE:
        if (cursorPos > 0)
            --cursorPos;
        return 1;
    case VK_RIGHT_CODE:
        cursorPos = int16_t(cursorPos < n ? cursorPos + 1 : n);
        return 1;
    default:
        return 0;
    }
}

// Enter's release reports the field like a click; other releases go on to
// the screen (Home and End then move its cursor too).
int UIEditIE::keyUp(int key, uint32_t)
{
    if (key == VK_RETURN_CODE)
        return command(this);
    // Left and Right moved the text cursor: the screen's cursor stays.
    return key == VK_LEFT_CODE || key == VK_RIGHT_CODE ? 1 : 0;
}

int UIEditIE::onChar(int code, uint32_t)
{
    if (code < 32 || code > 255)
        return 0;
    // A character the font cannot show, or one past the length or the width, is refused.
    wchar16 one[2] = {wchar16(code), 0};
    if (fontTextWidthW(font, one, 1) == 0)
        return 0;
    clampCursor();
    int n = textLength();
    if (n >= maxLen - 1 || n >= WND_CAPTION_LEN - 1)
        return 0;
    wchar16 trial[WND_CAPTION_LEN];
    for (int i = 0, j = 0; i <= n; ++i) {
        if (i == cursorPos)
            trial[j++] = wchar16(code);
        trial[j++] = caption[i];
    }
    if (fontTextWidthW(font, trial, n + 1) >= xs)
        return 0;
    for (int i = 0; i <= n + 1; ++i)
        caption[i] = trial[i];
    ++cursorPos;
    return 1;
}

int UIEditIE::setColor(int kind, int value, uint32_t colour)
{
    if (kind == 0)
        cursorColour = colour;
    return UIWnd::setColor(kind, value, colour);
}

int UIEditIE::draw()
{
    if (hidden)
        return 0;
    UIWndButtonIE::draw();
    // 512 ms on, 512 ms off, only under the keyboard cursor.
    if ((state != WND_ACTIVE && state != WND_PRESS) || !(time & 512))
        return 0;
    clampCursor();
    int whole = fontTextWidthW(font, caption, -1);
    int cx = x + fontTextWidthW(font, caption, cursorPos);
    if (xalign == 0)
        cx += (xs - whole) / 2;
    else if (xalign > 0)  // the caption ends at the middle of the field
        cx += std::abs(xs) / 2 - whole;
    int h = fontLineHeight(font);
    grFillRect(cx, y + (ys - h) / 2, cx + 3, y + (h + ys) / 2, cursorColour);
    return 0;
}

void UIEditIE::setValue(float v)
{
    long pos = std::lround(v);
    if (pos > 1024)
        pos = 1024;
    if (pos < -32768)
        pos = -32768;
    cursorPos = int16_t(pos);
}

// --- UIAnimWnd ---

int UIAnimWnd::load(const char* file, const char* section)
{
    if (!section)
        return 0;
    loadWindowKeys(file, section);
    char path[256];
    strCopyN(path, iniGetString(file, section, "animkey"), sizeof path);
    // Key frame 0 always loads; the first later time of 0 (or none) ends the list.
    keyCount = 0;
    for (int k = 0; k < ANIM_MAX_KEYS; ++k) {
        char sec[4];
        std::snprintf(sec, sizeof sec, "%d", k);
        int32_t t = iniGetInt(path, sec, "time");
        if (k != 0 && t == 0)
            break;
        keys[k].time = t;
        keys[k].x = int16_t(iniGetInt(path, sec, "x"));
        keys[k].y = int16_t(iniGetInt(path, sec, "y"));
        keys[k].visible = uint8_t(iniGetInt(path, sec, "visible"));
        ++keyCount;
    }
    return 1;
}

// Two key frames of equal time make a segment without length: the window
// shows the later key frame there instead of dividing by zero.
int UIAnimWnd::update(int dt)
{
    if (keyCount >= 2 && keys[keyCount - 1].time != 0) {
        int32_t t = time % keys[keyCount - 1].time;
        for (int i = 0; i + 1 < keyCount; ++i) {
            const AnimKey& a = keys[i];
            const AnimKey& b = keys[i + 1];
            if (!(a.time <= t && t <= b.time))
                continue;
            if (a.time == b.time) {
                x = b.x;
                y = b.y;
                hidden = b.visible == 0;
            } else {
                // Progress through the segment in 12-bit fixed point.
                int64_t f = (int64_t(t) - a.time) * 4096 / (int64_t(b.time) - a.time);
                x = int16_t((int64_t(a.x) * 4096 + (int64_t(b.x) - a.x) * f) >> 12);
                y = int16_t((int64_t(a.y) * 4096 + (int64_t(b.y) - a.y) * f) >> 12);
                hidden = a.visible == 0;
            }
            break;
        }
    }
    return UIWnd::update(dt);
}
