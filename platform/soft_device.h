#pragma once
// The software device: rasterises the device's triangles into an 800 x 600
// ARGB buffer with bilinear filtering and clamp addressing. The device of
// headless runs and of the tests.
#include "platform/render_device.h"

class SoftDevice;
SoftDevice* softDeviceCreate();
// The back buffer, 800 x 600 pixels 0xAARRGGBB, top row first.
const uint32_t* softDevicePixels(SoftDevice* device);
// Test hook: the device reports lost (notReset = false) or resettable.
void softDeviceSetCooperative(SoftDevice* device, GrCoop level);
