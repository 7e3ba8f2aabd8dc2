// Bitmap fonts: the metrics file, width measurement, the glyph row of a
// control state, and aligned, scaled text drawing through the sprite calls.
#include "graphics/font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "graphics/gr.h"
#include "graphics/sprite_local.h"

namespace {

// The numbers of a metrics file: skip to a digit or '-', read as atoi does,
// then skip the digits, '.' and '-' that follow.
std::vector<int> parseNumbers(const uint8_t* data, int32_t size)
{
    std::vector<int> out;
    int32_t i = 0;
    while (i < size) {
        while (i < size && !(data[i] >= '0' && data[i] <= '9') && data[i] != '-')
            ++i;
        if (i >= size)
            break;
        // atoi: an optional sign, then digits; overflow saturates here.
        int32_t j = i;
        // The value is read with j while i stays on its first character, so that the skip at the
        // end of the loop starts over the whole token. "12.5" thus gives the single number 12,
        // "5-3" gives 5, and a lone '-' gives 0.
        bool negative = false;
        if (data[j] == '-') {
            negative = true;
            ++j;
        }
        long long value = 0;
        while (j < size && data[j] >= '0' && data[j] <= '9') {
            // Past this bound further digits are consumed but not added, so value cannot overflow
            // a long long, and it is already large enough for the clamps below to decide the
            // result.
            if (value < 100000000000LL)
                value = value * 10 + (data[j] - '0');
            ++j;
        }
        if (negative)
            value = -value;
        if (value > 2147483647LL) value = 2147483647LL;
        if (value < -2147483647LL - 1) value = -2147483647LL - 1;
        out.push_back(int(value));
        // i stands on a digit or '-' here, so this loop moves at least one character and the outer
        // loop is sure to end.
        while (i < size && ((data[i] >= '0' && data[i] <= '9') || data[i] == '.' || data[i] == '-'))
            ++i;
    }
    return out;
}

// Sign in bit 0, magnitude (three low bits) in bits 1-3.
uint8_t packSigned(int v)
{
    const int sign = v < 0 ? 1 : 0;
    // The negation is done unsigned because -v would overflow for the smallest int. Only -7 to 7
    // survive the packing: -3 becomes 1 | (3 << 1) = 7, while 9 loses its high bit and is stored
    // as 1.
    const int mag = int((v < 0 ? 0u - unsigned(v) : unsigned(v)) & 7u);
    return uint8_t(sign | (mag << 1));
}

int unpackSigned(uint8_t nibble)
{
    // Reverses packSigned: 7 has magnitude 3 and the sign bit set, so it gives -3.
    const int mag = (nibble >> 1) & 7;
    return (nibble & 1) ? -mag : mag;
}

// The metrics path: the image path with its extension replaced by "fh".
void metricsPath(const char* image, char* out, int outSize)
{
    strCopyN(out, image, outSize);
    char* slash = std::strrchr(out, '/');
    // A dot counts only behind the last slash, so a dot in a folder name is left alone: "a.b/big"
    // becomes "a.b/big.fh". In "fonts/big.tga" the text is cut just after the dot and "fh" follows
    // it.
    char* dot = std::strrchr(out, '.');
    if (dot && (!slash || dot > slash))
        dot[1] = 0;
    else
        std::strncat(out, ".", size_t(outSize) - std::strlen(out) - 1);
    std::strncat(out, "fh", size_t(outSize) - std::strlen(out) - 1);
}

// The glyph row of a control state in a font of `rows` rows.
int glyphRow(int rows, int state)
{
    if (state < 0)
        state = 0;
    if (rows <= 1)
        return 0;
    // With two rows the disabled and normal states share the first, and active and pressed share
    // the second.
    if (rows == 2)
        return state >= 2 ? 1 : 0;
    // With three rows only disabled and normal share one; active takes the second row and pressed
    // the third.
    if (rows == 3)
        return state <= 1 ? 0 : (state == 2 ? 1 : 2);
    // From four rows on the state is the row itself, and a state beyond the image falls back to
    // the last row.
    return state < rows ? state : rows - 1;
}

// The top of a text line: a pressed control's text one pixel lower, then
// centred on y, bottom at y or top at y.
int textTop(int y, int lineHeight, int state, int vAlign)
{
    if (state == 3)
        y += 1;
    if (vAlign == 0)
        return y - lineHeight / 2;
    return vAlign > 0 ? y - lineHeight : y;
}

template <typename Ch>
int textWidth(CGraphFont* font, const Ch* text, int maxChars)
{
    if (!font || !text)
        return 0;
    int w = 0;
    // A negative maxChars measures up to the terminator; 0 measures nothing.
    for (int i = 0; text[i] && (maxChars < 0 || i < maxChars); ++i) {
        const unsigned code = unsigned(text[i]) & 0xFFFF;
        // Control codes such as tab and line break advance like a space, and codes above 255 add
        // nothing. The drawing functions advance by the same rules, which aligned text relies on.
        if (code < 33)
            w += font->area[2];
        else if (code < 256)
            w += font->glyphOffset(int(code)) + font->glyphInfo[code][0] + font->glyphExtra(int(code));
    }
    return w;
}

}  // namespace

CGraphFont::CGraphFont()
{
    // An entry of zeros has no width, offset or extra advance, so a code the metrics file does not
    // define draws nothing and does not move the pen.
    std::memset(glyphPos, 0, sizeof glyphPos);
    std::memset(glyphInfo, 0, sizeof glyphInfo);
}

int CGraphFont::glyphOffset(int code) const
{
    // The mask on code keeps the index inside the 256 entries whatever the caller passes.
    return unpackSigned(glyphInfo[code & 255][1] & 0x0F);
}

int CGraphFont::glyphExtra(int code) const
{
    return unpackSigned(uint8_t(glyphInfo[code & 255][1] >> 4));
}

bool CGraphFont::load()
{
    // The sprite load comes before the metrics because the row count and the glyph check below
    // read height and width.
    CSpriteExt::load();
    // Cleared on every load, so a reload cannot keep glyphs that the metrics file no longer lists.
    std::memset(glyphPos, 0, sizeof glyphPos);
    std::memset(glyphInfo, 0, sizeof glyphInfo);
    char path[SPR_NAME_LEN + 8];
    metricsPath(imagePath, path, sizeof path);
    uint8_t* data = nullptr;
    const int32_t size = fileReadAll(path, &data);
    std::vector<int> n = parseNumbers(data, size);
    delete[] data;
    if (size == 0)
        logContentFault(path, (std::string("font metrics ") + (fileFault(path) ? fileFault(path) : "unreadable")).c_str());
    else if (n.size() < 2)
        logContentFault(path, "font metrics without a line height");
    // A missing or too short file leaves the font without metrics, with one row and no advance for
    // spaces, yet the load still succeeds if the image has a width.
    if (n.size() < 2) {
        area[2] = 0;
        area[3] = 0;
        period = 1;
        return width != 0;
    }
    // Layout of the numbers: n[1] is the line height, n[2] the glyph count, and from n[3] on each
    // glyph takes six. n[0] is not used.
    const int lineHeight = n[1];
    area[3] = int16_t(lineHeight);
    // One row of glyphs per line height: an image 64 high with lines of 16 has 4 rows. The floor
    // of 1 keeps the first row usable when the image is lower than a line.
    period = lineHeight > 0 ? height / lineHeight : 1;
    if (period < 1)
        period = 1;
    const int count = n.size() > 2 ? n[2] : 0;
    // Whole groups only: 20 numbers after the first three hold 3 glyphs, and the last 2 numbers
    // are left over.
    const size_t held = n.size() > 3 ? (n.size() - 3) / 6 : 0;
    if (count > 0 && held < size_t(count)) {
        // A file cut short: the glyphs it still holds are used.
        char why[96];
        std::snprintf(why, sizeof why, "font metrics cut short: %zu of the %d glyphs they announce", held, count);
        logContentFault(path, why);
    }
    // Groups that the file does not complete are ignored.
    for (int g = 0; g < count && 3 + 6 * size_t(g) + 5 < n.size(); ++g) {
        const int* q = &n[3 + 6 * size_t(g)];
        const int code = q[0], x = q[1], y = q[2], offset = q[3], w = q[4], extra = q[5];
        if (code < 0 || code > 255)
            continue;
        // A glyph that begins outside the image, passes its right edge or is too wide for the byte
        // is emptied, which also removes an earlier entry of the same code. The sum is 64-bit
        // because x comes straight from the file and could overflow an int.
        if (x < 0 || y < 0 || w < 0 || w > 255 || int64_t(x) + w > width) {
            glyphPos[code][0] = glyphPos[code][1] = 0;
            glyphInfo[code][0] = glyphInfo[code][1] = 0;
            continue;
        }
        glyphPos[code][0] = int16_t(x);
        glyphPos[code][1] = int16_t(y);
        glyphInfo[code][0] = uint8_t(w);
        // For example, offset -3 packs to 7 and extra 2 to 4, which gives the byte 0x47.
        glyphInfo[code][1] = uint8_t(packSigned(offset) | (packSigned(extra) << 4));
    }
    // The metrics have no width for a space, so it is half the line height: 7 for a line of 15.
    area[2] = int16_t(lineHeight / 2);
    return width != 0;
}

CGraphFont* fontGet(const char* path)
{
    if (!path || !path[0])
        return nullptr;
    // The name buffers hold SPR_NAME_LEN characters with the terminator, so a longer path is
    // refused here rather than cut by the copies below.
    if (std::strlen(path) >= SPR_NAME_LEN) {
        logPrint("font path too long (at most %d characters): %s\n", SPR_NAME_LEN - 1, path);
        return nullptr;
    }
    // Only a font entry of that name serves; a plain sprite of the same
    // image is a different entry.
    auto& table = sprTable();
    for (int32_t i = 0; i < table.count(); ++i) {
        CSpriteExt* s = table.at(i);
        if (s && s->isFont() && strCmpNoCase(s->name(), path) == 0) {
            // A font already in the table is shared, and each further request for it adds one
            // reference.
            ++s->refCount;
            return static_cast<CGraphFont*>(s);
        }
    }
    CGraphFont* font = new CGraphFont();
    table.add(font);
    // The paths must be set before load, which derives the metrics path from imagePath. The result
    // of load is not checked: the entry is returned even when its image gave no width.
    strCopyN(font->regName, path, SPR_NAME_LEN);
    strCopyN(font->imagePath, path, SPR_NAME_LEN);
    sprDefaultAlphaPath(path, font->alphaPath, SPR_NAME_LEN);
    font->load();
    return font;
}

CGraphFont* fontOf(const SpriteRef& ref)
{
    CSpriteExt* s = sprExt(ref.sprite);
    // The isFont test is what makes the downcast valid, since plain sprites go through the same
    // kind of reference.
    return s && s->isFont() ? static_cast<CGraphFont*>(s) : nullptr;
}

SpriteRef fontLoadRef(const char* file, const char* section)
{
    char name[SPR_NAME_LEN * 4];
    strCopyN(name, iniGetString(file, section, "name"), sizeof name);
    SpriteRef ref;
    ref.sprite = fontGet(name);
    CStr mtrl(iniGetString(file, section, "mtrl"));
    // Only a value of exactly three characters that matches "ADD" gives 'a', which drawText turns
    // into the additive mode; anything else is 't'.
    ref.material = mtrl.length() == 3 && mtrl.compare("ADD", 3, false) ? 'a' : 't';
    return ref;
}

int fontLineHeight(CGraphFont* font)
{
    return font ? font->area[3] : 0;
}

int fontTextWidth(CGraphFont* font, const char* text, int maxChars)
{
    // The bytes are read as unsigned so that characters from 128 up reach their glyphs. As
    // negative chars they would be masked to values above 255 and count for nothing.
    return textWidth(font, reinterpret_cast<const unsigned char*>(text), maxChars);
}

int fontTextWidthW(CGraphFont* font, const wchar16* text, int maxChars)
{
    return textWidth(font, text, maxChars);
}

void fontDrawText(uint32_t mode, CGraphFont* font, int x, int y, float scaleX, float scaleY, const char* text,
                  uint32_t colour, int state, int hAlign, int vAlign)
{
    if (!font || !text || scaleX == 0.0f || scaleY == 0.0f)
        return;
    const int lineHeight = font->area[3];
    // The pen starts at the left edge that the alignment asks for. Text 100 wide at scale 1.5 and
    // x = 400 starts at 325 when centred and at 250 when right-aligned.
    float pen = float(x);
    if (hAlign == 0)
        pen = float(x) - scaleX * float(fontTextWidth(font, text)) * 0.5f;
    else if (hAlign > 0)
        pen = float(x) - scaleX * float(fontTextWidth(font, text));
    y = textTop(y, lineHeight, state, vAlign);
    const int row = glyphRow(font->period, state);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const int code = *p;
        if (code <= 32) {
            pen += scaleX * float(font->area[2]);
            continue;
        }
        const int gw = font->glyphInfo[code][0], off = font->glyphOffset(code), extra = font->glyphExtra(code);
        // A glyph without width is not blitted, but its offset and extra advance still move the
        // pen below, as they do in textWidth.
        if (gw > 0)
            grBlitScaled(mode, int(pen + scaleX * float(off)), y, int(scaleX * float(gw)),
                         int(scaleY * float(lineHeight)), font, font->glyphPos[code][0],
                         font->glyphPos[code][1] + row * lineHeight, gw, lineHeight, colour, 0);
        // The pen stays a float and only the blit coordinates are cut to integers, so rounding
        // does not add up along the line: two glyphs of 10 at scale 1.25 advance 25, not 24.
        pen += scaleX * float(gw) + scaleX * float(off) + scaleX * float(extra);
    }
}

void fontDrawTextW(CGraphFont* font, int x, int y, const wchar16* text, int state, int hAlign, int vAlign)
{
    if (!font || !text)
        return;
    const int lineHeight = font->area[3];
    if (hAlign == 0)
        x -= fontTextWidthW(font, text) / 2;
    else if (hAlign > 0)
        x -= fontTextWidthW(font, text);
    y = textTop(y, lineHeight, state, vAlign);
    const int row = glyphRow(font->period, state);
    for (; *text; ++text) {
        const unsigned code = *text;
        if (code < 33) {
            x += font->area[2];
            continue;
        }
        if (code > 255)
            continue;  // outside the glyph table: nothing drawn, no advance
        const int gw = font->glyphInfo[code][0], off = font->glyphOffset(int(code));
        if (gw > 0)
            grBlitOffset(x + off, y, gw, lineHeight, font, font->glyphPos[code][0],
                         font->glyphPos[code][1] + row * lineHeight, 0);
        // Same sum as in textWidth, so the text ends where the alignment above expected.
        x += off + gw + font->glyphExtra(int(code));
    }
}

int drawText(int x, int y, const char* text, const SpriteRef& fontRef, uint32_t colour, float scaleX, float scaleY,
             int state, int hAlign, int vAlign)
{
    if (!text || !text[0])
        return 0;
    CGraphFont* font = fontOf(fontRef);
    const uint32_t mode = fontRef.material == 'a' ? GR_MODE_ADD : GR_MODE_TINT;
    if (!font) {
        // No font: the built-in bitmap font in the text colour.
        font = fontBuiltin();
        // The caller's state and material do not apply to the built-in font: it is drawn as a
        // normal control, so pressed text is not lowered here.
        fontDrawText(GR_MODE_TINT, font, x, y, scaleX, scaleY, text, colour, 1, hAlign, vAlign);
        return int(scaleX * float(fontTextWidth(font, text)));
    }
    fontDrawText(mode, font, x, y, scaleX, scaleY, text, colour, state, hAlign, vAlign);
    return int(scaleX * float(fontTextWidth(font, text)));
}
