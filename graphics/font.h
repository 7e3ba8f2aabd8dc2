#pragma once
// Bitmap fonts: a sprite image of glyph rows plus a metrics file beside it
// (extension "fh"), width measurement and aligned, scaled text drawing.
#include <cstdint>
#include "foundation/ini.h"
#include "graphics/sprite.h"

// A font: area[2] is the space advance, area[3] the line height, period the
// number of glyph rows (one per control state).
class CGraphFont : public CSpriteExt {
public:
    CGraphFont();
    // The sprite load, then the metrics file.
    bool load() override;
    bool isFont() const override { return true; }

    int16_t glyphPos[256][2];    // x, y of the glyph in the first row
    uint8_t glyphInfo[256][2];   // width; packed offset (bits 0-3) and extra advance (4-7)

    int glyphOffset(int code) const;
    int glyphExtra(int code) const;
};

// -> the font registered as path, created and loaded when new; null for "".
CGraphFont* fontGet(const char* path);
// The font behind a reference; null when it holds no font.
CGraphFont* fontOf(const SpriteRef& ref);
// -> font reference from the section's keys name and mtrl ("ADD": 'a').
SpriteRef fontLoadRef(const char* file, const char* section);
// Line height; 0 for a null font.
int fontLineHeight(CGraphFont* font);
// Advance sum of at most maxChars characters (-1: all); 0 for a null font.
int fontTextWidth(CGraphFont* font, const char* text, int maxChars = -1);
int fontTextWidthW(CGraphFont* font, const wchar16* text, int maxChars = -1);
// hAlign: 0 centred on x, > 0 right-aligned to x, < 0 left from x.
// vAlign: 0 centred on y, > 0 bottom at y, < 0 top at y.
// state: 0 disabled, 1 normal, 2 active, 3 pressed (one pixel lower).
void fontDrawText(uint32_t mode, CGraphFont* font, int x, int y, float scaleX, float scaleY,
                  const char* text, uint32_t colour, int state, int hAlign, int vAlign);
// A 16-bit text unscaled and untinted.
void fontDrawTextW(CGraphFont* font, int x, int y, const wchar16* text, int state, int hAlign,
                   int vAlign);
// The general entry: empty text draws nothing and returns 0; without a font
// the built-in bitmap font draws it; else fontDrawText in ADD or TINT mode.
// Returns the text width in pixels.
int drawText(int x, int y, const char* text, const SpriteRef& fontRef, uint32_t colour = 0xFFFFFFFF,
             float scaleX = 1.0f, float scaleY = 1.0f, int state = 1, int hAlign = -1, int vAlign = -1);
