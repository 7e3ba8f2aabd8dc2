#pragma once
// The render device boundary: textures in the game's texel formats, device
// states, coloured textured triangles into an 800 x 600 back buffer. One
// implementation per backend (gl_device, soft_device); the graphics layer
// above keeps the state caches and the vertex ring.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A texel format: code, bit counts, shifts, bytes per pixel.
struct GrFormat {
    uint32_t code;
    uint8_t rBits, gBits, bBits, aBits;
    uint8_t rShift, gShift, bShift, aShift;
    int32_t bytes;
};

// The seven formats the system knows, by their classic names.
extern const GrFormat GR_FMT_A8R8G8B8;
extern const GrFormat GR_FMT_X8R8G8B8;
extern const GrFormat GR_FMT_R8G8B8;
extern const GrFormat GR_FMT_A4R4G4B4;
extern const GrFormat GR_FMT_A1R5G5B5;
extern const GrFormat GR_FMT_X1R5G5B5;
extern const GrFormat GR_FMT_R5G6B5;
// Name of a format ("D3DFMT_A8R8G8B8" ...), "" for an unknown one.
const char* grFormatName(const GrFormat* format);

// Texture coordinates are texel positions divided by this, on a texture of
// any size (the size of one texture page).
constexpr int GR_TEXELS_PER_UNIT = 256;

// One transformed vertex: screen position, diffuse and specular ARGB, texel / 256.
struct GrVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(GrVertex) == 32);

// The texels a textured primitive of n vertices may read (inclusive): those
// the rectangle its coordinates span covers more than a sliver of, at least
// one along each axis. Each quad of a picture spans its own rectangle of a
// page; clamped to it, the filter at the rim reads what clamp addressing
// reads at the edge of a texture of the picture alone, never a neighbour in
// the page. False (no bound) when a coordinate is not finite.
struct GrTexelWindow {
    int32_t x0, y0, x1, y1;
};
bool grTexelWindow(const GrVertex* v, int n, GrTexelWindow* out);

// Primitive types (the classic codes).
enum : int { GR_PT_TRIANGLELIST = 4, GR_PT_TRIANGLESTRIP = 5 };

// Device render states the fixed scene states and the render modes touch.
enum GrRenderState : int {
    GR_RS_ZENABLE, GR_RS_SHADEMODE, GR_RS_ZWRITEENABLE, GR_RS_ALPHATESTENABLE,
    GR_RS_ALPHAREF, GR_RS_ALPHAFUNC, GR_RS_LASTPIXEL, GR_RS_SRCBLEND, GR_RS_DESTBLEND,
    GR_RS_CULLMODE, GR_RS_ZFUNC, GR_RS_DITHERENABLE, GR_RS_ALPHABLENDENABLE,
    GR_RS_SPECULARENABLE, GR_RS_ZBIAS, GR_RS_TEXTUREFACTOR, GR_RS_CLIPPING,
    GR_RS_LIGHTING, GR_RS_AMBIENT, GR_RS_COLORVERTEX, GR_RS_LOCALVIEWER,
    GR_RS_DIFFUSEMATERIALSOURCE, GR_RS_SPECULARMATERIALSOURCE,
    GR_RS_AMBIENTMATERIALSOURCE, GR_RS_EMISSIVEMATERIALSOURCE, GR_RS_VERTEXBLEND,
    GR_RS_CLIPPLANEENABLE, GR_RS_SOFTWAREVERTEXPROCESSING, GR_RS_FOGENABLE,
    GR_RS_RANGEFOGENABLE, GR_RS_FOGDENSITY, GR_RS_FOGSTART, GR_RS_FOGEND,
    GR_RS_FOGTABLEMODE, GR_RS_FOGVERTEXMODE,
    GR_RS_COUNT
};

// Texture-stage states.
enum GrStageState : int {
    GR_TSS_COLOROP, GR_TSS_COLORARG1, GR_TSS_COLORARG2, GR_TSS_ALPHAOP,
    GR_TSS_ALPHAARG1, GR_TSS_ALPHAARG2, GR_TSS_ADDRESSU, GR_TSS_ADDRESSV,
    GR_TSS_MAGFILTER, GR_TSS_MINFILTER, GR_TSS_MIPFILTER, GR_TSS_TEXCOORDINDEX,
    GR_TSS_COUNT
};

// Values of the states above that the devices interpret.
enum : uint32_t {
    GR_TOP_DISABLE = 1, GR_TOP_SELECTARG1 = 2, GR_TOP_SELECTARG2 = 3, GR_TOP_MODULATE = 4,
    GR_BLEND_ONE = 2, GR_BLEND_SRCALPHA = 5, GR_BLEND_INVSRCALPHA = 6,
    GR_CMP_LESSEQUAL = 4, GR_CMP_GREATER = 5,
    GR_TADDRESS_WRAP = 1, GR_TADDRESS_CLAMP = 3,
    GR_TEXF_NONE = 0, GR_TEXF_LINEAR = 2,
    GR_TA_DIFFUSE = 0, GR_TA_CURRENT = 1, GR_TA_TEXTURE = 2,
};

// A texture on a device. lock() gives a staging area for one rectangle in
// the texture's GrFormat; unlock() decodes it to ARGB and hands it to the
// backend. A texture made to keep its texels (the software device draws
// from them) holds them decoded; one that does not (OpenGL, which has its
// own copy) keeps nothing once a rectangle is uploaded.
class GrTexture {
public:
    GrTexture(int width, int height, const GrFormat* format, bool keepTexels = true);
    virtual ~GrTexture();
    GrTexture(const GrTexture&) = delete;
    GrTexture& operator=(const GrTexture&) = delete;

    // A zeroed staging area for the w x h rectangle at (x, y), in the format:
    // its first texel row, *pitch bytes per row. Null when the rectangle is
    // empty or leaves the texture. One rectangle is locked at a time.
    uint8_t* lock(int x, int y, int w, int h, int* pitch);
    // Decodes the locked rectangle and hands it to the backend; texels
    // outside it keep their earlier values.
    void unlock();

    int width() const { return m_width; }
    int height() const { return m_height; }
    const GrFormat* format() const { return m_format; }
    // The texels are read in blocks of w x h from the top-left corner, no
    // primitive sampling two of them (the pages of an atlas), and the
    // `border` texels along each block's edges copy the texels next to them
    // (what clamping reads at the edge of a texture of its own). A backend
    // may then hold each block's inner texels on their own, and only the
    // blocks written. Set before the first lock; the whole texture is one
    // block without a border unless set.
    void setBlocks(int w, int h, int border);
    int blockWidth() const { return m_blockW; }
    int blockHeight() const { return m_blockH; }
    int blockBorder() const { return m_blockBorder; }
    // The texels of the rectangle are not read again before they are
    // written: a backend may let go of the blocks it covers. Kept texels
    // give back the memory pages of whole rows the rectangle covers (they
    // read as 0 after).
    virtual void discard(int x, int y, int w, int h);
    // Bytes of texel storage the backend holds for the texture (kept
    // texels: the memory pages written and not given back).
    virtual size_t residentBytes() const;
    // Decoded texels, 0xAARRGGBB, alpha 0xFF for formats without alpha bits;
    // null for a texture that does not keep them.
    const uint32_t* argb() const { return m_argb.get(); }
    // Copies the w x h texels at (x, y) as 0xAARRGGBB, row by row; false when
    // they cannot be read.
    virtual bool readTexels(int x, int y, int w, int h, uint32_t* out) const;

protected:
    // The decoded texels are about to change (a backend still reading them finishes first).
    virtual void changing() {}
    // The backend takes a decoded rectangle, w texels per row (the GL device
    // uploads it).
    virtual void uploaded(int x, int y, int w, int h, const uint32_t* texels)
    {
        (void)x, (void)y, (void)w, (void)h, (void)texels;
    }

private:
    struct FreeDeleter {
        void operator()(void* p) const;
    };
    // Kept texels are mapped memory of their own, zero until written: the
    // parts nothing was written to take no memory, and a part let go goes
    // back whole (the allocator's heap would hold it).
    struct UnmapDeleter {
        size_t bytes;
        void operator()(uint32_t* p) const;
    };
    int m_width, m_height;
    const GrFormat* m_format;
    int m_blockW, m_blockH, m_blockBorder = 0;
    // The locked rectangle and its staging texels.
    int m_lockX = 0, m_lockY = 0, m_lockW = 0, m_lockH = 0;
    std::unique_ptr<uint32_t[], FreeDeleter> m_staging;
    std::unique_ptr<uint32_t[], UnmapDeleter> m_argb{nullptr, UnmapDeleter{0}};
};

// Expands one texel of a format to ARGB (bit replication for narrow fields).
uint32_t grDecodeTexel(const GrFormat* format, const uint8_t* texel);

// TestCooperativeLevel results.
enum class GrCoop { ok, lost, notReset };

// Counters the tests and the benchmark read.
struct GrDeviceStats {
    uint32_t renderStateSets = 0;   // render-state changes that reached the device
    uint32_t stageStateSets = 0;    // texture-stage-state changes that reached the device
    uint32_t textureSets = 0;       // texture bindings that reached the device
    uint32_t drawPrimitives = 0;    // DrawPrimitive calls from the graphics layer
    uint32_t drawCalls = 0;         // batches sent to the backend
    uint32_t presents = 0;
};

// The abstract device. Consecutive primitives that draw under the same
// states and texture are collected into one batch, sent when a primitive
// needs other states. Texture-only blits (texture colour, with or without
// texture alpha) are drawn as the modulation of the texture by white, which
// gives the same pixels and lets them join the tinted quads around them.
class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    virtual const char* name() const = 0;
    virtual GrTexture* createTexture(int width, int height, const GrFormat* format) = 0;
    virtual void destroyTexture(GrTexture* texture);

    void setRenderState(GrRenderState state, uint32_t value);
    void setStageState(int stage, GrStageState state, uint32_t value);
    void setTexture(int stage, GrTexture* texture);
    uint32_t renderState(GrRenderState state) const { return m_rs[state]; }
    uint32_t stageState(int stage, GrStageState state) const { return m_ts[stage & 1][state]; }
    GrTexture* texture(int stage) const { return m_tex[stage & 1]; }

    void beginScene();
    void endScene();
    bool inScene() const { return m_inScene; }
    // Clears the whole back buffer to colour.
    void clear(uint32_t colour);
    // Draws primitiveCount primitives of type from the vertices.
    void drawPrimitive(int type, const GrVertex* vertices, int primitiveCount);
    // Shows the back buffer; false when nothing could be presented.
    virtual bool present() = 0;
    virtual GrCoop cooperativeLevel() { return GrCoop::ok; }
    // Copies the 800 x 600 back buffer as 0xFFRRGGBB, top row first.
    virtual bool readBackBuffer(uint32_t* out) = 0;
    // Colour depth of the desktop the device shows on (16 or 32).
    virtual int desktopBits() const { return 32; }
    // The largest texture side the device takes.
    virtual int maxTextureSize() const { return 16384; }
    // The window surface changed size (full screen / windowed).
    virtual void fit(bool fullScreen) { (void)fullScreen; }
    // The pixels the 800 x 600 screen is drawn into: the letterboxed view of
    // the window for a device that draws at the output's size, else 800 x 600.
    virtual void outputSize(int* w, int* h) const { *w = 800, *h = 600; }
    // Copies the picture at that size as 0xFFRRGGBB, top row first.
    virtual bool readOutput(std::vector<uint32_t>* out, int* w, int* h)
    {
        *w = 800, *h = 600;
        out->resize(std::size_t(800) * 600);
        return readBackBuffer(out->data());
    }

    int width() const { return 800; }
    int height() const { return 600; }
    GrDeviceStats& stats() { return m_stats; }

protected:
    // The states a batch was collected under.
    struct BatchState {
        uint32_t colorOp0, alphaOp0, colorArg1, colorArg2, alphaArg1, alphaArg2;
        uint32_t colorOp1;
        bool alphaTest, alphaBlend, specular;
        uint32_t alphaRef, srcBlend, destBlend;
        GrTexture* texture0;
        bool operator==(const BatchState&) const = default;
    };
    // Draws a list of triangles (3 vertices each) under one state.
    virtual void drawBatch(const BatchState& state, const GrVertex* vertices, int count) = 0;
    virtual void clearBuffer(uint32_t colour) = 0;
    // Sends the pending batch to the backend.
    void flush();
    BatchState currentState() const;
    // The states the next primitive is batched under; *whiten is set when
    // its diffuse colours are to become white (a texture-only blit).
    BatchState batchStateFor(bool* whiten) const;

private:
    uint32_t m_rs[GR_RS_COUNT];
    uint32_t m_ts[2][GR_TSS_COUNT];
    GrTexture* m_tex[2] = {nullptr, nullptr};
    bool m_inScene = false;
    std::vector<GrVertex> m_batch;
    BatchState m_batchState{};
    GrDeviceStats m_stats;
};
