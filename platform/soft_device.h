#pragma once
// The software device: rasterises the device's triangles into an 800 x 600
// ARGB buffer with bilinear filtering and clamp addressing. The device of
// headless runs and of the tests, and of windows without a hardware GPU.
// A frame is drawn again only where it differs from the last one.
#include <memory>

#include "platform/render_device.h"

// A rectangle of the 800 x 600 screen.
struct SoftRect {
    int x, y, w, h;
};

// Where a software device shows its frames (a window); none in headless runs.
class SoftPresenter {
public:
    virtual ~SoftPresenter() = default;
    // Shows 800 x 600 pixels 0xAARRGGBB, top row first; false when it could
    // not. Only the count rectangles changed since the last frame shown (none
    // when count is 0); a count of -1 means all of the picture may have.
    virtual bool show(const uint32_t* pixels, const SoftRect* changed, int count) = 0;
    // Colour depth of the desktop the frames go to (16 or 32).
    virtual int desktopBits() const { return 32; }
};

// A software device; with a presenter its frames are shown through it.
RenderDevice* softDeviceCreate(std::unique_ptr<SoftPresenter> presenter = nullptr);
// The back buffer of a software device, 800 x 600 pixels 0xAARRGGBB, top
// row first; null for any other device.
const uint32_t* softDevicePixels(RenderDevice* device);
// Every frame drawn whole (true) or only where it changed (false, the default).
void softDeviceSetRedrawAll(RenderDevice* device, bool all);
// Test hook: a software device reports lost, resettable (notReset) or ok.
void softDeviceSetCooperative(RenderDevice* device, GrCoop level);

// Test hook: with checking on, every command is also drawn whole into a second
// picture as it is recorded (as with softDeviceSetRedrawAll), and each frame
// shown is compared with it: the back buffer, and the picture a presenter
// holds when it takes only the changed rectangles.
struct SoftCheck {
    uint64_t frames = 0;    // frames shown while checking
    uint64_t partial = 0;   // of these, drawn only in changed rectangles
    uint64_t snapshot = 0;  // of these, from the standing part's snapshot
    uint64_t redrawn = 0;   // pixels of the partial frames' changed rectangles
    // The last frame: pixels of the back buffer unlike the whole picture, and
    // pixels of the shown picture unlike it; where they lie (w 0 when none).
    int wrong = 0, unshown = 0;
    SoftRect wrongAt{0, 0, 0, 0}, unshownAt{0, 0, 0, 0};
};
void softDeviceSetCheck(RenderDevice* device, bool on);
// False for any other device or with checking off.
bool softDeviceCheck(RenderDevice* device, SoftCheck* out);
// The picture drawn whole while checking (800 x 600, top row first); null
// when checking is off.
const uint32_t* softDeviceCheckPixels(RenderDevice* device);
