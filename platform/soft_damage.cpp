#include "platform/soft_damage.h"

#include <algorithm>
#include <cmath>

namespace {

// How far past a triangle's outline a pixel centre may still test inside:
// the rasteriser's edge functions round in float, far less than this.
constexpr double kSlack = 0.25;

}  // namespace

void SoftDamage::clear()
{
    for (auto& row : m_tiles)
        for (Box& b : row)
            b = {1, 0, 0, 0};
    m_marked = 0;
}

void SoftDamage::markBox(int x0, int y0, int x1, int y1)
{
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, kScreenW - 1), y1 = std::min(y1, kScreenH - 1);
    if (x0 > x1 || y0 > y1)
        return;
    for (int ty = y0 / kTile; ty <= y1 / kTile; ++ty)
        for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx) {
            const int16_t bx0 = int16_t(std::max(x0, tx * kTile)), bx1 = int16_t(std::min(x1, tx * kTile + kTile - 1));
            const int16_t by0 = int16_t(std::max(y0, ty * kTile)), by1 = int16_t(std::min(y1, ty * kTile + kTile - 1));
            Box& b = m_tiles[ty][tx];
            if (b.x0 > b.x1) {
                b = {bx0, by0, bx1, by1};
                ++m_marked;
                continue;
            }
            b.x0 = std::min(b.x0, bx0), b.y0 = std::min(b.y0, by0);
            b.x1 = std::max(b.x1, bx1), b.y1 = std::max(b.y1, by1);
        }
}

void SoftDamage::markRect(const SoftRect& r)
{
    if (r.w > 0 && r.h > 0)
        markBox(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
}

bool SoftDamage::mark(const GrVertex* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y))
            return false;
    if (n == 3)
        return markTriangle(v);
    // An upright rectangle: the pixels of its bounding box.
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
    }
    auto pixel = [](double f, int limit) { return int(std::clamp(std::floor(f), -1.0, double(limit))); };
    markBox(pixel(x0, kScreenW), pixel(y0, kScreenH), pixel(x1, kScreenW), pixel(y1, kScreenH));
    return true;
}

// Each band of tile rows gets the pixels of the triangle cut to the band:
// between the leftmost and rightmost of its corners in the band and of the
// points where its edges cross the band's top and bottom.
bool SoftDamage::markTriangle(const GrVertex* v)
{
    const double px[3] = {v[0].x, v[1].x, v[2].x}, py[3] = {v[0].y, v[1].y, v[2].y};
    const double minY = std::min({py[0], py[1], py[2]}), maxY = std::max({py[0], py[1], py[2]});
    const double top = std::max(minY - kSlack, 0.0), bottom = std::min(maxY + kSlack, double(kScreenH - 1));
    if (top > bottom)
        return true;
    for (int ty = int(top) / kTile; ty <= int(bottom) / kTile; ++ty) {
        const double s0 = std::max(top, double(ty * kTile)), s1 = std::min(bottom, double(ty * kTile + kTile - 1));
        if (s0 > s1)
            continue;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        auto take = [&](double x) { lo = std::min(lo, x), hi = std::max(hi, x); };
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            if (py[i] >= s0 && py[i] <= s1)
                take(px[i]);
            const double ya = std::min(py[i], py[j]), yb = std::max(py[i], py[j]);
            if (ya == yb)
                continue;
            for (double s : {s0, s1})
                if (s > ya && s < yb)
                    take(px[i] + (s - py[i]) * (px[j] - px[i]) / (py[j] - py[i]));
        }
        if (lo > hi)
            continue;
        lo = std::clamp(lo - kSlack, -1.0, double(kScreenW));
        hi = std::clamp(hi + kSlack, -1.0, double(kScreenW));
        markBox(int(std::ceil(lo)), int(std::ceil(s0)), int(std::floor(hi)), int(std::floor(s1)));
    }
    return true;
}

void SoftDamage::rects(std::vector<SoftRect>* out) const
{
    rows(out, false);
    // Each rectangle costs a pass over the frame's primitives: scattered
    // changes are drawn in one band per row of tiles instead.
    if (out->size() > kMaxRects)
        rows(out, true);
}

void SoftDamage::rows(std::vector<SoftRect>* out, bool bands) const
{
    out->clear();
    if (m_marked == 0)
        return;
    // The rectangles of the row above, open to be carried down.
    std::vector<size_t> above, here;
    for (int ty = 0; ty < kRows; ++ty) {
        here.clear();
        for (int tx = 0; tx < kCols; ++tx) {
            const Box& first = m_tiles[ty][tx];
            if (first.x0 > first.x1)
                continue;
            int x0 = first.x0, x1 = first.x1, y0 = first.y0, y1 = first.y1;
            // Joined while the box reaches the tile's right edge and the
            // next one starts at its left (in bands: every box of the row).
            while (tx + 1 < kCols) {
                const Box& next = m_tiles[ty][tx + 1];
                ++tx;
                if (next.x0 > next.x1) {
                    if (bands)
                        continue;
                    break;
                }
                if (!bands && (x1 != tx * kTile - 1 || next.x0 != tx * kTile)) {
                    --tx;
                    break;
                }
                x1 = next.x1, y0 = std::min<int>(y0, next.y0), y1 = std::max<int>(y1, next.y1);
            }
            SoftRect r{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
            bool carried = false;
            for (size_t k : above) {
                SoftRect& a = (*out)[k];
                if (a.x == r.x && a.w == r.w && a.y + a.h == r.y) {
                    a.h += r.h;
                    here.push_back(k);
                    carried = true;
                    break;
                }
            }
            if (!carried) {
                here.push_back(out->size());
                out->push_back(r);
            }
        }
        std::swap(above, here);
    }
}
