// The software rasteriser. Pixel centres lie on integer coordinates (the
// callers subtract 0.5), triangles follow the top-left fill rule, textures
// are sampled bilinearly with clamp addressing, each primitive clamped to
// the texels its coordinates span (its picture's rectangle of a page).
#include "platform/soft_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/clock.h"
#include "platform/soft_damage.h"
#include "platform/soft_pixels.h"

namespace {

using namespace soft;

constexpr int W = 800;
constexpr int H = 600;
// Texture coordinates are texel positions / 256, whatever the texture's size.
constexpr int kTexelsPerUnit = GR_TEXELS_PER_UNIT;

// The two triangles of a strip quad that form an upright rectangle of one
// colour with u along x and v along y (TL, BL, TR / TR, BL, BR).
bool isUprightRect(const GrVertex* q)
{
    const GrVertex &a = q[0], &b = q[1], &c = q[2];
    const GrVertex &d = q[3], &e = q[4], &f = q[5];
    if (d.x != c.x || d.y != c.y || e.x != b.x || e.y != b.y)
        return false;
    if (a.x != b.x || c.x != f.x || a.y != c.y || b.y != f.y)
        return false;
    if (a.u != b.u || c.u != f.u || a.v != c.v || b.v != f.v)
        return false;
    return a.diffuse == b.diffuse && a.diffuse == c.diffuse && a.diffuse == f.diffuse &&
           a.specular == b.specular && a.specular == c.specular && a.specular == f.specular;
}

// Calls f(first vertex, vertex count) for each primitive the rasteriser
// draws on its own: upright rectangles (6 vertices) and triangles (3). A
// primitive's pixels depend on nothing but its vertices and the batch state.
template <class F>
void forEachPrimitive(const GrVertex* v, int count, F f)
{
    for (int i = 0; i + 2 < count; i += 3) {
        if (i + 5 < count && isUprightRect(v + i)) {
            f(v + i, 6);
            i += 3;
            continue;
        }
        f(v + i, 3);
    }
}

bool bounds(const GrVertex* v, int n, SoftRect* r);

// Content stamps: a texture's pixels are the same while its stamp is.
std::atomic<uint64_t> g_stamps{0};

}  // namespace

class SoftDevice;

class SoftTexture : public GrTexture {
public:
    SoftTexture(SoftDevice* device, int w, int h, const GrFormat* f);
    ~SoftTexture() override;
    uint64_t stamp() const { return m_stamp; }
    SoftDevice* m_device;

protected:
    void changing() override;
    void uploaded(int, int, int, int, const uint32_t*) override { m_stamp = ++g_stamps; }

private:
    uint64_t m_stamp = ++g_stamps;
};

// Frames are recorded and drawn when they are shown (or read). A frame that
// starts with a clear depends on its own commands only, so where its commands
// equal the last frame's, the pixels there are already right: only the parts
// of the tiles that the differing primitives cross are drawn again (SoftDamage).
class SoftDevice : public RenderDevice {
public:
    explicit SoftDevice(std::unique_ptr<SoftPresenter> presenter)
        : m_pixels(size_t(W) * H, 0xFF000000), m_presenter(std::move(presenter)), m_target(m_pixels.data())
    {
    }
    ~SoftDevice() override
    {
        for (SoftTexture* t : m_textures)
            t->m_device = nullptr;
    }
    const char* name() const override { return "software"; }
    int desktopBits() const override { return m_presenter ? m_presenter->desktopBits() : 32; }
    GrTexture* createTexture(int w, int h, const GrFormat* f) override
    {
        auto* t = new SoftTexture(this, w, h, f);
        m_textures.insert(t);
        return t;
    }
    void destroyTexture(GrTexture* texture) override
    {
        // The recorded commands may still read it.
        flush();
        resolve(nullptr);
        RenderDevice::destroyTexture(texture);
    }
    bool present() override;
    GrCoop cooperativeLevel() override { return m_coop; }
    bool readBackBuffer(uint32_t* out) override
    {
        const uint32_t* pixels = finishedPixels();
        for (size_t i = 0; i < m_pixels.size(); ++i)
            out[i] = pixels[i] | 0xFF000000;
        return true;
    }
    // The back buffer with every command so far drawn.
    const uint32_t* finishedPixels()
    {
        flush();
        resolve(nullptr);
        return m_pixels.data();
    }
    // A texture is about to change: what was recorded with it is drawn first.
    void textureChanging()
    {
        flush();
        resolve(nullptr);
    }
    void forget(SoftTexture* t) { m_textures.erase(t); }

    std::vector<uint32_t> m_pixels;
    std::unique_ptr<SoftPresenter> m_presenter;
    GrCoop m_coop = GrCoop::ok;
    bool m_redrawAll = false;
    // Checking: the frames drawn whole, and the picture a presenter taking
    // only the changed rectangles holds.
    bool m_checking = false;
    std::vector<uint32_t> m_check, m_seen;
    SoftCheck m_checked;
    void setCheck(bool on);
    std::chrono::steady_clock::time_point m_lastPresent{};

protected:
    void clearBuffer(uint32_t colour) override;
    void drawBatch(const BatchState& s, const GrVertex* v, int count) override;

private:
    // One recorded clear or batch; its vertices lie in the frame's list.
    struct Command {
        BatchState state;
        uint64_t stamp;  // the texture's content when it was drawn
        uint32_t colour;
        int first, count;
        // Its primitives' places in the frame's order (a clear is one).
        size_t primFirst, prims;
        bool clear;
    };
    // One primitive in the frame's order: its first vertex in the frame's
    // list, its vertex count (0 for a clear) and the pixels it can touch,
    // found once however many rectangles it is drawn in (finite false: its
    // place is not known, it is drawn wherever asked).
    struct Prim {
        int first, n;
        SoftRect r;
        bool finite;
    };
    struct Frame {
        std::vector<Command> commands;
        std::vector<GrVertex> vertices;
        std::vector<Prim> primList;
        size_t prims = 0;
        void reset()
        {
            commands.clear();
            vertices.clear();
            primList.clear();
            prims = 0;
        }
    };

    // Draws the recorded commands not drawn yet; the rectangles that may have
    // changed go to *dirty (null: not wanted), one of width -1 for all of it.
    void resolve(std::vector<SoftRect>* dirty);
    // The rectangles where this frame can differ from the last; false when
    // that is the whole screen.
    bool changedRects(std::vector<SoftRect>* rects);
    // Draws the primitives of c whose places lie in [from, to), inside clip.
    void run(const Command& c, const GrVertex* v, const SoftRect& clip, size_t from = 0, size_t to = SIZE_MAX)
    {
        run(c, v, &clip, 1, from, to);
    }
    // The same inside each of n disjoint clips, each primitive set up once
    // for all those it meets (a pixel lies in one clip, so it takes the
    // primitives in their order).
    void run(const Command& c, const GrVertex* v, const SoftRect* clips, size_t n, size_t from, size_t to);
    // The same for every command of the frame.
    void runFrame(const SoftRect* clips, size_t n, size_t from, size_t to);
    // Draws the frame in the changed rectangles, through the snapshot.
    void redrawRects(const std::vector<SoftRect>& rects);
    void drawRect(const Pipe& p, const GrVertex* q, const SoftRect& clip);
    void drawTriangle(const Pipe& p, const GrVertex* a, const GrVertex* b, const GrVertex* c,
                      const SoftRect* clips, size_t n);
    // While checking: the command just recorded drawn whole into m_check, and
    // the frame shown compared with it.
    void drawChecked();
    void compareChecked();

    Frame m_frame, m_last;
    // m_frame's commands before this index are drawn; the rest wait while
    // the frame is deferred (it started with a clear and was not read yet).
    size_t m_drawn = 0;
    bool m_deferred = false;
    // m_last holds the commands m_pixels shows, and the frame started with a clear.
    bool m_lastValid = false;
    std::unordered_set<SoftTexture*> m_textures;
    // Where drawing goes: the back buffer or the snapshot.
    uint32_t* m_target;
    // The snapshot: the first m_snapPrims primitives of the frame drawn on
    // their own, the part that stood still (the background under moving
    // sprites). Changed rectangles start from it instead of from the clear.
    std::vector<uint32_t> m_snap;
    size_t m_snapPrims = 0;
    bool m_snapValid = false;
    int m_snapAge = 0;
    // Set by changedRects: the first primitive that changed, and whether
    // primitives changed places (their kinds changed).
    size_t m_firstChange = 0;
    bool m_shifted = false;
    // Set by changedRects as well: where primitives inside the snapshot's
    // part changed.
    std::vector<SoftRect> m_low;
    SoftDamage m_damage, m_lowDamage;
    // Scratch lists kept between frames.
    std::vector<SoftRect> m_rects, m_shown;
    // The fragments of one span, blended as a run.
    uint32_t m_span[W];
    std::vector<std::pair<const GrVertex*, int>> m_now, m_before;
    std::vector<SoftRect> m_met;  // the clips a primitive meets
};

SoftTexture::SoftTexture(SoftDevice* device, int w, int h, const GrFormat* f) : GrTexture(w, h, f), m_device(device)
{
}

SoftTexture::~SoftTexture()
{
    if (m_device)
        m_device->forget(this);
}

void SoftTexture::changing()
{
    if (m_device)
        m_device->textureChanging();
}

RenderDevice* softDeviceCreate(std::unique_ptr<SoftPresenter> presenter)
{
    return new SoftDevice(std::move(presenter));
}

const uint32_t* softDevicePixels(RenderDevice* device)
{
    auto* soft = dynamic_cast<SoftDevice*>(device);
    return soft ? soft->finishedPixels() : nullptr;
}

void softDeviceSetRedrawAll(RenderDevice* device, bool all)
{
    if (auto* soft = dynamic_cast<SoftDevice*>(device))
        soft->m_redrawAll = all;
}

void softDeviceSetCooperative(RenderDevice* device, GrCoop level)
{
    if (auto* soft = dynamic_cast<SoftDevice*>(device))
        soft->m_coop = level;
}

void softDeviceSetCheck(RenderDevice* device, bool on)
{
    if (auto* soft = dynamic_cast<SoftDevice*>(device))
        soft->setCheck(on);
}

bool softDeviceCheck(RenderDevice* device, SoftCheck* out)
{
    auto* soft = dynamic_cast<SoftDevice*>(device);
    if (!soft || !soft->m_checking)
        return false;
    *out = soft->m_checked;
    return true;
}

const uint32_t* softDeviceCheckPixels(RenderDevice* device)
{
    auto* soft = dynamic_cast<SoftDevice*>(device);
    return soft && soft->m_checking ? soft->m_check.data() : nullptr;
}

void SoftDevice::setCheck(bool on)
{
    m_checking = on;
    m_checked = SoftCheck{};
    if (!on) {
        m_check = {};
        m_seen = {};
        return;
    }
    // Both start from the back buffer with the frame so far drawn.
    const uint32_t* pixels = finishedPixels();
    m_check.assign(pixels, pixels + m_pixels.size());
    m_seen = m_check;
}

void SoftDevice::drawChecked()
{
    static const SoftRect kScreen = {0, 0, W, H};
    uint32_t* target = m_target;
    m_target = m_check.data();
    run(m_frame.commands.back(), m_frame.vertices.data(), kScreen);
    m_target = target;
}

namespace {

// Counts the pixels where a and b differ and the rectangle around them.
int differences(const uint32_t* a, const uint32_t* b, SoftRect* where)
{
    int n = 0, x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y) {
        if (std::memcmp(a + size_t(y) * W, b + size_t(y) * W, W * sizeof(uint32_t)) == 0)
            continue;
        for (int x = 0; x < W; ++x)
            if (a[size_t(y) * W + x] != b[size_t(y) * W + x]) {
                ++n;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    *where = n ? SoftRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1} : SoftRect{0, 0, 0, 0};
    return n;
}

}  // namespace

void SoftDevice::compareChecked()
{
    const bool whole = m_shown.size() == 1 && m_shown[0].w < 0;
    if (whole)
        m_seen = m_pixels;
    else
        for (const SoftRect& r : m_shown)
            for (int y = r.y; y < r.y + r.h; ++y)
                std::memcpy(&m_seen[size_t(y) * W + size_t(r.x)], &m_pixels[size_t(y) * W + size_t(r.x)],
                            size_t(r.w) * sizeof(uint32_t));
    ++m_checked.frames;
    m_checked.wrong = differences(m_pixels.data(), m_check.data(), &m_checked.wrongAt);
    m_checked.unshown = differences(m_seen.data(), m_check.data(), &m_checked.unshownAt);
}

bool SoftDevice::present()
{
    flush();
    ++stats().presents;
    resolve(&m_shown);
    if (m_checking)
        compareChecked();
    if (m_presenter) {
        const bool whole = m_shown.size() == 1 && m_shown[0].w < 0;
        m_presenter->show(m_pixels.data(), whole ? nullptr : m_shown.data(), whole ? -1 : int(m_shown.size()));
    }
    // The frame shown is what the next one is compared with.
    m_lastValid = !m_frame.commands.empty() && m_frame.commands[0].clear;
    std::swap(m_frame, m_last);
    m_frame.reset();
    m_drawn = 0;
    m_deferred = false;
    // Paces real-time runs at 60 Hz; the virtual clock never sleeps.
    if (!timerIsVirtual()) {
        auto period = std::chrono::microseconds(16667);
        auto now = std::chrono::steady_clock::now();
        if (now - m_lastPresent < period)
            std::this_thread::sleep_for(period - (now - m_lastPresent));
        m_lastPresent = std::chrono::steady_clock::now();
    }
    return true;
}

void SoftDevice::clearBuffer(uint32_t colour)
{
    // A frame's first clear makes it independent of the earlier frames.
    if (m_frame.commands.empty() && !m_redrawAll)
        m_deferred = true;
    Command c{};
    c.colour = colour;
    c.clear = true;
    c.first = int(m_frame.vertices.size());
    c.primFirst = m_frame.prims;
    c.prims = 1;
    m_frame.prims += 1;
    m_frame.primList.push_back({c.first, 0, {0, 0, 0, 0}, false});
    m_frame.commands.push_back(c);
    if (m_checking)
        drawChecked();
    if (!m_deferred)
        resolve(nullptr);
}

void SoftDevice::drawBatch(const BatchState& s, const GrVertex* v, int count)
{
    Command c{};
    c.state = s;
    c.stamp = s.texture0 ? static_cast<SoftTexture*>(s.texture0)->stamp() : 0;
    c.first = int(m_frame.vertices.size());
    c.count = count;
    c.primFirst = m_frame.prims;
    forEachPrimitive(v, count, [&](const GrVertex* q, int n) {
        Prim prim{c.first + int(q - v), n, {0, 0, 0, 0}, false};
        prim.finite = bounds(q, n, &prim.r);
        m_frame.primList.push_back(prim);
        ++c.prims;
    });
    m_frame.prims += c.prims;
    m_frame.vertices.insert(m_frame.vertices.end(), v, v + count);
    m_frame.commands.push_back(c);
    if (m_checking)
        drawChecked();
    if (!m_deferred)
        resolve(nullptr);
}

void SoftDevice::resolve(std::vector<SoftRect>* dirty)
{
    static const SoftRect kScreen = {0, 0, W, H};
    const auto& commands = m_frame.commands;
    const GrVertex* vertices = m_frame.vertices.data();
    std::vector<SoftRect>& rects = m_rects;
    if (m_deferred && changedRects(&rects)) {
        redrawRects(rects);
        ++m_checked.partial;
        for (const SoftRect& r : rects)
            m_checked.redrawn += uint64_t(r.w) * uint64_t(r.h);
        m_drawn = commands.size();
    } else {
        rects.assign(1, {0, 0, -1, -1});
        m_snapValid = false;
    }
    m_deferred = false;
    // Drawn as recorded: everything may have changed.
    for (; m_drawn < commands.size(); ++m_drawn)
        run(commands[m_drawn], vertices, kScreen);
    if (dirty)
        *dirty = rects;
}

namespace {

// The pixels a primitive can touch, as a rectangle on the screen; false
// when its coordinates are not finite.
bool bounds(const GrVertex* v, int n, SoftRect* r)
{
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y))
            return false;
        x0 = v[i].x < x0 ? v[i].x : x0;
        x1 = v[i].x > x1 ? v[i].x : x1;
        y0 = v[i].y < y0 ? v[i].y : y0;
        y1 = v[i].y > y1 ? v[i].y : y1;
    }
    const float left = std::floor(x0), top = std::floor(y0);
    const float right = std::floor(x1) + 1.0f, bottom = std::floor(y1) + 1.0f;
    if (right <= 0.0f || bottom <= 0.0f || left >= float(W) || top >= float(H)) {
        *r = {0, 0, 0, 0};
        return true;
    }
    const int l = left < 0.0f ? 0 : int(left), t = top < 0.0f ? 0 : int(top);
    const int rr = right > float(W) ? W : int(right), b = bottom > float(H) ? H : int(bottom);
    *r = {l, t, rr - l, b - t};
    return true;
}

bool overlap(const SoftRect& a, const SoftRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

bool SoftDevice::changedRects(std::vector<SoftRect>* rects)
{
    rects->clear();
    m_low.clear();
    m_firstChange = m_frame.prims;
    m_shifted = false;
    const auto& now = m_frame.commands;
    const auto& before = m_last.commands;
    if (!m_lastValid || now.size() != before.size())
        return false;
    auto& a = m_now;
    auto& b = m_before;
    m_damage.clear();
    m_lowDamage.clear();
    // The pixels of the primitives from place `at` on, marked once more on
    // their own for the ones inside the snapshot's part.
    auto add = [&](const GrVertex* v, int count, size_t at) {
        bool finite = true;
        forEachPrimitive(v, count, [&](const GrVertex* p, int n) {
            finite = finite && m_damage.mark(p, n) && (at >= m_snapPrims || m_lowDamage.mark(p, n));
        });
        return finite;
    };
    for (size_t i = 0; i < now.size(); ++i) {
        const Command &c = now[i], &d = before[i];
        if (c.clear != d.clear || (c.clear && c.colour != d.colour))
            return false;
        if (c.clear)
            continue;
        const GrVertex* vc = m_frame.vertices.data() + c.first;
        const GrVertex* vd = m_last.vertices.data() + d.first;
        const bool sameState = c.state == d.state && c.stamp == d.stamp;
        if (sameState && c.count == d.count && std::memcmp(vc, vd, sizeof(GrVertex) * size_t(c.count)) == 0)
            continue;
        a.clear();
        b.clear();
        forEachPrimitive(vc, c.count, [&a](const GrVertex* p, int n) { a.emplace_back(p, n); });
        forEachPrimitive(vd, d.count, [&b](const GrVertex* p, int n) { b.emplace_back(p, n); });
        m_shifted |= a.size() != b.size();
        size_t same = 0;
        while (sameState && same < a.size() && same < b.size() && a[same].second == b[same].second &&
               std::memcmp(a[same].first, b[same].first, sizeof(GrVertex) * size_t(a[same].second)) == 0)
            ++same;
        m_firstChange = std::min(m_firstChange, c.primFirst + same);
        if (!sameState) {
            // Other states or texels: all of both batches is drawn again.
            if (!add(vc, c.count, c.primFirst) || !add(vd, d.count, d.primFirst))
                return false;
            continue;
        }
        // Primitives pair up from the front and from the back while their
        // kinds agree; the changed pairs and the unpaired middle are drawn again.
        size_t front = 0, back = 0;
        auto pair = [&](size_t k, size_t l) {
            if (std::memcmp(a[k].first, b[l].first, sizeof(GrVertex) * size_t(a[k].second)) == 0)
                return true;
            return add(a[k].first, a[k].second, c.primFirst + k) && add(b[l].first, b[l].second, d.primFirst + l);
        };
        for (; front < a.size() && front < b.size() && a[front].second == b[front].second; ++front)
            if (!pair(front, front))
                return false;
        for (; back < a.size() - front && back < b.size() - front &&
               a[a.size() - 1 - back].second == b[b.size() - 1 - back].second;
             ++back)
            if (!pair(a.size() - 1 - back, b.size() - 1 - back))
                return false;
        for (size_t k = front; k < a.size() - back; ++k)
            if (!add(a[k].first, a[k].second, c.primFirst + k))
                return false;
        for (size_t k = front; k < b.size() - back; ++k)
            if (!add(b[k].first, b[k].second, d.primFirst + k))
                return false;
    }
    m_damage.rects(rects);
    m_lowDamage.rects(&m_low);
    return true;
}

void SoftDevice::redrawRects(const std::vector<SoftRect>& rects)
{
    static const SoftRect kScreen = {0, 0, W, H};
    const size_t total = m_frame.prims, first = m_firstChange;
    const bool snap = m_snapValid && !m_shifted && m_snapPrims <= total;
    m_checked.snapshot += snap ? 1 : 0;
    if (snap && first < m_snapPrims) {
        // Part of what the snapshot holds moved: it is drawn again where
        // those primitives were and are, not in every changed rectangle.
        m_target = m_snap.data();
        runFrame(m_low.data(), m_low.size(), 0, m_snapPrims);
        m_target = m_pixels.data();
    }
    if (snap)
        for (const SoftRect& r : rects)
            for (int y = r.y; y < r.y + r.h; ++y)
                std::memcpy(&m_pixels[size_t(y) * W + size_t(r.x)], &m_snap[size_t(y) * W + size_t(r.x)],
                            size_t(r.w) * sizeof(uint32_t));
    runFrame(rects.data(), rects.size(), snap ? m_snapPrims : 0, total);
    m_snapValid = snap;
    // A standing part longer than the snapshot holds is taken in, now and
    // then, not on every frame.
    if (m_shifted || first < 2 || first >= total || (m_snapValid && (first <= m_snapPrims || ++m_snapAge < 8)))
        return;
    m_snap.resize(size_t(W) * H);
    m_target = m_snap.data();
    runFrame(&kScreen, 1, 0, first);
    m_target = m_pixels.data();
    m_snapPrims = first;
    m_snapValid = true;
    m_snapAge = 0;
}

void SoftDevice::runFrame(const SoftRect* clips, size_t n, size_t from, size_t to)
{
    if (n == 0)
        return;
    for (const Command& c : m_frame.commands)
        if (c.primFirst < to && c.primFirst + c.prims > from)
            run(c, m_frame.vertices.data(), clips, n, from, to);
}

void SoftDevice::run(const Command& c, const GrVertex* vertices, const SoftRect* clips, size_t n, size_t from,
                     size_t to)
{
    if (c.clear) {
        for (size_t k = 0; k < n; ++k)
            for (int y = clips[k].y; y < clips[k].y + clips[k].h; ++y)
                std::fill_n(&m_target[size_t(y) * W + size_t(clips[k].x)], clips[k].w, c.colour);
        return;
    }
    const BatchState& s = c.state;
    Pipe p;
    if (s.texture0) {
        p.tex = s.texture0->argb();
        p.texW = s.texture0->width();
        p.texH = s.texture0->height();
    }
    p.colorOp = s.colorOp0;
    p.alphaOp = s.alphaOp0;
    p.colorArg1 = s.colorArg1;
    p.colorArg2 = s.colorArg2;
    p.alphaArg1 = s.alphaArg1;
    p.alphaArg2 = s.alphaArg2;
    p.alphaTest = s.alphaTest;
    p.alphaRef = s.alphaRef;
    p.blend = s.alphaBlend;
    p.additive = s.srcBlend == GR_BLEND_ONE && s.destBlend == GR_BLEND_ONE;
    p.specular = s.specular;
    const SoftRect& clip = clips[0];
    const bool whole = n == 1 && clip.x == 0 && clip.y == 0 && clip.w == W && clip.h == H;
    const size_t end = std::min(to, c.primFirst + c.prims);
    for (size_t at = std::max(from, c.primFirst); at < end; ++at) {
        const Prim& prim = m_frame.primList[at];
        const SoftRect* met = clips;
        size_t meets = n;
        if (!whole && prim.finite) {
            m_met.clear();
            for (size_t k = 0; k < n; ++k)
                if (overlap(prim.r, clips[k]))
                    m_met.push_back(clips[k]);
            if (m_met.empty())
                continue;
            met = m_met.data();
            meets = m_met.size();
        }
        const GrVertex* q = vertices + prim.first;
        GrTexelWindow w;
        if (p.tex && grTexelWindow(q, prim.n, &w)) {
            // Inside the texture, one texel at least (a window beside it
            // reads the edge, as clamp addressing does).
            p.readX1 = std::clamp(w.x1, 0, p.texW - 1);
            p.readY1 = std::clamp(w.y1, 0, p.texH - 1);
            p.readX0 = std::clamp(w.x0, 0, p.readX1);
            p.readY0 = std::clamp(w.y0, 0, p.readY1);
        } else {
            p.readX0 = p.readY0 = 0;
            p.readX1 = p.readY1 = INT32_MAX;
        }
        if (prim.n == 6)
            for (size_t k = 0; k < meets; ++k)
                drawRect(p, q, met[k]);
        else
            drawTriangle(p, q, q + 1, q + 2, met, meets);
    }
}

// Fast path: an axis-aligned quad of one colour with u along x and v along y.
// Texel steps start where the screen cuts the quad, whatever the clip, so a
// pixel gets the same value however the quad is clipped.
void SoftDevice::drawRect(const Pipe& p, const GrVertex* q, const SoftRect& clip)
{
    const GrVertex &a = q[0], &b = q[1], &c = q[2];
    float x0 = a.x, x1 = c.x, y0 = a.y, y1 = b.y;
    float u0 = a.u, u1 = c.u, v0 = a.v, v1 = b.v;
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(u0, u1);
    }
    if (y0 > y1) {
        std::swap(y0, y1);
        std::swap(v0, v1);
    }
    int px0 = int(std::ceil(x0)), px1 = int(std::ceil(x1));
    int py0 = int(std::ceil(y0)), py1 = int(std::ceil(y1));
    if (px0 < 0) px0 = 0;
    if (py0 < 0) py0 = 0;
    if (px1 > W) px1 = W;
    if (py1 > H) py1 = H;
    const int xa = std::max(px0, clip.x), xb = std::min(px1, clip.x + clip.w);
    const int ya = std::max(py0, clip.y), yb = std::min(py1, clip.y + clip.h);
    if (xa >= xb || ya >= yb)
        return;
    const uint32_t diffuse = a.diffuse, specular = a.specular;
    if (!p.tex || (p.colorOp == 3 && p.alphaOp == 3)) {
        // One colour: blended as runs.
        std::fill_n(m_span, xb - xa, shade(p, 0xFFFFFFFF, diffuse, specular));
        for (int y = ya; y < yb; ++y)
            putSpan(p, &m_target[size_t(y) * W + size_t(xa)], m_span, xb - xa);
        return;
    }
    // Texel coordinates per pixel in 16.16, texel centres at integers.
    const double sx = (double(u1) - u0) * kTexelsPerUnit / (double(x1) - x0);
    const double sy = (double(v1) - v0) * kTexelsPerUnit / (double(y1) - y0);
    const double ox = double(u0) * kTexelsPerUnit - 0.5 + (px0 - double(x0)) * sx;
    const double oy = double(v0) * kTexelsPerUnit - 0.5 + (py0 - double(y0)) * sy;
    const int32_t du = int32_t(std::lround(sx * 65536.0));
    const int32_t dv = int32_t(std::lround(sy * 65536.0));
    const int32_t tuScreen = int32_t(std::lround(ox * 65536.0));
    const int32_t tvScreen = int32_t(std::lround(oy * 65536.0));
    // The steps up to the clip, wrapping as the pixel-by-pixel sums would.
    const int32_t tu0 = int32_t(uint32_t(tuScreen) + uint32_t(du) * uint32_t(xa - px0));
    int32_t tv = int32_t(uint32_t(tvScreen) + uint32_t(dv) * uint32_t(ya - py0));
    const bool plain = diffuse == 0xFFFFFFFF && (specular == 0 || !p.specular) &&
                       (p.colorOp == 2 || p.colorOp == 4) && (p.alphaOp == 2 || p.alphaOp == 4 || p.alphaOp == 1);
    const bool exact = du == 65536 && (tu0 & 0xFFFF) == 0;
    for (int y = ya; y < yb; ++y, tv += dv) {
        uint32_t* row = &m_target[size_t(y) * W];
        int32_t tu = tu0;
        if (plain && exact && (tv & 0xFFFF) == 0) {
            // One texel per pixel: no filtering weights, no modulation.
            int ty = tv >> 16;
            ty = ty < 0 ? 0 : (ty >= p.texH ? p.texH - 1 : ty);
            const uint32_t* src = p.tex + size_t(ty) * p.texW;
            int tx = tu >> 16;
            int x = xa, end = xb;
            // Columns that would read past the texture edge clamp one by one.
            for (; x < end && (tx < 0 || tx >= p.texW); ++x, ++tx)
                put(p, row + x, p.alphaOp == 1 ? src[tx < 0 ? 0 : p.texW - 1] | 0xFF000000 : src[tx < 0 ? 0 : p.texW - 1]);
            const int inside = std::max(0, std::min(end - x, p.texW - tx));
            const uint32_t* t = src + tx;
            uint32_t* o = row + x;
            if (!p.blend) {
                for (int i = 0; i < inside; ++i)
                    o[i] = t[i] | 0xFF000000;
            } else if (inside > 0) {
                putSpan(p, o, t, inside);
            }
            x += inside;
            tx += inside;
            for (; x < end; ++x, ++tx)
                put(p, row + x, p.alphaOp == 1 ? src[p.texW - 1] | 0xFF000000 : src[p.texW - 1]);
            continue;
        }
        const int n = xb - xa;
        sampleSpan(p, tu, tv, du, 0, m_span, n);
        if (!plain)
            shadeSpan(p, m_span, n, diffuse, specular);
        else if (p.alphaOp == 1)
            for (int i = 0; i < n; ++i)
                m_span[i] |= 0xFF000000;
        putSpan(p, row + xa, m_span, n);
    }
}

namespace {

// 16.16 fixed point, rounded as lround rounds (halves away from zero) but
// without the library call; x minus its truncation is exact in a double.
inline int32_t toFixed(double f)
{
    const double x = f * 65536.0;
    int64_t t = int64_t(x);
    const double rest = x - double(t);
    if (rest >= 0.5)
        ++t;
    else if (rest <= -0.5)
        --t;
    return int32_t(t);
}

// Attribute interpolation over a triangle: value = a + bx * x + by * y.
struct Plane {
    float a, bx, by;
    float at(float x, float y) const { return a + bx * x + by * y; }
};

Plane makePlane(const GrVertex* v[3], float f0, float f1, float f2, float inv)
{
    float x0 = v[0]->x, y0 = v[0]->y;
    float dx1 = v[1]->x - x0, dy1 = v[1]->y - y0, dx2 = v[2]->x - x0, dy2 = v[2]->y - y0;
    float df1 = f1 - f0, df2 = f2 - f0;
    Plane p;
    p.bx = (df1 * dy2 - df2 * dy1) * inv;
    p.by = (df2 * dx1 - df1 * dx2) * inv;
    p.a = f0 - p.bx * x0 - p.by * y0;
    return p;
}

inline float channel(uint32_t c, int shift)
{
    return float((c >> shift) & 0xFF);
}

}  // namespace

void SoftDevice::drawTriangle(const Pipe& p, const GrVertex* a, const GrVertex* b, const GrVertex* c,
                              const SoftRect* clips, size_t clipCount)
{
    const GrVertex* v[3] = {a, b, c};
    float area = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
    if (area == 0.0f || !std::isfinite(area))
        return;
    if (area < 0) {
        std::swap(v[1], v[2]);
        area = -area;
    }
    const float inv = 1.0f / area;
    // Edge i runs from v[i] to v[i+1]; a pixel is inside when every edge
    // function is positive, or zero on a top or left edge.
    float ex[3], ey[3], ec[3];
    bool topLeft[3];
    for (int i = 0; i < 3; ++i) {
        const GrVertex* p0 = v[i];
        const GrVertex* p1 = v[(i + 1) % 3];
        ex[i] = -(p1->y - p0->y);
        ey[i] = p1->x - p0->x;
        ec[i] = -(ex[i] * p0->x + ey[i] * p0->y);
        // Clockwise on screen (y down): top edges run right, left edges run up.
        topLeft[i] = (p1->y == p0->y && p1->x > p0->x) || (p1->y < p0->y);
    }
    auto inside = [&](float fx, float fy) {
        for (int i = 0; i < 3; ++i) {
            const float e = ex[i] * fx + ey[i] * fy + ec[i];
            if (!(e > 0 || (e == 0 && topLeft[i])))
                return false;
        }
        return true;
    };
    float minX = std::fmin(v[0]->x, std::fmin(v[1]->x, v[2]->x));
    float maxX = std::fmax(v[0]->x, std::fmax(v[1]->x, v[2]->x));
    float minY = std::fmin(v[0]->y, std::fmin(v[1]->y, v[2]->y));
    float maxY = std::fmax(v[0]->y, std::fmax(v[1]->y, v[2]->y));
    int x0 = int(std::ceil(std::fmax(minX, 0.0f))), x1 = int(std::floor(std::fmin(maxX, W - 1.0f)));
    int y0 = int(std::ceil(std::fmax(minY, 0.0f))), y1 = int(std::floor(std::fmin(maxY, H - 1.0f)));
    if (x0 > x1 || y0 > y1)
        return;
    // Attribute planes, stepped per pixel in 16.16 fixed point. Texel
    // positions are taken from the first texel the triangle may read, so a
    // picture draws to the same values wherever it lies in its atlas.
    const float k = kTexelsPerUnit;
    const bool windowed = p.tex && p.readX1 != INT32_MAX && p.readY1 != INT32_MAX;
    const float baseU = windowed ? float(p.readX0) : 0.0f, baseV = windowed ? float(p.readY0) : 0.0f;
    Plane pu = makePlane(v, v[0]->u * k - baseU, v[1]->u * k - baseU, v[2]->u * k - baseU, inv);
    Plane pv = makePlane(v, v[0]->v * k - baseV, v[1]->v * k - baseV, v[2]->v * k - baseV, inv);
    const uint32_t baseTu = uint32_t(int32_t(baseU)) << 16, baseTv = uint32_t(int32_t(baseV)) << 16;
    const bool flat = v[0]->diffuse == v[1]->diffuse && v[0]->diffuse == v[2]->diffuse &&
                      v[0]->specular == v[1]->specular && v[0]->specular == v[2]->specular;
    Plane pc[7];
    for (int k = 0; k < 7; ++k) {
        auto ch = [k](const GrVertex* q) {
            return k < 4 ? channel(q->diffuse, 24 - 8 * k) : channel(q->specular, 16 - 8 * (k - 4));
        };
        pc[k] = makePlane(v, ch(v[0]), ch(v[1]), ch(v[2]), inv);
    }
    auto fixed = [](double f) { return toFixed(f); };
    const int32_t duX = fixed(pu.bx), dvX = fixed(pv.bx);
    int32_t dcX[7];
    for (int k = 0; k < 7; ++k)
        dcX[k] = fixed(pc[k].bx);
    const bool plain = flat && v[0]->diffuse == 0xFFFFFFFF && (v[0]->specular == 0 || !p.specular) &&
                       p.colorOp == 4 && p.alphaOp == 4;
    // Where an edge crosses a row: -rowC / ex, as a product. Off by a few
    // units in the last place of the crossing, well inside the pixel the
    // ends are tested by below.
    float crossAt[3];
    for (int i = 0; i < 3; ++i)
        crossAt[i] = ex[i] != 0 ? -1.0f / ex[i] : 0.0f;
    // Rows and spans are found as on the whole screen and cut to the clip
    // afterwards, so a pixel's value does not depend on the clip.
    for (size_t ci = 0; ci < clipCount; ++ci) {
        const SoftRect& clip = clips[ci];
        const int ya = std::max(y0, clip.y), yb = std::min(y1, clip.y + clip.h - 1);
        for (int y = ya; y <= yb; ++y) {
            const float fy = float(y);
            // The span: the pixels of this row inside all three edges.
            float lo = float(x0), hi = float(x1);
            for (int i = 0; i < 3; ++i) {
                const float rowC = ey[i] * fy + ec[i];
                // Compared as fmax and fmin compare (a NaN bound is ignored),
                // without their library calls.
                if (ex[i] > 0) {
                    const float at = rowC * crossAt[i];
                    lo = at > lo ? at : lo;
                } else if (ex[i] < 0) {
                    const float at = rowC * crossAt[i];
                    hi = at < hi ? at : hi;
                } else if (rowC < 0 || (rowC == 0 && !topLeft[i])) {
                    lo = hi + 1;
                }
            }
            int xs = int(std::ceil(lo)) - 1, xe = int(std::floor(hi)) + 1;
            xs = std::max(xs, x0);
            xe = std::min(xe, x1);
            // The division may be off by a pixel at either end: test the ends.
            while (xs <= xe && !inside(float(xs), fy))
                ++xs;
            while (xe >= xs && !inside(float(xe), fy))
                --xe;
            if (xs > xe)
                continue;
            const float fx = float(xs);
            int32_t tu = int32_t(uint32_t(fixed(pu.at(fx, fy) - 0.5)) + baseTu);
            int32_t tv = int32_t(uint32_t(fixed(pv.at(fx, fy) - 0.5)) + baseTv);
            // Colours vary over the triangle only when its corners differ.
            int32_t col[7] = {};
            if (!flat)
                for (int k = 0; k < 7; ++k)
                    col[k] = fixed(pc[k].at(fx, fy) + 0.5);
            if (xs < clip.x) {
                const uint32_t n = uint32_t(clip.x - xs);
                tu = int32_t(uint32_t(tu) + uint32_t(duX) * n);
                tv = int32_t(uint32_t(tv) + uint32_t(dvX) * n);
                if (!flat)
                    for (int k = 0; k < 7; ++k)
                        col[k] = int32_t(uint32_t(col[k]) + uint32_t(dcX[k]) * n);
                xs = clip.x;
            }
            xe = std::min(xe, clip.x + clip.w - 1);
            uint32_t* row = &m_target[size_t(y) * W];
            if (p.tex && flat) {
                // The span's samples, then blended as a run; fragments the alpha
                // test drops (clear texels among them) leave their pixels.
                const int n = xe - xs + 1;
                if (n <= 0)
                    continue;
                // A clear sample's fragment is clear: the alpha test drops it and
                // the blend leaves the pixel, whatever its colour.
                sampleSpan(p, tu, tv, duX, dvX, m_span, n, plain && (p.alphaTest || (p.blend && !p.additive)));
                if (!plain)
                    shadeSpan(p, m_span, n, v[0]->diffuse, v[0]->specular);
                putSpan(p, row + xs, m_span, n);
                continue;
            }
            for (int x = xs; x <= xe; ++x) {
                const uint32_t t = p.tex ? sample(p, tu, tv) : 0xFFFFFFFF;
                if (plain) {
                    put(p, row + x, t);
                } else if (flat) {
                    put(p, row + x, shade(p, t, v[0]->diffuse, v[0]->specular));
                } else {
                    auto byte = [](int32_t f) {
                        const int i = f >> 16;
                        return uint32_t(i < 0 ? 0 : (i > 255 ? 255 : i));
                    };
                    const uint32_t d = byte(col[0]) << 24 | byte(col[1]) << 16 | byte(col[2]) << 8 | byte(col[3]);
                    const uint32_t sp = byte(col[4]) << 16 | byte(col[5]) << 8 | byte(col[6]);
                    put(p, row + x, shade(p, t, d, sp));
                    for (int k = 0; k < 7; ++k)
                        col[k] += dcX[k];
                }
                tu += duX;
                tv += dvX;
            }
        }
    }
}
