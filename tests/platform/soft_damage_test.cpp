// The damage record marks what a primitive of the software device can touch
// in tiles: every pixel the rasteriser draws for it must lie in the
// rectangles the record gives, however the primitive lies across the tiles,
// and a turned sprite must take far less than its bounding box.
#include "platform/soft_damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/soft_device.h"

namespace {

constexpr int W = 800, H = 600;

struct Corner {
    float x, y;
};

// The four corners of a w x h quad turned by angle (degrees) around its
// centre (cx, cy), in strip order.
std::vector<Corner> turned(float cx, float cy, float w, float h, float angle)
{
    const float a = angle * 3.14159265f / 180.0f;
    const float px[4] = {-w / 2, -w / 2, w / 2, w / 2}, py[4] = {-h / 2, h / 2, -h / 2, h / 2};
    std::vector<Corner> out;
    for (int i = 0; i < 4; ++i)
        out.push_back({cx + px[i] * std::cos(a) - py[i] * std::sin(a), cy + px[i] * std::sin(a) + py[i] * std::cos(a)});
    return out;
}

GrVertex vertex(const Corner& c)
{
    return {c.x, c.y, 0.0f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f};
}

// The pixels the software device draws for the triangles (3 corners each),
// one flat opaque colour on black.
std::vector<bool> drawn(const std::vector<Corner>& corners)
{
    timerUseVirtual(true);
    std::unique_ptr<RenderDevice> d(softDeviceCreate());
    d->beginScene();
    d->clear(0xFF000000);
    d->setStageState(0, GR_TSS_COLOROP, GR_TOP_SELECTARG2);
    d->setStageState(0, GR_TSS_COLORARG2, GR_TA_DIFFUSE);
    d->setStageState(0, GR_TSS_ALPHAOP, GR_TOP_SELECTARG2);
    d->setStageState(0, GR_TSS_ALPHAARG2, GR_TA_DIFFUSE);
    d->setRenderState(GR_RS_ALPHABLENDENABLE, 0);
    d->setRenderState(GR_RS_ALPHATESTENABLE, 0);
    d->setTexture(0, nullptr);
    std::vector<GrVertex> v;
    for (const Corner& c : corners)
        v.push_back(vertex(c));
    d->drawPrimitive(GR_PT_TRIANGLELIST, v.data(), int(v.size() / 3));
    d->endScene();
    std::vector<uint32_t> pixels(size_t(W) * H);
    d->readBackBuffer(pixels.data());
    timerUseVirtual(false);
    std::vector<bool> out(pixels.size());
    for (size_t k = 0; k < pixels.size(); ++k)
        out[k] = (pixels[k] & 0xFFFFFF) != 0;
    return out;
}

// A quad's two triangles as the strip gives them.
std::vector<Corner> triangles(const std::vector<Corner>& q)
{
    return {q[0], q[1], q[2], q[2], q[1], q[3]};
}

// The rectangles as a map of pixels; false when two of them share a pixel
// or one leaves the screen.
bool cover(const std::vector<SoftRect>& rects, std::vector<bool>* marked)
{
    marked->assign(size_t(W) * H, false);
    for (const SoftRect& r : rects) {
        if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > W || r.y + r.h > H)
            return false;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                if ((*marked)[size_t(y) * W + x])
                    return false;
                (*marked)[size_t(y) * W + x] = true;
            }
    }
    return true;
}

struct Case {
    const char* what;
    float cx, cy, w, h, angle;
};

// Quads at angles, on tile edges and corners, thin and tiny, and partly off
// the screen; each drawn pixel must be marked.
TEST(SoftDamage, EveryPixelAPrimitiveDrawsIsMarked)
{
    const Case cases[] = {
        {"upright on tile edges", 64.0f, 64.0f, 32.0f, 32.0f, 0.0f},
        {"upright half a pixel off the edges", 64.5f, 64.5f, 32.0f, 32.0f, 0.0f},
        {"a sliver along a tile edge", 200.0f, 48.0f, 300.0f, 0.6f, 0.0f},
        {"a sliver across tile edges at 1 degree", 300.0f, 47.9f, 500.0f, 1.0f, 1.0f},
        {"turned 3 degrees", 360.3f, 250.7f, 103.0f, 75.0f, 3.0f},
        {"turned 30 degrees", 410.0f, 300.0f, 200.0f, 40.0f, 30.0f},
        {"turned 45 degrees on tile corners", 128.0f, 128.0f, 64.0f, 64.0f, 45.0f},
        {"a thin twig at 60 degrees", 500.2f, 300.4f, 400.0f, 6.0f, 60.0f},
        {"a thin twig at 89.5 degrees", 600.0f, 300.0f, 500.0f, 3.0f, 89.5f},
        {"tiny, inside one tile", 100.4f, 100.6f, 2.5f, 1.5f, 20.0f},
        {"off the left and top", 10.0f, 5.0f, 120.0f, 60.0f, 15.0f},
        {"off the right and bottom", 795.0f, 596.0f, 120.0f, 60.0f, 160.0f},
        {"on the last tile row, 8 pixels high", 400.0f, 596.0f, 300.0f, 7.0f, 0.5f},
        {"larger than the screen", 400.0f, 300.0f, 1400.0f, 1000.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Corner> tri = triangles(turned(c.cx, c.cy, c.w, c.h, c.angle));
        SoftDamage damage;
        for (size_t i = 0; i < tri.size(); i += 3) {
            const GrVertex v[3] = {vertex(tri[i]), vertex(tri[i + 1]), vertex(tri[i + 2])};
            ASSERT_TRUE(damage.mark(v, 3));
        }
        std::vector<SoftRect> rects;
        damage.rects(&rects);
        std::vector<bool> marked;
        ASSERT_TRUE(cover(rects, &marked)) << "rectangles overlap or leave the screen";
        const std::vector<bool> pixels = drawn(tri);
        int count = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (pixels[size_t(y) * W + x]) {
                    ++count;
                    ASSERT_TRUE(marked[size_t(y) * W + x]) << "pixel " << x << ", " << y << " drawn, not marked";
                }
        EXPECT_GT(count, 0);
    }
}

// An upright rectangle (the device's six-vertex fast path) is marked as the
// pixels it fills, not as its tiles.
TEST(SoftDamage, AnUprightRectangleMarksItsOwnPixels)
{
    const GrVertex v[6] = {vertex({99.5f, 49.5f}), vertex({99.5f, 149.5f}), vertex({299.5f, 49.5f}),
                           vertex({299.5f, 49.5f}), vertex({99.5f, 149.5f}), vertex({299.5f, 149.5f})};
    SoftDamage damage;
    ASSERT_TRUE(damage.mark(v, 6));
    std::vector<SoftRect> rects;
    damage.rects(&rects);
    std::vector<bool> marked;
    ASSERT_TRUE(cover(rects, &marked));
    int64_t area = 0;
    for (const SoftRect& r : rects)
        area += int64_t(r.w) * r.h;
    // 200 x 100 pixels, at most a pixel more along each side.
    EXPECT_LE(area, 202 * 102);
    for (int y = 50; y < 150; ++y)
        for (int x = 100; x < 300; ++x)
            ASSERT_TRUE(marked[size_t(y) * W + x]) << x << ", " << y;
}

// A long thin twig turned by 35 degrees covers a sliver of its bounding box:
// the record takes its tiles only.
TEST(SoftDamage, ATurnedTwigTakesAFractionOfItsBoundingBox)
{
    const std::vector<Corner> q = turned(400.0f, 300.0f, 420.0f, 8.0f, 35.0f);
    const std::vector<Corner> tri = triangles(q);
    SoftDamage damage;
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (size_t i = 0; i < tri.size(); i += 3) {
        const GrVertex v[3] = {vertex(tri[i]), vertex(tri[i + 1]), vertex(tri[i + 2])};
        ASSERT_TRUE(damage.mark(v, 3));
    }
    for (const Corner& c : q)
        x0 = std::fmin(x0, c.x), x1 = std::fmax(x1, c.x), y0 = std::fmin(y0, c.y), y1 = std::fmax(y1, c.y);
    std::vector<SoftRect> rects;
    damage.rects(&rects);
    int64_t area = 0;
    for (const SoftRect& r : rects)
        area += int64_t(r.w) * r.h;
    const double box = double(x1 - x0) * double(y1 - y0);
    EXPECT_LT(double(area), box * 0.2) << area << " of " << box;
}

// Many scattered changes (stones falling all over a board) become one band
// per row of tiles, each rectangle costing a pass over the frame: the
// bands still hold every marked pixel.
TEST(SoftDamage, ScatteredChangesBecomeBandsOfRows)
{
    SoftDamage damage;
    std::vector<SoftRect> dots;
    for (int k = 0; k < 300; ++k)
        dots.push_back({(k * 137) % 790, (k * 71) % 590, 1 + k % 9, 1 + k % 7});
    for (const SoftRect& r : dots)
        damage.markRect(r);
    std::vector<SoftRect> rects;
    damage.rects(&rects);
    EXPECT_LE(rects.size(), size_t(SoftDamage::kRows));
    std::vector<bool> marked;
    ASSERT_TRUE(cover(rects, &marked));
    for (const SoftRect& r : dots)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                ASSERT_TRUE(marked[size_t(y) * W + x]) << x << ", " << y;
    // A few changes keep their own rectangles.
    SoftDamage few;
    for (int k = 0; k < 5; ++k)
        few.markRect(dots[size_t(k)]);
    few.rects(&rects);
    int64_t area = 0;
    for (const SoftRect& r : rects)
        area += int64_t(r.w) * r.h;
    EXPECT_LE(area, 5 * 9 * 7);
}

// A coordinate that is not finite leaves the place unknown.
TEST(SoftDamage, APrimitiveWithoutAFinitePlaceIsRefused)
{
    const GrVertex v[3] = {vertex({10.0f, 10.0f}), vertex({NAN, 20.0f}), vertex({30.0f, 40.0f})};
    SoftDamage damage;
    EXPECT_FALSE(damage.mark(v, 3));
    const GrVertex far[3] = {vertex({-1e30f, 10.0f}), vertex({1e30f, 20.0f}), vertex({30.0f, 1e30f})};
    EXPECT_TRUE(damage.mark(far, 3));
    std::vector<SoftRect> rects;
    damage.rects(&rects);
    std::vector<bool> marked;
    EXPECT_TRUE(cover(rects, &marked));
}

}  // namespace
