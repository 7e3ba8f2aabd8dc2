// The built-in 5 x 7 bitmap font: texts whose script names no usable font
// are drawn with it through the device, in the text's colour. Lowercase
// letters use the capitals; codes outside 32..126 draw nothing.
#include <cstring>
#include <vector>

#include "graphics/font.h"
#include "graphics/sprite_local.h"

namespace {

const char* const kBuiltinName = "*builtin font*";
// Each glyph is 5 by 7 pixels in a 6 by 8 box, which leaves an empty column and row between
// neighbours. The table covers codes 32 to 95, 64 glyphs.
constexpr int kCell = 6, kRows = 7, kLine = 8, kFirst = 32, kLast = 95;

// Glyphs 32 ('space') to 95 ('_'), seven rows of five pixels each.
const char* const kGlyphs[kLast - kFirst + 1] = {
    "...................................",  // space
    "..#....#....#....#....#.........#..",  // !
    ".#.#..#.#..........................",  // "
    ".#.#..#.#.#####.#.#.#####.#.#..#.#.",  // #
    "..#...#####.#...###...#.#####...#..",  // $
    "##...##..#...#...#...#...#..##...##",  // %
    ".##..#..#.#.#...#...#.#.##..#..##.#",  // &
    "..#....#...........................",  // '
    "...#...#...#....#....#.....#.....#.",  // (
    ".#.....#.....#....#....#...#...#...",  // )
    ".......#..#.#.#.###.#.#.#..#.......",  // *
    ".......#....#..#####..#....#.......",  // +
    ".....................##....#...#...",  // ,
    "...............#####...............",  // -
    "..........................##...##..",  // .
    ".........#...#...#...#...#.........",  // /
    ".###.#...##..###.#.###..##...#.###.",  // 0
    "..#...##....#....#....#....#...###.",  // 1
    ".###.#...#....#...#...#...#...#####",  // 2
    "#####...#...#.....#.....##...#.###.",  // 3
    "...#...##..#.#.#..#.#####...#....#.",  // 4
    "######....####.....#....##...#.###.",  // 5
    "..##..#...#....####.#...##...#.###.",  // 6
    "#####....#...#...#...#....#....#...",  // 7
    ".###.#...##...#.###.#...##...#.###.",  // 8
    ".###.#...##...#.####....#...#..##..",  // 9
    "......##...##........##...##.......",  // :
    "......##...##........##....#...#...",  // ;
    "...#...#...#...#.....#.....#.....#.",  // <
    "..........#####.....#####..........",  // =
    ".#.....#.....#.....#...#...#...#...",  // >
    ".###.#...#....#...#...#.........#..",  // ?
    ".###.#...#....#.##.##.#.##.#.#.###.",  // @
    ".###.#...##...#######...##...##...#",  // A
    "####.#...##...#####.#...##...#####.",  // B
    ".###.#...##....#....#....#...#.###.",  // C
    "###..#..#.#...##...##...##..#.###..",  // D
    "######....#....####.#....#....#####",  // E
    "######....#....####.#....#....#....",  // F
    ".###.#...##....#.####...##...#.####",  // G
    "#...##...##...#######...##...##...#",  // H
    ".###...#....#....#....#....#...###.",  // I
    "..###...#....#....#....#.#..#..##..",  // J
    "#...##..#.#.#..##...#.#..#..#.#...#",  // K
    "#....#....#....#....#....#....#####",  // L
    "#...###.###.#.##.#.##...##...##...#",  // M
    "#...##...###..##.#.##..###...##...#",  // N
    ".###.#...##...##...##...##...#.###.",  // O
    "####.#...##...#####.#....#....#....",  // P
    ".###.#...##...##...##.#.##..#..##.#",  // Q
    "####.#...##...#####.#.#..#..#.#...#",  // R
    ".#####....#.....###.....#....#####.",  // S
    "#####..#....#....#....#....#....#..",  // T
    "#...##...##...##...##...##...#.###.",  // U
    "#...##...##...##...##...#.#.#...#..",  // V
    "#...##...##...##.#.##.#.##.#.#.#.#.",  // W
    "#...##...#.#.#...#...#.#.#...##...#",  // X
    "#...##...#.#.#...#....#....#....#..",  // Y
    "#####....#...#...#...#...#....#####",  // Z
    ".###..#....#....#....#....#....###.",  // [
    ".....#.....#.....#.....#.....#.....",  // backslash
    ".###....#....#....#....#....#..###.",  // ]
    "..#...#.#.#...#....................",  // ^
    "..............................#####",  // _
};

// Pixel (x, y) of a glyph.
bool glyphPixel(int index, int x, int y)
{
    // Rows are stored one after another, so pixel (2, 1) is character 7 of the string. The caller
    // must keep index, x and y in range.
    return kGlyphs[index][y * 5 + x] == '#';
}

// The glyph index that draws a code (capitals for lowercase), -1 for none.
int glyphFor(int code)
{
    // 'a' is 97 and becomes 65, which is glyph 33. This has to happen before the range test, since
    // lowercase codes lie above kLast.
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    // These five codes also lie above kLast and borrow the shape of a similar character inside the
    // table.
    if (code == '{') code = '(';
    if (code == '}') code = ')';
    if (code == '|') code = '!';
    if (code == '`') code = '\'';
    if (code == '~') code = '-';
    return code >= kFirst && code <= kLast ? code - kFirst : -1;
}

// A 32-bit top-down TGA in memory: white pixels, alpha from the glyph bits.
std::vector<uint8_t> buildImage(int* outW)
{
    // All glyphs stand side by side in one strip of 64 * 6 = 384 by 8 pixels. With the 18 header
    // bytes and 4 bytes per pixel the buffer has 12306 bytes.
    const int glyphs = kLast - kFirst + 1;
    const int w = glyphs * kCell, h = kLine;
    std::vector<uint8_t> tga(18 + size_t(w) * h * 4, 0);
    // Type 2 is uncompressed true colour.
    tga[2] = 2;
    // Sizes are stored low byte first: 384 is written as 0x80, 0x01.
    tga[12] = uint8_t(w), tga[13] = uint8_t(w >> 8);
    tga[14] = uint8_t(h), tga[15] = uint8_t(h >> 8);
    tga[16] = 32;
    // Eight alpha bits, plus the flag that puts the first row at the top. Without that flag the
    // rows would be read from the bottom up and the glyphs would stand on their heads.
    tga[17] = 0x28;
    for (int i = 0; i < glyphs; ++i)
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < 5; ++x) {
                // Rows span the whole strip, so y is multiplied by w and not by the glyph width.
                // Glyph 1 at pixel (2, 0) starts at byte 18 + 8 * 4 = 50.
                uint8_t* p = &tga[18 + (size_t(y) * w + size_t(i) * kCell + x) * 4];
                const bool on = glyphPixel(i, x, y);
                p[0] = p[1] = p[2] = 0xFF;
                // The shape lies in the alpha alone. The spare column and row are not written and
                // stay at 0, fully transparent.
                p[3] = on ? 0xFF : 0;
            }
    *outW = w;
    return tga;
}

// A font whose image and metrics are made in memory, so loading it needs no script or image file.
class CBuiltinFont : public CGraphFont {
public:
    bool load() override
    {
        releaseTiles();
        int w = 0;
        std::vector<uint8_t> bytes = buildImage(&w);
        uint8_t* data = new uint8_t[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
        cTGAImage image;
        image.loadMemory(data, int32_t(bytes.size()));
        sprUpload(this, &image, &image);
        area[0] = area[1] = 0;
        area[2] = 3;      // space advance
        area[3] = kLine;  // line height
        period = 1;
        // Both tables are cleared first, because the loop skips codes without a glyph and their
        // entries must read as zero.
        std::memset(glyphPos, 0, sizeof glyphPos);
        std::memset(glyphInfo, 0, sizeof glyphInfo);
        // Starts after the space, which keeps an empty entry and gets its width from area[2].
        for (int code = 33; code < 256; ++code) {
            const int g = glyphFor(code);
            if (g < 0)
                continue;
            // Only x is set, as the strip has a single row and y stays 0. 'A' is glyph 33 and
            // starts at pixel 198.
            glyphPos[code][0] = int16_t(g * kCell);
            glyphInfo[code][0] = 5;
            glyphInfo[code][1] = uint8_t(1 << 5);  // extra advance +1
        }
        // Success is judged by the sprite having a width, not by the glyph tables.
        return width != 0;
    }
};

}  // namespace

// Creates the font on the first call and registers it under its fixed name; later calls find that
// entry and return the same object. Callers share it.
CGraphFont* fontBuiltin()
{
    auto& table = sprTable();
    // The cast relies on this name being used for nothing but a CGraphFont.
    if (CSpriteExt* s = table.findByName(kBuiltinName))
        return static_cast<CGraphFont*>(s);
    CBuiltinFont* font = new CBuiltinFont();
    // The name is the key for the lookup above, so without it each call would build another font.
    strCopyN(font->regName, kBuiltinName, SPR_NAME_LEN);
    table.add(font);
    font->load();
    return font;
}
