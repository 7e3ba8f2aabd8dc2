#pragma once
// Where a frame of the software device can differ from the last: the screen
// in tiles, each holding the box of what the changed primitives cover in
// it. A turned sprite marks only the tiles its outline crosses, not the
// whole of its bounding box.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render_device.h"
#include "platform/soft_device.h"

class SoftDamage {
public:
    static constexpr int kTile = 32;
    // More rectangles than this become one band per row of tiles.
    static constexpr size_t kMaxRects = 48;
    static constexpr int kScreenW = 800, kScreenH = 600;
    static constexpr int kCols = (kScreenW + kTile - 1) / kTile;
    static constexpr int kRows = (kScreenH + kTile - 1) / kTile;

    SoftDamage() { clear(); }
    void clear();
    bool empty() const { return m_marked == 0; }
    // Marks the pixels a primitive of the software device can touch: an
    // upright rectangle (n 6) or a triangle (n 3). False when a coordinate is
    // not finite (its place is not known).
    bool mark(const GrVertex* v, int n);
    // Marks a rectangle of pixels.
    void markRect(const SoftRect& r);
    // The marked pixels as disjoint rectangles, rows of touching tiles
    // joined, equal rows below each other joined.
    void rects(std::vector<SoftRect>* out) const;

private:
    // The covered box of one tile, inclusive screen pixels; x0 > x1 when
    // nothing in it is marked.
    struct Box {
        int16_t x0, y0, x1, y1;
    };
    void markBox(int x0, int y0, int x1, int y1);
    // rects(), or with bands each row's boxes as one rectangle.
    void rows(std::vector<SoftRect>* out, bool bands) const;
    bool markTriangle(const GrVertex* v);
    Box m_tiles[kRows][kCols];
    int m_marked = 0;
};
