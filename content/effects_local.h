#pragma once
// Small drawing helpers shared by the effects, the weather and the time bar.
#include <cstdint>
#include "graphics/sprite.h"

// White with the given opacity, as every effect picture is tinted.
inline uint32_t fxWhite(uint32_t alpha)
{
    return (alpha & 0xFF) << 24 | 0x00FFFFFF;
}

inline int fxWidth(const SpriteRef& ref)
{
    return ref.sprite ? ref.sprite->width : 0;
}
inline int fxHeight(const SpriteRef& ref)
{
    return ref.sprite ? ref.sprite->height : 0;
}

// A whole sprite at (x, y) with one colour on every corner and a frame time.
inline void fxDraw(int x, int y, const SpriteRef& ref, uint32_t colour, int32_t time = 0)
{
    grDrawSprite(x, y, ref, 0, 0, 0, 0, 0, 0, 0.0f, time, colour, colour, colour, colour);
}
