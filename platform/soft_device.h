#pragma once
// The software device: rasterises the device's triangles into an 800 x 600
// ARGB buffer with bilinear filtering and clamp addressing. The device of
// headless runs and of the tests.
#include "platform/render_device.h"

RenderDevice* softDeviceCreate();
// The back buffer of a software device, 800 x 600 pixels 0xAARRGGBB, top
// row first; null for any other device.
const uint32_t* softDevicePixels(RenderDevice* device);
// Test hook: a software device reports lost, resettable (notReset) or ok.
void softDeviceSetCooperative(RenderDevice* device, GrCoop level);
