// The render device layer: device start and rebuild, the fixed scene states,
// render modes through the state caches, the vertex ring, presentation, the
// page dump and screenshots.
#include "graphics/gr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/lang.h"
#include "foundation/log.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "platform/gl_device.h"
#include "platform/message_box.h"
#include "foundation/str.h"
#include "platform/png_write.h"
#include "platform/sdl_present.h"
#include "platform/soft_device.h"
#include "platform/window.h"

namespace {

// The device state: one instance.
struct GrState {
    // Owned here: made in grInit and deleted in grDoneImpl. It is null outside that span and after
    // a failed start, so the functions below test it before use.
    RenderDevice* device = nullptr;
    void* deviceWindow = nullptr;
    int width = 800, height = 600;
    int32_t bitsPerPixel = 32;
    // -1 without a device, 0 in a window, 1 full screen.
    int32_t mode = -1;
    // -1 before grInit and after grDone, 0 between scenes, 1 while a scene is open. The tests use
    // > 0, so both other values count as closed.
    int32_t inScene = -1;
    const GrFormat* fmtColor = &GR_FMT_X8R8G8B8;
    const GrFormat* fmtAlpha = &GR_FMT_A8R8G8B8;
    const GrFormat* fmtMask = &GR_FMT_A8R8G8B8;
    GrClip clip = {0, 0, 800, 600, 0.0f, 1.0f};
    GrVertexRing ring;
    // Four bytes as grSetMode splits them: alpha operation in bits 0-7, stage 0 colour operation
    // in 8-15, stage 1 colour operation in 16-23, blend choice in 24-31.
    uint32_t currentMode = 0x1E010001;
    // The state caches: last values sent, valid flags cleared at scene start.
    uint32_t rs[GR_RS_COUNT] = {};
    bool rsValid[GR_RS_COUNT] = {};
    uint32_t ts[2][GR_TSS_COUNT] = {};
    bool tsValid[2][GR_TSS_COUNT] = {};
    // What bindTexture last sent for each stage. The pointers are not owned, and grDestroyTexture
    // has to clear them.
    GrTexture* boundTexture[2] = {nullptr, nullptr};
    int32_t cachedFvf = 0;
    bool backBufferHeld = false;
    bool force16 = false;
    GrDeviceChoice choice = GrDeviceChoice::automatic;
    GrScaleChoice scaleChoice = GrScaleChoice::automatic;
    // Output pixels per screen pixel of the open scene (1 on the software device).
    float outputScale = 1.0f;
    // The automatic choice, made once per window: -1 not yet, 0 GL, 1 software.
    int8_t autoSoftware = -1;
    // The window that autoSoftware was decided for; the answer 1 does not count for another
    // window.
    const void* autoWindow = nullptr;
    // The renderer a probe outside the process found before the window was made.
    CStr probedRenderer;
    // The device kind and reason last written to the log (once per change).
    CStr loggedChoice;
    // A start failure to play through, 1 to 3, or 0 for none. The next grInit uses it up.
    int failStage = 0;
    GrFatalHandler fatal = nullptr;
    // Device counters at the start of the open frame, and the last frame's figures.
    uint32_t frameQuads0 = 0, frameCalls0 = 0;
    GrFrameStats lastFrame;
};

GrState g;
// Static storage, so rebuilding the device needs no new vertex memory; grSetFocus points the ring
// at it.
GrVertex g_ringStorage[GR_RING_VERTICES];

void fatalExit()
{
    // A handler may return, and then startFailure and grInit return too, leaving no device.
    // Callers of grInit must therefore test g.device again.
    if (g.fatal)
        g.fatal();
    else
        std::exit(1);
}

void sendRS(GrRenderState s, uint32_t v)
{
    // A value is skipped only when the flag says the device received it in this scene. Code that
    // set a state on the device directly would make this cache wrong.
    if (g.rsValid[s] && g.rs[s] == v)
        return;
    g.rs[s] = v;
    g.rsValid[s] = true;
    if (g.device)
        g.device->setRenderState(s, v);
}

void sendTS(int stage, GrStageState s, uint32_t v)
{
    if (g.tsValid[stage][s] && g.ts[stage][s] == v)
        return;
    g.ts[stage][s] = v;
    g.tsValid[stage][s] = true;
    if (g.device)
        g.device->setStageState(stage, s, v);
}

void bindTexture(int stage, GrTexture* t)
{
    // Unlike the state caches this one has no valid flag, so null must really mean that nothing is
    // bound; grBeginScene sets both stages to null on the device for that reason.
    if (g.boundTexture[stage] == t)
        return;
    g.boundTexture[stage] = t;
    if (g.device)
        g.device->setTexture(stage, t);
}

// The texture formats a device offers; R8G8B8 textures are not offered.
bool formatSupported(const GrFormat* f)
{
    return f != &GR_FMT_R8G8B8;
}

// Fills the three format slots; later successes overwrite earlier ones. A
// window on a 16-bit desktop gets the 16-bit set, as its back buffer does.
void chooseFormats(bool fullScreen)
{
    struct Candidate {
        const GrFormat* f;
        bool color, alpha, mask;
    };
    static const Candidate set32[] = {{&GR_FMT_A8R8G8B8, true, true, true},
                                      {&GR_FMT_X8R8G8B8, true, false, false},
                                      {&GR_FMT_R8G8B8, true, false, false}};
    static const Candidate set16[] = {{&GR_FMT_A4R4G4B4, true, true, true},
                                      {&GR_FMT_A1R5G5B5, false, false, true},
                                      {&GR_FMT_X1R5G5B5, true, false, false},
                                      {&GR_FMT_R5G6B5, true, false, false}};
    // Asks the device for the desktop depth, so a device must exist before the formats are chosen.
    // Full screen does not depend on the desktop.
    const bool desktop16 = !fullScreen && g.device->desktopBits() == 16;
    const bool is32 = !g.force16 && g.bitsPerPixel == 32 && !desktop16;
    const Candidate* list = is32 ? set32 : set16;
    const int n = is32 ? 3 : 4;
    // The order of the lists decides the result. The 32-bit list ends with X8R8G8B8 for colour and
    // A8R8G8B8 for alpha and mask; the 16-bit list ends with R5G6B5 for colour, A4R4G4B4 for alpha
    // and A1R5G5B5 for mask.
    for (int i = 0; i < n; ++i) {
        if (!formatSupported(list[i].f))
            continue;
        if (list[i].color) g.fmtColor = list[i].f;
        if (list[i].alpha) g.fmtAlpha = list[i].f;
        if (list[i].mask) g.fmtMask = list[i].f;
    }
}

// The device choice and its reason go to the log when they change.
void logChoice(const char* device, const char* reason)
{
    CStr line(device);
    line.append(": ");
    line.append(reason);
    // Every rebuild comes through here, so an unchanged choice must not fill the log. grDone
    // empties the remembered line, and the next start is logged again.
    if (strCmpNoCase(line.c_str(), g.loggedChoice.c_str()) == 0)
        return;
    g.loggedChoice = line;
    logPrint("video: %s\n", line.c_str());
}

// The pictures for the device's output: the 2x twins when an OpenGL device
// draws the screen more than 1.25 times larger, unless the settings force one.
int chooseContentScale()
{
    // A forced scale holds for every device; only the automatic choice looks at the device and its
    // output.
    if (g.scaleChoice != GrScaleChoice::automatic)
        return g.scaleChoice == GrScaleChoice::two ? 2 : 1;
    if (!g.device || std::strcmp(g.device->name(), "opengl") != 0)
        return 1;
    int w = 800, h = 600;
    g.device->outputSize(&w, &h);
    return grContentScaleForOutput(w, h);
}

// The three start-up failures of a device the player asked for by name
// (--device gl), in the player's language. The log line comes first: the
// box waits for the player.
struct StartFailure {
    const char* key;
    const char* english;
    // Why the automatic choice took the software device instead.
    const char* reason;
};
const StartFailure kNoLibrary = {
    "#box_no_opengl", "OpenGL could not be loaded (libGL.so.1). Install the OpenGL driver of your graphics "
                      "card (Mesa, for example), or start the game with --device soft.",
    "OpenGL could not be loaded (libGL.so.1)"};
const StartFailure kNoCapabilities = {
    "#box_opengl_old", "The graphics driver offers no OpenGL 2.1 with what the game needs. Update the driver, "
                       "or start the game with --device soft.",
    "the OpenGL driver offers no OpenGL 2.1 with what the game needs"};
const StartFailure kNoDevice = {
    "#box_no_context", "No OpenGL context could be made on this display. Check the graphics driver, or start "
                       "the game with --device soft.",
    "no OpenGL context could be made on this display"};

const StartFailure& failureOf(GlDeviceError err)
{
    // Every error other than the first two, including none, is reported as a missing context.
    return err == GlDeviceError::noLibrary        ? kNoLibrary
           : err == GlDeviceError::noCapabilities ? kNoCapabilities
                                                  : kNoDevice;
}

void startFailure(const StartFailure& failure)
{
    logPrint("grInit: %s\n", failure.english);
    platformMessageBox(langMessage("#box_title", "Error").c_str(), langMessage(failure.key, failure.english).c_str());
    fatalExit();
}

// grDone's two forms: a rebuild keeps the sprite table and the window.
void grDoneImpl(bool rebuilding)
{
    // The order matters: the scene is closed and the pages are released while the device still
    // exists, because both need it. The device is deleted last.
    if (g.inScene > 0)
        grEndScene();
    grKillFocus();
    sprReleaseAllPages();
    if (!rebuilding) {
        sprDestroyAll();
        g.deviceWindow = nullptr;
        // The choice belongs to the window it was made for: a later window
        // may come at the same address and must be asked again.
        g.autoSoftware = -1;
        g.autoWindow = nullptr;
        g.loggedChoice = "";
    }
    delete g.device;
    g.device = nullptr;
}

}  // namespace

void grInit(int width, int height, int bitsPerPixel, bool fullScreen, void* window)
{
    void* mainWindow = windowSdl();
    // The shell's full-screen mode follows every (re)initialisation.
    windowSetFullScreenMode(fullScreen);
    // A null window means the main window. If there is no main window either, deviceWindow stays
    // null and the software device runs without a presenter.
    g.deviceWindow = window ? window : mainWindow;
    // A rebuild over the same window keeps the sprite table.
    grDoneImpl(true);
    g.width = width;
    g.height = height;
    g.bitsPerPixel = bitsPerPixel;

    int fail = g.failStage;
    // Cleared before it is used, so a requested failure hits one start and the next one runs
    // normally. Stage 2, for example, picks stages[1], the missing capabilities.
    g.failStage = 0;
    if (fail >= 1 && fail <= 3) {
        static const GlDeviceError stages[] = {GlDeviceError::noLibrary, GlDeviceError::noCapabilities,
                                               GlDeviceError::noDevice};
        return startFailure(failureOf(stages[fail - 1]));
    }

    // The probe's answer is used only for the main window, under the automatic choice and while
    // nothing is decided yet.
    if (g.deviceWindow && g.choice == GrDeviceChoice::automatic && g.autoSoftware < 0 &&
        g.deviceWindow == mainWindow && glRendererIsSoftware(g.probedRenderer.c_str())) {
        // The probe answered already: no GL context of our own is needed.
        g.autoWindow = g.deviceWindow;
        g.autoSoftware = 1;
    }
    if (!g.deviceWindow) {
        g.device = softDeviceCreate();
    } else if (g.choice == GrDeviceChoice::soft ||
               (g.choice == GrDeviceChoice::automatic && g.autoSoftware == 1 && g.autoWindow == g.deviceWindow)) {
        g.device = softDeviceCreate(sdlPresenterCreate(static_cast<SDL_Window*>(g.deviceWindow)));
        CStr reason("renderer ");
        reason.append(g.probedRenderer.c_str());
        reason.append(" is a software rasteriser");
        // The probed name can be empty here when the answer came from an earlier glDeviceCreate
        // instead of the probe, and then the general sentence is logged.
        logChoice("software device", g.choice == GrDeviceChoice::soft ? "forced by the settings or the command line"
                                     : g.probedRenderer.c_str()[0]  ? reason.c_str()
                                                                    : "the OpenGL renderer is a software rasteriser");
    } else {
        GlDeviceError err = GlDeviceError::none;
        // Under the automatic choice a failed OpenGL start falls back to the software device. When
        // OpenGL was asked for by name, the same failure ends in the message box and fatalExit.
        const bool probing = g.choice == GrDeviceChoice::automatic;
        g.device = glDeviceCreate(static_cast<SDL_Window*>(g.deviceWindow), fullScreen, &err, probing);
        if (!g.device && err == GlDeviceError::softwareRenderer) {
            // Drawing through a software rasteriser costs far more than our own device.
            g.autoWindow = g.deviceWindow;
            g.autoSoftware = 1;
            g.device = softDeviceCreate(sdlPresenterCreate(static_cast<SDL_Window*>(g.deviceWindow)));
            CStr reason("renderer ");
            reason.append(glLastRenderer());
            reason.append(" is a software rasteriser");
            logChoice("software device", reason.c_str());
        } else if (!g.device && probing) {
            // No OpenGL to be had: the software device draws, and the log says why.
            g.autoWindow = g.deviceWindow;
            g.autoSoftware = 1;
            g.device = softDeviceCreate(sdlPresenterCreate(static_cast<SDL_Window*>(g.deviceWindow)));
            logChoice("software device", failureOf(err).reason);
        } else if (!g.device) {
            return startFailure(failureOf(err));
        } else {
            if (probing) {
                g.autoWindow = g.deviceWindow;
                // 0 is an answer too: it keeps the probed renderer from being consulted again on a
                // rebuild.
                g.autoSoftware = 0;
            }
            CStr reason(g.choice == GrDeviceChoice::gl ? "forced by the settings or the command line; renderer "
                                                       : "renderer ");
            reason.append(glDeviceRenderer(g.device));
            logChoice("OpenGL device", reason.c_str());
        }
    }
    chooseFormats(fullScreen);
    // The mode must be set before grFitWindow, which reads it to fit the window and the device.
    g.mode = fullScreen ? 1 : 0;
    g.inScene = 0;
    grFitWindow(width, height);
    g.clip = {0, 0, width, height, 0.0f, 1.0f};
    // grDoneImpl detached the vertex ring, and until this call attaches it again grLockQuad
    // returns null.
    grSetFocus();
    // The scale is set before the reload so that the sprites come back in the size that suits the
    // new device.
    sprSetContentScale(chooseContentScale());
    sprReloadAll();
}

void grDone()
{
    grDoneImpl(false);
    g.inScene = -1;
    g.mode = -1;
}

void grBeginScene()
{
    // A second call in an open scene does nothing, so grClearFrame may follow a grBeginScene
    // without resetting the states.
    if (!g.device || g.inScene > 0)
        return;
    GrCoop coop = g.device->cooperativeLevel();
    if (coop == GrCoop::lost)
        return;  // cannot be reset yet: no scene this frame
    // A lost device, or a window whose new size (a mode switch settling, another
    // display) wants the other pictures, is built again.
    if (coop == GrCoop::notReset || chooseContentScale() != sprContentScale()) {
        // The main window is passed as null, so grInit looks it up again; another window is passed
        // on as it is.
        grInit(g.width, g.height, g.bitsPerPixel, g.mode == 1, g.deviceWindow == windowSdl() ? nullptr : g.deviceWindow);
        // grInit leaves no device when its start failed and the fatal handler returned.
        if (!g.device)
            return;
    }
    g.device->beginScene();
    g.inScene = 1;
    int outW = 800, outH = 600;
    g.device->outputSize(&outW, &outH);
    // The smaller ratio is the one that fits both ways: an output of 1600 x 900 gives min(2.0,
    // 1.5) = 1.5.
    g.outputScale = std::min(float(outW) / 800.0f, float(outH) / 600.0f);
    // The device counters keep running, so the frame's figures are the differences from these
    // values, taken in grFlip.
    g.frameQuads0 = g.device->stats().drawPrimitives;
    g.frameCalls0 = g.device->stats().drawCalls;
    // At position 0 the next fresh lock is marked as a discard in grLockQuad.
    g.ring.position = 0;
    g.cachedFvf = 0;
    // grSetMode sends only the bytes that differ from this value. Its blend byte 0x1E agrees with
    // the SRCALPHA and INVSRCALPHA factors in the fixed table below, so a first mode with 0x1E
    // rightly sends no blend factors.
    g.currentMode = 0x1E010001;
    g.boundTexture[0] = g.boundTexture[1] = nullptr;
    // With the flags cleared, the calls below reach the device even where a value is the same as
    // in the last scene. A rebuilt device, which knows none of them, depends on this.
    std::memset(g.rsValid, 0, sizeof g.rsValid);
    std::memset(g.tsValid, 0, sizeof g.tsValid);
    // Set directly on the device: bindTexture would compare with the null stored above and send
    // nothing.
    g.device->setTexture(0, nullptr);
    g.device->setTexture(1, nullptr);

    // Stage 0: clamp, modulate texture by diffuse, linear filtering.
    sendTS(0, GR_TSS_ADDRESSU, GR_TADDRESS_CLAMP);
    sendTS(0, GR_TSS_ADDRESSV, GR_TADDRESS_CLAMP);
    sendTS(0, GR_TSS_COLOROP, GR_TOP_MODULATE);
    sendTS(0, GR_TSS_COLORARG1, GR_TA_TEXTURE);
    sendTS(0, GR_TSS_COLORARG2, GR_TA_DIFFUSE);
    sendTS(0, GR_TSS_ALPHAOP, GR_TOP_MODULATE);
    sendTS(0, GR_TSS_ALPHAARG1, GR_TA_TEXTURE);
    sendTS(0, GR_TSS_ALPHAARG2, GR_TA_DIFFUSE);
    sendTS(0, GR_TSS_MAGFILTER, GR_TEXF_LINEAR);
    sendTS(0, GR_TSS_MINFILTER, GR_TEXF_LINEAR);
    sendTS(0, GR_TSS_MIPFILTER, GR_TEXF_NONE);
    sendTS(0, GR_TSS_TEXCOORDINDEX, 0);
    // Stage 1: disabled.
    sendTS(1, GR_TSS_ADDRESSU, GR_TADDRESS_WRAP);
    sendTS(1, GR_TSS_ADDRESSV, GR_TADDRESS_WRAP);
    sendTS(1, GR_TSS_COLOROP, GR_TOP_DISABLE);
    sendTS(1, GR_TSS_COLORARG1, GR_TA_TEXTURE);
    sendTS(1, GR_TSS_COLORARG2, GR_TA_CURRENT);
    sendTS(1, GR_TSS_ALPHAOP, GR_TOP_DISABLE);
    sendTS(1, GR_TSS_MAGFILTER, GR_TEXF_LINEAR);
    sendTS(1, GR_TSS_MINFILTER, GR_TEXF_LINEAR);
    sendTS(1, GR_TSS_MIPFILTER, GR_TEXF_NONE);
    sendTS(1, GR_TSS_TEXCOORDINDEX, 1);
    // The fixed device states.
    static const struct {
        GrRenderState s;
        uint32_t v;
    } fixed[] = {
        {GR_RS_ZENABLE, 1}, {GR_RS_SHADEMODE, 2}, {GR_RS_ZWRITEENABLE, 1},
        {GR_RS_ALPHATESTENABLE, 0}, {GR_RS_ALPHAREF, 1}, {GR_RS_ALPHAFUNC, GR_CMP_GREATER},
        {GR_RS_LASTPIXEL, 1}, {GR_RS_SRCBLEND, GR_BLEND_SRCALPHA},
        {GR_RS_DESTBLEND, GR_BLEND_INVSRCALPHA}, {GR_RS_CULLMODE, 1},
        {GR_RS_ZFUNC, GR_CMP_LESSEQUAL}, {GR_RS_DITHERENABLE, 1}, {GR_RS_ALPHABLENDENABLE, 0},
        {GR_RS_SPECULARENABLE, 1}, {GR_RS_ZBIAS, 0}, {GR_RS_TEXTUREFACTOR, 0xFFFFFFFF},
        {GR_RS_CLIPPING, 1}, {GR_RS_LIGHTING, 0}, {GR_RS_AMBIENT, 0xFFFFFFFF},
        {GR_RS_COLORVERTEX, 0}, {GR_RS_LOCALVIEWER, 0}, {GR_RS_DIFFUSEMATERIALSOURCE, 1},
        {GR_RS_SPECULARMATERIALSOURCE, 2}, {GR_RS_AMBIENTMATERIALSOURCE, 0},
        {GR_RS_EMISSIVEMATERIALSOURCE, 0}, {GR_RS_VERTEXBLEND, 0}, {GR_RS_CLIPPLANEENABLE, 0},
        {GR_RS_SOFTWAREVERTEXPROCESSING, 0}, {GR_RS_FOGENABLE, 0}, {GR_RS_RANGEFOGENABLE, 0},
        {GR_RS_FOGDENSITY, 0}, {GR_RS_FOGSTART, 0}, {GR_RS_FOGEND, 0}, {GR_RS_FOGTABLEMODE, 0},
        {GR_RS_FOGVERTEXMODE, 0},
    };
    // Sent through sendRS so that the cache knows the values and grSetMode can leave out those
    // that do not change. Alpha test and blending start switched off and are turned on there.
    for (const auto& f : fixed)
        sendRS(f.s, f.v);
}

void grClearFrame()
{
    grBeginScene();
    // grBeginScene may have opened nothing, for a lost device for example, so the scene is tested
    // before clearing.
    if (g.device && g.inScene > 0)
        g.device->clear(0xFF000000);
}

void grEndScene()
{
    // Does nothing when no scene is open, so grFlip and grDoneImpl can call it at any time.
    if (g.inScene > 0 && g.device) {
        g.device->endScene();
        g.inScene = 0;
    }
}

void grFlip()
{
    if (!g.device)
        return;
    // Noted before grEndScene resets inScene. A flip without an open scene keeps the figures of
    // the last real frame.
    const bool counted = g.inScene > 0;
    grEndScene();
    if (counted)
        g.lastFrame = {g.device->stats().drawPrimitives - g.frameQuads0,
                       g.device->stats().drawCalls - g.frameCalls0};
    // A device that is not ready is not presented; the next grBeginScene deals with it. The sprite
    // layer is still told that the frame is over.
    if (g.device->cooperativeLevel() == GrCoop::ok)
        g.device->present();
    sprFrameDone();
}

void grSetMode(uint32_t code, GrVertexRing* ring)
{
    // Only the bytes that changed are sent. A switch from 0x1E010001 to 0x1F010001 touches the two
    // blend factors and nothing else.
    if (code != g.currentMode) {
        const uint32_t cur = g.currentMode;
        const uint32_t alpha = code & 0xFF, color0 = (code >> 8) & 0xFF;
        const uint32_t color1 = (code >> 16) & 0xFF, blend = code >> 24;
        if (alpha != (cur & 0xFF)) {
            // The alpha byte also controls alpha test and blending: both are off for
            // GR_TOP_DISABLE and on for every other operation.
            sendRS(GR_RS_ALPHATESTENABLE, alpha != GR_TOP_DISABLE);
            sendRS(GR_RS_ALPHABLENDENABLE, alpha != GR_TOP_DISABLE);
            sendTS(0, GR_TSS_ALPHAOP, alpha);
        }
        if (color0 != ((cur >> 8) & 0xFF)) {
            sendTS(0, GR_TSS_COLOROP, color0);
            // The second argument of stage 0 is the diffuse colour, so this operation takes no
            // colour from a texture and the bound one is dropped.
            if (color0 == GR_TOP_SELECTARG2 && g.boundTexture[0])
                bindTexture(0, nullptr);
        }
        if (color1 != ((cur >> 16) & 0xFF)) {
            sendTS(1, GR_TSS_COLOROP, color1);
            if (color1 == GR_TOP_DISABLE && g.boundTexture[1])
                bindTexture(1, nullptr);
        }
        if (blend != (cur >> 24)) {
            // 0x1F adds source and target, both with factor one; every other value blends by the
            // source alpha.
            const bool add = blend == 0x1F;
            sendRS(GR_RS_SRCBLEND, add ? GR_BLEND_ONE : GR_BLEND_SRCALPHA);
            sendRS(GR_RS_DESTBLEND, add ? GR_BLEND_ONE : GR_BLEND_INVSRCALPHA);
        }
        g.currentMode = code;
    }
    // Only recorded here; no device call depends on it.
    if (ring && ring->fvf != g.cachedFvf)
        g.cachedFvf = ring->fvf;
}

GrVertex* grLockQuad(GrVertexRing* ring, int n, GrTexture* texture0, GrTexture* texture1)
{
    if (!ring || !ring->buffer || n <= 0 || n > GR_RING_VERTICES)
        return nullptr;
    // The n vertices must lie in one piece, so a quad that does not fit in the rest of the ring
    // starts again at 0. With 2 vertices left, a lock of 4 wraps.
    if (ring->position + n > GR_RING_VERTICES)
        ring->position = 0;
    // A lock that has not been drawn yet is handed out again at the same address, so its vertices
    // are overwritten.
    if (!ring->locked) {
        ring->locked = ring->buffer + ring->position;
        ring->lastLockDiscard = ring->position == 0;
    }
    // Binding happens at the lock, before the caller fills the vertices. The textures of the last
    // lock are therefore the ones that grDrawLocked draws with.
    bindTexture(0, texture0);
    bindTexture(1, texture1);
    ring->pending = n;
    return ring->locked;
}

void grDrawLocked(GrVertexRing* ring, int count, int type)
{
    // Without a scene the lock stays pending and nothing is drawn; the ring moves only after a
    // real draw.
    if (!ring || ring->pending == 0 || g.inScene <= 0 || !g.device)
        return;
    ring->locked = nullptr;
    g.device->drawPrimitive(type, ring->buffer + ring->position, count);
    // The ring advances by the vertices locked, not by count, which goes to the device unchanged.
    // A lock of 4 at position 8 leaves the position at 12.
    ring->position += ring->pending;
    ring->pending = 0;
}

GrTexture* grCreateTexture(int width, int height, const GrFormat* format)
{
    if (!g.device || !format || width <= 0 || height <= 0)
        return nullptr;
    // Textures made here go back through grDestroyTexture, which also keeps the binding cache
    // right.
    return g.device->createTexture(width, height, format);
}

void grDestroyTexture(GrTexture* texture)
{
    if (!texture)
        return;
    // The cached pointers must go with the texture. A new texture could be created at the same
    // address, and bindTexture would then take it for already bound and not send it.
    for (int s = 0; s < 2; ++s)
        if (g.boundTexture[s] == texture)
            g.boundTexture[s] = nullptr;
    // Once the device is gone, the texture object is deleted directly.
    if (g.device)
        g.device->destroyTexture(texture);
    else
        delete texture;
}

void grFitWindow(int width, int height)
{
    (void)width;
    (void)height;
    // Only the program's own main window is fitted; a window handed to grInit by a caller keeps
    // its size. The fit depends on the mode alone, so both parameters are unused.
    if (!g.deviceWindow || g.deviceWindow != windowSdl())
        return;
    windowFit(g.mode == 1);
    if (g.device)
        g.device->fit(g.mode == 1);
}

void grKillFocus()
{
    g.backBufferHeld = false;
    // Without a buffer grLockQuad returns null, so callers get no vertices until grSetFocus. The
    // position is kept.
    g.ring.buffer = nullptr;
    g.ring.locked = nullptr;
    g.ring.pending = 0;
}

void grSetFocus()
{
    g.backBufferHeld = g.device != nullptr;
    // An attached buffer is left as it is, so a repeated call does not disturb a lock in progress.
    if (!g.ring.buffer && g.device)
        g.ring.buffer = g_ringStorage;
}

void grDBGOut()
{
    auto& pages = sprPageTable();
    for (int32_t i = 0; i < pages.count(); ++i) {
        TexturePage* page = pages.at(i);
        if (!page || !page->texture)
            continue;
        // Page sizes are in unscaled units, while the texture holds scale times as many texels: a
        // page 256 wide at scale 2 is dumped 512 wide.
        const int w = page->width * page->scale, h = page->height * page->scale;
        std::vector<uint8_t> bgr(size_t(w) * h * 3);
        // The page's texels read at once (OpenGL keeps them in its texture alone).
        std::vector<uint32_t> texels(size_t(w) * h, 0);
        page->texture->readTexels(page->originX, page->originY, w, h, texels.data());
        // Rows bottom-up, as TGA stores them by default.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The first output row, y = 0, reads the last texel row, h - 1.
                uint32_t c = texels[size_t(h - 1 - y) * w + x];
                uint8_t* o = &bgr[(size_t(y) * w + x) * 3];
                // Blue, green, red from the low byte up; the alpha byte is dropped because the
                // file has 24 bits per pixel.
                o[0] = c & 0xFF;
                o[1] = (c >> 8) & 0xFF;
                o[2] = (c >> 16) & 0xFF;
            }
        char name[16];
        // The index is written as three digits, so page 7 goes to 007.tga in the working directory
        // and replaces an earlier dump.
        std::snprintf(name, sizeof name, "%d%d%d.tga", (i / 100) % 10, (i / 10) % 10, i % 10);
        cTGAImage tga;
        tga.save(name, bgr.data(), 24, w, h);
    }
}

bool grScreenshot(const char* path)
{
    if (!g.device || !path)
        return false;
    // The back buffer has the size of the device's screen, so the memory can be prepared before
    // the read.
    std::vector<uint32_t> pixels(size_t(g.device->width()) * g.device->height());
    if (!g.device->readBackBuffer(pixels.data()))
        return false;
    return pngWriteArgb(path, pixels.data(), g.device->width(), g.device->height());
}

bool grScreenshotOutput(const char* path)
{
    if (!g.device || !path)
        return false;
    // The output may differ in size from the screen, so here the device reports the size along
    // with the pixels.
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!g.device->readOutput(&pixels, &w, &h))
        return false;
    return pngWriteArgb(path, pixels.data(), w, h);
}

GrFrameStats grLastFrameStats() { return g.lastFrame; }
float grOutputScale() { return g.outputScale; }

GrVertexRing* grRing() { return &g.ring; }
// The pointer is only lent: a rebuild in grInit or grBeginScene deletes the device, so it should
// not be kept across frames.
RenderDevice* grDevice() { return g.device; }
bool grInScene() { return g.inScene > 0; }
bool grFullScreen() { return g.mode == 1; }
const GrClip& grClip() { return g.clip; }
const GrFormat* grFmtColor() { return g.fmtColor; }
const GrFormat* grFmtAlpha() { return g.fmtAlpha; }
const GrFormat* grFmtMask() { return g.fmtMask; }
// The formats are chosen in grInit alone, so this has no effect until the next initialisation or
// rebuild.
void grForce16Bit(bool on) { g.force16 = on; }
// Read by grInit; a running device stays as it is until it is built again.
void grSetDeviceChoice(GrDeviceChoice choice) { g.choice = choice; }
int grContentScaleForOutput(int w, int h)
{
    // Integer form of the factor 1.25, so either side above 1000 or 750 is enough: 1000 x 750
    // stays at 1, while 1024 x 768 gives 2. The 64-bit products cannot overflow.
    return int64_t(w) * 4 > 800 * 5 || int64_t(h) * 4 > 600 * 5 ? 2 : 1;
}

// Must be set before grInit to spare the OpenGL attempt. A null pointer is stored as an empty
// name.
void grSetProbedRenderer(const char* renderer) { g.probedRenderer = renderer ? renderer : ""; }
GrDeviceChoice grDeviceChoice() { return g.choice; }
// Takes effect at the next new scene, where grBeginScene rebuilds the device if the resulting
// scale differs from the one in use.
void grSetScaleChoice(GrScaleChoice choice) { g.scaleChoice = choice; }
GrScaleChoice grScaleChoice() { return g.scaleChoice; }

namespace {
// A choice named in game.ini or on the command line, any case.
template <typename Choice, size_t N>
bool parseChoice(const char* text, const std::pair<const char*, Choice> (&names)[N], Choice* out)
{
    // On an unknown or null text *out is not written, so the caller can put a default there first.
    for (const auto& n : names)
        if (text && strCmpNoCase(text, n.first) == 0) {
            *out = n.second;
            return true;
        }
    return false;
}
}  // namespace

bool grParseScaleChoice(const char* text, GrScaleChoice* out)
{
    static const std::pair<const char*, GrScaleChoice> kNames[] = {
        {"auto", GrScaleChoice::automatic}, {"1", GrScaleChoice::one}, {"2", GrScaleChoice::two}};
    return parseChoice(text, kNames, out);
}
// Switching it off returns to the automatic choice, not to the one set before, so an earlier
// choice of OpenGL by name is lost.
void grForceSoftware(bool on) { g.choice = on ? GrDeviceChoice::soft : GrDeviceChoice::automatic; }

bool grParseDeviceChoice(const char* text, GrDeviceChoice* out)
{
    static const std::pair<const char*, GrDeviceChoice> kNames[] = {
        {"auto", GrDeviceChoice::automatic}, {"gl", GrDeviceChoice::gl}, {"soft", GrDeviceChoice::soft}};
    return parseChoice(text, kNames, out);
}
void grSetFatalHandler(GrFatalHandler handler) { g.fatal = handler; }
// Values outside 1 to 3 are used up by the next grInit without effect.
void grTestFailStart(int stage) { g.failStage = stage; }
