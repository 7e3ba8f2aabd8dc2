// Sprites: the registry and reference counts, default alpha paths, loading
// and its messages, formats chosen per image kind, page packing and release,
// animation frames, and device rebuilds.
#include <cstring>
#include <random>

#include "foundation/file.h"
#include "gr_fixture.h"
#include "foundation/log.h"

namespace {

// sprGet hands out a CSprite, while the tiles, reference count and alpha path that these tests
// check are reached through CSpriteExt.
CSpriteExt* ext(CSprite* s) { return sprExt(s); }

// Texel (x, y) of a sprite's first tile, decoded from its page.
uint32_t texel(CSprite* s, int x, int y)
{
    // Only the first tile is consulted, so x and y must lie inside it: past its width the read
    // lands on whatever lies beside it in the page. The sprite must have loaded, as an empty one
    // has no tile to read.
    const SpriteTile& t = ext(s)->tiles[0];
    // A sprite can start anywhere in a shared page, so its own coordinates are shifted by the
    // tile's place there.
    return sprPageTexel(t.page, t.pageX + x, t.pageY + y);
}

}  // namespace

using SpriteTest = GrTest;

// The default alpha name puts an underscore before the file name and swaps the extension for .tga.
// The third case has a dot in a folder name and none in the file name: the dot must not be taken
// for an extension, so .tga is simply appended.
TEST(SpriteAlphaPath, DefaultBesideThePicture)
{
    struct Case {
        const char* path;
        const char* alpha;
    } cases[] = {
        {"data/gfx/button.jpg", "data/gfx/_button.tga"},
        {"button.jpg", "_button.tga"},
        {"a/b.c/pic", "a/b.c/_pic.tga"},
    };
    for (const Case& c : cases) {
        char out[64];
        sprDefaultAlphaPath(c.path, out, sizeof out);
        EXPECT_STREQ(out, c.alpha) << c.path;
    }
}

// Each sprGet of a known name adds a reference and each release takes one away; the entry leaves
// the table with the last one.
TEST_F(SpriteTest, SamePathIgnoringCaseIsOneSprite)
{
    grWriteFile("data/a.jpg", makeJpeg(8, 8, 3, std::vector<uint8_t>(192, 90)));
    CSprite* a = sprGet("data/a.jpg");
    CSprite* b = sprGet("DATA/A.JPG");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ext(a)->refCount, 2);
    // The entry keeps the spelling of the first request; the later upper-case one only finds it.
    EXPECT_STREQ(ext(a)->name(), "data/a.jpg");
    // The default alpha path is recorded although no such picture was written here.
    EXPECT_STREQ(ext(a)->alphaPath, "data/_a.tga");
    EXPECT_EQ(sprGet(""), nullptr);
    EXPECT_EQ(sprGet(nullptr), nullptr);
    sprRelease(a);
    // One of two references is gone, so the name must still be found.
    EXPECT_EQ(sprTable().findByName("data/a.jpg"), a);
    sprRelease(b);
    EXPECT_EQ(sprTable().findByName("data/a.jpg"), nullptr);
    // Releasing null must be harmless.
    sprRelease(nullptr);
}

// The page format follows the picture: 32 bits or a separate alpha picture give the alpha format,
// plain 24 bits the colour format, a palette the mask format.
TEST_F(SpriteTest, FormatAndModeByImageKind)
{
    grWriteFile("c32.tga", makeTga(16, 16, 32, solid(16, 16, 0x80FF0000)));
    grWriteFile("c24.tga", makeTga(16, 16, 24, solid(16, 16, 0xFF00FF00)));
    // All 256 indices are 0, the black palette entry, which must come out with alpha 0 below.
    grWriteFile("pal.tga", makePaletteTga(16, 16, {0x000000, 0xFFFFFF}, std::vector<uint8_t>(256, 0)));
    grWriteFile("col.jpg", makeJpeg(16, 16, 3, std::vector<uint8_t>(768, 200)));
    // Found through the default alpha path of col.jpg, so the JPEG gets alpha without naming this
    // file.
    grWriteFile("_col.tga", makeTga(16, 16, 24, solid(16, 16, 0xFF404040)));
    CSprite* s32 = sprGet("c32.tga");
    CSprite* s24 = sprGet("c24.tga");
    CSprite* pal = sprGet("pal.tga");
    CSprite* jpg = sprGet("col.jpg");
    EXPECT_EQ(ext(s32)->tiles[0].page->format, grFmtAlpha());
    EXPECT_EQ(ext(s24)->tiles[0].page->format, grFmtColor());
    EXPECT_EQ(ext(pal)->tiles[0].page->format, grFmtMask());
    EXPECT_EQ(ext(jpg)->tiles[0].page->format, grFmtAlpha());
    EXPECT_EQ(texel(s32, 3, 3), 0x80FF0000u);
    EXPECT_EQ(texel(pal, 0, 0) >> 24, 0u);
    // The grey level 0x40 of the alpha picture becomes the alpha of the JPEG's texels.
    EXPECT_EQ(texel(jpg, 5, 5) >> 24, 0x40u);
    EXPECT_TRUE(platformMessageBoxLog().empty());

    // The 24-bit image draws opaque through the plain blit, the 32-bit one blended.
    frame();
    // A blue ground makes the two blits differ: an opaque one hides it, a blended one lets it
    // through.
    grFillRect(0, 0, 100, 100, 0xFF0000FF);
    grBlit(0, 0, s24);
    grBlit(40, 0, s32);
    end();
    EXPECT_EQ(pixel(5, 5), 0xFF00FF00u);
    // Alpha 0x80 is 128 of 255, so red over blue gives red 128 (0x80) and blue 127 (0x7F); a
    // difference of 1 is left for rounding.
    EXPECT_LE(colourDistance(pixel(45, 5), 0xFF80007F), 1);
}

TEST_F(SpriteTest, LoadingMessages)
{
    grWriteFile("pic.tga", makeTga(16, 8, 24, solid(16, 8, 0xFFFFFFFF)));
    grWriteFile("_pic.tga", makeTga(8, 4, 24, solid(8, 4, 0xFFFFFFFF)));
    // A damaged colour picture: the sprite stays empty, its alpha picture
    // is not shown in its place.
    std::vector<uint8_t> whole = makeTga(16, 8, 24, solid(16, 8, 0xFFFFFFFF));
    // Written from the whole bytes before they are cut, so the alpha picture is intact and could
    // be shown by mistake.
    grWriteFile("_cut.tga", whole);
    // The 16 x 8 picture needs 384 bytes of pixels. The first 100 bytes of the file keep its
    // header but cannot hold them.
    whole.resize(100);
    grWriteFile("cut.tga", whole);
    // The log opens again at the next message, in this test's folder, where it is read back below.
    logClose();
    CSprite* mismatched = sprGet("pic.tga");
    EXPECT_EQ(mismatched->width, 16);  // loading goes on
    CSprite* missing = sprGet("gone.tga");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->width, 0);
    // A missing file still gives a sprite, without size or tiles, so callers can go on holding and
    // drawing it.
    EXPECT_EQ(ext(missing)->tileCount(), 0);
    CSprite* cut = sprGet("cut.tga");
    EXPECT_EQ(cut->width, 0);
    EXPECT_EQ(ext(cut)->tileCount(), 0);
    // Each fault is its line in the log; no box stops the game for one.
    EXPECT_TRUE(platformMessageBoxLog().empty());
    // Closed before reading, so that everything written is in the file.
    logClose();
    const std::string log = readFile("gerr.log");
    // Comparing everything from the first content line to the end also catches an extra or
    // repeated message. The lines come in the order of the sprGet calls above.
    EXPECT_EQ(log.substr(log.find("content: ")),
              "content: _pic.tga: alpha picture of 8 x 4 does not fit its picture pic.tga of 16 x 8\n"
              "content: gone.tga: missing\n"
              "content: cut.tga: TGA shorter than the pixels its header promises\n");
    // Nothing drawn, nothing crashed.
    frame();
    grBlit(0, 0, missing);
    grDrawSprite(0, 0, SpriteRef{missing, 't'});
    end();
    EXPECT_EQ(pixel(0, 0), 0xFF000000u);
    // Only an alpha image: its pixels stand for the colour too.
    grWriteFile("_solo.tga", makeTga(4, 4, 24, solid(4, 4, 0xFF808080)));
    CSprite* solo = sprGet("solo.tga");
    EXPECT_EQ(solo->width, 4);
}

// Tiles are at most 256 wide, so 300 columns become 256 and 44; the 100 rows fit in one tile.
TEST_F(SpriteTest, LargeImageSplitsIntoTiles)
{
    grWriteFile("wide.tga", makeTga(300, 100, 24, solid(300, 100, 0xFF112233)));
    CSpriteExt* s = ext(sprGet("wide.tga"));
    ASSERT_EQ(s->tileCount(), 2);
    const SpriteTile& a = s->tiles[0];
    const SpriteTile& b = s->tiles[1];
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.width, 256);
    EXPECT_EQ(a.height, 100);
    EXPECT_EQ(b.x, 256);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(b.width, 44);
    EXPECT_EQ(b.height, 100);
    // Both halves draw: one quad each.
    frame();
    // Taken after frame(), so that only the draws of the blit are counted.
    const uint32_t before = grDevice()->stats().drawPrimitives;
    grBlit(100, 100, s);
    EXPECT_EQ(grDevice()->stats().drawPrimitives - before, 2u);
    end();
    EXPECT_EQ(pixel(101, 101), 0xFF112233u);
    // The last pixel of the picture: at x 100 it covers columns 100 to 399, and column 399 comes
    // from the second tile. Column 400 below must stay background.
    EXPECT_EQ(pixel(399, 199), 0xFF112233u);
    EXPECT_EQ(pixel(400, 150), 0xFF000000u);
}

// Page space is handed out in cells of 16 x 16 texels, so a 40 x 40 picture takes 3 x 3 cells, 48
// texels each way, and the next one starts at x 48.
TEST_F(SpriteTest, FirstFitPackingInCells)
{
    grWriteFile("a.tga", makeTga(40, 40, 24, solid(40, 40, 0xFFFF0000)));
    grWriteFile("b.tga", makeTga(40, 40, 24, solid(40, 40, 0xFF00FF00)));
    CSpriteExt* a = ext(sprGet("a.tga"));
    CSpriteExt* b = ext(sprGet("b.tga"));
    const SpriteTile& ta = a->tiles[0];
    const SpriteTile& tb = b->tiles[0];
    EXPECT_EQ(ta.pageX, 0);
    EXPECT_EQ(ta.pageY, 0);
    int used = 0;
    for (uint8_t c : ta.page->cells)
        used += c;
    EXPECT_EQ(used, 18);  // 3 x 3 cells each
    EXPECT_EQ(tb.page, ta.page);
    EXPECT_EQ(tb.pageX, 48);
    EXPECT_EQ(tb.pageY, 0);
    // Cells are stored row by row, 16 to a row. This is the last cell of the first picture in the
    // top row, the next check its bottom right cell, and the third the free cell just below it.
    EXPECT_EQ(ta.page->cells[0 * 16 + 2], 1);
    EXPECT_EQ(ta.page->cells[2 * 16 + 2], 1);
    EXPECT_EQ(ta.page->cells[3 * 16 + 0], 0);
}

TEST_F(SpriteTest, EmptiedPageIsDestroyed)
{
    grWriteFile("a.tga", makeTga(40, 40, 24, solid(40, 40, 0xFFFF0000)));
    grWriteFile("b.tga", makeTga(40, 40, 24, solid(40, 40, 0xFF00FF00)));
    CSprite* a = sprGet("a.tga");
    // Kept as a plain pointer to follow the page through the releases. Once the page is destroyed
    // it may only be compared, not read through.
    TexturePage* first = ext(a)->tiles[0].page;
    CSprite* b = sprGet("b.tga");
    sprRelease(a);
    // b still holds the page; only its cells are used.
    ASSERT_EQ(sprPageTable().indexOf(first), 0);
    // The cells of the released sprite are free again although the page lives on.
    EXPECT_EQ(first->cells[0], 0);
    sprRelease(b);
    EXPECT_EQ(sprPageTable().indexOf(first), -1);
    int live = 0;
    // A slot of the table may be null, so the live pages are counted rather than taken from
    // count().
    for (int32_t i = 0; i < sprPageTable().count(); ++i)
        live += sprPageTable().at(i) != nullptr;
    EXPECT_EQ(live, 0);
    // Loading after everything was freed must work from an empty state and start again at the
    // page's left edge.
    CSprite* c = sprGet("a.tga");
    ASSERT_NE(ext(c)->tiles[0].page, nullptr);
    EXPECT_EQ(ext(c)->tiles[0].pageX, 0);
}

TEST_F(SpriteTest, PagesAreSharedPerFormatOnly)
{
    grWriteFile("a.tga", makeTga(16, 16, 24, solid(16, 16, 0xFFFF0000)));
    grWriteFile("b.tga", makeTga(16, 16, 32, solid(16, 16, 0xFFFF0000)));
    grWriteFile("big.tga", makeTga(256, 256, 24, solid(256, 256, 0xFF0000FF)));
    TexturePage* pa = ext(sprGet("a.tga"))->tiles[0].page;
    TexturePage* pb = ext(sprGet("b.tga"))->tiles[0].page;
    TexturePage* pbig = ext(sprGet("big.tga"))->tiles[0].page;
    // Both pictures would fit in one page by size; only the format, colour against alpha, keeps
    // them apart.
    EXPECT_NE(pa, pb);
    // The big picture needs all 16 x 16 cells, and the small one already holds one of them.
    EXPECT_NE(pa, pbig);  // a full page does not fit beside the small one
}

// The strip is cut into frames stacked downwards: height 256 with length 4 leaves a sprite 64
// high, and time is the period of the whole cycle.
TEST_F(SpriteTest, AnimationFrames)
{
    std::vector<uint32_t> strip(64 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 64; ++x)
            strip[size_t(y) * 64 + x] = 0xFF000000 | uint32_t(y / 64 + 1) * 0x40;
    grWriteFile("anim.tga", makeTga(64, 256, 24, strip));
    grWriteText("s.ini", "[spr]\nname=anim.tga\nlength=4\ntime=400\n");
    SpriteRef ref = sprLoadRef("s.ini", "spr");
    ASSERT_NE(ref.sprite, nullptr);
    EXPECT_EQ(ref.material, 't');
    EXPECT_EQ(ref.sprite->height, 64);
    EXPECT_EQ(sprGetPeriod(ref.sprite), 400);
    // 250 of 400 is 2.5 frames of 4, rounded down to 2.
    EXPECT_EQ(sprFrame(ref.sprite, 250), 2);
    // A negative time counts by its size. Wrapping it round the period would give 150 and frame 1
    // instead.
    EXPECT_EQ(sprFrame(ref.sprite, -250), 2);
    EXPECT_EQ(sprFrame(ref.sprite, 399), 3);
    // The period itself is the start of the next cycle.
    EXPECT_EQ(sprFrame(ref.sprite, 400), 0);
    // Asking for the frame count already set changes nothing: the height is not divided a second
    // time and the new time of 100 is not taken.
    sprSetAnimation(ref.sprite, 100, 4);
    EXPECT_EQ(ref.sprite->height, 64);
    EXPECT_EQ(sprGetPeriod(ref.sprite), 400);  // same frame count: unchanged
    EXPECT_EQ(sprGetPeriod(nullptr), 0);
    EXPECT_EQ(sprFrame(nullptr, 5), 0);
    // Frame 2 (source y 128) drawn at time 250.
    frame();
    grBlit(0, 0, ref.sprite, 250);
    end();
    // Rows 128 to 191 were filled with blue 3 * 0x40 = 0xC0, so this pixel proves that the third
    // frame was drawn. Row 64 below lies outside the frame and stays background.
    EXPECT_EQ(pixel(10, 10), 0xFF0000C0u);
    EXPECT_EQ(pixel(10, 64), 0xFF000000u);
}

// The material name is matched whole and without regard to case: "add" gives 'a', while "ADDX"
// falls back to 't'.
TEST_F(SpriteTest, ScriptMaterial)
{
    grWriteFile("a.tga", makeTga(4, 4, 24, solid(4, 4, 0xFFFFFFFF)));
    grWriteText("s.ini", "[x]\nname=a.tga\nmtrl=add\n[y]\nname=a.tga\nmtrl=ADDX\n[z]\nname=none.tga\nmtrl=ADD\n");
    EXPECT_EQ(sprLoadRef("s.ini", "x").material, 'a');
    EXPECT_EQ(sprLoadRef("s.ini", "y").material, 't');
    SpriteRef z = sprLoadRef("s.ini", "z");
    EXPECT_NE(z.sprite, nullptr);  // loaded empty: "file not found"
    // A missing section gives no sprite at all, unlike a section whose picture is missing.
    EXPECT_EQ(sprLoadRef("s.ini", "missing").sprite, nullptr);
}

// A mode switch rebuilds the pages from the files but leaves sprite pointers and table places
// alone, so code holding a sprite need not fetch it again.
TEST_F(SpriteTest, ModeSwitchReloadsAndKeepsEntries)
{
    grWriteFile("a.tga", makeTga(8, 8, 24, solid(8, 8, 0xFFFF0000)));
    CSprite* a = sprGet("a.tga");
    const int index = sprTable().indexOf(ext(a));
    // The file changes: the rebuild reads it again.
    grWriteFile("a.tga", makeTga(8, 8, 24, solid(8, 8, 0xFF0000FF)));
    grInit(800, 600, 32, true);
    EXPECT_TRUE(grFullScreen());
    EXPECT_EQ(sprTable().indexOf(ext(a)), index);
    ASSERT_EQ(ext(a)->tileCount(), 1);
    // Blue comes from the rewritten file; red would mean that old texels had been carried over.
    EXPECT_EQ(texel(a, 1, 1), 0xFF0000FFu);
    grInit(800, 600, 32, false);
    EXPECT_FALSE(grFullScreen());
    // Two rebuilds have reloaded the sprite, and neither counts as a new reference.
    EXPECT_EQ(ext(a)->refCount, 1);
}

TEST_F(SpriteTest, SixteenBitFormatSet)
{
    // Red 0xFF keeps 31, green 0x23 (35) keeps 35 / 4 = 8, and blue 0x17 (23) keeps 23 / 8 = 2.
    // Widened, they read 0xFF, 0x20 and 0x10.
    grWriteFile("c.tga", makeTga(4, 4, 24, solid(4, 4, 0xFFFF2317)));
    grWriteFile("a.tga", makeTga(4, 4, 32, solid(4, 4, 0x80FFFFFF)));
    grWriteFile("p.tga", makePaletteTga(4, 4, {0, 0xFFFFFF}, std::vector<uint8_t>(16, 1)));
    // The choice is set before grInit, which rebuilds the device with the matching formats.
    grForce16Bit(true);
    grInit(800, 600, 32, false);
    EXPECT_EQ(grFmtColor(), &GR_FMT_R5G6B5);
    EXPECT_EQ(grFmtAlpha(), &GR_FMT_A4R4G4B4);
    EXPECT_EQ(grFmtMask(), &GR_FMT_A1R5G5B5);
    CSprite* c = sprGet("c.tga");
    CSprite* a = sprGet("a.tga");
    // 5-6-5 keeps r 31, g 8, b 2 of 0xFF2317, widened again by repeating bits.
    EXPECT_EQ(texel(c, 0, 0), 0xFFFF2010u);
    EXPECT_EQ(texel(a, 0, 0) >> 24, 0x88u);  // 4-bit alpha 8 widened
    grForce16Bit(false);
    grInit(800, 600, 32, false);
    EXPECT_EQ(grFmtColor(), &GR_FMT_X8R8G8B8);
    EXPECT_EQ(grFmtAlpha(), &GR_FMT_A8R8G8B8);
    // The exact 0x80 is back, not the 0x88 of the 4-bit page: the rebuild reads the file again
    // instead of converting the old texels.
    EXPECT_EQ(texel(a, 0, 0), 0x80FFFFFFu);
}

// Two-byte texels are widened in the staging area they were written to; a
// picture of many colours shows each texel decoded from its own pixel.
TEST_F(SpriteTest, SixteenBitTexelsOfAManyColouredPicture)
{
    // Odd sizes that fill no whole number of cells, so a mistake in the row stride shows up as
    // shifted texels.
    const int w = 37, h = 21;
    // A fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    std::vector<uint32_t> px(size_t(w) * h);
    for (uint32_t& p : px)
        p = 0xFF000000 | (rng() & 0xFFFFFF);
    grWriteFile("many.tga", makeTga(w, h, 24, px));
    grForce16Bit(true);
    grInit(800, 600, 32, false);
    CSprite* many = sprGet("many.tga");
    ASSERT_EQ(ext(many)->tileCount(), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px[size_t(y) * w + x];
            // The top 5, 6 and 5 bits of red, green and blue, packed with red highest.
            const uint16_t packed = uint16_t(((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31));
            // Low byte first, as the texel lies in memory.
            const uint8_t bytes[2] = {uint8_t(packed), uint8_t(packed >> 8)};
            // The expected value goes through the same decoder, so this checks the packing and
            // place of each texel, not the widening itself.
            ASSERT_EQ(texel(many, x, y), grDecodeTexel(&GR_FMT_R5G6B5, bytes)) << x << ", " << y;
        }
    grForce16Bit(false);
    grInit(800, 600, 32, false);
}

TEST_F(SpriteTest, OversizedImageAndLongPathAreRefused)
{
    // 1800 x 1800 needs 64 pieces of 256: more than the 48-tile table.
    grWriteFile("huge.tga", makeTga(1800, 1800, 24, solid(1800, 1800, 0xFF808080)));
    CSprite* huge = sprGet("huge.tga");
    ASSERT_NE(huge, nullptr);
    // Too many pieces leave an empty sprite, not one with the first 48 tiles filled.
    EXPECT_EQ(ext(huge)->tileCount(), 0);
    // A path of 74 characters is refused with null before any sprite is made.
    EXPECT_EQ(sprGet(std::string(70, 'a').append(".tga").c_str()), nullptr);
}

TEST_F(SpriteTest, BottomUpAndTopDownUploadTheSame)
{
    std::vector<uint32_t> px(20 * 12);
    // The factor is odd, so the low 24 bits differ for all 240 pixels and no swapped row or column
    // can go unnoticed.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000 | uint32_t(i * 2654435761u & 0xFFFFFF);
    // The last argument chooses the row order in the file; the pixels passed in are the same for
    // both.
    grWriteFile("up.tga", makeTga(20, 12, 24, px, false));
    grWriteFile("down.tga", makeTga(20, 12, 24, px, true));
    CSprite* up = sprGet("up.tga");
    CSprite* down = sprGet("down.tga");
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(texel(up, x, y), texel(down, x, y)) << x << "," << y;
            // Compared with the source as well, since two pictures flipped the same way would
            // still match each other.
            ASSERT_EQ(texel(up, x, y), px[size_t(y) * 20 + x]) << x << "," << y;
        }
}

TEST_F(SpriteTest, JpegAlphaImages)
{
    // A colour JPEG with a greyscale JPEG named as its alpha image.
    std::vector<uint8_t> rgb(32 * 16 * 3, 255), grey(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            grey[size_t(y) * 32 + x] = x < 16 ? 0 : 255;
    grWriteFile("c.jpg", makeJpeg(32, 16, 3, rgb));
    grWriteFile("a.jpg", makeJpeg(32, 16, 1, grey));
    // The alpha key names the picture outright, in place of the default _c.tga.
    grWriteText("s.ini", "[s]\nname=c.jpg\nalpha=a.jpg\n");
    SpriteRef ref = sprLoadRef("s.ini", "s");
    ASSERT_NE(ref.sprite, nullptr);
    EXPECT_EQ(sprExt(ref.sprite)->tiles[0].page->format, grFmtAlpha());
    // JPEG is lossy, so the alpha may be off by up to 8 from 0 and from 255. Columns 2 and 29 lie
    // well away from the step at column 16.
    EXPECT_LE(texel(ref.sprite, 2, 8) >> 24, 8u);
    EXPECT_GE(texel(ref.sprite, 29, 8) >> 24, 247u);
    frame();
    grFillRect(0, 0, 64, 64, 0xFF0000FF);
    grDrawSprite(0, 0, ref);
    end();
    // Alpha near 0 leaves the blue ground, and alpha near 255 shows the white picture.
    EXPECT_LE(colourDistance(pixel(2, 8), 0xFF0000FF), 8);
    EXPECT_LE(colourDistance(pixel(29, 8), 0xFFFFFFFF), 8);
}

// Damaged colour and alpha files load as far as they decode and never
// write outside the pages.
TEST_F(SpriteTest, DamagedAlphaFilesLoadSafely)
{
    const std::vector<uint8_t> good = makeTga(40, 30, 24, solid(40, 30, 0xFF808080));
    std::vector<uint8_t> grey(40 * 30, 200);
    const std::vector<uint8_t> jpeg = makeJpeg(40, 30, 1, grey, 70);
    grWriteFile("pic.tga", makeTga(40, 30, 32, solid(40, 30, 0x80FFFFFF)));
    std::mt19937 rng(7);
    for (int round = 0; round < 1200; ++round) {
        std::vector<uint8_t> bytes = round % 2 ? good : jpeg;
        // Every third round cuts the file at a random length, possibly to nothing; the others
        // overwrite three bytes among the first 40, where the header lies. As 2 and 3 share no
        // factor, both file kinds meet both sorts of damage.
        if (round % 3 == 0)
            bytes.resize(rng() % bytes.size());
        else
            for (int k = 0; k < 3; ++k)
                bytes[rng() % std::min<size_t>(bytes.size(), 40)] = uint8_t(rng());
        const char* alpha = round % 2 ? "_pic.tga" : "alpha.jpg";
        grWriteFile(alpha, bytes);
        CSprite* s = sprGet("pic.tga", alpha);
        ASSERT_NE(s, nullptr);
        // Whatever happens to the alpha picture, the intact colour picture must keep its size.
        EXPECT_EQ(s->width, 40);
        frame();
        grBlit(0, 0, s);
        end();
        // This drops the only reference. Otherwise the next sprGet would return the same sprite
        // and the newly damaged bytes would not be read.
        sprRelease(s);
    }
    // Damaged colour images beside an intact alpha image: a picture of one
    // tile and one wide enough to be split.
    const std::vector<uint8_t> wide = makeTga(300, 12, 32, solid(300, 12, 0xC0406080));
    grWriteFile("_wide.tga", makeTga(300, 12, 24, solid(300, 12, 0xFF808080)));
    for (int round = 0; round < 1200; ++round) {
        const int kind = round % 3;
        std::vector<uint8_t> bytes = kind == 0 ? good : kind == 1 ? jpeg : wide;
        // A cycle of 4 against 3 kinds lets each kind be cut as well as overwritten.
        if (round % 4 == 0)
            bytes.resize(rng() % bytes.size());
        else
            for (int k = 0; k < 3; ++k)
                bytes[rng() % std::min<size_t>(bytes.size(), 40)] = uint8_t(rng());
        const char* colour = kind == 0 ? "dc.tga" : kind == 1 ? "dc.jpg" : "wide.tga";
        grWriteFile(colour, bytes);
        // pic.tga has the 40 x 30 size of the first two kinds, so it can serve as their alpha
        // picture.
        CSprite* s = sprGet(colour, kind == 2 ? "_wide.tga" : "pic.tga");
        ASSERT_NE(s, nullptr);
        // A damaged header may change the size or leave the sprite empty, so only a negative width
        // is ruled out.
        ASSERT_GE(s->width, 0);
        frame();
        grBlit(0, 0, s);
        // Stretched, mirrored by the negative height and turned by 30 degrees, to send the same
        // tiles through more than the plain blit.
        grDrawSprite(5, 5, SpriteRef{s, 't'}, 50, -20, 0, 0, 0, 0, 30.0f);
        end();
        sprRelease(s);
        platformMessageBoxClear();
    }
}

// Pages of one format share one atlas texture, each at its own origin, and
// the atlas goes when its last page does; pages of another format get an
// atlas of their own.
TEST_F(SpriteTest, PagesShareAnAtlasPerFormat)
{
    // Each 256 x 256 picture fills a page of its own.
    grWriteFile("a.tga", makeTga(256, 256, 24, solid(256, 256, 0xFFFF0000)));
    grWriteFile("b.tga", makeTga(256, 256, 24, solid(256, 256, 0xFF00FF00)));
    grWriteFile("c.tga", makeTga(32, 32, 32, solid(32, 32, 0x80FFFFFF)));
    // Counts below are relative to this one, so atlases that already exist do not matter.
    const int before = sprAtlasCount();
    CSprite* a = sprGet("a.tga");
    CSprite* b = sprGet("b.tga");
    TexturePage* pa = ext(a)->tiles[0].page;
    TexturePage* pb = ext(b)->tiles[0].page;
    ASSERT_NE(pa, pb);
    EXPECT_EQ(pa->texture, pb->texture);
    // Both coordinates folded into one number, so the origins count as different when either
    // differs.
    EXPECT_NE(pa->originX * 10000 + pa->originY, pb->originX * 10000 + pb->originY);
    EXPECT_EQ(pa->width, 256);
    // The far corner of one page and the near corner of the other would show an upload that
    // spilled over.
    EXPECT_EQ(texel(a, 255, 255), 0xFFFF0000u);
    EXPECT_EQ(texel(b, 0, 0), 0xFF00FF00u);
    CSprite* c = sprGet("c.tga");
    EXPECT_NE(ext(c)->tiles[0].page->texture, pa->texture);
    EXPECT_EQ(sprAtlasCount(), before + 2);
    sprRelease(a);
    sprRelease(b);
    // Both colour pages are gone and their atlas with them; the alpha atlas stays for c.
    EXPECT_EQ(sprAtlasCount(), before + 1);
    sprRelease(c);
    EXPECT_EQ(sprAtlasCount(), before);
}

// Around a page its edge texels are repeated, so filtering at the edge reads
// the page's own colour, never the neighbouring page's, as clamping did.
TEST_F(SpriteTest, PageBorderRepeatsTheEdgeTexels)
{
    // Red holds the column and green the row, so each texel is unique and blue is zero throughout.
    std::vector<uint32_t> pixels(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            pixels[size_t(y) * 256 + x] = 0xFF000000 | uint32_t(x) << 16 | uint32_t(y) << 8;
    grWriteFile("grad.tga", makeTga(256, 256, 24, pixels));
    // Pure blue, the one channel the gradient lacks, so any bleeding from this page shows at once.
    grWriteFile("next.tga", makeTga(256, 256, 24, solid(256, 256, 0xFF0000FF)));
    CSprite* g = sprGet("grad.tga");
    sprGet("next.tga");
    const TexturePage* page = ext(g)->tiles[0].page;
    // Coordinates -1 and 256 lie just outside the page and read its border. Sides and corners are
    // checked, as a corner needs both directions repeated.
    EXPECT_EQ(sprPageTexel(page, -1, 10), sprPageTexel(page, 0, 10));
    EXPECT_EQ(sprPageTexel(page, 256, 10), sprPageTexel(page, 255, 10));
    EXPECT_EQ(sprPageTexel(page, 10, -1), sprPageTexel(page, 10, 0));
    EXPECT_EQ(sprPageTexel(page, 10, 256), sprPageTexel(page, 10, 255));
    EXPECT_EQ(sprPageTexel(page, -1, -1), sprPageTexel(page, 0, 0));
    EXPECT_EQ(sprPageTexel(page, 256, 256), sprPageTexel(page, 255, 255));
    // Magnified onto the screen, the right edge keeps the page's colour.
    frame();
    // 64 columns across 800 pixels is 12.5 pixels per texel. The centre of pixel 799 falls at
    // source column 255.96, past the centre of texel 255 at 255.5, so the filter also reads the
    // border column 256.
    grBlitPart(0, 0, 800, 600, g, 192, 0, 64, 64);
    end();
    const uint32_t edge = pixel(799, 10);
    EXPECT_EQ(edge & 0x0000FF, 0u) << std::hex << edge;
    // Column 255 has red 0xFF; one step less is allowed for rounding in the filter.
    EXPECT_GE((edge >> 16) & 0xFF, 0xFEu) << std::hex << edge;
}
