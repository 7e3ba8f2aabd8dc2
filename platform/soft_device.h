#pragma once
// The software device: rasterises the device's triangles into an 800 x 600
// ARGB buffer with bilinear filtering and clamp addressing. The device of
// headless runs and of the tests.
#include <memory>

#include "platform/render_device.h"

// Where a software device shows its frames (a window); none in headless runs.
class SoftPresenter {
public:
    virtual ~SoftPresenter() = default;
    // Shows 800 x 600 pixels 0xAARRGGBB, top row first; false when it could not.
    virtual bool show(const uint32_t* pixels) = 0;
    // Colour depth of the desktop the frames go to (16 or 32).
    virtual int desktopBits() const { return 32; }
};

// A software device; with a presenter its frames are shown through it.
RenderDevice* softDeviceCreate(std::unique_ptr<SoftPresenter> presenter = nullptr);
// The back buffer of a software device, 800 x 600 pixels 0xAARRGGBB, top
// row first; null for any other device.
const uint32_t* softDevicePixels(RenderDevice* device);
// Test hook: a software device reports lost, resettable (notReset) or ok.
void softDeviceSetCooperative(RenderDevice* device, GrCoop level);
