// The sprite drawing calls: axis-aligned with trimming, mirroring, scaling
// and colour interpolation, rotated quads, tiles of large images, and
// filled rectangles. Every quad goes through the vertex ring.
#include <cmath>
#include <cstdlib>

#include "graphics/gr.h"
#include "graphics/sprite.h"

namespace {

struct Corners {
    uint32_t c[4];  // top-left, top-right, bottom-right, bottom-left
};

const Corners kWhite = {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
const Corners kBlack = {{0, 0, 0, 0}};

bool allEqual(const Corners& k)
{
    return k.c[0] == k.c[1] && k.c[0] == k.c[2] && k.c[0] == k.c[3];
}

// Moves colour a towards b by a fraction: a + ((round(256 f) * (b - a)) >> 8).
uint32_t moveColour(uint32_t a, uint32_t b, float fraction)
{
    const int k = int(std::lround(256.0f * fraction));
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        int ca = int((a >> sh) & 0xFF), cb = int((b >> sh) & 0xFF);
        int c = ca + ((k * (cb - ca)) >> 8);
        out |= uint32_t(c & 0xFF) << sh;
    }
    return out;
}

// Bilinear interpolation of four corner colours at (fx, fy) in 0..1.
uint32_t bilerp(const Corners& k, float fx, float fy)
{
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        float tl = float((k.c[0] >> sh) & 0xFF), tr = float((k.c[1] >> sh) & 0xFF);
        float br = float((k.c[2] >> sh) & 0xFF), bl = float((k.c[3] >> sh) & 0xFF);
        float top = tl + (tr - tl) * fx, bottom = bl + (br - bl) * fx;
        int v = int(std::lround(top + (bottom - top) * fy));
        out |= uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v)) << sh;
    }
    return out;
}

// Mode by the page format of the sprite's first tile.
uint32_t pageMode(const CSpriteExt* s)
{
    const TexturePage* p = s->tiles[0].page;
    return p && p->format && p->format->aBits ? GR_MODE_ALPHA : GR_MODE_OPAQUE;
}

// Texel positions in a page become texel positions in its atlas texture, / 256.
void setVertex(GrVertex& v, float x, float y, uint32_t diffuse, uint32_t specular, float u, float tv,
               float scaleU, float scaleV)
{
    v.x = x - 0.5f;
    v.y = y - 0.5f;
    v.z = 0.5f;
    v.rhw = 0.5f;
    v.diffuse = diffuse;
    v.specular = specular;
    v.u = u * scaleU;
    v.v = tv * scaleV;
}

// One quad: corner points and page texels in the order TL, TR, BR, BL.
void emitQuad(uint32_t mode, const TexturePage* page, const float px[4], const float py[4], const float tu[4],
              const float tv[4], const Corners& d, const Corners& s)
{
    GrVertexRing* ring = grRing();
    grSetMode(mode, ring);
    GrTexture* tex = page ? page->texture : nullptr;
    GrVertex* v = grLockQuad(ring, 4, tex, nullptr);
    if (!v)
        return;
    // Page pixels hold scale x scale texels each (2x pictures).
    const float ox = page ? float(page->originX) : 0.0f, oy = page ? float(page->originY) : 0.0f;
    const float k = page ? float(page->scale) : 1.0f;
    const float unit = 1.0f / float(GR_TEXELS_PER_UNIT);
    // The strip order: top-left, bottom-left, top-right, bottom-right.
    static const int order[4] = {0, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        const int c = order[i];
        setVertex(v[i], px[c], py[c], d.c[c], s.c[c], ox + k * tu[c], oy + k * tv[c], unit, unit);
    }
    grDrawLocked(ring, 2, GR_PT_TRIANGLESTRIP);
}

// The axis-aligned drawing of a source rectangle (in frame coordinates)
// onto a destination rectangle; negative sizes mirror.
void drawAxis(uint32_t mode, CSpriteExt* s, int x, int y, int w, int h, float sx, float sy, float sw,
              float sh, bool scaled, int32_t time, Corners d, Corners specular)
{
    if (!s || w == 0 || h == 0 || !grInScene())
        return;
    const bool mirrorX = w < 0, mirrorY = h < 0;
    w = std::abs(w);
    h = std::abs(h);
    const GrClip& clip = grClip();
    const int cx0 = clip.x, cy0 = clip.y, cx1 = clip.x + clip.width, cy1 = clip.y + clip.height;
    if (x >= cx1 || y >= cy1 || x + w <= cx0 || y + h <= cy0)
        return;
    if (scaled && (sx < 0 || sx + sw > s->width || sy < 0 || sy + sh > s->height))
        return;
    // Texel range along each axis, left to right on screen (mirrored: reversed).
    float uL = mirrorX ? sx + sw : sx, uR = mirrorX ? sx : sx + sw;
    float vT = mirrorY ? sy + sh : sy, vB = mirrorY ? sy : sy + sh;
    float X0 = float(x), Y0 = float(y), X1 = float(x + w), Y1 = float(y + h);
    // Trim side by side; the corners on a trimmed side move towards the others.
    auto trim = [&](int a, int towardsA, int b, int towardsB, float f) {
        d.c[a] = moveColour(d.c[a], d.c[towardsA], f);
        d.c[b] = moveColour(d.c[b], d.c[towardsB], f);
        specular.c[a] = moveColour(specular.c[a], specular.c[towardsA], f);
        specular.c[b] = moveColour(specular.c[b], specular.c[towardsB], f);
    };
    if (X0 < cx0) {
        float f = (cx0 - X0) / (X1 - X0);
        uL += (uR - uL) * f;
        X0 = float(cx0);
        trim(0, 1, 3, 2, f);
    }
    if (Y0 < cy0) {
        float f = (cy0 - Y0) / (Y1 - Y0);
        vT += (vB - vT) * f;
        Y0 = float(cy0);
        trim(0, 3, 1, 2, f);
    }
    if (X1 > cx1) {
        float f = (X1 - cx1) / (X1 - X0);
        uR -= (uR - uL) * f;
        X1 = float(cx1);
        trim(1, 0, 2, 3, f);
    }
    if (Y1 > cy1) {
        float f = (Y1 - cy1) / (Y1 - Y0);
        vB -= (vB - vT) * f;
        Y1 = float(cy1);
        trim(3, 0, 2, 1, f);
    }
    // The frame of the animation.
    const float frameY = float(sprFrame(s, time) * s->height);
    vT += frameY;
    vB += frameY;
    // A magnified source moves its edges inwards so the filter stays inside:
    // half a texel less the output pixel's share of it, as the first pixel
    // centre lies half a pixel inside. Texels and output pixels differ from
    // screen pixels for 2x pictures and on a larger output; there a pixel
    // centre can lie anywhere near the edge, so the edges move in by half a
    // texel, made smaller as well as magnified.
    const float texels = float(s->pixelScale), pixels = grOutputScale();
    const bool resampled = pixels != 1.0f || texels != 1.0f;
    const float across = sw * texels, along = float(w) * pixels;
    auto inset = [&](float source, float drawn) {
        if (resampled)
            return std::fmin(0.5f, 0.25f * source) / texels;
        return scaled && source < drawn ? 0.5f * (1.0f - source / drawn) / texels : 0.0f;
    };
    const float inU = inset(across, along);
    if (inU > 0.0f) {
        float dir = uR >= uL ? 1.0f : -1.0f;
        uL += inU * dir;
        uR -= inU * dir;
    }
    const float down = sh * texels, tall = float(h) * pixels;
    const float inV = inset(down, tall);
    if (inV > 0.0f) {
        float dir = vB >= vT ? 1.0f : -1.0f;
        vT += inV * dir;
        vB -= inV * dir;
    }
    // Resampled, the seams between tiles (each in a page of its own) move
    // inwards by half a texel, or the filter reads the neighbours in their
    // pages: at the output's scale a pixel centre can lie anywhere near a
    // seam, whether the picture is magnified or made smaller.
    const float seam = resampled ? 0.5f / texels : 0.0f;
    const bool oneColour = allEqual(d) && allEqual(specular);
    const float uMin = std::fmin(uL, uR), uMax = std::fmax(uL, uR);
    const float vMin = std::fmin(vT, vB), vMax = std::fmax(vT, vB);
    // Placed in pages when first in view, the tiles of the part drawn.
    const float need[4] = {uMin, vMin, uMax, vMax};
    if (!sprMakeResident(s, need))
        return;
    for (const SpriteTile& t : s->tiles) {
        if (!t.page)
            continue;
        // The overlap of the tile with the texel range.
        const float a0 = std::fmax(uMin, float(t.x)), a1 = std::fmin(uMax, float(t.x + t.width));
        const float b0 = std::fmax(vMin, float(t.y)), b1 = std::fmin(vMax, float(t.y + t.height));
        if (a0 >= a1 || b0 >= b1)
            continue;
        // Screen positions of the overlap's texel edges.
        auto screenX = [&](float u) { return uR == uL ? X0 : X0 + (u - uL) / (uR - uL) * (X1 - X0); };
        auto screenY = [&](float v) { return vB == vT ? Y0 : Y0 + (v - vT) / (vB - vT) * (Y1 - Y0); };
        const float qL = uR >= uL ? a0 : a1, qR = uR >= uL ? a1 : a0;
        const float qT = vB >= vT ? b0 : b1, qB = vB >= vT ? b1 : b0;
        const float xl = screenX(qL), xr = screenX(qR), yt = screenY(qT), yb = screenY(qB);
        const float ox = float(t.pageX - t.x), oy = float(t.pageY - t.y);
        const float px[4] = {xl, xr, xr, xl}, py[4] = {yt, yt, yb, yb};
        // Seam insets: a tile edge inside the drawn texel range.
        const float s0 = a0 == float(t.x) && uMin < a0 ? seam : 0.0f;
        const float s1 = a1 == float(t.x + t.width) && uMax > a1 ? seam : 0.0f;
        const float r0 = b0 == float(t.y) && vMin < b0 ? seam : 0.0f;
        const float r1 = b1 == float(t.y + t.height) && vMax > b1 ? seam : 0.0f;
        const float eL = uR >= uL ? s0 : -s1, eR = uR >= uL ? -s1 : s0;
        const float eT = vB >= vT ? r0 : -r1, eB = vB >= vT ? -r1 : r0;
        const float tu[4] = {qL + eL + ox, qR + eR + ox, qR + eR + ox, qL + eL + ox};
        const float tv[4] = {qT + eT + oy, qT + eT + oy, qB + eB + oy, qB + eB + oy};
        if (oneColour) {
            emitQuad(mode, t.page, px, py, tu, tv, d, specular);
            continue;
        }
        Corners dd, ss;
        for (int k = 0; k < 4; ++k) {
            float fx = X1 > X0 ? (px[k] - X0) / (X1 - X0) : 0.0f;
            float fy = Y1 > Y0 ? (py[k] - Y0) / (Y1 - Y0) : 0.0f;
            dd.c[k] = bilerp(d, fx, fy);
            ss.c[k] = bilerp(specular, fx, fy);
        }
        emitQuad(mode, t.page, px, py, tu, tv, dd, ss);
    }
}

// The rotated drawing about the centre of (x, y, w, h); the whole frame.
void drawRotated(uint32_t mode, CSpriteExt* s, int x, int y, int w, int h, float angle, int32_t time,
                 const Corners& d, const Corners& specular)
{
    if (!s || !grInScene() || w == 0 || h == 0)
        return;
    const float theta = angle * 0.01745329238474369f;
    const float c = std::cos(theta), sn = std::sin(theta);
    const int hw = int(0.5f * float(w)), hh = int(0.5f * float(h));
    const float cx = float(x + hw), cy = float(y + hh);
    // A point of the unrotated quad, (0..1, 0..1), on the screen.
    auto at = [&](float fx, float fy, float* ox, float* oy) {
        float lx = -hw + fx * 2.0f * hw, ly = -hh + fy * 2.0f * hh;
        *ox = cx + lx * c - ly * sn;
        *oy = cy + lx * sn + ly * c;
    };
    const float frameY = float(sprFrame(s, time) * s->height);
    const float fw = float(s->width), fh = float(s->height);
    const float need[4] = {0.0f, frameY, fw, frameY + fh};
    if (!sprMakeResident(s, need))
        return;
    // Resampled, the seams between tiles (each in a page of its own) move
    // inwards by half a texel, or the filter reads the neighbours in their
    // pages: turned, a pixel centre can fall anywhere near a seam.
    const float texels = float(s->pixelScale);
    const float inset = grOutputScale() != 1.0f || texels != 1.0f ? 0.5f / texels : 0.0f;
    for (const SpriteTile& t : s->tiles) {
        if (!t.page)
            continue;
        // The tile's part of the frame (0, 0) .. (width, height).
        const float a0 = std::fmax(0.0f, float(t.x)), a1 = std::fmin(fw, float(t.x + t.width));
        const float b0 = std::fmax(frameY, float(t.y)), b1 = std::fmin(frameY + fh, float(t.y + t.height));
        if (a0 >= a1 || b0 >= b1)
            continue;
        // Seam insets: a tile edge inside the frame.
        const float s0 = a0 > 0.0f ? inset : 0.0f, s1 = a1 < fw ? inset : 0.0f;
        const float r0 = b0 > frameY ? inset : 0.0f, r1 = b1 < frameY + fh ? inset : 0.0f;
        const float fx0 = a0 / fw, fx1 = a1 / fw, fy0 = (b0 - frameY) / fh, fy1 = (b1 - frameY) / fh;
        float px[4], py[4];
        at(fx0, fy0, &px[0], &py[0]);
        at(fx1, fy0, &px[1], &py[1]);
        at(fx1, fy1, &px[2], &py[2]);
        at(fx0, fy1, &px[3], &py[3]);
        const float ox = float(t.pageX - t.x), oy = float(t.pageY - t.y);
        const float tu[4] = {a0 + s0 + ox, a1 - s1 + ox, a1 - s1 + ox, a0 + s0 + ox};
        const float tv[4] = {b0 + r0 + oy, b0 + r0 + oy, b1 - r1 + oy, b1 - r1 + oy};
        emitQuad(mode, t.page, px, py, tu, tv, d, specular);
    }
}

}  // namespace

void grDrawSprite(int x, int y, const SpriteRef& ref, int w, int h, int srcX, int srcY, int srcW,
                  int srcH, float angle, int32_t time, uint32_t d0, uint32_t d1, uint32_t d2,
                  uint32_t d3, uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3)
{
    CSpriteExt* s = sprExt(ref.sprite);
    if (!s)
        return;
    const uint32_t mode = ref.material == 'a' ? GR_MODE_ADD : GR_MODE_TINT;
    if (w == 0)
        w = s->width;
    if (h == 0)
        h = s->height;
    if (srcW == 0)
        srcW = std::abs(w);
    if (srcH == 0)
        srcH = std::abs(h);
    const Corners d = {{d0, d1, d2, d3}}, sp = {{s0, s1, s2, s3}};
    if (angle != 0.0f)
        drawRotated(mode, s, x, y, w, h, angle, time, d, sp);
    else
        drawAxis(mode, s, x, y, w, h, float(srcX), float(srcY), float(srcW), float(srcH), true, time, d, sp);
}

void grBlit(int x, int y, CSprite* sprite, int32_t time)
{
    CSpriteExt* s = sprExt(sprite);
    if (!s)
        return;
    drawAxis(pageMode(s), s, x, y, s->width, s->height, 0, 0, s->width, s->height, false, time, kWhite, kBlack);
}

void grBlitOffset(int x, int y, int w, int h, CSprite* sprite, int srcX, int srcY, int32_t time)
{
    CSpriteExt* s = sprExt(sprite);
    if (!s)
        return;
    drawAxis(pageMode(s), s, x, y, w, h, float(srcX), float(srcY), float(std::abs(w)), float(std::abs(h)),
             false, time, kWhite, kBlack);
}

void grBlitPart(int x, int y, int w, int h, CSprite* sprite, int srcX, int srcY, int srcW, int srcH,
                int32_t time)
{
    CSpriteExt* s = sprExt(sprite);
    if (!s)
        return;
    drawAxis(pageMode(s), s, x, y, w, h, float(srcX), float(srcY), float(srcW), float(srcH), true, time,
             kWhite, kBlack);
}

void grBlitScaled(uint32_t mode, int x, int y, int w, int h, CSprite* sprite, int srcX, int srcY, int srcW,
                  int srcH, uint32_t colour, int32_t time)
{
    CSpriteExt* s = sprExt(sprite);
    if (!s)
        return;
    const Corners d = {{colour, colour, colour, colour}};
    drawAxis(mode, s, x, y, w, h, float(srcX), float(srcY), float(srcW), float(srcH), true, time, d, kBlack);
}

void grFillRect(int x0, int y0, int x1, int y1, uint32_t colour)
{
    if (!grInScene())
        return;
    const GrClip& clip = grClip();
    if (x1 > x0 && y1 > y0 &&
        (x0 >= clip.x + clip.width || y0 >= clip.y + clip.height || x1 <= clip.x || y1 <= clip.y))
        return;
    const float px[4] = {float(x0), float(x1), float(x1), float(x0)};
    const float py[4] = {float(y0), float(y0), float(y1), float(y1)};
    const float zero[4] = {0, 0, 0, 0};
    const Corners d = {{colour, colour, colour, colour}};
    emitQuad(GR_MODE_FILL, nullptr, px, py, zero, zero, d, kBlack);
}
