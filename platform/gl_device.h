#pragma once
// The OpenGL device on SDL2's GL context (GL 2.1 shaders): rasterises the
// 800 x 600 screen straight at the window's letterboxed size into a
// framebuffer object that presentation copies into the window.
#include <string>

#include "platform/render_device.h"

struct SDL_Window;

// Why a GL device could not be made: the three start-up failures, and a
// software rasteriser refused on request.
enum class GlDeviceError { none, noLibrary, noCapabilities, noDevice, softwareRenderer };

// Makes a GL device drawing into window; null and *error set on failure.
// With refuseSoftware a context whose renderer is a software rasteriser is
// let go at once, before any shader is built (*error softwareRenderer).
RenderDevice* glDeviceCreate(SDL_Window* window, bool fullScreen, GlDeviceError* error,
                             bool refuseSoftware = false);
// Makes a hidden GL window in a child process and reads its renderer text
// there, so that this process never loads the GL driver to ask. Call before
// the window system starts (the child makes its own display connection).
// False when the child could make no context or did not answer in time.
bool glProbeRenderer(std::string* renderer);
// The renderer text of the last context glDeviceCreate made.
const char* glLastRenderer();

// The GL_RENDERER text of a GL device ("" for any other device).
const char* glDeviceRenderer(RenderDevice* device);
// True when a renderer text names a software rasteriser (llvmpipe, softpipe,
// swrast, "software rasterizer" and the like), case ignored.
bool glRendererIsSoftware(const char* renderer);
