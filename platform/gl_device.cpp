// The OpenGL device: a GL 2.1 context on the SDL window, one shader pair
// for the render modes, page textures, drawing the 800 x 600 screen into a
// framebuffer object of the window's letterboxed size that presentation
// copies into the window.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gl_device.h"
#include "platform/window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Batches are drawn into m_colour, a texture behind a framebuffer object, and present draws that
// texture into the window between black bars. clearBuffer refits the texture to the window, so the
// picture keeps one size from one clear to the next. Rows are stored top first: the batch shader
// leaves y unflipped, the present shader turns it over, and the read-backs rely on that order.
// Texture reads and present leave other bindings behind, so drawBatch and clearBuffer bind the
// target and set the viewport afresh. The renderer probe stands apart and makes its GL calls in a
// forked child.
constexpr int W = 800;
constexpr int H = 600;
// How much steeper the texture filter ramps where the screen is rasterised
// larger than 800 x 600 (1 is plain bilinear filtering).
constexpr float kSharpen = 2.0f;

const char* kVertexShader = R"(#version 120
attribute vec2 aPos;
attribute vec4 aDiffuse;
attribute vec4 aSpecular;
attribute vec2 aUV;
attribute vec4 aWindow;
uniform vec2 uTexOrigin;
uniform vec2 uTexScale;
varying vec4 vDiffuse;
varying vec4 vSpecular;
varying vec2 vUV;
varying vec4 vWindow;
void main() {
    // Pixel centres lie on integers in the callers' coordinates.
    vec2 p = aPos + vec2(0.5, 0.5);
    gl_Position = vec4(p.x / 400.0 - 1.0, p.y / 300.0 - 1.0, 0.0, 1.0);
    vDiffuse = aDiffuse.bgra;
    vSpecular = aSpecular.bgra;
    // Coordinates come as texels / 256 of the whole texture; they are read
    // from the GL texture of one block, which starts at uTexOrigin.
    vUV = (aUV * 256.0 - uTexOrigin) * uTexScale;
    // The first and last texel centres the triangle may read, the same way.
    vWindow = vec4((aWindow.xy - uTexOrigin) * uTexScale, (aWindow.zw - uTexOrigin) * uTexScale);
}
)";

// Stage 0 ops: 1 disable, 2 first argument, 3 second argument, 4 modulate;
// arguments 2 texture, else diffuse.
const char* kFragmentShader = R"(#version 120
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uColorOp;
uniform int uAlphaOp;
uniform int uColorArg1;
uniform int uColorArg2;
uniform int uAlphaArg1;
uniform int uAlphaArg2;
uniform int uSpecular;
uniform int uAlphaTest;
uniform float uAlphaRef;
uniform float uSharp;
uniform vec2 uTexSize;
varying vec4 vDiffuse;
varying vec4 vSpecular;
varying vec2 vUV;
varying vec4 vWindow;
vec4 pick(int which, vec4 t, vec4 d) { return which == 2 ? t : d; }
float opA(int op, float a, float b) {
    if (op == 2) return a;
    if (op == 4) return a * b;
    return b;
}
vec3 opC(int op, vec3 a, vec3 b) {
    if (op == 2) return a;
    if (op == 4) return a * b;
    return b;
}
// Drawn larger than the screen, the filter's ramp between two texels is made
// uSharp times steeper (still between the same two texels, so no neighbour
// in the atlas is read): edges stay about one output pixel wide.
// Clamped to the triangle's own texels first, the filter at a picture's
// rim reads none of its neighbours in the page.
vec4 sampleTex() {
    vec2 uv = clamp(vUV, vWindow.xy, vWindow.zw);
    if (uSharp <= 1.0) return texture2D(uTex, uv);
    vec2 p = uv * uTexSize - 0.5;
    vec2 f = fract(p);
    return texture2D(uTex, uv + (clamp((f - 0.5) * uSharp + 0.5, 0.0, 1.0) - f) / uTexSize);
}
void main() {
    vec4 t = uHasTex != 0 ? sampleTex() : vec4(1.0);
    vec3 c = opC(uColorOp, pick(uColorArg1, t, vDiffuse).rgb, pick(uColorArg2, t, vDiffuse).rgb);
    float a = opA(uAlphaOp, pick(uAlphaArg1, t, vDiffuse).a, pick(uAlphaArg2, t, vDiffuse).a);
    if (uSpecular != 0)
        c = min(c + vSpecular.rgb, vec3(1.0));
    if (uAlphaTest != 0 && floor(a * 255.0 + 0.5) <= uAlphaRef)
        discard;
    gl_FragColor = vec4(c, a);
}
)";

// The window's top edge, aPos.y = 1, gets v = 0.5 - 0.5 = 0, which is the row where the batch
// shader put y = 0.
const char* kPresentVertex = R"(#version 120
attribute vec2 aPos;
varying vec2 vUV;
void main() {
    // The framebuffer's first row holds the screen's top row.
    vUV = vec2(aPos.x * 0.5 + 0.5, 0.5 - aPos.y * 0.5);
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// Blending leaves arbitrary alpha in the picture, so the output alpha is set to 1 here.
const char* kPresentFragment = R"(#version 120
uniform sampler2D uTex;
varying vec2 vUV;
void main() { gl_FragColor = vec4(texture2D(uTex, vUV).rgb, 1.0); }
)";

// Returns 0 after printing the driver's log when compilation fails; otherwise the caller owns the
// shader and has to delete it.
GLuint compile(GLenum type, const char* source)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "GL shader: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs)
{
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aDiffuse");
    glBindAttribLocation(p, 2, "aSpecular");
    glBindAttribLocation(p, 3, "aUV");
    glBindAttribLocation(p, 4, "aWindow");
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// An RGBA texture with linear filtering and clamp addressing, as the scene
// states fix them for every page.
GLuint makeTexture(int w, int h, const uint32_t* argb)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete; none are ever made here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null argb reserves storage with undefined contents. The texture stays bound on return.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb);
    return id;
}

class GlDevice;

// The texels live in GL textures alone: nothing decoded is kept beside them.
// Each block of the texture (a page of an atlas) is a GL texture of its own
// holding the block's inner texels, made when the block is first written
// and let go when discarded: the slots of an atlas that hold no page take no
// memory, and clamping at the GL texture's edge reads what the block's
// border holds.
class GlTexture : public GrTexture {
public:
    GlTexture(GlDevice* device, int w, int h, const GrFormat* f) : GrTexture(w, h, f, false), m_device(device) {}
    ~GlTexture() override
    {
        for (GLuint id : m_ids)
            if (id)
                glDeleteTextures(1, &id);
    }

    // A block's GL texture (0 until written) and the texels it holds.
    struct Block {
        GLuint id;
        int x, y, w, h;
    };
    // The block under texel (x, y), clamped to the texture; with make, its GL
    // texture is made (all texels 0) when there is none.
    Block blockAt(float x, float y, bool make)
    {
        const int bx = std::clamp(int(std::floor(x / float(blockWidth()))), 0, columns() - 1);
        const int by = std::clamp(int(std::floor(y / float(blockHeight()))), 0, rows() - 1);
        return block(bx, by, make);
    }

    bool readTexels(int x, int y, int w, int h, uint32_t* out) const override
    {
        if (!out || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width() || y + h > height())
            return false;
        bool ok = true;
        forBlocks(x, y, w, h, [&](int bx, int by, int rx, int ry, int rw, int rh) {
            const Block b = inner(bx, by);
            const GLuint id = m_ids.empty() ? 0 : m_ids[size_t(by) * columns() + bx];
            // The border reads as the inner texels next to it.
            const int x0 = std::clamp(rx, b.x, b.x + b.w - 1), x1 = std::clamp(rx + rw - 1, b.x, b.x + b.w - 1);
            const int y0 = std::clamp(ry, b.y, b.y + b.h - 1), y1 = std::clamp(ry + rh - 1, b.y, b.y + b.h - 1);
            const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
            // Never written: reads as the zeroed texels of a new texture.
            std::vector<uint32_t> held(size_t(cw) * ch, 0u);
            if (id && !readBlock(id, x0 - b.x, y0 - b.y, cw, ch, held.data()))
                ok = false;
            for (int r = 0; r < rh; ++r)
                for (int c = 0; c < rw; ++c)
                    out[size_t(ry - y + r) * w + (rx - x + c)] =
                        held[size_t(std::clamp(ry + r, y0, y1) - y0) * cw + (std::clamp(rx + c, x0, x1) - x0)];
        });
        return ok;
    }

    void discard(int x, int y, int w, int h) override;

    size_t residentBytes() const override
    {
        size_t bytes = 0;
        for (int by = 0; by < rows(); ++by)
            for (int bx = 0; bx < columns(); ++bx)
                if (!m_ids.empty() && m_ids[size_t(by) * columns() + bx]) {
                    const Block b = inner(bx, by);
                    bytes += size_t(b.w) * b.h * sizeof(uint32_t);
                }
        return bytes;
    }

protected:
    void uploaded(int x, int y, int w, int h, const uint32_t* texels) override
    {
        forBlocks(x, y, w, h, [&](int bx, int by, int rx, int ry, int rw, int rh) {
            // Only the inner texels are held; the border copies them.
            const Block b = block(bx, by, true);
            const int x0 = std::max(rx, b.x), x1 = std::min(rx + rw, b.x + b.w);
            const int y0 = std::max(ry, b.y), y1 = std::min(ry + rh, b.y + b.h);
            if (x0 >= x1 || y0 >= y1)
                return;
            glBindTexture(GL_TEXTURE_2D, b.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x0 - b.x, y0 - b.y, x1 - x0, y1 - y0, GL_BGRA, GL_UNSIGNED_BYTE,
                            texels + size_t(y0 - y) * w + (x0 - x));
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        });
    }

private:
    GlDevice* m_device;
    // One GL texture name per block, row by row; empty until a block is made.
    std::vector<GLuint> m_ids;

    int columns() const { return (width() + blockWidth() - 1) / blockWidth(); }
    int rows() const { return (height() + blockHeight() - 1) / blockHeight(); }
    // The inner texels of a block (its GL texture's, id 0): the block less
    // its border, the last ones ending with the texture.
    Block inner(int bx, int by) const
    {
        const int x = bx * blockWidth(), y = by * blockHeight();
        const int w = std::min(blockWidth(), width() - x), h = std::min(blockHeight(), height() - y);
        const int border = w > 2 * blockBorder() && h > 2 * blockBorder() ? blockBorder() : 0;
        return {0, x + border, y + border, w - 2 * border, h - 2 * border};
    }
    Block block(int bx, int by, bool make)
    {
        if (m_ids.empty())
            m_ids.assign(size_t(columns()) * rows(), 0);
        GLuint& id = m_ids[size_t(by) * columns() + bx];
        Block b = inner(bx, by);
        if (!id && make)
            id = makeTexture(b.w, b.h, nullptr);
        b.id = id;
        return b;
    }
    // Reads w x h texels at (x, y) of a block's GL texture through a
    // framebuffer of its own (the device binds its own target before every draw).
    static bool readBlock(GLuint id, int x, int y, int w, int h, uint32_t* out)
    {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return complete && glGetError() == GL_NO_ERROR;
    }
    // Calls f(block column, block row, rectangle) for each block's part of
    // the rectangle (x, y, w, h), which lies inside the texture.
    template <class F>
    void forBlocks(int x, int y, int w, int h, F f) const
    {
        for (int by = y / blockHeight(); by * blockHeight() < y + h; ++by)
            for (int bx = x / blockWidth(); bx * blockWidth() < x + w; ++bx) {
                const int x0 = std::max(x, bx * blockWidth()), x1 = std::min(x + w, (bx + 1) * blockWidth());
                const int y0 = std::max(y, by * blockHeight()), y1 = std::min(y + h, (by + 1) * blockHeight());
                f(bx, by, x0, y0, x1 - x0, y1 - y0);
            }
    }
};

class GlDevice : public RenderDevice {
public:
    ~GlDevice() override;
    bool init(SDL_Window* window, bool fullScreen, GlDeviceError* error, bool refuseSoftware);
    const char* name() const override { return "opengl"; }
    GrTexture* createTexture(int w, int h, const GrFormat* f) override
    {
        SDL_GL_MakeCurrent(m_window, m_context);
        return new GlTexture(this, w, h, f);
    }
    // Draws what is batched (before a texture lets go of texels it reads).
    void drawPending() { flush(); }
    bool present() override;
    bool readBackBuffer(uint32_t* out) override;
    void outputSize(int* w, int* h) const override;
    bool readOutput(std::vector<uint32_t>* out, int* w, int* h) override;
    const std::string& renderer() const { return m_renderer; }
    int maxTextureSize() const override { return m_maxTexture; }
    int desktopBits() const override { return windowDesktopBits(m_window); }

protected:
    void drawBatch(const BatchState& s, const GrVertex* v, int count) override;
    void clearBuffer(uint32_t colour) override;

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    GLuint m_program = 0, m_present = 0, m_fbo = 0, m_colour = 0;
    GLint m_uHasTex = -1, m_uColorOp = -1, m_uAlphaOp = -1, m_uColorArg1 = -1, m_uColorArg2 = -1;
    GLint m_uAlphaArg1 = -1, m_uAlphaArg2 = -1, m_uSpecular = -1, m_uAlphaTest = -1, m_uAlphaRef = -1;
    GLint m_uTexOrigin = -1, m_uTexScale = -1, m_uSharp = -1, m_uTexSize = -1;
    // Binds a block of a texture (none for null) and tells the shaders where
    // it lies.
    void bindBlock(GlTexture* texture, const GlTexture::Block& block);
    std::chrono::steady_clock::time_point m_lastPresent{};
    double m_refreshMs = 1000.0 / 60.0;
    std::string m_renderer;
    // The back buffer's size: the letterboxed view of the window, where the
    // 800 x 600 screen is rasterised at the output's resolution.
    int m_fbW = W, m_fbH = H;
    // Sizes the back buffer to the window's current view.
    void fitTarget();
    bool readTarget(std::vector<uint32_t>* out);
    int m_maxTexture = 2048;
    // The texel windows of a batch's vertices (aWindow), kept between batches.
    std::vector<float> m_windows;
};

void GlTexture::discard(int x, int y, int w, int h)
{
    if (m_ids.empty())
        return;
    bool drawn = false;
    forBlocks(x, y, w, h, [&](int bx, int by, int rx, int ry, int rw, int rh) {
        GLuint& id = m_ids[size_t(by) * columns() + bx];
        // Only blocks the rectangle covers whole go.
        if (!id || rx != bx * blockWidth() || ry != by * blockHeight() ||
            rw != std::min(blockWidth(), width() - rx) || rh != std::min(blockHeight(), height() - ry))
            return;
        if (!drawn)
            m_device->drawPending();
        drawn = true;
        glDeleteTextures(1, &id);
        id = 0;
    });
}

// Gives the size the window calls for now, which can differ from m_fbW x m_fbH until the next
// clearBuffer. A window without a drawable area yields 800 x 600, so the result does not collapse
// to zero.
void GlDevice::outputSize(int* w, int* h) const
{
    int dw = 0, dh = 0, x = 0, y = 0;
    windowDrawableSize(m_window, &dw, &dh);
    if (dw <= 0 || dh <= 0) {
        *w = W, *h = H;
        return;
    }
    windowViewRect(dw, dh, &x, &y, w, h);
}

// Does nothing while the size is unchanged. A new size discards the picture, so this is called
// only from init and right before the clear in clearBuffer.
void GlDevice::fitTarget()
{
    int w = W, h = H;
    outputSize(&w, &h);
    if (w == m_fbW && h == m_fbH)
        return;
    glBindTexture(GL_TEXTURE_2D, m_colour);
    // Storage is replaced under the same texture name, so the framebuffer object's attachment
    // stays valid and need not be made again.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    m_fbW = w;
    m_fbH = h;
}

// Written by each init that gets as far as reading the renderer, even if the device is then
// refused, so the text outlives the device.
std::string g_lastRenderer;

bool GlDevice::init(SDL_Window* window, bool fullScreen, GlDeviceError* error, bool refuseSoftware)
{
    m_window = window;
    (void)fullScreen;  // presentation letterboxes into whatever the window is
    *error = GlDeviceError::noLibrary;
    if (!window || !SDL_GL_GetProcAddress("glGetString"))
        return false;
    // Colour depths tried in turn: 8 bits per channel, then 5-6-5, then 5-5-5.
    static const int depths[][3] = {{8, 8, 8}, {5, 6, 5}, {5, 5, 5}};
    *error = GlDeviceError::noDevice;
    for (const auto& d : depths) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, d[0]);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, d[1]);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, d[2]);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_context = SDL_GL_CreateContext(window);
        if (m_context)
            break;
    }
    if (!m_context)
        return false;
    SDL_GL_MakeCurrent(window, m_context);
    *error = GlDeviceError::noCapabilities;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major < 2)
        return false;
    if (const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        m_renderer = renderer;
    g_lastRenderer = m_renderer;
    if (refuseSoftware && glRendererIsSoftware(m_renderer.c_str())) {
        *error = GlDeviceError::softwareRenderer;
        return false;
    }
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    if (maxTexture >= 256)
        m_maxTexture = maxTexture;
    m_program = link(kVertexShader, kFragmentShader);
    m_present = link(kPresentVertex, kPresentFragment);
    if (!m_program || !m_present)
        return false;
    // The back buffer: an 800 x 600 colour texture behind a framebuffer object.
    m_colour = makeTexture(W, H, nullptr);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colour, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    m_uHasTex = glGetUniformLocation(m_program, "uHasTex");
    m_uColorOp = glGetUniformLocation(m_program, "uColorOp");
    m_uAlphaOp = glGetUniformLocation(m_program, "uAlphaOp");
    m_uColorArg1 = glGetUniformLocation(m_program, "uColorArg1");
    m_uColorArg2 = glGetUniformLocation(m_program, "uColorArg2");
    m_uAlphaArg1 = glGetUniformLocation(m_program, "uAlphaArg1");
    m_uAlphaArg2 = glGetUniformLocation(m_program, "uAlphaArg2");
    m_uSpecular = glGetUniformLocation(m_program, "uSpecular");
    m_uAlphaTest = glGetUniformLocation(m_program, "uAlphaTest");
    m_uAlphaRef = glGetUniformLocation(m_program, "uAlphaRef");
    m_uTexOrigin = glGetUniformLocation(m_program, "uTexOrigin");
    m_uTexScale = glGetUniformLocation(m_program, "uTexScale");
    m_uSharp = glGetUniformLocation(m_program, "uSharp");
    m_uTexSize = glGetUniformLocation(m_program, "uTexSize");
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "uTex"), 0);
    glUseProgram(m_present);
    glUniform1i(glGetUniformLocation(m_present, "uTex"), 0);
    // Vertical sync; presentation paces itself where it is missing.
    SDL_GL_SetSwapInterval(1);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 && mode.refresh_rate > 0)
        m_refreshMs = 1000.0 / mode.refresh_rate;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    fitTarget();
    glViewport(0, 0, m_fbW, m_fbH);
    *error = GlDeviceError::none;
    return true;
}

GlDevice::~GlDevice()
{
    // Without a context no GL object was made, so there is nothing to release.
    if (!m_context)
        return;
    // The deletes act on the current context, so it is selected first and destroyed last.
    SDL_GL_MakeCurrent(m_window, m_context);
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_colour) glDeleteTextures(1, &m_colour);
    if (m_program) glDeleteProgram(m_program);
    if (m_present) glDeleteProgram(m_present);
    SDL_GL_DeleteContext(m_context);
}

void GlDevice::clearBuffer(uint32_t colour)
{
    // A frame starts at the window's current size (a mode switch resizes it).
    fitTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, m_fbW, m_fbH);
    // The alpha byte of colour is ignored: 0x00FF8000 clears to red 1.0, green 0.502, blue 0 and
    // alpha 1.
    glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlDevice::drawBatch(const BatchState& s, const GrVertex* v, int count)
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, m_fbW, m_fbH);
    glUseProgram(m_program);
    GlTexture* tex = static_cast<GlTexture*>(s.texture0);
    glUniform1i(m_uHasTex, tex ? 1 : 0);
    glUniform1f(m_uSharp, m_fbW > W ? kSharpen : 0.0f);
    glUniform1i(m_uColorOp, int(s.colorOp0));
    glUniform1i(m_uAlphaOp, int(s.alphaOp0));
    glUniform1i(m_uColorArg1, int(s.colorArg1 & 0xF));
    glUniform1i(m_uColorArg2, int(s.colorArg2 & 0xF));
    glUniform1i(m_uAlphaArg1, int(s.alphaArg1 & 0xF));
    glUniform1i(m_uAlphaArg2, int(s.alphaArg2 & 0xF));
    glUniform1i(m_uSpecular, s.specular ? 1 : 0);
    glUniform1i(m_uAlphaTest, s.alphaTest ? 1 : 0);
    glUniform1f(m_uAlphaRef, float(s.alphaRef));
    if (s.alphaBlend) {
        glEnable(GL_BLEND);
        auto factor = [](uint32_t b) {
            return b == GR_BLEND_ONE ? GL_ONE : b == GR_BLEND_INVSRCALPHA ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
        };
        glBlendFunc(factor(s.srcBlend), factor(s.destBlend));
    } else {
        glDisable(GL_BLEND);
    }
    const char* base = reinterpret_cast<const char*>(v);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GrVertex), base + offsetof(GrVertex, x));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GrVertex), base + offsetof(GrVertex, diffuse));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GrVertex), base + offsetof(GrVertex, specular));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(GrVertex), base + offsetof(GrVertex, u));
    if (!tex) {
        glDisableVertexAttribArray(4);
        bindBlock(nullptr, {});
        glDrawArrays(GL_TRIANGLES, 0, count);
        return;
    }
    // Each triangle's texel window (grTexelWindow) at its three vertices, as
    // the centres of its first and last texels.
    m_windows.resize(size_t(count) * 4);
    for (int i = 0; i + 2 < count; i += 3) {
        GrTexelWindow w;
        const bool bounded = grTexelWindow(v + i, 3, &w);
        const float x0 = bounded ? float(w.x0) + 0.5f : -1e9f, y0 = bounded ? float(w.y0) + 0.5f : -1e9f;
        const float x1 = bounded ? float(w.x1) + 0.5f : 1e9f, y1 = bounded ? float(w.y1) + 0.5f : 1e9f;
        for (int k = 0; k < 3; ++k) {
            float* at = &m_windows[size_t(i + k) * 4];
            at[0] = x0, at[1] = y0, at[2] = x1, at[3] = y1;
        }
    }
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), m_windows.data());
    // Each triangle reads one block (one page of an atlas): the one under
    // its centre. Runs of triangles on the same block are drawn together, in
    // the batch's order.
    auto blockOf = [&](int triangle) {
        const GrVertex* t = v + 3 * triangle;
        const float k = float(GR_TEXELS_PER_UNIT) / 3.0f;
        return tex->blockAt((t[0].u + t[1].u + t[2].u) * k, (t[0].v + t[1].v + t[2].v) * k, true);
    };
    const int triangles = count / 3;
    for (int first = 0; first < triangles;) {
        const GlTexture::Block block = blockOf(first);
        int end = first + 1;
        while (end < triangles && blockOf(end).id == block.id)
            ++end;
        bindBlock(tex, block);
        glDrawArrays(GL_TRIANGLES, 3 * first, 3 * (end - first));
        first = end;
    }
}

void GlDevice::bindBlock(GlTexture* texture, const GlTexture::Block& block)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? block.id : 0);
    const float w = texture ? float(block.w) : 1.0f, h = texture ? float(block.h) : 1.0f;
    glUniform2f(m_uTexOrigin, texture ? float(block.x) : 0.0f, texture ? float(block.y) : 0.0f);
    glUniform2f(m_uTexScale, 1.0f / w, 1.0f / h);
    glUniform2f(m_uTexSize, w, h);
}

// Reads the whole picture at its current size, top row first. flush comes before the bind and the
// read because drawing binds state of its own.
bool GlDevice::readTarget(std::vector<uint32_t>* out)
{
    flush();
    out->resize(size_t(m_fbW) * m_fbH);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The framebuffer's first row is the screen's top row.
    glReadPixels(0, 0, m_fbW, m_fbH, GL_BGRA, GL_UNSIGNED_BYTE, out->data());
    // Alpha left over from blending means nothing to a reader of the screen, so each pixel is made
    // opaque.
    for (uint32_t& px : *out)
        px |= 0xFF000000;
    return glGetError() == GL_NO_ERROR;
}

// Gives the picture without the black bars, at the size of the last fit rather than the window's
// size at this moment.
bool GlDevice::readOutput(std::vector<uint32_t>* out, int* w, int* h)
{
    *w = m_fbW;
    *h = m_fbH;
    return readTarget(out);
}

// out must have room for 800 x 600 pixels. It is filled even when the read reports failure.
bool GlDevice::readBackBuffer(uint32_t* out)
{
    std::vector<uint32_t> full;
    const bool ok = readTarget(&full);
    if (m_fbW == W && m_fbH == H) {
        std::copy(full.begin(), full.end(), out);
        return ok;
    }
    // A larger picture is averaged down to the 800 x 600 screen, each screen
    // pixel over the output pixels it covers.
    for (int y = 0; y < H; ++y) {
        // With 900 output rows, screen row 0 covers row 0 and screen row 1 covers rows 1 and 2.
        // The max keeps at least one row when the output is smaller than the screen: with 300
        // rows, screen rows 0 and 1 both read row 0.
        const int y0 = y * m_fbH / H, y1 = std::max(y0 + 1, (y + 1) * m_fbH / H);
        for (int x = 0; x < W; ++x) {
            const int x0 = x * m_fbW / W, x1 = std::max(x0 + 1, (x + 1) * m_fbW / W);
            uint32_t sum[3] = {0, 0, 0}, n = 0;
            for (int sy = y0; sy < y1 && sy < m_fbH; ++sy)
                for (int sx = x0; sx < x1 && sx < m_fbW; ++sx, ++n) {
                    const uint32_t c = full[size_t(sy) * m_fbW + sx];
                    sum[0] += (c >> 16) & 0xFF, sum[1] += (c >> 8) & 0xFF, sum[2] += c & 0xFF;
                }
            n = std::max(n, 1u);
            // Adding n / 2 rounds to nearest instead of down: a sum of 5 over 2 pixels gives (5 +
            // 1) / 2 = 3.
            out[size_t(y) * W + x] = 0xFF000000 | ((sum[0] + n / 2) / n) << 16 | ((sum[1] + n / 2) / n) << 8 |
                                     (sum[2] + n / 2) / n;
        }
    }
    return ok;
}

bool GlDevice::present()
{
    flush();
    ++stats().presents;
    int dw = 0, dh = 0, vx = 0, vy = 0, vw = W, vh = H;
    windowDrawableSize(m_window, &dw, &dh);
    // The picture, drawn at the view's size, centred with black bars around it.
    windowViewRect(dw, dh, &vx, &vy, &vw, &vh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(vx, vy, vw, vh);
    glDisable(GL_BLEND);
    glUseProgram(m_present);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_colour);
    static const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glDisableVertexAttribArray(3);
    glDisableVertexAttribArray(4);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(m_window);
    // Where the swap did not wait for the refresh, wait out the period here.
    auto period = std::chrono::duration<double, std::milli>(m_refreshMs);
    auto now = std::chrono::steady_clock::now();
    auto elapsed = now - m_lastPresent;
    if (elapsed < period)
        std::this_thread::sleep_for(period - elapsed);
    m_lastPresent = std::chrono::steady_clock::now();
    return true;
}

}  // namespace

// The caller owns the returned device. On failure, deleting the half-built object also frees its
// context and whatever GL objects it had.
RenderDevice* glDeviceCreate(SDL_Window* window, bool fullScreen, GlDeviceError* error, bool refuseSoftware)
{
    GlDeviceError dummy;
    if (!error)
        error = &dummy;
    GlDevice* device = new GlDevice();
    if (!device->init(window, fullScreen, error, refuseSoftware)) {
        delete device;
        return nullptr;
    }
    return device;
}

namespace {

// The child's side of the probe: its own SDL, one hidden window, the text
// down the pipe; it leaves without running the parent's exit handlers.
[[noreturn]] void probeChild(int out)
{
    // Stays empty if any step below fails, and then nothing is written to the pipe.
    std::string text;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (context && SDL_GL_MakeCurrent(window, context) == 0)
            if (const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
                text = renderer;
    }
    // A write to a pipe may take only part of the text, so the loop carries on from where it
    // stopped.
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(out, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    _exit(text.empty() ? 1 : 0);
}

}  // namespace

bool glProbeRenderer(std::string* renderer)
{
    renderer->clear();
    // The child must not be the display's last client when it leaves.
    windowHoldDisplay();
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        probeChild(pipeFds[1]);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        return false;
    }
    // A driver that hangs costs the start five seconds, not the game.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[256];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p = {pipeFds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) {
            kill(child, SIGKILL);
            renderer->clear();
            break;
        }
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        renderer->append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return !renderer->empty();
}

// The pointer holds until another glDeviceCreate stores a new text.
const char* glLastRenderer() { return g_lastRenderer.c_str(); }

const char* glDeviceRenderer(RenderDevice* device)
{
    // A null device also fails the cast and gives the empty text.
    auto* gl = dynamic_cast<GlDevice*>(device);
    return gl ? gl->renderer().c_str() : "";
}

bool glRendererIsSoftware(const char* renderer)
{
    if (!renderer)
        return false;
    std::string text(renderer);
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Matched anywhere in the lowered text, so entries must be in lower case.
    static const char* const kSoftware[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                            "software rasteriser", "swiftshader", "microsoft basic render"};
    for (const char* name : kSoftware)
        if (text.find(name) != std::string::npos)
            return true;
    return false;
}
