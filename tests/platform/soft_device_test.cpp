// The software device draws a frame again only where it differs from the
// last one: every frame must still equal the frame drawn whole, and the
// rectangles it reports to the presenter must hold every pixel that changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/soft_device.h"

namespace {

constexpr int W = 800, H = 600;

// Keeps what the device presented: the pixels and the changed rectangles.
struct Shown {
    std::vector<uint32_t> pixels;
    std::vector<SoftRect> rects;
    int count = 0;
    int frames = 0;
};

class RecordingPresenter : public SoftPresenter {
public:
    explicit RecordingPresenter(Shown* out) : m_out(out) {}
    bool show(const uint32_t* pixels, const SoftRect* changed, int count) override
    {
        m_out->pixels.assign(pixels, pixels + W * H);
        m_out->rects.assign(changed, changed + (count > 0 ? count : 0));
        m_out->count = count;
        ++m_out->frames;
        return true;
    }

private:
    Shown* m_out;
};

// "x, y: A against B" for the first pixel that differs, "" for none.
std::string firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k]) {
            char text[64];
            std::snprintf(text, sizeof text, "%zu, %zu: %08X against %08X", k % W, k / W, a[k], b[k]);
            return text;
        }
    return a.size() == b.size() ? "" : "sizes differ";
}

// "pixel x, y" for the first pixel that changed since the frame before
// outside the rectangles shown, "" for none.
std::string changedOutside(const Shown& shown, const std::vector<uint32_t>& before)
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t k = size_t(y) * W + x;
            if (shown.pixels[k] == before[k])
                continue;
            bool covered = false;
            for (const SoftRect& r : shown.rects)
                covered |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!covered)
                return "pixel " + std::to_string(x) + ", " + std::to_string(y);
        }
    return "";
}

// A quad as a strip of two triangles, corners rotated by angle (degrees)
// around the centre, texels u0..u1 x v0..v1 (in texels / 256).
void quad(RenderDevice* d, float x, float y, float w, float h, float angle, uint32_t colour, float u1 = 1.0f,
          float v1 = 1.0f)
{
    const float cx = x + w / 2, cy = y + h / 2, a = angle * 3.14159265f / 180.0f;
    const float px[4] = {x, x, x + w, x + w}, py[4] = {y, y + h, y, y + h};
    const float pu[4] = {0, 0, u1, u1}, pv[4] = {0, v1, 0, v1};
    GrVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = px[i] - cx, dy = py[i] - cy;
        v[i] = {cx + dx * std::cos(a) - dy * std::sin(a) - 0.5f, cy + dx * std::sin(a) + dy * std::cos(a) - 0.5f,
                0.0f, 1.0f, colour, 0, pu[i], pv[i]};
    }
    d->drawPrimitive(GR_PT_TRIANGLESTRIP, v, 2);
}

void fill(GrTexture* t, uint32_t seed)
{
    int pitch = 0;
    uint8_t* bits = t->lock(0, 0, t->width(), t->height(), &pitch);
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) {
            // Alpha from clear through half to opaque, in blocks.
            const uint32_t a = ((x / 8 + y / 8 + seed) % 3) * 0x7F + ((x / 8 + y / 8 + seed) % 3 == 2 ? 1 : 0);
            const uint32_t c = a << 24 | (x * 7 + seed) % 256 << 16 | (y * 5) % 256 << 8 | (x ^ y) % 256;
            std::memcpy(bits + size_t(y) * pitch + size_t(x) * 4, &c, 4);
        }
    t->unlock();
}

void blendStates(RenderDevice* d, bool additive)
{
    d->setStageState(0, GR_TSS_COLOROP, GR_TOP_MODULATE);
    d->setStageState(0, GR_TSS_COLORARG1, GR_TA_TEXTURE);
    d->setStageState(0, GR_TSS_COLORARG2, GR_TA_DIFFUSE);
    d->setStageState(0, GR_TSS_ALPHAOP, GR_TOP_MODULATE);
    d->setStageState(0, GR_TSS_ALPHAARG1, GR_TA_TEXTURE);
    d->setStageState(0, GR_TSS_ALPHAARG2, GR_TA_DIFFUSE);
    d->setStageState(1, GR_TSS_COLOROP, GR_TOP_DISABLE);
    d->setRenderState(GR_RS_ALPHABLENDENABLE, 1);
    d->setRenderState(GR_RS_ALPHATESTENABLE, 1);
    d->setRenderState(GR_RS_ALPHAREF, 1);
    d->setRenderState(GR_RS_SRCBLEND, additive ? GR_BLEND_ONE : GR_BLEND_SRCALPHA);
    d->setRenderState(GR_RS_DESTBLEND, additive ? GR_BLEND_ONE : GR_BLEND_INVSRCALPHA);
}

// Frame i of a scene in which some parts move and some stand: a background,
// a sprite that moves every fourth frame, a turning sprite, a tinted sprite that moves, an additive
// glow that fades, and on some frames a texture rewritten or let go in the
// middle of the frame, a frame without a clear, a read in mid-frame.
struct Scene {
    RenderDevice* device;
    GrTexture* page;
    GrTexture* spare;

    explicit Scene(RenderDevice* d) : device(d)
    {
        page = d->createTexture(256, 256, &GR_FMT_A8R8G8B8);
        spare = d->createTexture(64, 64, &GR_FMT_A8R8G8B8);
        fill(page, 0);
        fill(spare, 1);
    }
    ~Scene()
    {
        device->destroyTexture(page);
        device->destroyTexture(spare);
    }

    void frame(int i)
    {
        RenderDevice* d = device;
        d->beginScene();
        if (i != 7)
            d->clear(0xFF102030);
        blendStates(d, false);
        d->setTexture(0, page);
        quad(d, 0, 0, 800, 600, 0.0f, 0xFFFFFFFF, 3.125f, 2.34375f);
        // Moves now and then, and is turned for one frame (two triangles for a rectangle).
        quad(d, float(100 + 4 * (i / 4)), 100, 256, 256, i == 13 ? 1.0f : 0.0f, 0xFFFFFFFF);
        quad(d, 300, 120, 120, 90, float(i % 5) * 1.5f, 0xFFFFFFFF, 0.5f, 0.4f);
        quad(d, float(40 + 3 * (i / 2)), 400, 80, 60, 0.0f, 0xC0FF8040, 0.3f, 0.25f);
        d->setTexture(0, spare);
        quad(d, 500, 300, 64, 64, 45.0f, 0xFFFFFFFF, 0.25f, 0.25f);
        quad(d, 240, 140, 90, 90, 30.0f, 0xFFFFFFFF, 0.25f, 0.25f);  // cut by the turning sprite's rectangle
        if (i == 5)
            fill(page, uint32_t(i));  // drawn from above, drawn with below
        if (i == 9) {
            d->destroyTexture(spare);
            spare = d->createTexture(64, 64, &GR_FMT_A8R8G8B8);
            fill(spare, 3);
        }
        if (i == 11) {
            std::vector<uint32_t> sink(size_t(W) * H);
            d->readBackBuffer(sink.data());
        }
        blendStates(d, true);
        d->setTexture(0, page);
        const uint32_t glow = uint32_t(std::abs(6 - i % 12) * 40) << 24 | 0x00FFFFFF;
        quad(d, 600, 80, 100, 100, 180.0f, glow, 0.4f, 0.4f);
        d->endScene();
        d->present();
    }
};

TEST(SoftDevice, FramesDrawnWhereTheyChangeEqualFramesDrawnWhole)
{
    timerUseVirtual(true);
    Shown partial, whole;
    std::unique_ptr<RenderDevice> a(softDeviceCreate(std::make_unique<RecordingPresenter>(&partial)));
    std::unique_ptr<RenderDevice> b(softDeviceCreate(std::make_unique<RecordingPresenter>(&whole)));
    softDeviceSetRedrawAll(b.get(), true);
    Scene sa(a.get()), sb(b.get());
    std::vector<uint32_t> before;
    int partialFrames = 0;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        sa.frame(i);
        sb.frame(i);
        ASSERT_EQ(firstDifference(partial.pixels, whole.pixels), "");
        EXPECT_EQ(whole.count, -1);
        if (partial.count >= 0) {
            ++partialFrames;
            // Every pixel that changed since the last frame shown lies in a rectangle.
            ASSERT_EQ(changedOutside(partial, before), "");
        }
        before = partial.pixels;
    }
    // The first frame, the one after the frame without a clear, and the
    // frames read or changed in the middle are shown whole; the others not.
    EXPECT_GE(partialFrames, 8);
    timerUseVirtual(false);
}

// A magnified sprite, mostly clear texels with colour, moving and turning
// by fractions of a pixel over a background as the menu's twigs sway,
// drawn alpha-tested, blended and added: each frame drawn where it changed
// equals the frame drawn whole, and every pixel that changed lies in the
// rectangles shown.
TEST(SoftDevice, ASwayingTurnedSpriteLeavesNoStalePixel)
{
    timerUseVirtual(true);
    struct Mode {
        const char* what;
        bool alphaTest, blend, additive;
    };
    const Mode modes[] = {{"alpha-tested", true, false, false},
                          {"blended", false, true, false},
                          {"added (clear texels with colour add it)", false, true, true}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.what);
        Shown partial, whole;
        std::unique_ptr<RenderDevice> a(softDeviceCreate(std::make_unique<RecordingPresenter>(&partial)));
        std::unique_ptr<RenderDevice> b(softDeviceCreate(std::make_unique<RecordingPresenter>(&whole)));
        softDeviceSetRedrawAll(b.get(), true);
        std::vector<uint32_t> before;
        RenderDevice* devices[2] = {a.get(), b.get()};
        GrTexture* back[2];
        GrTexture* dot[2];
        for (int k = 0; k < 2; ++k) {
            back[k] = devices[k]->createTexture(256, 256, &GR_FMT_A8R8G8B8);
            fill(back[k], 0);
            // Clear but coloured everywhere, one solid 6 x 5 patch off the centre.
            dot[k] = devices[k]->createTexture(64, 64, &GR_FMT_A8R8G8B8);
            int pitch = 0;
            uint8_t* bits = dot[k]->lock(0, 0, 64, 64, &pitch);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    const bool solid = x >= 37 && x < 43 && y >= 20 && y < 25;
                    const uint32_t c = (solid ? 0xFF000000u : 0) | 0x406080u | uint32_t(x * 3) << 16;
                    std::memcpy(bits + size_t(y) * pitch + size_t(x) * 4, &c, 4);
                }
            dot[k]->unlock();
        }
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            for (int k = 0; k < 2; ++k) {
                RenderDevice* d = devices[k];
                d->beginScene();
                d->clear(0xFF203040);
                blendStates(d, false);
                d->setTexture(0, back[k]);
                quad(d, 0, 0, 800, 600, 0.0f, 0xFFFFFFFF, 3.125f, 2.34375f);
                d->setRenderState(GR_RS_ALPHATESTENABLE, mode.alphaTest);
                d->setRenderState(GR_RS_ALPHAREF, 0);
                d->setRenderState(GR_RS_ALPHABLENDENABLE, mode.blend);
                d->setRenderState(GR_RS_SRCBLEND, mode.additive ? GR_BLEND_ONE : GR_BLEND_SRCALPHA);
                d->setRenderState(GR_RS_DESTBLEND, mode.additive ? GR_BLEND_ONE : GR_BLEND_INVSRCALPHA);
                d->setTexture(0, dot[k]);
                // Four times its texels, swaying as the menu's twigs do.
                quad(d, 200.0f + 0.37f * float(i), 150.0f + 0.21f * float(i % 5), 256, 256,
                     float(i % 4) * 1.3f - 2.0f, 0xFFFFFFFF, 0.25f, 0.25f);
                d->endScene();
                d->present();
            }
            ASSERT_EQ(firstDifference(partial.pixels, whole.pixels), "");
            if (i > 0) {
                ASSERT_GE(partial.count, 0);
                ASSERT_EQ(changedOutside(partial, before), "");
            }
            before = partial.pixels;
        }
        for (int k = 0; k < 2; ++k) {
            devices[k]->destroyTexture(back[k]);
            devices[k]->destroyTexture(dot[k]);
        }
    }
    timerUseVirtual(false);
}

TEST(SoftDevice, AnUnchangedFrameReportsNothingToShow)
{
    timerUseVirtual(true);
    Shown shown;
    std::unique_ptr<RenderDevice> d(softDeviceCreate(std::make_unique<RecordingPresenter>(&shown)));
    Scene scene(d.get());
    scene.frame(0);
    EXPECT_EQ(shown.count, -1);
    scene.frame(12);  // frame 0 with the sprites turned and moved
    EXPECT_GT(shown.count, 0);
    const std::vector<uint32_t> moved = shown.pixels;
    scene.frame(12);
    EXPECT_EQ(shown.count, 0);
    EXPECT_EQ(shown.pixels, moved);
    EXPECT_EQ(shown.frames, 3);
    timerUseVirtual(false);
}

}  // namespace
