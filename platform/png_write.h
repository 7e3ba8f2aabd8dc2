#pragma once
// Writes pixels as a PNG file through libpng (screenshots, tools, tests).
#include <cstdint>

// ARGB pixels (alpha ignored), top row first; false on any failure.
bool pngWriteArgb(const char* path, const uint32_t* pixels, int width, int height);
