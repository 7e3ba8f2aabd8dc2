#pragma once
// Static texts word-wrapped to their width, one-line edit fields with a
// blinking text cursor, and windows moving along looped key frames.
#include <cstdint>
#include "ui/button.h"

enum : int { TEXT_LINE_MAX = 255, ANIM_MAX_KEYS = 32 };

// The caption drawn in lines broken at spaces: a word that overflows the
// width stays on its line; a line holds at most 255 characters.
class UITextStatic : public UIWndSprite {
public:
    // Sprite, the caption in lines (the first centred on y), children.
    int draw() override;
};

// Breaks text into lines for width xs with font; calls back each line in
// order with its characters (zero-terminated, at most 255). Returns the count.
int textWrap(CGraphFont* font, const wchar16* text, int xs,
             void (*emit)(void* user, const wchar16* line, int index), void* user);

// A one-line text field; its text is the caption, at most maxLen - 1 characters.
class UIEditIE : public UIWndButtonIE {
public:
    // Backspace, Delete, Home, End, Left, Right.
    int keyDown(int key, uint32_t param) override;
    // Enter reports the field through its command.
    int keyUp(int key, uint32_t param) override;
    // Inserts a printable character that fits the length and the width.
    int onChar(int code, uint32_t param) override;
    // Kind 0 sets the text cursor colour.
    int setColor(int kind, int value, uint32_t colour) override;
    // Picture, caption, then the cursor blinking every 512 ms while active.
    int draw() override;
    // Moves the text cursor (rounded, not above 1024).
    void setValue(float v) override;

    int16_t cursorPos = 0;
    int16_t maxLen = 1024;
    uint32_t cursorColour = 0xFFFFFFFF;

private:
    int textLength() const;
    void clampCursor();
};

struct AnimKey {
    int16_t x, y;
    int32_t time;     // milliseconds from the start of the loop
    uint8_t visible;  // 0: hidden from this key frame to the next
};

// A window following key frames read from the script its key animkey names.
class UIAnimWnd : public UIWndSprite {
public:
    // Common keys, then key frames "0" ... "31" up to the first later time of 0.
    int load(const char* file, const char* section) override;
    // Places the window on its path for the current time, then the UIWnd update.
    int update(int dt) override;

    int32_t keyCount = 0;
    AnimKey keys[ANIM_MAX_KEYS] = {};
};
