#pragma once
// The program's window icon, drawn in code: a glossy blossom-pink gem.
#include <cstdint>

constexpr int SHELL_ICON_SIZE = 32;

// Fills SHELL_ICON_SIZE x SHELL_ICON_SIZE pixels 0xAARRGGBB, top row first.
void shellDrawIcon(uint32_t* pixels);
