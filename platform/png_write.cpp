// PNG writing with libpng's error handler turned into a return value.
#include "platform/png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

// Packs 0xAARRGGBB pixels into RGB bytes, dropping alpha, and has libpng write them as an 8-bit
// file. Bad arguments return false before any file is touched, and an error while writing removes
// the partial file.
bool pngWriteArgb(const char* path, const uint32_t* pixels, int width, int height)
{
    if (!path || !pixels || width <= 0 || height <= 0)
        return false;
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
        rgb[i * 3] = (pixels[i] >> 16) & 0xFF;
        rgb[i * 3 + 1] = (pixels[i] >> 8) & 0xFF;
        rgb[i * 3 + 2] = pixels[i] & 0xFF;
    }
    // libpng takes one pointer per row; these point into rgb, which must not be resized until
    // writing is done.
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = &rgb[size_t(y) * width * 3];

    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Also covers a failed write struct, since info is then null too.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    // libpng reports errors by jumping back here; nothing with a destructor
    // is created between setjmp and the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may fail to reach the disk only at this point, so the result of closing
    // decides success.
    return std::fclose(f) == 0;
}
