#pragma once
// PNG pictures the programs under test wrote, read back for comparison.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, top row first
    uint32_t at(int x, int y) const { return argb[size_t(y) * w + x]; }
};

// A PNG file as 0xAARRGGBB pixels; an empty picture when it cannot be read.
inline Picture readPng(const std::string& path)
{
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return p;
    image.format = PNG_FORMAT_BGRA;
    p.w = int(image.width);
    p.h = int(image.height);
    p.argb.resize(size_t(p.w) * p.h);
    if (!png_image_finish_read(&image, nullptr, p.argb.data(), 0, nullptr)) {
        p = Picture();
        png_image_free(&image);
    }
    return p;
}
