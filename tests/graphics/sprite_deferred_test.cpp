// Deferred upload: a sprite knows its size at load but takes pages only
// when first drawn, draws as one placed at load, gives its pages back when
// idle or when a new screen needs the room, and comes back the same.
#include "foundation/file.h"
#include "gr_fixture.h"

namespace {

CSpriteExt* ext(CSprite* s) { return sprExt(s); }

// Pages alive in the page table.
int livePages()
{
    int n = 0;
    for (int32_t i = 0; i < sprPageTable().count(); ++i)
        n += sprPageTable().at(i) != nullptr;
    return n;
}

// A picture whose every pixel differs from its neighbours, so a texel read
// from the wrong place shows.
std::vector<uint32_t> pattern(int w, int h, uint32_t seed)
{
    std::vector<uint32_t> p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * w + x] = 0xFF000000 | ((uint32_t(x) * 7 + seed) & 0xFF) << 16 |
                                   ((uint32_t(y) * 5 + seed) & 0xFF) << 8 | ((uint32_t(x + y) * 3) & 0xFF);
    return p;
}

class DeferredTest : public GrTest {
protected:
    void SetUp() override
    {
        GrTest::SetUp();
        // A picture of two tiles, one with its own alpha, one animated.
        grWriteFile("wide.tga", makeTga(300, 40, 24, pattern(300, 40, 1)));
        std::vector<uint32_t> alpha = pattern(48, 48, 2);
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = (alpha[i] & 0xFFFFFF) | uint32_t(i * 11 % 256) << 24;
        grWriteFile("alpha.tga", makeTga(48, 48, 32, alpha));
        grWriteFile("strip.tga", makeTga(32, 128, 24, pattern(32, 128, 3)));
    }
    void TearDown() override
    {
        sprSetDeferredUpload(false);
        GrTest::TearDown();
    }
    std::vector<CSprite*> load()
    {
        std::vector<CSprite*> s = {sprGet("wide.tga"), sprGet("alpha.tga"), sprGet("strip.tga")};
        sprSetAnimation(s[2], 400, 4);
        return s;
    }
    // A frame of plain, scaled, mirrored, tinted and turned draws; the picture.
    std::vector<uint32_t> scene(const std::vector<CSprite*>& s)
    {
        frame();
        grBlit(10, 10, s[0]);
        grBlitPart(10, 60, 600, 80, s[0], 20, 5, 270, 30);
        grDrawSprite(400, 200, {s[1], 't'}, 96, -96, 0, 0, 48, 48, 0.0f, 0, 0xFFFF8040, 0xFF40FF80,
                     0xFF8040FF, 0xFFFFFFFF);
        grDrawSprite(200, 300, {s[1], 'a'}, 0, 0, 0, 0, 0, 0, 33.0f);
        grBlit(600, 300, s[2], 250);
        grDrawSprite(500, 420, {s[2], 't'}, 64, 64, 0, 0, 32, 32, -71.5f, 120);
        end();
        back.resize(800 * 600);
        grDevice()->readBackBuffer(back.data());
        grFlip();
        return back;
    }
    void release(std::vector<CSprite*>& s)
    {
        for (CSprite* p : s)
            sprRelease(p);
        s.clear();
    }
};

}  // namespace

TEST_F(DeferredTest, ASpriteTakesPagesWhenFirstDrawnAndDrawsAsOnePlacedAtLoad)
{
    std::vector<CSprite*> eager = load();
    const std::vector<uint32_t> expected = scene(eager);
    release(eager);
    ASSERT_EQ(livePages(), 0);

    sprSetDeferredUpload(true);
    std::vector<CSprite*> s = load();
    // The size is known at once, the pages not yet.
    EXPECT_EQ(ext(s[0])->width, 300);
    EXPECT_EQ(ext(s[0])->height, 40);
    EXPECT_EQ(ext(s[2])->height, 32);
    for (CSprite* p : s) {
        EXPECT_TRUE(ext(p)->pending);
        EXPECT_EQ(ext(p)->tileCount(), 0);
    }
    EXPECT_EQ(livePages(), 0);
    // Out of view is not drawn: still no pages.
    frame();
    grBlit(900, 10, s[0]);
    end();
    grFlip();
    EXPECT_TRUE(ext(s[0])->pending);
    EXPECT_EQ(livePages(), 0);

    const std::vector<uint32_t> drawn = scene(s);
    int wrong = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
        wrong += drawn[i] != expected[i];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ext(s[0])->tileCount(), 2);
    EXPECT_FALSE(ext(s[1])->pending);
    release(s);
}

TEST_F(DeferredTest, AnIdleSpriteGivesItsPagesBackAndComesBackTheSame)
{
    sprSetDeferredUpload(true);
    std::vector<CSprite*> s = load();
    grWriteFile("page.tga", makeTga(256, 256, 24, pattern(256, 256, 4)));
    CSprite* other = sprGet("page.tga");
    const std::vector<uint32_t> first = scene(s);
    const int pages = livePages();
    ASSERT_GT(pages, 0);
    // Only the other sprite is drawn for a while.
    for (int i = 0; i < SPR_IDLE_FRAMES + 40; ++i) {
        frame();
        grBlit(0, 0, other);
        end();
        grFlip();
        ASSERT_FALSE(ext(other)->pending) << i;
        if (i < SPR_IDLE_FRAMES - 40) {
            ASSERT_FALSE(ext(s[0])->pending) << i;
        }
    }
    for (CSprite* p : s) {
        EXPECT_TRUE(ext(p)->pending);
        EXPECT_EQ(ext(p)->tileCount(), 0);
    }
    EXPECT_EQ(livePages(), 1) << "the other sprite's page alone";
    EXPECT_EQ(ext(s[0])->width, 300) << "the size stays";
    EXPECT_EQ(scene(s), first);
    release(s);
    sprRelease(other);
}

// A new screen takes the room of the sprites not drawn in its first frame:
// those drawn longest ago go first; what the frame draws stays, even over
// the limit.
TEST_F(DeferredTest, PlacingOverTheLimitTakesThePagesOfSpritesNotDrawnThisFrame)
{
    sprSetDeferredUpload(true);
    // Each a little over a third of the limit.
    const int side = 920;
    static_assert(3 * side * side > SPR_RESIDENT_PIXELS && 2 * side * side < SPR_RESIDENT_PIXELS);
    std::vector<CSprite*> big;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "big" + std::to_string(i) + ".tga";
        grWriteFile(name, makeTga(side, side, 24, solid(side, side, 0xFF102030u + uint32_t(i))));
        big.push_back(sprGet(name.c_str()));
    }
    auto drawOnly = [&](std::initializer_list<int> which) {
        frame();
        for (int i : which)
            grBlitPart(0, 0, 8, 8, big[size_t(i)], 0, 0, side, side);
        end();
        grFlip();
    };
    auto placed = [&](int i) { return ext(big[size_t(i)])->tileCount() > 0; };
    drawOnly({0});
    drawOnly({1});
    EXPECT_TRUE(placed(0) && placed(1));
    // The third goes over the limit: the one drawn longest ago makes room.
    drawOnly({1, 2});
    EXPECT_FALSE(placed(0));
    EXPECT_TRUE(placed(1) && placed(2));
    // Three in one frame stay, over the limit.
    drawOnly({1, 2, 3});
    EXPECT_TRUE(placed(1) && placed(2) && placed(3));
    EXPECT_FALSE(placed(0));
    // And the next frame drawing the same needs nothing new.
    drawOnly({1, 2, 3});
    EXPECT_TRUE(placed(1) && placed(2) && placed(3));
    for (CSprite* p : big)
        sprRelease(p);
}

// The software device holds the memory of the pages written and gives a
// page's memory back when the page goes, though pages beside it stay.
TEST_F(DeferredTest, APageLetGoGivesItsMemoryBackOnTheSoftwareDevice)
{
    ASSERT_STREQ(grDevice()->name(), "software");
    const size_t before = sprAtlasResidentBytes();
    std::vector<CSprite*> pages;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "p" + std::to_string(i) + ".tga";
        grWriteFile(name, makeTga(256, 256, 24, pattern(256, 256, uint32_t(i))));
        pages.push_back(sprGet(name.c_str()));
    }
    ASSERT_EQ(ext(pages[0])->tiles[0].page->texture, ext(pages[2])->tiles[0].page->texture);
    const size_t page = size_t(256 + 2 * SPR_PAGE_BORDER) * (256 + 2 * SPR_PAGE_BORDER) * sizeof(uint32_t);
    const size_t three = sprAtlasResidentBytes() - before;
    EXPECT_GE(three, 3 * page);
    EXPECT_LE(three, 3 * page + 4 * 4096);
    // The middle page goes: its memory but for the pages of memory it shares
    // with its neighbours.
    sprRelease(pages[1]);
    const size_t two = sprAtlasResidentBytes() - before;
    EXPECT_LE(two, three - page + 2 * 4096);
    EXPECT_GE(two, 2 * page);
    // The neighbours read as themselves.
    const std::vector<uint32_t> p2 = pattern(256, 256, 2);
    EXPECT_EQ(sprPageTexel(ext(pages[2])->tiles[0].page, 0, 0), p2[0]);
    EXPECT_EQ(sprPageTexel(ext(pages[0])->tiles[0].page, 255, 255), pattern(256, 256, 0).back());
    sprRelease(pages[0]);
    sprRelease(pages[2]);
}

// A sprite let go after it was drawn and before the frame is shown: the
// software device draws its recorded frames late, so the page's memory goes
// only once what was recorded with it is drawn.
TEST_F(DeferredTest, APageLetGoInTheMiddleOfAFrameStillShowsInIt)
{
    std::vector<CSprite*> pages;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "p" + std::to_string(i) + ".tga";
        grWriteFile(name, makeTga(256, 256, 24, solid(256, 256, 0xFF204060u + uint32_t(i))));
        pages.push_back(sprGet(name.c_str()));
    }
    frame();
    grBlit(0, 0, pages[0]);
    grBlit(300, 0, pages[1]);
    sprRelease(pages[1]);
    end();
    EXPECT_EQ(pixel(400, 100), 0xFF204061u);
    EXPECT_EQ(pixel(100, 100), 0xFF204060u);
    sprRelease(pages[0]);
    sprRelease(pages[2]);
}

// A picture larger than the screen seen a part at a time (the map) writes
// only the tiles of the parts seen: one page of memory for one part, and
// each further part drawn as the whole picture placed at load draws it.
TEST_F(DeferredTest, APartDrawnWritesOnlyItsTiles)
{
    grWriteFile("map.tga", makeTga(768, 256, 24, pattern(768, 256, 5)));
    CSprite* eager = sprGet("map.tga");
    frame();
    grBlitOffset(0, 0, 200, 100, eager, 300, 50);
    grBlitPart(0, 200, 768, 256, eager, 0, 0, 768, 256);
    end();
    back.resize(800 * 600);
    grDevice()->readBackBuffer(back.data());
    const std::vector<uint32_t> expected = back;
    grFlip();
    sprRelease(eager);
    ASSERT_EQ(livePages(), 0);

    sprSetDeferredUpload(true);
    const size_t before = sprAtlasResidentBytes();
    CSprite* map = sprGet("map.tga");
    frame();
    grBlitOffset(0, 0, 200, 100, map, 300, 50);
    end();
    grFlip();
    const CSpriteExt* s = ext(map);
    ASSERT_EQ(s->tileCount(), 3);
    int written = 0;
    for (const SpriteTile& t : s->tiles)
        written += t.page && t.written;
    EXPECT_EQ(written, 1) << "the middle tile alone";
    const size_t page = size_t(256 + 2 * SPR_PAGE_BORDER) * (256 + 2 * SPR_PAGE_BORDER) * sizeof(uint32_t);
    EXPECT_LE(sprAtlasResidentBytes() - before, page + 2 * 4096);

    frame();
    grBlitOffset(0, 0, 200, 100, map, 300, 50);
    grBlitPart(0, 200, 768, 256, map, 0, 0, 768, 256);
    end();
    grDevice()->readBackBuffer(back.data());
    int wrong = 0;
    for (size_t i = 0; i < back.size(); ++i)
        wrong += back[i] != expected[i];
    EXPECT_EQ(wrong, 0);
    grFlip();
    sprRelease(map);
}
