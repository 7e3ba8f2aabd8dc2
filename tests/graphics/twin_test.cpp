// Pictures at twice the size: a sprite or font loaded from its 2x twin keeps
// the logical size, tiles, frames and metrics of the 1x files; each file
// falls back to 1x when its twin is missing or does not match.
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "gr_fixture.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "graphics/font.h"

namespace {

// The picture twice the size, each pixel a 2 x 2 block.
std::vector<uint32_t> doubled(int w, int h, const std::vector<uint32_t>& px)
{
    std::vector<uint32_t> out(size_t(4) * w * h);
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x)
            out[size_t(y) * 2 * w + x] = px[size_t(y / 2) * w + x / 2];
    return out;
}

// Bytes of a packed file.
std::vector<uint8_t> packed(const std::vector<uint8_t>& plain)
{
    uint8_t* out = nullptr;
    const int32_t n = filePack(plain.data(), int32_t(plain.size()), &out);
    std::vector<uint8_t> bytes(out, out + n);
    delete[] out;
    return bytes;
}

std::string twinOf(const std::string& path)
{
    char twin[128];
    sprTwinPath(path.c_str(), twin, sizeof twin);
    return twin;
}

// A copy of a picture under another name, its twin too.
void copyWithTwin(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to);
    std::filesystem::create_directories(std::filesystem::path(twinOf(to)).parent_path());
    std::filesystem::copy_file(twinOf(from), twinOf(to));
}

// A 1x picture and its packed 2x twin (pixels doubled).
void writePair(const std::string& path, int w, int h, int bpp, const std::vector<uint32_t>& px)
{
    grWriteFile(path, makeTga(w, h, bpp, px));
    grWriteFile(twinOf(path), packed(makeTga(2 * w, 2 * h, bpp, doubled(w, h, px))));
}

// Four frames of 64 x 64 in four colours, one below the other.
std::vector<uint32_t> fourFrames()
{
    static const uint32_t colours[4] = {0xFFC02020, 0xFF20C020, 0xFF2020C0, 0xFFC0C020};
    std::vector<uint32_t> px(size_t(64) * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 64; ++x)
            px[size_t(y) * 64 + x] = colours[y / 64];
    return px;
}

void expectSameLayout(const CSpriteExt* one, const CSpriteExt* two)
{
    EXPECT_EQ(one->width, two->width);
    EXPECT_EQ(one->height, two->height);
    EXPECT_EQ(one->frames, two->frames);
    EXPECT_EQ(one->period, two->period);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(one->area[k], two->area[k]) << k;
    ASSERT_EQ(one->tileCount(), two->tileCount());
    for (int i = 0; i < SPR_MAX_TILES; ++i) {
        const SpriteTile &a = one->tiles[i], &b = two->tiles[i];
        EXPECT_EQ(a.page != nullptr, b.page != nullptr) << i;
        EXPECT_EQ(a.x, b.x) << i;
        EXPECT_EQ(a.y, b.y) << i;
        EXPECT_EQ(a.width, b.width) << i;
        EXPECT_EQ(a.height, b.height) << i;
        EXPECT_EQ(a.pageX, b.pageX) << i;
        EXPECT_EQ(a.pageY, b.pageY) << i;
    }
}

}  // namespace

TEST(SpriteTwinPath, SecondFolderAndPackedTga)
{
    const struct {
        const char* path;
        const char* twin;
    } cases[] = {
        {"data/gfx/board/cell.tga", "data/2x/gfx/board/cell.tgaz"},
        {"data/gfx/menu/sky.jpg", "data/2x/gfx/menu/sky.jpg"},
        {"data/fonts/BUTTON.TGA", "data/2x/fonts/BUTTON.TGAz"},
        {"bare.tga", "2x/bare.tgaz"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[SPR_NAME_LEN + 8];
        sprTwinPath(c.path, out, sizeof out);
        EXPECT_STREQ(out, c.twin) << c.path;
    }
    char small[8];
    sprTwinPath("data/gfx/a.tga", small, sizeof small);
    EXPECT_STREQ(small, "");
}

class TwinTest : public GrTest {
protected:
    // Sprites of both scales side by side: the device keeps what was loaded
    // as long as the forced choice matches the last scale set.
    void SetUp() override
    {
        GrTest::SetUp();
        grSetScaleChoice(GrScaleChoice::two);
    }
    void TearDown() override
    {
        grSetScaleChoice(GrScaleChoice::automatic);
        sprSetContentScale(1);
        GrTest::TearDown();
    }
    // The same picture loaded at 1x and from its twin, as two sprites.
    void loadBoth(const char* one, const char* copy, CSpriteExt** a, CSpriteExt** b)
    {
        copyWithTwin(one, copy);
        sprSetContentScale(1);
        *a = sprExt(sprGet(one));
        sprSetContentScale(2);
        *b = sprExt(sprGet(copy));
    }
};

TEST_F(TwinTest, SpriteKeepsItsLogicalSizeTilesAndFrames)
{
    writePair("gfx/strip.tga", 64, 256, 32, fourFrames());
    writePair("gfx/wide.tga", 300, 100, 24, solid(300, 100, 0xFF336699));
    const char* names[][2] = {{"gfx/strip.tga", "gfx/strip_b.tga"}, {"gfx/wide.tga", "gfx/wide_b.tga"}};
    for (const auto& n : names) {
        CSpriteExt *one, *two;
        loadBoth(n[0], n[1], &one, &two);
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(one->pixelScale, 1);
        EXPECT_EQ(two->pixelScale, 2);
        sprSetAnimation(one, 400, one->width == 64 ? 4 : 1);
        sprSetAnimation(two, 400, two->width == 64 ? 4 : 1);
        expectSameLayout(one, two);
        EXPECT_EQ(sprFrame(one, 250), sprFrame(two, 250));
        // The twin's pages hold twice the texels of a 1x page.
        for (const SpriteTile& t : two->tiles)
            if (t.page) {
                EXPECT_EQ(t.page->scale, 2);
                // In an atlas of pages of 512 texels and their border.
                EXPECT_EQ(t.page->texture->width() % (512 + 2 * SPR_PAGE_BORDER), 0);
                EXPECT_EQ(t.page->texture->height() % (512 + 2 * SPR_PAGE_BORDER), 0);
            }
    }
    // 1x and 2x sprites never share a page.
    CSpriteExt* one = sprExt(sprGet("gfx/strip.tga"));
    CSpriteExt* two = sprExt(sprGet("gfx/strip_b.tga"));
    EXPECT_NE(one->tiles[0].page, two->tiles[0].page);
    sprRelease(one);
    sprRelease(two);
}

// At 800 x 600 a twin of doubled pixels draws the same picture as its 1x
// file: every call, frame, mirror, alpha and trim lands on the same texels.
TEST_F(TwinTest, TwinDrawsLikeItsOneXFile)
{
    writePair("gfx/strip.tga", 64, 256, 32, fourFrames());
    CSpriteExt *one, *two;
    loadBoth("gfx/strip.tga", "gfx/strip_b.tga", &one, &two);
    sprSetAnimation(one, 400, 4);
    sprSetAnimation(two, 400, 4);
    auto draw = [&](CSpriteExt* s) {
        frame();
        grBlit(10, 10, s, 250);
        grDrawSprite(100, 10, {s, 't'}, -64, 64, 0, 0, 0, 0, 0.0f, 120, 0x80FFFFFF, 0x80FFFFFF,
                     0x80FFFFFF, 0x80FFFFFF);
        grBlitPart(200, 10, 32, 32, s, 16, 16, 32, 32, 300);
        grDrawSprite(-30, 200, {s, 'a'}, 64, 64, 0, 0, 64, 64, 0.0f, 0);
        grBlitOffset(300, 10, 20, 20, s, 40, 40, 0);
        end();
        std::vector<uint32_t> px(800 * 600);
        grDevice()->readBackBuffer(px.data());
        return px;
    };
    const std::vector<uint32_t> a = draw(one), b = draw(two);
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, colourDistance(a[i], b[i]));
    EXPECT_LE(worst, 1);
    EXPECT_NE(a[size_t(20) * 800 + 20], 0xFF000000u);
}

// A sprite of two tiles from 2x pictures, its second tile beside another
// sprite in a page, stretched to widths that put the seam anywhere between
// pixel centres, and turned: no pixel inside it takes the neighbour's colour
// or the page's empty texels at the seam between its tiles.
TEST_F(TwinTest, SpriteOfTwoTilesKeepsTheFilterInsideEachTile)
{
    // The neighbour fills the first cell column of a page, so the second tile
    // of the wide sprite lands beside it there; the first tile fills a page.
    writePair("gfx/post.tga", 16, 256, 32, std::vector<uint32_t>(16 * 256, 0xFFFFFF00));
    writePair("gfx/wide.tga", 300, 40, 32, std::vector<uint32_t>(300 * 40, 0xFF3060C0));
    sprSetContentScale(2);
    CSpriteExt* post = sprExt(sprGet("gfx/post.tga"));
    CSpriteExt* wide = sprExt(sprGet("gfx/wide.tga"));
    ASSERT_EQ(wide->pixelScale, 2);
    ASSERT_EQ(wide->tileCount(), 2);
    ASSERT_EQ(wide->tiles[1].page, post->tiles[0].page);
    ASSERT_EQ(wide->tiles[1].pageX, 16);
    struct Case {
        float angle;
        int w;
        int srcX = 0, srcW = 300;
    } cases[] = {{0, 301},         {0, 313},          {0, 327},          {0, 338},  {0, 352}, {0, 366},
                 // The part around the seam magnified, so that pixel centres come near it.
                 {0, 520, 200, 100}, {0, 563, 200, 100}, {0, 611, 200, 100}, {30, 300}, {90, 300}, {207, 300}};
    for (const Case& k : cases) {
        const int x = 400 - k.w / 2, y = 280;
        frame();
        grDrawSprite(x, y, {wide, 't'}, k.w, 40, k.srcX, 0, k.angle == 0 ? k.srcW : 0, k.angle == 0 ? 40 : 0, k.angle);
        end();
        std::vector<uint32_t> px(800 * 600);
        grDevice()->readBackBuffer(px.data());
        // Every pixel whose centre lies 2 pixels or more inside the frame.
        const float cx = k.angle == 0 ? x + 0.5f * k.w : float(x + k.w / 2), cy = 300.0f;
        const float c = std::cos(k.angle * 0.01745329238474369f), sn = std::sin(k.angle * 0.01745329238474369f);
        int inside = 0, wrong = 0;
        for (int py = 0; py < 600; ++py)
            for (int pxl = 0; pxl < 800; ++pxl) {
                const float dx = pxl + 0.5f - cx, dy = py + 0.5f - cy;
                const float lx = dx * c + dy * sn, ly = -dx * sn + dy * c;
                if (std::fabs(lx) > 0.5f * k.w - 2.0f || std::fabs(ly) > 18.0f)
                    continue;
                ++inside;
                wrong += colourDistance(px[size_t(py) * 800 + pxl], 0xFF3060C0) > 2;
            }
        EXPECT_GT(inside, 10000) << k.angle << " degrees, " << k.w << " wide";
        EXPECT_EQ(wrong, 0) << k.angle << " degrees, " << k.w << " wide";
    }
}

// The rim of a sprite from 2x pictures, beside another sprite in its page,
// drawn from four to five times larger (plain bilinear filtering, the
// software device): the edge texels move in by half a texel, so the pixel
// nearest the rim takes nothing of the neighbour at any width.
TEST_F(TwinTest, RimOfATwinTakesNothingOfItsNeighbourInThePage)
{
    writePair("gfx/post.tga", 16, 256, 24, std::vector<uint32_t>(16 * 256, 0xFFFF0000));
    writePair("gfx/dark.tga", 64, 64, 24, solid(64, 64, 0xFF101010));
    sprSetContentScale(2);
    CSpriteExt* post = sprExt(sprGet("gfx/post.tga"));
    CSpriteExt* dark = sprExt(sprGet("gfx/dark.tga"));
    ASSERT_EQ(dark->pixelScale, 2);
    ASSERT_EQ(dark->tiles[0].page, post->tiles[0].page);
    ASSERT_EQ(dark->tiles[0].pageX, 16);
    std::string wrong;
    for (int w = 256; w <= 320 && wrong.empty(); w += 3) {
        frame();
        grDrawSprite(100, 100, {dark, 't'}, w, 40, 0, 0, 64, 64);
        end();
        std::vector<uint32_t> px(800 * 600);
        grDevice()->readBackBuffer(px.data());
        // The first and second pixel inside the left rim, mid-height.
        for (int x = 100; x <= 101; ++x) {
            const uint32_t c = px[size_t(120) * 800 + x];
            if (colourDistance(c, 0xFF101010) > 2)
                wrong = std::to_string(w) + " wide: pixel " + std::to_string(x) + " is " + std::to_string(c >> 16 & 0xFF) +
                        ", " + std::to_string(c >> 8 & 0xFF) + ", " + std::to_string(c & 0xFF);
        }
    }
    EXPECT_EQ(wrong, "") << "the rim took the colour of its neighbour in the page";
}

TEST_F(TwinTest, FontKeepsItsMetricsAndRows)
{
    // Three rows of 20 pixels; glyph 'A' at (0, 0), 10 wide.
    std::vector<uint32_t> px(size_t(256) * 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 256; ++x)
            px[size_t(y) * 256 + x] = 0xFF000000 | (0x40u * uint32_t(y / 20 + 1)) << 8 | 0xFF;
    writePair("fonts/f.tga", 256, 60, 24, px);
    grWriteText("fonts/f.fh", "0 20 2\n65, 0, 0, -2, 10, 1\n66, 20, 0, 1, 12, -1\n");
    grWriteText("fonts/g.fh", "0 20 2\n65, 0, 0, -2, 10, 1\n66, 20, 0, 1, 12, -1\n");
    copyWithTwin("fonts/f.tga", "fonts/g.tga");
    sprSetContentScale(1);
    CGraphFont* one = fontGet("fonts/f.tga");
    sprSetContentScale(2);
    CGraphFont* two = fontGet("fonts/g.tga");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->pixelScale, 1);
    EXPECT_EQ(two->pixelScale, 2);
    expectSameLayout(one, two);
    EXPECT_EQ(fontLineHeight(one), fontLineHeight(two));
    EXPECT_EQ(one->period, 3);
    EXPECT_EQ(two->period, 3);
    EXPECT_EQ(fontTextWidth(one, "AB A"), fontTextWidth(two, "AB A"));
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(one->glyphPos[c][0], two->glyphPos[c][0]) << c;
        EXPECT_EQ(one->glyphInfo[c][0], two->glyphInfo[c][0]) << c;
        EXPECT_EQ(one->glyphInfo[c][1], two->glyphInfo[c][1]) << c;
    }
    // A pressed button's text takes the third row at the same place.
    auto draw = [&](CGraphFont* f) {
        frame();
        fontDrawText(GR_MODE_TINT, f, 100, 100, 1.0f, 1.0f, "AB", 0xFFFFFFFF, 3, -1, -1);
        end();
        std::vector<uint32_t> out(800 * 600);
        grDevice()->readBackBuffer(out.data());
        return out;
    };
    const std::vector<uint32_t> a = draw(one), b = draw(two);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[size_t(105) * 800 + 100], 0xFF00C0FFu);
}

// Each sprite falls back to 1x on its own: the twin missing, of another
// size, undecodable, or without the alpha picture its 1x file has.
TEST_F(TwinTest, MissingOrMismatchedTwinFallsBackToOneX)
{
    const std::vector<uint32_t> px = solid(32, 32, 0xFF446688);
    const std::vector<uint8_t> alpha = makeTga(32, 32, 24, solid(32, 32, 0xFF808080));
    struct Case {
        const char* name;
        std::function<void()> make;
        int scale;
    };
    const Case cases[] = {
        {"twin", [&] { writePair("g/twin.tga", 32, 32, 24, px); }, 2},
        {"no twin", [&] { grWriteFile("g/none.tga", makeTga(32, 32, 24, px)); }, 1},
        {"wrong size",
         [&] {
             grWriteFile("g/size.tga", makeTga(32, 32, 24, px));
             grWriteFile(twinOf("g/size.tga"), packed(makeTga(48, 64, 24, solid(48, 64, 0xFF446688))));
         },
         1},
        {"twin a row short",
         [&] {
             grWriteFile("g/short.tga", makeTga(32, 32, 24, px));
             grWriteFile(twinOf("g/short.tga"), packed(makeTga(64, 63, 24, solid(64, 63, 0xFF446688))));
         },
         1},
        {"odd twin",
         [&] {
             grWriteFile("g/odd.tga", makeTga(32, 32, 24, px));
             grWriteFile(twinOf("g/odd.tga"), packed(makeTga(65, 64, 24, solid(65, 64, 0xFF446688))));
         },
         1},
        {"damaged twin",
         [&] {
             grWriteFile("g/damaged.tga", makeTga(32, 32, 24, px));
             grWriteFile(twinOf("g/damaged.tga"), {1, 2, 3, 4, 5});
         },
         1},
        {"twin without the 1x alpha's twin",
         [&] {
             writePair("g/alpha.tga", 32, 32, 24, px);
             grWriteFile("g/_alpha.tga", alpha);
         },
         1},
        {"twin with both alphas",
         [&] {
             writePair("g/both.tga", 32, 32, 24, px);
             writePair("g/_both.tga", 32, 32, 24, solid(32, 32, 0xFF808080));
         },
         2},
    };
    sprSetContentScale(2);
    logClose();  // the log opens again in this folder
    for (const Case& c : cases) {
        platformMessageBoxClear();
        c.make();
    }
    const char* paths[] = {"g/twin.tga",    "g/none.tga",  "g/size.tga", "g/short.tga",
                           "g/odd.tga",     "g/damaged.tga", "g/alpha.tga", "g/both.tga"};
    static_assert(std::size(paths) == std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        platformMessageBoxClear();
        CSpriteExt* s = sprExt(sprGet(paths[i]));
        ASSERT_NE(s, nullptr) << cases[i].name;
        EXPECT_EQ(s->pixelScale, cases[i].scale) << cases[i].name;
        EXPECT_EQ(s->width, 32) << cases[i].name;
        EXPECT_EQ(s->height, 32) << cases[i].name;
        EXPECT_EQ(s->tileCount(), 1) << cases[i].name;
        EXPECT_TRUE(platformMessageBoxLog().empty()) << cases[i].name;
        // Alpha from the 1x picture's alpha file, whichever scale was used.
        const bool hasAlpha = std::filesystem::exists(std::string("g/_") + (paths[i] + 2));
        EXPECT_EQ(s->tiles[0].page->format->aBits != 0, hasAlpha) << cases[i].name;
    }
    // The content has a twin for every picture: one missing is told, but not
    // the twin of an alpha picture that is not there at 1x either.
    logClose();
    std::ifstream file("gerr.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("content: " + twinOf("g/none.tga") + ": missing"), std::string::npos)
        << "the missing twin of a picture was not logged: " << log;
    EXPECT_EQ(log.find(twinOf("g/_twin.tga")), std::string::npos)
        << "the twin of an alpha picture missing at 1x too was logged: " << log;
}

// A device rebuild (mode switch) reloads every sprite at the scale chosen
// then; sprite pointers and logical sizes stay.
TEST_F(TwinTest, RebuildSwitchesScaleInPlace)
{
    writePair("gfx/strip.tga", 64, 256, 32, fourFrames());
    sprSetContentScale(1);
    CSpriteExt* s = sprExt(sprGet("gfx/strip.tga"));
    sprSetAnimation(s, 400, 4);
    EXPECT_EQ(s->pixelScale, 1);
    grInit(800, 600, 32, false);
    EXPECT_TRUE(sprIsLive(s));
    EXPECT_EQ(s->pixelScale, 2);
    EXPECT_EQ(s->width, 64);
    EXPECT_EQ(s->height, 64);
    EXPECT_EQ(s->frames, 4);
    EXPECT_EQ(s->tiles[0].page->texture->width() % (512 + 2 * SPR_PAGE_BORDER), 0);
    grSetScaleChoice(GrScaleChoice::one);
    grInit(800, 600, 32, false);
    EXPECT_EQ(s->pixelScale, 1);
    EXPECT_EQ(s->height, 64);
    EXPECT_EQ(s->tiles[0].page->texture->width() % (256 + 2 * SPR_PAGE_BORDER), 0);
    EXPECT_EQ(s->tiles[0].page->scale, 1);
}

// The generated fonts and a generated sprite sheet, loaded from their twins,
// keep their metrics and layout (skipped without the content pack).
TEST_F(TwinTest, GeneratedContentTwinsMatch)
{
    const std::filesystem::path data = std::filesystem::path(QUOR_BINARY_DIR) / "data";
    if (!std::filesystem::exists(data / "2x/fonts/button.tgaz"))
        GTEST_SKIP() << "no generated content";
    std::filesystem::create_directory_symlink(data, "data");
    for (const char* font : {"button", "title", "digits", "small"}) {
        const std::string one = std::string("data/fonts/") + font + ".tga";
        sprSetContentScale(1);
        CGraphFont* a = fontGet(one.c_str());
        sprSetContentScale(2);
        // A second name for the same files: a path the table has not seen.
        const std::string again = std::string("data/fonts/../fonts/") + font + ".tga";
        CGraphFont* b = fontGet(again.c_str());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->pixelScale, 1) << font;
        EXPECT_EQ(b->pixelScale, 2) << font;
        expectSameLayout(a, b);
        EXPECT_EQ(fontLineHeight(a), fontLineHeight(b)) << font;
        EXPECT_EQ(fontTextWidth(a, "Play the Game 0123"), fontTextWidth(b, "Play the Game 0123")) << font;
        EXPECT_EQ(0, std::memcmp(a->glyphInfo, b->glyphInfo, sizeof a->glyphInfo)) << font;
        EXPECT_EQ(0, std::memcmp(a->glyphPos, b->glyphPos, sizeof a->glyphPos)) << font;
    }
    sprSetContentScale(1);
    CSpriteExt* a = sprExt(sprGet("data/gfx/menu/castle.jpg"));
    sprSetContentScale(2);
    CSpriteExt* b = sprExt(sprGet("data/gfx/menu/../menu/castle.jpg"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b->pixelScale, 2);
    expectSameLayout(a, b);
}
