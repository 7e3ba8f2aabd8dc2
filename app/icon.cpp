/*
 * Loads a picture file into a packed 32-bit pixel array, giving back an empty one when the picture
 * has no alpha or a side above 1024.
 */
#include "app/icon.h"

#include <memory>

#include "graphics/image.h"

std::vector<uint32_t> shellLoadIcon(const char* path, int* width, int* height)
{
    *width = *height = 0;
    std::unique_ptr<cFileImage> image(imageLoad(path));
    // Only a picture with its own alpha: an icon without one would be a square.
    if (!image || image->bitsPerPixel != 32 || image->width <= 0 || image->height <= 0 ||
        image->width > 1024 || image->height > 1024)
        return {};
    const int w = image->width, h = image->height;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0);
    // The target points into the vector's memory with rows w * 4 bytes apart, so both copies below
    // fill the same pixels.
    ImageTarget target = {reinterpret_cast<uint8_t*>(pixels.data()), 0, 0, w, h, 4, w * 4, &GR_FMT_A8R8G8B8};
    if (image->copyColourTo(0, 0, w, h, target) < 0 || image->copyAlphaTo(0, 0, w, h, target) < 0)
        return {};
    *width = w;
    *height = h;
    return pixels;
}
