// Bitmap fonts: the metrics file, widths, glyph rows by control state,
// alignment and scaling, script references, the built-in fallback font,
// and damaged metrics files.
#include <random>

#include "gr_fixture.h"
#include "foundation/log.h"
#include "graphics/font.h"

namespace {

// A 256 x rows*20 white font picture whose row r is tinted by r, and its metrics.
void writeFont(const char* image, int rows, const std::string& metrics)
{
    std::vector<uint32_t> px(size_t(256) * rows * 20);
    for (int y = 0; y < rows * 20; ++y)
        for (int x = 0; x < 256; ++x)
            px[size_t(y) * 256 + x] = 0xFF000000 | (0x40u * uint32_t(y / 20 + 1)) << 8 | 0xFF;
    grWriteFile(image, makeTga(256, rows * 20, 24, px));
    std::string fh = image;
    fh.replace(fh.rfind('.') + 1, std::string::npos, "fh");
    grWriteText(fh, metrics);
}

// The example metrics: line height 20, one glyph 'A' (65) at (0, 0), offset
// -2, width 10, extra advance 1.
const char* kExample = "0 20 1\n65, 0, 0, -2, 10, 1\n";

}  // namespace

class FontTest : public GrTest {
protected:
    std::pair<int, int> span(int y)
    {
        int lo = -1, hi = -1;
        pixel(0, y);  // reads the back buffer once
        for (int x = 0; x < 800; ++x)
            if (back[size_t(y) * 800 + x] != 0xFF000000u) {
                if (lo < 0)
                    lo = x;
                hi = x;
            }
        return {lo, hi};
    }
};

TEST_F(FontTest, MetricsExampleAndWidths)
{
    writeFont("f.tga", 1, kExample);
    CGraphFont* f = fontGet("f.tga");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isFont());
    EXPECT_EQ(fontLineHeight(f), 20);
    EXPECT_EQ(f->area[2], 10);  // space advance: line height / 2
    EXPECT_EQ(f->glyphInfo[unsigned('A')][0], 10);
    EXPECT_EQ(f->glyphOffset('A'), -2);
    EXPECT_EQ(f->glyphExtra('A'), 1);
    EXPECT_EQ(f->glyphPos[unsigned('A')][0], 0);
    EXPECT_EQ(fontTextWidth(f, "A"), 9);
    EXPECT_EQ(fontTextWidth(f, "A A"), 28);
    EXPECT_EQ(fontTextWidth(f, "A A", 2), 19);
    EXPECT_EQ(fontTextWidth(f, "B"), 0);  // empty glyph
    const wchar16 w[] = {'A', ' ', 'A', 0x400, 0};
    EXPECT_EQ(fontTextWidthW(f, w), 28);
    EXPECT_EQ(fontTextWidth(nullptr, "A"), 0);
    EXPECT_EQ(fontLineHeight(nullptr), 0);
    // The same path is the same font.
    EXPECT_EQ(fontGet("F.TGA"), f);
    EXPECT_EQ(f->refCount, 2);
    EXPECT_EQ(fontGet(""), nullptr);
}

TEST_F(FontTest, GlyphDrawnLeftOfPenByItsOffset)
{
    writeFont("f.tga", 1, kExample);
    SpriteRef ref{fontGet("f.tga"), 't'};
    frame();
    EXPECT_EQ(drawText(100, 100, "A", ref, 0xFFFFFFFF, 1, 1, 1, -1, -1), 9);
    end();
    EXPECT_EQ(span(105), std::make_pair(98, 107));
}

TEST_F(FontTest, RowsByStateAndPressedShift)
{
    // 256 x 60 with line height 20: three rows.
    writeFont("f.tga", 3, kExample);
    CGraphFont* f = fontGet("f.tga");
    EXPECT_EQ(f->period, 3);
    struct Case {
        int state;
        uint32_t green;  // the row's tint
        int top;         // first lit row on screen
    } cases[] = {{0, 0x40, 100}, {1, 0x40, 100}, {2, 0x80, 100}, {3, 0xC0, 101}};
    for (const Case& c : cases) {
        frame();
        fontDrawText(GR_MODE_TINT, f, 100, 100, 1, 1, "A", 0xFFFFFFFF, c.state, -1, -1);
        end();
        EXPECT_EQ((pixel(100, 110) >> 8) & 0xFF, c.green) << "state " << c.state;
        EXPECT_EQ(pixel(100, c.top) != 0xFF000000u, true) << "state " << c.state;
        EXPECT_EQ(pixel(100, c.top - 1), 0xFF000000u) << "state " << c.state;
    }
}

TEST_F(FontTest, AlignmentAndScale)
{
    // Ten 'A' glyphs of width 10, no offset or extra: a 100-pixel text.
    writeFont("f.tga", 1, "0 20 1 65 0 0 0 10 0");
    SpriteRef ref{fontGet("f.tga"), 't'};
    struct Case {
        int h, v;
        int left, right, top;
    } cases[] = {
        {0, 0, 350, 449, 290}, {1, 1, 300, 399, 280}, {-1, -1, 400, 499, 300},
    };
    for (const Case& c : cases) {
        frame();
        drawText(400, 300, "AAAAAAAAAA", ref, 0xFFFFFFFF, 1, 1, 1, c.h, c.v);
        end();
        EXPECT_EQ(span(c.top + 5), std::make_pair(c.left, c.right)) << c.h << "," << c.v;
        EXPECT_EQ(pixel(c.left, c.top - 1), 0xFF000000u);
        EXPECT_NE(pixel(c.left, c.top), 0xFF000000u);
    }
    // scaleX 2 doubles widths: "AA" covers 40 pixels.
    frame();
    drawText(100, 100, "AA", ref, 0xFFFFFFFF, 2, 1, 1, -1, -1);
    end();
    EXPECT_EQ(span(105), std::make_pair(100, 139));
    // The 16-bit form, centred at 400: 350 .. 449.
    const wchar16 w[] = {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 0};
    frame();
    fontDrawTextW(fontOf(ref), 400, 300, w, 1, 0, 0);
    end();
    EXPECT_EQ(span(295), std::make_pair(350, 449));
    // Scale 0 draws nothing.
    frame();
    fontDrawText(GR_MODE_TINT, fontOf(ref), 400, 300, 0, 1, "A", 0xFFFFFFFF, 1, 0, 0);
    end();
    EXPECT_EQ(span(300), std::make_pair(-1, -1));
}

TEST_F(FontTest, TextColourTints)
{
    writeFont("f.tga", 1, "0 20 1 65 0 0 0 10 0");
    SpriteRef ref{fontGet("f.tga"), 't'};
    frame();
    drawText(0, 0, "A", ref, 0xFF00FF00, 1, 1, 1, -1, -1);
    end();
    // The glyph (0x0040FF) times green text: only its green stays.
    EXPECT_EQ(pixel(2, 2), 0xFF004000u);
}

TEST_F(FontTest, ScriptReferences)
{
    writeFont("f.tga", 1, kExample);
    grWriteText("fonts.ini", "[a]\nname=f.tga\nmtrl=add\n[b]\nname=f.tga\nmtrl=Add\n[c]\nname=f.tga\nmtrl=ADDED\n[d]\n");
    EXPECT_EQ(fontLoadRef("fonts.ini", "a").material, 'a');
    EXPECT_EQ(fontLoadRef("fonts.ini", "b").material, 'a');
    SpriteRef c = fontLoadRef("fonts.ini", "c");
    EXPECT_EQ(c.material, 't');
    EXPECT_NE(fontOf(c), nullptr);
    SpriteRef d = fontLoadRef("fonts.ini", "d");
    EXPECT_EQ(d.sprite, nullptr);
    EXPECT_EQ(fontOf(d), nullptr);
}

TEST_F(FontTest, PlainSpriteOfTheSameImageIsNotAFont)
{
    writeFont("f.tga", 1, kExample);
    CSprite* plain = sprGet("f.tga");
    EXPECT_EQ(fontOf(SpriteRef{plain, 't'}), nullptr);
    CGraphFont* font = fontGet("f.tga");
    EXPECT_NE(static_cast<CSprite*>(font), plain);
    EXPECT_EQ(fontTextWidth(font, "A"), 9);
}

TEST_F(FontTest, EmptyTextAndFallbackFont)
{
    frame();
    EXPECT_EQ(drawText(10, 10, "", SpriteRef{}), 0);
    EXPECT_EQ(drawText(10, 10, nullptr, SpriteRef{}), 0);
    end();
    EXPECT_EQ(span(12), std::make_pair(-1, -1));
    // Without a font the built-in one draws in the text colour.
    frame();
    const int w = drawText(10, 10, "HI", SpriteRef{}, 0xFFFF0000, 1, 1, 1, -1, -1);
    end();
    EXPECT_EQ(w, 12);
    bool red = false, other = false;
    for (int y = 10; y < 18; ++y)
        for (int x = 10; x < 22; ++x) {
            const uint32_t p = pixel(x, y);
            red |= p == 0xFFFF0000u;
            other |= p != 0xFFFF0000u && p != 0xFF000000u;
        }
    EXPECT_TRUE(red);
    EXPECT_FALSE(other);
    EXPECT_EQ(pixel(10, 10), 0xFFFF0000u);  // the H's top-left
    EXPECT_EQ(pixel(11, 10), 0xFF000000u);
}

TEST_F(FontTest, MissingMetricsLeavesOnlySpaces)
{
    std::vector<uint32_t> px(256 * 20, 0xFFFFFFFF);
    grWriteFile("nom.tga", makeTga(256, 20, 24, px));
    CGraphFont* f = fontGet("nom.tga");
    EXPECT_EQ(f->width, 256);
    EXPECT_EQ(fontTextWidth(f, "AB"), 0);
    frame();
    drawText(0, 0, "AB", SpriteRef{f, 't'});
    end();
    EXPECT_EQ(span(5), std::make_pair(-1, -1));
}

TEST_F(FontTest, GlyphOutsideImageIsCleared)
{
    writeFont("f.tga", 1, "0 20 3 65 250 0 0 10 0 66 0 0 9 4 -9 300 0 0 0 5 0");
    CGraphFont* f = fontGet("f.tga");
    EXPECT_EQ(f->glyphInfo[unsigned('A')][0], 0);
    EXPECT_EQ(f->glyphInfo[unsigned('B')][0], 4);
    EXPECT_EQ(f->glyphOffset('B'), 1);   // 9 keeps its low three bits
    EXPECT_EQ(f->glyphExtra('B'), -1);
}

TEST_F(FontTest, NumberRuleOfMetricsFiles)
{
    // Separators of any kind, '.' after digits skipped, a number cut by the end.
    writeFont("f.tga", 1, "v1.5;h=20 n:1 {65|0|0|-1|7|2}");
    CGraphFont* f = fontGet("f.tga");
    EXPECT_EQ(fontLineHeight(f), 20);
    EXPECT_EQ(f->glyphInfo[unsigned('A')][0], 7);
    EXPECT_EQ(fontTextWidth(f, "A"), 8);
}

// A metrics file cut short keeps the glyphs it still holds whole and leaves
// one line saying how many of the announced ones are there.
TEST_F(FontTest, MetricsCutShortIsALine)
{
    const std::string whole = "0 20 3\n65 0 0 -2 10 1\n66 10 0 0 12 0\n32 0 0 0 0 0\n";
    const struct {
        size_t length;
        int held;     // whole glyph groups left
        int widthA;   // of 'A' then
    } cases[] = {
        {whole.size(), 3, 10}, {whole.size() - 1, 3, 10}, {whole.size() - 3, 2, 10}, {whole.find("32"), 2, 10},
        {whole.find("66") + 5, 1, 10}, {whole.find("65") + 14, 1, 10}, {whole.find("65") + 12, 0, 0},
        {7, 0, 0},
    };
    for (const auto& c : cases) {
        logClose();
        writeFont("cut.tga", 1, whole.substr(0, c.length));
        CGraphFont* f = fontGet("cut.tga");
        EXPECT_EQ(fontLineHeight(f), 20);
        EXPECT_EQ(f->glyphInfo[unsigned('A')][0], c.widthA) << c.length;
        sprRelease(f);
        logClose();
        const std::string log = readFile("gerr.log");
        const std::string line = "content: cut.fh: font metrics cut short: " + std::to_string(c.held) +
                                 " of the 3 glyphs they announce\n";
        // Only the line break cut off: the numbers are all there.
        if (c.held == 3)
            EXPECT_EQ(log.find("content: "), std::string::npos) << c.length << "\n" << log;
        else
            EXPECT_EQ(log.substr(log.find("content: ")), line) << c.length;
    }
}

// Damaged metrics files never crash and never give glyphs outside the image.
TEST_F(FontTest, MetricsMutation)
{
    const std::string seed = "0 20 3\n65 0 0 -2 10 1\n66 10 0 0 12 0\n32 0 0 0 0 0\n";
    std::mt19937 rng(99);
    const char alphabet[] = "0123456789-. ,x\n";
    for (int round = 0; round < 1500; ++round) {
        std::string m = seed;
        const int kind = round % 3;
        if (kind == 0)
            for (int k = 0; k < 3; ++k)
                m[rng() % m.size()] = alphabet[rng() % (sizeof alphabet - 1)];
        else if (kind == 1)
            m.resize(rng() % m.size());
        else
            m.insert(rng() % m.size(), std::to_string(int(rng())));
        writeFont("m.tga", 1, m);
        CGraphFont* f = fontGet("m.tga");
        for (int c = 0; c < 256; ++c)
            ASSERT_LE(f->glyphPos[c][0] + f->glyphInfo[c][0], 256) << m;
        frame();
        drawText(0, 0, "AB A", SpriteRef{f, 't'});
        end();
        sprRelease(f);
    }
}
