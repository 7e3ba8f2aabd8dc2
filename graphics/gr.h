#pragma once
// The render device layer of the game: start and stop, scenes, the render
// modes, the vertex ring every quad passes through, presentation, the page
// dump and screenshots. Main thread only.
#include <cstdint>
#include "platform/render_device.h"

// Render-mode codes: stage-0 alpha op, stage-0 colour op, stage-1 colour op, blend.
enum : uint32_t {
    GR_MODE_OPAQUE = 0x1E010201,  // texture colour, no alpha
    GR_MODE_ALPHA = 0x1E010202,   // texture colour and alpha, blended
    GR_MODE_FILL = 0x1E010303,    // diffuse colour and alpha, no texture
    GR_MODE_TINT = 0x1E010404,    // texture x diffuse, blended
    GR_MODE_ADD = 0x1F010404,     // texture x diffuse, added to the screen
};

// The dynamic vertex ring of 2048 vertices.
struct GrVertexRing {
    int32_t stride = 32;
    int32_t fvf = 0x1C4;
    int32_t position = 0;           // next free vertex
    int32_t pending = 0;            // vertices in the current lock
    GrVertex* locked = nullptr;     // the locked vertices, null when none
    GrVertex* buffer = nullptr;     // 2048 vertices while the device exists
    bool lastLockDiscard = false;   // the last lock started the ring again
};
enum : int { GR_RING_VERTICES = 2048 };

// Clip rectangle: always the whole back buffer.
struct GrClip {
    int32_t x, y, width, height;
    float minZ, maxZ;
};

// Builds (or rebuilds) the device; window 0 means the main window. Without
// a window (headless) the software device is used. Start-up failures show
// their message box and call the fatal handler (which exits by default).
void grInit(int width, int height, int bitsPerPixel, bool fullScreen, void* window = nullptr);
// Releases the device and everything made on it.
void grDone();
// Starts a scene with the fixed device states; rebuilds a lost device first.
void grBeginScene();
// grBeginScene, then clears the back buffer to 0xFF000000.
void grClearFrame();
void grEndScene();
// Ends the scene and presents the frame (waits for the display's refresh).
void grFlip();
// Applies a render-mode code through the state caches and binds the ring.
void grSetMode(uint32_t code, GrVertexRing* ring);
// -> vertexCount vertices to fill; binds the textures (null for none).
GrVertex* grLockQuad(GrVertexRing* ring, int vertexCount, GrTexture* texture0, GrTexture* texture1);
// Draws what was locked.
void grDrawLocked(GrVertexRing* ring, int primitiveCount, int primitiveType);
// A texture of that format (only the first level is used); null without a device.
GrTexture* grCreateTexture(int width, int height, const GrFormat* format);
void grDestroyTexture(GrTexture* texture);
// Sizes and places the main window for the current mode.
void grFitWindow(int width, int height);
// Release and recreate the device-bound buffers (back buffer record, ring).
void grKillFocus();
void grSetFocus();
// Writes every texture page as a 24-bit TGA "NNN.tga" in the working directory.
void grDBGOut();
// Writes the current back buffer as an 800 x 600 PNG; false on failure.
bool grScreenshot(const char* path);
// Writes the picture at the size the device draws it (the window's
// letterboxed view on OpenGL, 800 x 600 otherwise) as a PNG.
bool grScreenshotOutput(const char* path);

// What the last presented frame cost: quads drawn and the draw calls their
// batches took (the device's own batching, the same on every device).
struct GrFrameStats {
    uint32_t quads = 0;
    uint32_t calls = 0;
};
GrFrameStats grLastFrameStats();

// Output pixels per screen pixel in the open scene: 1 on the software
// device, the letterboxed view's scale on OpenGL.
float grOutputScale();

// The ring all drawing uses, the device (null when none) and its state.
GrVertexRing* grRing();
RenderDevice* grDevice();
bool grInScene();
bool grFullScreen();
const GrClip& grClip();

// Texture formats of the current device: no alpha, full alpha, one-bit mask.
const GrFormat* grFmtColor();
const GrFormat* grFmtAlpha();
const GrFormat* grFmtMask();
// Forces the 16-bit format set (as on a 16-bit desktop) from the next grInit.
void grForce16Bit(bool on);

// Which device a window gets. automatic: OpenGL, unless its renderer is a
// software rasteriser, then the software device shown through the window;
// gl and soft force one. Headless runs always draw on the software device.
enum class GrDeviceChoice : uint8_t { automatic, gl, soft };
void grSetDeviceChoice(GrDeviceChoice choice);
GrDeviceChoice grDeviceChoice();
// The renderer text a probe read before the main window was made ("" or
// null: none). When it names a software rasteriser, the automatic choice
// takes the software device for the main window without a GL context.
void grSetProbedRenderer(const char* renderer);
// Reads "auto", "gl" or "soft" (case ignored); false for anything else.
bool grParseDeviceChoice(const char* text, GrDeviceChoice* out);
// Which pictures sprites load. automatic: the 2x twins when an OpenGL device
// draws the screen more than 1.25 times its size, else 1x; one and two force
// them. Chosen again at every device rebuild and whenever the output's size
// changes the choice (that rebuilds the device).
enum class GrScaleChoice : uint8_t { automatic, one, two };
void grSetScaleChoice(GrScaleChoice choice);
GrScaleChoice grScaleChoice();
// Reads "auto", "1" or "2"; false for anything else.
bool grParseScaleChoice(const char* text, GrScaleChoice* out);
// The pictures' scale the automatic choice gives an OpenGL output of w x h
// pixels: 2 once the 800 x 600 screen is drawn more than 1.25 times larger
// in either direction, else 1.
int grContentScaleForOutput(int w, int h);
// Forces the software device even with a window (tests, tools); off: automatic.
void grForceSoftware(bool on);
// Called after a start-up failure's message box; default std::exit(1).
using GrFatalHandler = void (*)();
void grSetFatalHandler(GrFatalHandler handler);
// Test hook: the next device creation fails at stage 1 (no library),
// 2 (missing capabilities) or 3 (no device in any format); 0 clears it.
void grTestFailStart(int stage);
