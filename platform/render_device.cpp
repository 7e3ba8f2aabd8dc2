// The parts every backend shares: the texel formats and their decoding, the
// device state table and the batching of consecutive primitives.
#include "platform/render_device.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Turns packed texels into ARGB and loose primitives into batches for a backend. Texel data goes
// from lock() to a staging buffer, which unlock() decodes, copies to the kept texels if there are
// some, and hands to uploaded(). Drawing works on snapshots: the setters only fill tables,
// drawPrimitive() condenses them into a BatchState and appends copied vertices, and flush() passes
// both to drawBatch() when the state changes, the scene ends, the buffer is cleared or the batch's
// texture is destroyed.
const GrFormat GR_FMT_A8R8G8B8 = {21, 8, 8, 8, 8, 16, 8, 0, 24, 4};
const GrFormat GR_FMT_X8R8G8B8 = {22, 8, 8, 8, 0, 16, 8, 0, 0, 4};
const GrFormat GR_FMT_R8G8B8 = {20, 8, 8, 8, 0, 16, 8, 0, 0, 3};
const GrFormat GR_FMT_A4R4G4B4 = {26, 4, 4, 4, 4, 8, 4, 0, 12, 2};
const GrFormat GR_FMT_A1R5G5B5 = {25, 5, 5, 5, 1, 10, 5, 0, 15, 2};
const GrFormat GR_FMT_X1R5G5B5 = {24, 5, 5, 5, 0, 10, 5, 0, 0, 2};
const GrFormat GR_FMT_R5G6B5 = {23, 5, 6, 5, 0, 11, 5, 0, 0, 2};

const char* grFormatName(const GrFormat* format)
{
    if (!format)
        return "";
    switch (format->code) {
    case 21: return "D3DFMT_A8R8G8B8";
    case 22: return "D3DFMT_X8R8G8B8";
    case 20: return "D3DFMT_R8G8B8";
    case 26: return "D3DFMT_A4R4G4B4";
    case 25: return "D3DFMT_A1R5G5B5";
    case 24: return "D3DFMT_X1R5G5B5";
    case 23: return "D3DFMT_R5G6B5";
    default: return "";
    }
}

// Widens a field of `bits` bits to 8 by repeating its bit pattern.
static uint32_t expandField(uint32_t v, int bits)
{
    if (bits >= 8)
        return v & 0xFF;
    uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits)
        out = (out << bits) | v;
    return (out >> ((8 + bits - 1) / bits * bits - 8)) & 0xFF;
}

uint32_t grDecodeTexel(const GrFormat* f, const uint8_t* texel)
{
    // Bytes are joined lowest first, whatever the host's byte order. In R5G6B5 the bytes 00 F8
    // give 0xF800: red is 31, widened to 255, and the result is 0xFFFF0000.
    uint32_t px = 0;
    for (int i = 0; i < f->bytes; ++i)
        px |= uint32_t(texel[i]) << (8 * i);
    auto field = [px](int bits, int shift) {
        return expandField((px >> shift) & ((1u << bits) - 1), bits);
    };
    // This test also keeps a zero width away from expandField().
    uint32_t a = f->aBits ? field(f->aBits, f->aShift) : 0xFF;
    return (a << 24) | (field(f->rBits, f->rShift) << 16) | (field(f->gBits, f->gShift) << 8) |
           field(f->bBits, f->bShift);
}

// --- textures ---

namespace {

size_t pageBytes()
{
    static const size_t bytes = size_t(sysconf(_SC_PAGESIZE));
    return bytes;
}

}  // namespace

GrTexture::GrTexture(int width, int height, const GrFormat* format, bool keepTexels)
    : m_width(width), m_height(height), m_format(format), m_blockW(width), m_blockH(height)
{
    // Negative sides count as 0, and an empty texture gets no mapping, as mmap refuses a length of
    // 0.
    const size_t bytes = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * sizeof(uint32_t);
    if (!keepTexels || bytes == 0)
        return;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mapping leaves m_argb null, the same as a texture that keeps nothing, so every user
    // of m_argb tests it first. The deleter carries the length because munmap needs it.
    if (p != MAP_FAILED)
        m_argb = std::unique_ptr<uint32_t[], UnmapDeleter>(static_cast<uint32_t*>(p), UnmapDeleter{bytes});
}

void GrTexture::FreeDeleter::operator()(void* p) const { std::free(p); }

void GrTexture::UnmapDeleter::operator()(uint32_t* p) const
{
    if (p)
        munmap(p, bytes);
}

size_t GrTexture::residentBytes() const
{
    if (!m_argb)
        return 0;
    const size_t page = pageBytes(), bytes = m_argb.get_deleter().bytes;
    // mincore fills one byte per page, rounded up to cover a partial last page; the low bit tells
    // whether the page is in memory.
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(m_argb.get(), bytes, in.data()) != 0)
        return bytes;
    size_t held = 0;
    for (unsigned char c : in)
        held += (c & 1) ? page : 0;
    return std::min(held, bytes);
}

void GrTexture::setBlocks(int w, int h, int border)
{
    m_blockW = w > 0 && w < m_width ? w : m_width;
    m_blockH = h > 0 && h < m_height ? h : m_height;
    // The limit leaves at least one inner texel between the two borders: a block 8 texels wide
    // allows 3, which leaves 2 inside.
    m_blockBorder = std::clamp(border, 0, (std::min(m_blockW, m_blockH) - 1) / 2);
}

GrTexture::~GrTexture() = default;

void GrTexture::discard(int x, int y, int w, int h)
{
    // Rows side by side in memory only where the rectangle is as wide as the texture.
    if (!m_argb || x != 0 || w != m_width || y < 0 || h <= 0 || y + h > m_height)
        return;
    // What was recorded with them is drawn first.
    changing();
    const uintptr_t page = pageBytes();
    const uintptr_t from = reinterpret_cast<uintptr_t>(&m_argb[size_t(y) * m_width]);
    const uintptr_t to = from + size_t(h) * m_width * sizeof(uint32_t);
    // The range is rounded inward, since a page shared with rows outside the rectangle must stay.
    // With 4096-byte pages and a width of 256 (1024 bytes a row), discarding rows 2 to 9 covers
    // bytes 2048 to 10240 and releases only 4096 to 8192, rows 4 to 7; the other rows keep their
    // texels.
    const uintptr_t first = (from + page - 1) / page * page, last = to / page * page;
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

uint8_t* GrTexture::lock(int x, int y, int w, int h, int* pitch)
{
    // A rectangle locked earlier and not unlocked is dropped here, even when the new request is
    // refused.
    m_staging.reset();
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > m_width || y + h > m_height)
        return nullptr;
    // Four bytes a texel whatever the format, so that unlock decodes in place.
    m_staging.reset(static_cast<uint32_t*>(std::calloc(size_t(w) * h, sizeof(uint32_t))));
    if (!m_staging)
        return nullptr;
    m_lockX = x, m_lockY = y, m_lockW = w, m_lockH = h;
    // Rows are packed at the format's own size, so the caller's bytes fill only the front of the
    // buffer for narrower formats.
    if (pitch)
        *pitch = w * m_format->bytes;
    return reinterpret_cast<uint8_t*>(m_staging.get());
}

void GrTexture::unlock()
{
    // Without a successful lock() there is nothing to do, so unlocking after a null result changes
    // nothing.
    if (!m_staging)
        return;
    uint32_t* texels = m_staging.get();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(texels);
    const size_t n = size_t(m_lockW) * m_lockH;
    if (m_format->bytes == 4 && m_format->rBits == 8 && m_format->rShift == 16 && m_format->gShift == 8 &&
        m_format->bShift == 0) {
        // Already 0xAARRGGBB, byte by byte; a format without alpha reads opaque.
        const uint32_t fill = m_format->aBits ? 0 : 0xFF000000;
        for (size_t i = 0; i < n; ++i, bytes += 4)
            texels[i] = (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                         uint32_t(bytes[3]) << 24) | fill;
    } else {
        // Narrower texels lie packed at the start: decoded from the last one
        // down, every write lands at or past the texel it reads.
        const int size = m_format->bytes;
        // With 3-byte texels, texel 1 is read from bytes 3 to 5 and written to bytes 4 to 7, while
        // texel 0 still waits in bytes 0 to 2. Going upwards, writing texel 0 would overwrite the
        // first byte of texel 1.
        for (size_t i = n; i-- > 0;)
            texels[i] = grDecodeTexel(m_format, bytes + i * size_t(size));
    }
    // This has to come before the copy, so that a backend drawing from m_argb finishes with the
    // old texels.
    changing();
    if (m_argb)
        for (int r = 0; r < m_lockH; ++r)
            std::memcpy(&m_argb[size_t(m_lockY + r) * m_width + m_lockX], texels + size_t(r) * m_lockW,
                        size_t(m_lockW) * sizeof(uint32_t));
    // The pointer is good only during this call, as the staging buffer is freed right after it.
    uploaded(m_lockX, m_lockY, m_lockW, m_lockH, texels);
    m_staging.reset();
}

bool GrTexture::readTexels(int x, int y, int w, int h, uint32_t* out) const
{
    if (!m_argb || !out || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > m_width || y + h > m_height)
        return false;
    for (int r = 0; r < h; ++r)
        std::memcpy(out + size_t(r) * w, &m_argb[size_t(y + r) * m_width + x], size_t(w) * sizeof(uint32_t));
    return true;
}

// --- device ---

RenderDevice::RenderDevice()
{
    // Zero is none of the GR_TOP_ values, not even GR_TOP_DISABLE (1), so the stage operations
    // have to be set before drawing.
    std::memset(m_rs, 0, sizeof m_rs);
    std::memset(m_ts, 0, sizeof m_ts);
    m_batch.reserve(6 * 1024);
}

RenderDevice::~RenderDevice() = default;

void RenderDevice::destroyTexture(GrTexture* texture)
{
    if (!texture)
        return;
    // The pending batch holds a bare pointer to its texture, so it is drawn while the texture
    // still exists. The bindings are cleared next, or later snapshots would pick up a dangling
    // pointer.
    if (!m_batch.empty() && m_batchState.texture0 == texture)
        flush();
    for (int s = 0; s < 2; ++s)
        if (m_tex[s] == texture)
            m_tex[s] = nullptr;
    delete texture;
}

void RenderDevice::setRenderState(GrRenderState state, uint32_t value)
{
    ++m_stats.renderStateSets;
    // No flush is needed here: the pending batch has its own snapshot, and a state changed and put
    // back between two primitives does not split it.
    m_rs[state] = value;
}

void RenderDevice::setStageState(int stage, GrStageState state, uint32_t value)
{
    ++m_stats.stageStateSets;
    // Two stages are held; the mask maps other stage numbers onto them, so stage 2 lands on stage
    // 0.
    m_ts[stage & 1][state] = value;
}

void RenderDevice::setTexture(int stage, GrTexture* texture)
{
    ++m_stats.textureSets;
    // The device only borrows the pointer, and just stage 0's texture becomes part of a batch's
    // state.
    m_tex[stage & 1] = texture;
}

void RenderDevice::beginScene()
{
    m_inScene = true;
}

void RenderDevice::endScene()
{
    flush();
    m_inScene = false;
}

void RenderDevice::clear(uint32_t colour)
{
    // Primitives recorded before the clear must reach the back buffer first, or they would appear
    // on top of it.
    flush();
    clearBuffer(colour);
}

void RenderDevice::drawPrimitive(int type, const GrVertex* v, int primitiveCount)
{
    if (!m_inScene || primitiveCount <= 0 || !v)
        return;
    ++m_stats.drawPrimitives;
    bool whiten = false;
    const BatchState state = batchStateFor(&whiten);
    // The flush must precede the assignment below, because it draws the old vertices under
    // m_batchState.
    if (!m_batch.empty() && !(state == m_batchState))
        flush();
    m_batchState = state;
    const size_t first = m_batch.size();
    if (type == GR_PT_TRIANGLELIST) {
        m_batch.insert(m_batch.end(), v, v + 3 * primitiveCount);
    } else if (type == GR_PT_TRIANGLESTRIP) {
        // Strip triangle i is (i, i+1, i+2); no culling, so winding is free.
        for (int i = 0; i < primitiveCount; ++i) {
            if (i & 1) {
                m_batch.push_back(v[i + 1]);
                m_batch.push_back(v[i]);
            } else {
                m_batch.push_back(v[i]);
                m_batch.push_back(v[i + 1]);
            }
            m_batch.push_back(v[i + 2]);
        }
    }
    // Only the vertices just added turn white; those from earlier primitives in the batch keep
    // their tints.
    if (whiten)
        for (size_t i = first; i < m_batch.size(); ++i)
            m_batch[i].diffuse = 0xFFFFFFFF;
}

// Works on a copy, so renderState() and stageState() still report what the caller set. Modulating
// by white leaves a texel as it was, and blending with alpha 255 gives the source times one plus
// the screen times zero.
RenderDevice::BatchState RenderDevice::batchStateFor(bool* whiten) const
{
    BatchState s = currentState();
    *whiten = false;
    const bool textureColour = s.texture0 && s.colorOp0 == GR_TOP_SELECTARG1 && (s.colorArg1 & 0xF) == GR_TA_TEXTURE;
    if (!textureColour || s.colorOp1 != GR_TOP_DISABLE)
        return s;
    // Texture colour and alpha, blended: the texture times white, blended.
    const bool alphaBlit = s.alphaOp0 == GR_TOP_SELECTARG1 && (s.alphaArg1 & 0xF) == GR_TA_TEXTURE &&
                           s.alphaBlend && s.srcBlend == GR_BLEND_SRCALPHA && s.destBlend == GR_BLEND_INVSRCALPHA;
    // Texture colour unblended from a texture without alpha: every texel is
    // opaque, so blending it over the screen writes the same colour.
    const bool opaqueBlit = s.alphaOp0 == GR_TOP_DISABLE && !s.alphaBlend && !s.alphaTest &&
                            s.texture0->format()->aBits == 0;
    if (!alphaBlit && !opaqueBlit)
        return s;
    // The rewrite below turns the alpha test on, and these texels have alpha 255: a greater-than
    // test against 255 would drop them all, so such a blit keeps its own state.
    if (opaqueBlit && s.alphaRef >= 0xFF)
        return s;
    s.colorOp0 = s.alphaOp0 = GR_TOP_MODULATE;
    s.colorArg1 = s.alphaArg1 = GR_TA_TEXTURE;
    s.colorArg2 = s.alphaArg2 = GR_TA_DIFFUSE;
    if (opaqueBlit) {
        s.alphaTest = s.alphaBlend = true;
        s.srcBlend = GR_BLEND_SRCALPHA;
        s.destBlend = GR_BLEND_INVSRCALPHA;
    }
    *whiten = true;
    return s;
}

RenderDevice::BatchState RenderDevice::currentState() const
{
    BatchState s;
    s.colorOp0 = m_ts[0][GR_TSS_COLOROP];
    s.colorArg1 = m_ts[0][GR_TSS_COLORARG1];
    s.colorArg2 = m_ts[0][GR_TSS_COLORARG2];
    s.alphaOp0 = m_ts[0][GR_TSS_ALPHAOP];
    s.alphaArg1 = m_ts[0][GR_TSS_ALPHAARG1];
    s.alphaArg2 = m_ts[0][GR_TSS_ALPHAARG2];
    s.colorOp1 = m_ts[1][GR_TSS_COLOROP];
    // Switches are reduced to true or false so that different nonzero values compare equal. A
    // state that is not copied here does not split a batch when it changes.
    s.alphaTest = m_rs[GR_RS_ALPHATESTENABLE] != 0;
    s.alphaRef = m_rs[GR_RS_ALPHAREF];
    s.alphaBlend = m_rs[GR_RS_ALPHABLENDENABLE] != 0;
    s.srcBlend = m_rs[GR_RS_SRCBLEND];
    s.destBlend = m_rs[GR_RS_DESTBLEND];
    s.specular = m_rs[GR_RS_SPECULARENABLE] != 0;
    s.texture0 = m_tex[0];
    return s;
}

void RenderDevice::flush()
{
    if (m_batch.empty())
        return;
    ++m_stats.drawCalls;
    drawBatch(m_batchState, m_batch.data(), int(m_batch.size()));
    // Clearing keeps the vector's capacity, so later batches reuse the memory.
    m_batch.clear();
}

// Needs at least one vertex. The window is not clipped to the texture, so negative coordinates
// give negative bounds.
bool grTexelWindow(const GrVertex* v, int n, GrTexelWindow* out)
{
    float u0 = v[0].u, u1 = v[0].u, t0 = v[0].v, t1 = v[0].v;
    for (int i = 1; i < n; ++i) {
        u0 = v[i].u < u0 ? v[i].u : u0;
        u1 = v[i].u > u1 ? v[i].u : u1;
        t0 = v[i].v < t0 ? v[i].v : t0;
        t1 = v[i].v > t1 ? v[i].v : t1;
    }
    // A sliver: a 64th of a texel, well above the rounding of coordinates.
    constexpr float kSliver = 1.0f / 64.0f, kFar = 1048576.0f;
    const float unit = float(GR_TEXELS_PER_UNIT);
    auto axis = [&](float lo, float hi, int32_t* first, int32_t* last) {
        // Both ends move inward, so rounding noise cannot pull in a neighbour. Coordinates 0 to
        // 0.125 span texels 0 to 32, shrink to about 0.016 and 31.984, and give 0 to 31. A span of
        // zero at 0.125 would end at 31, before its start at 32, so the maximum below makes it the
        // single texel 32.
        lo = lo * unit + kSliver;
        hi = hi * unit - kSliver;
        // The comparisons are negated as a whole so that a NaN bound fails too; the limit also
        // keeps the conversions to int32_t in range.
        if (!(lo > -kFar && lo < kFar && hi > -kFar && hi < kFar))
            return false;
        *first = int32_t(std::floor(lo));
        *last = std::max(*first, int32_t(std::ceil(hi)) - 1);
        return true;
    };
    // When the second axis fails, x0 and x1 have already been written, so the window may be used
    // only on true.
    return axis(u0, u1, &out->x0, &out->x1) && axis(t0, t1, &out->y0, &out->y1);
}
