#pragma once
// Sprites: named images shared by reference count, animated as vertical
// strips of frames, packed into 256 x 256 texture pages; and every drawing
// call the screens and the board use. Main thread only.
#include <cstddef>
#include <cstdint>
#include "foundation/counter_manager.h"
#include "platform/render_device.h"

class CSprite {
public:
    int16_t width = 0;   // image width; 0 until loaded
    int16_t height = 0;  // height of one animation frame
};

class CPlaneAnim {
public:
    int32_t period = 1;  // cycle length in milliseconds
    int16_t frames = 1;  // frames stacked vertically in the image
};

struct TexturePage;

// Where one piece of an image lies in a texture page; free when page is null.
struct SpriteTile {
    int16_t x, y;                          // position within the whole image
    int16_t pageX, pageY, width, height;   // rectangle in its page
    TexturePage* page;
    bool written;                          // its texels are in the page
};

// A 256 x 256 texture page shared by many sprites, in 16 x 16 cells of 16
// pixels; its texture holds scale x scale texels per page pixel (2x
// pictures). Pages of one format and scale live side by side in a larger
// atlas texture, so that quads of different pages can share one draw call.
struct TexturePage {
    int16_t width = 256, height = 256;
    GrTexture* texture = nullptr;       // the atlas texture holding the page
    const GrFormat* format = nullptr;
    int8_t scale = 1;
    uint8_t cells[16 * 16] = {};  // 1 used, 0 free, row by row
    int16_t originX = 0, originY = 0;   // the page's top-left texel in its atlas texture
    int16_t slot = -1;                  // the page's place in its atlas
    ~TexturePage();
    const char* name() const { return ""; }
};

// Atlas geometry: at most so many 1x pages across and down (half as many of
// 2x pages; fewer where the device's textures are smaller), and the border
// of copied edge texels (of any scale) around each page, which keeps the
// filter at a page's edge from reading its neighbour (as clamp addressing
// does on a texture of its own). One page across: each page's texels lie
// in rows of their own, one run of memory that a page let go gives back
// whole, and a slot that never held a page takes none.
enum : int {
    SPR_ATLAS_COLUMNS = 1,
    SPR_ATLAS_ROWS = 16,
    SPR_PAGE_BORDER = 1,
};
// Number of atlas textures alive (tests, figures).
int sprAtlasCount();
// Bytes of texel storage the device holds for all of them (figures).
size_t sprAtlasResidentBytes();
// Texel (x, y) of a page (in its texels, scale per pixel) as 0xAARRGGBB, read
// from the device's texture; 0 where it cannot be read.
uint32_t sprPageTexel(const TexturePage* page, int x, int y);

enum : int { SPR_MAX_TILES = 48, SPR_NAME_LEN = 64 };

// The loadable sprite: the registry's entries. Fonts derive from it.
class CSpriteExt : public CSprite, public CPlaneAnim {
public:
    CSpriteExt();
    virtual ~CSpriteExt();
    // Reads the image files and places the image in pages; false when nothing loaded.
    virtual bool load();
    virtual bool isFont() const { return false; }
    const char* name() const { return regName; }
    // Gives every tile's page area back.
    void releaseTiles();
    int tileCount() const;

    int32_t refCount = 1;
    char regName[SPR_NAME_LEN] = {};     // registry key: the image path as first given
    char imagePath[SPR_NAME_LEN] = {};
    char alphaPath[SPR_NAME_LEN] = {};
    int16_t area[4] = {};                // x, y, width, height
    SpriteTile tiles[SPR_MAX_TILES] = {};
    // Texels per pixel of the loaded pictures: 1, or 2 from the 2x twins.
    int8_t pixelScale = 1;
    // Decoded (its size and faults known) but not yet placed in pages: it is
    // placed when first drawn (sprSetDeferredUpload).
    bool pending = false;
    // The frame (sprFrameDone's count) it was last drawn in.
    uint32_t lastDrawn = 0;

    // Decodes the pictures and, unless deferring, places them in pages;
    // refilling, the tiles placed keep their places and those not yet
    // written that a draw needs are written.
    bool placePictures(bool deferring, bool refilling = false);

private:
    // Loads the 2x twins when both match the 1x files; false to use 1x.
    bool loadTwins(bool deferring);
};

// A sprite (or font) as scripts refer to it: material 't' normal, 'a' additive.
struct SpriteRef {
    CSprite* sprite = nullptr;
    char material = 't';
};

// The sprite table (all sprites and fonts) and the texture-page table.
CBaseCounterManager<CSpriteExt>& sprTable();
CBaseCounterManager<TexturePage>& sprPageTable();
// The loadable sprite behind a CSprite pointer (null for null).
inline CSpriteExt* sprExt(CSprite* sprite) { return static_cast<CSpriteExt*>(sprite); }

// Deferred upload (off unless set; the game sets it): a picture loaded from
// a file is decoded at once, so its size is known and a damaged file is told
// as before, but its pixels go into pages only when it is first drawn; a
// sprite not drawn for SPR_IDLE_FRAMES frames gives its pages back and is
// placed again when next drawn. Only the pictures in view hold texels.
// Placing a sprite while the placed ones hold more than SPR_RESIDENT_PIXELS
// pixels first takes the pages of those drawn longest ago.
enum : int { SPR_IDLE_FRAMES = 120 };
enum : size_t { SPR_RESIDENT_PIXELS = 2500000 };
void sprSetDeferredUpload(bool on);
bool sprDeferredUpload();
// A draw of the sprite's part need (x0, y0, x1, y1 in its pixels, all
// frames stacked; null: all of it): a pending sprite is placed in pages, and
// the tiles of that part are written if they are not yet (a large picture
// seen a part at a time holds only the parts seen). False when it has no
// pages to draw from.
bool sprMakeResident(CSpriteExt* sprite, const float* need = nullptr);
// One frame was drawn (grFlip): the count the idle frames are measured in;
// sprites idle for SPR_IDLE_FRAMES give their pages back.
void sprFrameDone();

// -> the sprite named path (case ignored), created and loaded when new; null for "".
CSprite* sprGet(const char* path, const char* alphaPath = nullptr);
CSprite* sprAddRef(CSprite* sprite);
// True while the sprite is in the table (false after grDone destroyed it).
bool sprIsLive(const CSprite* sprite);
// refCount - 1; at exactly 0 the sprite leaves the table and is destroyed.
void sprRelease(CSprite* sprite);
// Sets period and frames; the frame height becomes old frames x height / frames.
void sprSetAnimation(CSprite* sprite, int32_t period, int16_t frames);
int32_t sprGetPeriod(CSprite* sprite);
// Frame index at a time in milliseconds: (|t| mod period) x frames / period.
int32_t sprFrame(CSprite* sprite, int32_t time);
// The default alpha path: dir + "/_" + file name with extension "tga"
// (a bare file name gives "_" + name, in the working directory).
void sprDefaultAlphaPath(const char* path, char* out, int outSize);
// Places a w x h piece of an image at image position (x, y) into pages of
// format whose texels per pixel are scale.
bool sprPlace(CSpriteExt* sprite, int x, int y, int w, int h, const GrFormat* format, int scale = 1);
// The pictures sprites load from now on: 1 the game's own, 2 the 2x twins
// (each file falling back to 1x when its twin is missing or does not match).
// Takes effect at the next load; grInit sets it by the device's output and
// the settings before it reloads every sprite.
void sprSetContentScale(int scale);
int sprContentScale();
// The 2x twin of a picture path: "2x/" after the first folder, a TGA packed
// (data/gfx/a.tga -> data/2x/gfx/a.tgaz); "" when it does not fit outSize.
void sprTwinPath(const char* path, char* out, int outSize);
// Empties every page and reloads every sprite (device rebuild).
void sprReleaseAllPages();
void sprReloadAll();
// Destroys every sprite and page (program end).
void sprDestroyAll();
// -> SpriteRef from the section's keys name, alpha, mtrl, length, time.
SpriteRef sprLoadRef(const char* file, const char* section);

// The general drawing: mode ADD for material 'a' else TINT; angle 0 maps the
// source rectangle onto (x, y, w, h); any other angle draws the whole frame
// rotated (degrees, clockwise) about the centre of (x, y, w, h). w, h 0: the
// sprite's size; negative: mirrored. srcW, srcH 0: w, h, so scaling a whole
// sprite needs srcW, srcH given (a source outside the frame draws nothing).
// Corner colours top-left, top-right, bottom-right, bottom-left; diffuse
// multiplies, specular adds. Drawing happens only between grBeginScene (or
// grClearFrame) and grEndScene / grFlip.
void grDrawSprite(int x, int y, const SpriteRef& ref, int w = 0, int h = 0, int srcX = 0,
                  int srcY = 0, int srcW = 0, int srcH = 0, float angle = 0.0f, int32_t time = 0,
                  uint32_t diffuse0 = 0xFFFFFFFF, uint32_t diffuse1 = 0xFFFFFFFF,
                  uint32_t diffuse2 = 0xFFFFFFFF, uint32_t diffuse3 = 0xFFFFFFFF,
                  uint32_t specular0 = 0, uint32_t specular1 = 0, uint32_t specular2 = 0,
                  uint32_t specular3 = 0);
// The whole frame at its own size, white, mode by the page format.
void grBlit(int x, int y, CSprite* sprite, int32_t time = 0);
// An unscaled w x h part from (srcX, srcY), white, mode by the page format.
void grBlitOffset(int x, int y, int w, int h, CSprite* sprite, int srcX, int srcY, int32_t time = 0);
// A part scaled into (x, y, w, h), white, mode by the page format.
void grBlitPart(int x, int y, int w, int h, CSprite* sprite, int srcX, int srcY, int srcW,
                int srcH, int32_t time = 0);
// A part scaled into (x, y, w, h) in mode with one diffuse colour (text).
void grBlitScaled(uint32_t mode, int x, int y, int w, int h, CSprite* sprite, int srcX, int srcY,
                  int srcW, int srcH, uint32_t colour, int32_t time = 0);
// An untextured rectangle from (x0, y0) to (x1, y1) in GR_MODE_FILL.
void grFillRect(int x0, int y0, int x1, int y1, uint32_t colour);
