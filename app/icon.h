#pragma once
// The window's icon: the picture the content generator draws for the
// desktop's icon theme, kept beside the other pictures as a TGA.
#include <cstdint>
#include <vector>

constexpr const char* SHELL_ICON_PATH = "data/gfx/icon.tga";

// The picture's pixels as 0xAARRGGBB, top row first, with its size; empty
// (and 0 x 0) when the file is missing or no 32-bit picture, so the window
// keeps the system's icon.
std::vector<uint32_t> shellLoadIcon(const char* path, int* width, int* height);
