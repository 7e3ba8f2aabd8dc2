#pragma once
// Inside the graphics layer: the upload step that fonts and the built-in
// font share with sprites.
#include "graphics/image.h"
#include "graphics/sprite.h"

// Places the image into page areas and converts its pixels; alphaSource may
// be null. False when the image was refused (too large for the tile table).
// scale: texels per sprite pixel of the image (2 for a 2x twin). Deferring,
// the sprite takes the image's size and format but no pages yet (pending).
bool sprUpload(CSpriteExt* sprite, cFileImage* image, cFileImage* alphaSource, int scale = 1,
               bool deferring = false);

// The built-in bitmap font used when a text has no font; lives in the sprite table.
class CGraphFont;
CGraphFont* fontBuiltin();

// Whether a tile lies in the part need (x0, y0, x1, y1; null: all).
bool sprTileNeeded(const SpriteTile& tile, const float* need);
