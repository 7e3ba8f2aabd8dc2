// Sprites: the registry, loading and uploading into texture pages, first-fit
// page packing, animation frames, and the sprite references of scripts.
#include "graphics/sprite.h"
#include "graphics/sprite_local.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/file.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "graphics/gr.h"
#include "graphics/image.h"

namespace {

CBaseCounterManager<CSpriteExt>* g_sprites = nullptr;
CBaseCounterManager<TexturePage>* g_pages = nullptr;
int g_contentScale = 1;
bool g_deferred = false;
// The part of the sprite being placed that a draw needs (sprMakeResident):
// only its tiles are written; null: every tile.
const float* g_need = nullptr;
// Frames drawn (sprFrameDone), the clock of the idle sprites.
uint32_t g_frame = 0;

// One atlas texture: columns x rows page slots of one format and scale,
// filled from the top. Each slot is a block of the texture that no quad
// reads beyond, its border copying the page's edges, so a device may hold
// only the pages, each on its own.
struct Atlas {
    GrTexture* texture = nullptr;
    const GrFormat* format = nullptr;
    int scale = 1;
    int columns = 1;
    std::vector<TexturePage*> slots;
    int used = 0;
};
std::vector<Atlas*> g_atlases;

// Texels from one page's origin to the next one's.
int pageStride(int scale) { return 256 * scale + 2 * SPR_PAGE_BORDER; }

// Gives a new page (its scale set) a free slot of an atlas of its format and
// scale, making an atlas when every one is full; false without a device.
bool atlasPlace(TexturePage* page, const GrFormat* format)
{
    const int scale = page->scale;
    Atlas* atlas = nullptr;
    for (Atlas* a : g_atlases)
        if (a->format == format && a->scale == scale && a->used < int(a->slots.size())) {
            atlas = a;
            break;
        }
    const int stride = pageStride(scale);
    if (!atlas) {
        // An atlas of 2x pages holds a quarter as many, so that it takes the
        // texels of a 1x atlas.
        const int fit = grDevice() ? grDevice()->maxTextureSize() / stride : 1;
        const int columns = std::clamp(fit, 1, std::max(1, int(SPR_ATLAS_COLUMNS) / scale));
        const int rows = std::clamp(fit, 1, std::max(1, int(SPR_ATLAS_ROWS) / scale));
        GrTexture* tex = grCreateTexture(columns * stride, rows * stride, format);
        if (!tex)
            return false;
        tex->setBlocks(stride, stride, SPR_PAGE_BORDER);
        atlas = new Atlas();
        atlas->texture = tex;
        atlas->format = format;
        atlas->scale = scale;
        atlas->columns = columns;
        atlas->slots.assign(size_t(columns) * rows, nullptr);
        g_atlases.push_back(atlas);
    }
    int slot = 0;
    while (atlas->slots[slot])
        ++slot;
    atlas->slots[slot] = page;
    ++atlas->used;
    page->texture = atlas->texture;
    page->format = format;
    page->slot = int16_t(slot);
    page->originX = int16_t((slot % atlas->columns) * stride + SPR_PAGE_BORDER);
    page->originY = int16_t((slot / atlas->columns) * stride + SPR_PAGE_BORDER);
    return true;
}

// A page gives its slot back; an emptied atlas goes with its texture.
void atlasRelease(TexturePage* page)
{
    for (size_t i = 0; i < g_atlases.size(); ++i) {
        Atlas* a = g_atlases[i];
        if (a->texture != page->texture || page->slot < 0 || page->slot >= int(a->slots.size()) ||
            a->slots[size_t(page->slot)] != page)
            continue;
        a->slots[size_t(page->slot)] = nullptr;
        if (--a->used == 0) {
            grDestroyTexture(a->texture);
            delete a;
            g_atlases.erase(g_atlases.begin() + long(i));
        } else {
            const int stride = pageStride(a->scale);
            a->texture->discard((page->slot % a->columns) * stride, (page->slot / a->columns) * stride, stride, stride);
        }
        page->slot = -1;
        return;
    }
}

// The staging rectangle of a tile's texels: the tile widened by the page
// border on each side where it touches the page's edge (page texels).
struct StagedRect {
    int x, y, w, h;         // in page texels, border included
    int left, top;          // border texels before the tile's own
    int right, bottom;      // border texels after it
};

StagedRect stagedRect(const TexturePage* page, int x, int y, int w, int h)
{
    const int size = 256 * page->scale;
    StagedRect r;
    r.left = x == 0 ? SPR_PAGE_BORDER : 0;
    r.top = y == 0 ? SPR_PAGE_BORDER : 0;
    r.right = x + w == size ? SPR_PAGE_BORDER : 0;
    r.bottom = y + h == size ? SPR_PAGE_BORDER : 0;
    r.x = x - r.left;
    r.y = y - r.top;
    r.w = w + r.left + r.right;
    r.h = h + r.top + r.bottom;
    return r;
}

// Repeats the tile's edge texels into the border around it in the staging
// area, as clamping would read them on a texture of the page's own.
void fillBorder(const StagedRect& r, uint8_t* bits, int pitch, int bytes)
{
    auto at = [&](int px, int py) { return bits + size_t(py) * pitch + size_t(px) * bytes; };
    const int x0 = r.left, x1 = r.w - r.right - 1, y0 = r.top, y1 = r.h - r.bottom - 1;
    for (int py = y0; py <= y1; ++py) {
        for (int b = 0; b < r.left; ++b)
            std::memcpy(at(b, py), at(x0, py), size_t(bytes));
        for (int b = 1; b <= r.right; ++b)
            std::memcpy(at(x1 + b, py), at(x1, py), size_t(bytes));
    }
    for (int b = 0; b < r.top; ++b)
        std::memcpy(at(0, b), at(0, y0), size_t(pitch));
    for (int b = 1; b <= r.bottom; ++b)
        std::memcpy(at(0, y1 + b), at(0, y1), size_t(pitch));
}

// Gives a page area back; an emptied page leaves the table and is destroyed.
void freeArea(SpriteTile& t)
{
    TexturePage* page = t.page;
    if (!page)
        return;
    const int c0 = t.pageX / 16, r0 = t.pageY / 16;
    const int cw = (t.width + 15) / 16, ch = (t.height + 15) / 16;
    for (int r = r0; r < r0 + ch && r < 16; ++r)
        for (int c = c0; c < c0 + cw && c < 16; ++c)
            page->cells[r * 16 + c] = 0;
    std::memset(&t, 0, sizeof t);
    for (uint8_t cell : page->cells)
        if (cell)
            return;
    sprPageTable().remove(page);
    delete page;
}

// First-fit search for cw x ch free cells; false when the page is full.
bool findCells(const TexturePage* page, int cw, int ch, int* col, int* row)
{
    for (int r = 0; r <= 16 - ch; ++r)
        for (int c = 0; c <= 16 - cw; ++c) {
            bool free = true;
            for (int y = r; y < r + ch && free; ++y)
                for (int x = c; x < c + cw && free; ++x)
                    free = page->cells[y * 16 + x] == 0;
            if (free) {
                *col = c;
                *row = r;
                return true;
            }
        }
    return false;
}

// Number of 256 x 256 pieces an image of w x h needs.
int piecesFor(int w, int h)
{
    return ((w + 255) / 256) * ((h + 255) / 256);
}

}  // namespace

// Uploads an image (with an optional alpha source) into new page areas.
bool sprUpload(CSpriteExt* s, cFileImage* image, cFileImage* alphaSource, int scale, bool deferring)
{
    // A palette picture's own transparency is searched for once, not per tile.
    const bool ownAlpha = !alphaSource && image->hasTransparency();
    const GrFormat* format = alphaSource ? grFmtAlpha() : ownAlpha ? grFmtMask() : grFmtColor();
    s->pixelScale = int8_t(scale);
    if (s->width == 0) {
        int w = std::abs(image->width) / scale, h = std::abs(image->height) / scale;
        if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
            return false;
        s->width = int16_t(w);
        s->height = int16_t(h);
        s->frames = 1;
        s->period = 1;
    }
    const int fullH = s->frames * s->height;
    if (piecesFor(s->width, fullH) > SPR_MAX_TILES) {
        char why[96];
        std::snprintf(why, sizeof why, "%d x %d pixels, too large for a sprite of %d tiles", s->width, fullH,
                      SPR_MAX_TILES);
        logContentFault(s->imagePath[0] ? s->imagePath : s->name(), why);
        return false;
    }
    if (!grDevice())
        return true;  // placed when a device is made
    if (deferring) {
        s->pending = true;  // placed when first drawn
        return true;
    }
    if (s->tileCount() == 0 && !sprPlace(s, 0, 0, s->width, fullH, format, scale))
        return false;
    for (SpriteTile& t : s->tiles) {
        if (!t.page || !t.page->texture || t.written || !sprTileNeeded(t, g_need))
            continue;
        t.written = true;
        GrTexture* tex = t.page->texture;
        const int k = scale;
        const StagedRect r = stagedRect(t.page, k * t.pageX, k * t.pageY, k * t.width, k * t.height);
        int pitch = 0;
        uint8_t* bits = tex->lock(t.page->originX + r.x, t.page->originY + r.y, r.w, r.h, &pitch);
        if (!bits)
            continue;
        ImageTarget dst = {bits, r.left, r.top, r.w, r.h, format->bytes, pitch, format};
        image->copyColourTo(k * t.x, k * t.y, k * t.width, k * t.height, dst);
        if (alphaSource)
            alphaSource->copyAlphaTo(k * t.x, k * t.y, k * t.width, k * t.height, dst);
        else if (ownAlpha)
            image->copyOwnAlpha(k * t.x, k * t.y, k * t.width, k * t.height, dst);
        fillBorder(r, bits, pitch, format->bytes);
        tex->unlock();
    }
    return true;
}

TexturePage::~TexturePage()
{
    atlasRelease(this);
}

int sprAtlasCount() { return int(g_atlases.size()); }

size_t sprAtlasResidentBytes()
{
    size_t bytes = 0;
    for (const Atlas* a : g_atlases)
        bytes += a->texture->residentBytes();
    return bytes;
}

uint32_t sprPageTexel(const TexturePage* page, int x, int y)
{
    const int size = 256 * (page ? page->scale : 1);
    if (!page || !page->texture || x < -SPR_PAGE_BORDER || y < -SPR_PAGE_BORDER ||
        x >= size + SPR_PAGE_BORDER || y >= size + SPR_PAGE_BORDER)
        return 0;
    uint32_t texel = 0;
    return page->texture->readTexels(page->originX + x, page->originY + y, 1, 1, &texel) ? texel : 0;
}

CBaseCounterManager<CSpriteExt>& sprTable()
{
    if (!g_sprites)
        g_sprites = new CBaseCounterManager<CSpriteExt>();
    return *g_sprites;
}

CBaseCounterManager<TexturePage>& sprPageTable()
{
    if (!g_pages)
        g_pages = new CBaseCounterManager<TexturePage>();
    return *g_pages;
}

// --- CSpriteExt ---

CSpriteExt::CSpriteExt() = default;

CSpriteExt::~CSpriteExt()
{
    releaseTiles();
}

void CSpriteExt::releaseTiles()
{
    for (SpriteTile& t : tiles)
        freeArea(t);
}

int CSpriteExt::tileCount() const
{
    int n = 0;
    for (const SpriteTile& t : tiles)
        n += t.page != nullptr;
    return n;
}

namespace {

// Reads a picture; an empty decode counts as none.
cFileImage* loadPicture(const char* path, bool optional)
{
    cFileImage* image = imageLoad(path, optional);
    if (image && image->width == 0) {
        delete image;
        image = nullptr;
    }
    return image;
}

// A twin matches its 1x file when both are missing, or when the twin is
// exactly twice the size of the 1x file.
bool twinMatches(const char* path, const cFileImage* twin)
{
    int32_t w = 0, h = 0;
    const bool has = path[0] && imageSize(path, &w, &h);
    if (!twin)
        return !has;
    return has && std::abs(twin->width) == 2 * w && std::abs(twin->height) == 2 * h;
}

}  // namespace

bool CSpriteExt::loadTwins(bool deferring)
{
    char imageTwin[SPR_NAME_LEN + 8], alphaTwin[SPR_NAME_LEN + 8];
    sprTwinPath(imagePath, imageTwin, sizeof imageTwin);
    sprTwinPath(alphaPath, alphaTwin, sizeof alphaTwin);
    // A twin whose 1x file is missing too (an optional alpha picture) is not a fault.
    cFileImage* image = imageTwin[0] ? loadPicture(imageTwin, !fileExists(imagePath)) : nullptr;
    cFileImage* alpha = alphaTwin[0] ? loadPicture(alphaTwin, !fileExists(alphaPath)) : nullptr;
    bool used = false;
    if ((image || alpha) && twinMatches(imagePath, image) && twinMatches(alphaPath, alpha) &&
        (!image || !alpha || (image->width == alpha->width && image->height == alpha->height))) {
        // The logical size must stay what the 1x pictures gave.
        cFileImage* shape = image ? image : alpha;
        const int fullH = frames * height;
        if (width == 0 || (std::abs(shape->width) == 2 * width && std::abs(shape->height) == 2 * fullH)) {
            if (alpha)
                used = sprUpload(this, image ? image : alpha, alpha, 2, deferring);
            else
                used = sprUpload(this, image, image->bitsPerPixel == 32 ? image : nullptr, 2, deferring);
            if (!used)
                releaseTiles();
        }
    }
    delete image;
    delete alpha;
    return used;
}

bool CSpriteExt::load()
{
    const bool loaded = placePictures(g_deferred);
    area[0] = 0;
    area[1] = 0;
    area[2] = width;
    area[3] = height;
    return loaded;
}

bool CSpriteExt::placePictures(bool deferring, bool refilling)
{
    if (!refilling) {
        releaseTiles();
        pending = false;
        pixelScale = 1;
    }
    if (g_contentScale == 2 && loadTwins(deferring))
        return true;
    cFileImage* image = imageLoad(imagePath);
    // The alpha picture beside it by name is optional; one named by the script is not.
    char beside[SPR_NAME_LEN];
    sprDefaultAlphaPath(imagePath, beside, sizeof beside);
    cFileImage* alpha = imageLoad(alphaPath, strCmpNoCase(alphaPath, beside) == 0);
    // A colour picture that is there but does not decode leaves the sprite
    // empty, rather than showing its alpha picture in its place.
    if (image && image->width == 0) {
        delete image;
        image = nullptr;
        delete alpha;
        alpha = nullptr;
    }
    if (alpha && alpha->width == 0) {
        delete alpha;
        alpha = nullptr;
    }
    if (alpha) {
        if (image && (std::abs(image->width) != std::abs(alpha->width) ||
                      std::abs(image->height) != std::abs(alpha->height))) {
            char why[160];
            std::snprintf(why, sizeof why, "alpha picture of %d x %d does not fit its picture %.64s of %d x %d",
                          std::abs(alpha->width), std::abs(alpha->height), imagePath, std::abs(image->width),
                          std::abs(image->height));
            logContentFault(alphaPath, why);
        }
        sprUpload(this, image ? image : alpha, alpha, 1, deferring);
    } else if (image) {
        sprUpload(this, image, image->bitsPerPixel == 32 ? image : nullptr, 1, deferring);
    }
    delete image;
    delete alpha;
    // A picture that is missing or does not decode has its line in the log
    // (imageLoad); the game goes on without it, so no box stops it.
    return width != 0;
}

void sprSetDeferredUpload(bool on)
{
    g_deferred = on;
}

bool sprDeferredUpload()
{
    return g_deferred;
}

namespace {

// Pixels of a sprite's pictures, all frames.
size_t pixelsOf(const CSpriteExt* s)
{
    return size_t(s->width) * size_t(s->height) * size_t(std::max<int>(1, s->frames));
}

// Whether a sprite's pages can be given back: it is placed and can be read
// again from its files.
bool evictable(const CSpriteExt* s)
{
    return !s->pending && (s->imagePath[0] || s->alphaPath[0]) && s->tileCount() > 0;
}

void evict(CSpriteExt* s)
{
    s->releaseTiles();
    s->pending = true;
}

// Before a sprite of `more` pixels is placed: when the placed ones would
// hold more than SPR_RESIDENT_PIXELS, those not drawn in this frame give
// their pages back, those drawn longest ago and the largest first, until
// they would hold 3/5 of that. A new
// screen so takes the place of the one before it rather than adding to it;
// what this frame draws stays, so a screen that holds more only costs its
// first frame.
void makeRoom(size_t more)
{
    std::vector<CSpriteExt*> idle;
    size_t held = more;
    for (int32_t i = 0; i < g_sprites->count(); ++i)
        if (CSpriteExt* s = g_sprites->at(i); s && evictable(s)) {
            held += pixelsOf(s);
            if (s->lastDrawn != g_frame)
                idle.push_back(s);
        }
    if (held <= SPR_RESIDENT_PIXELS)
        return;
    std::stable_sort(idle.begin(), idle.end(), [](const CSpriteExt* a, const CSpriteExt* b) {
        const uint32_t ageA = g_frame - a->lastDrawn, ageB = g_frame - b->lastDrawn;
        return ageA != ageB ? ageA > ageB : pixelsOf(a) > pixelsOf(b);
    });
    for (CSpriteExt* s : idle) {
        if (held <= SPR_RESIDENT_PIXELS * 3 / 5)
            break;
        held -= pixelsOf(s);
        evict(s);
    }
}

}  // namespace

bool sprTileNeeded(const SpriteTile& t, const float* need)
{
    return !need || (float(t.x) < need[2] && float(t.x + t.width) > need[0] && float(t.y) < need[3] &&
                     float(t.y + t.height) > need[1]);
}

bool sprMakeResident(CSpriteExt* s, const float* need)
{
    if (!s)
        return false;
    s->lastDrawn = g_frame;
    bool missing = false;
    for (const SpriteTile& t : s->tiles)
        missing = missing || (t.page && !t.written && sprTileNeeded(t, need));
    // Decoded again from the same files: the texels are those the load saw.
    g_need = need;
    if (s->pending) {
        makeRoom(pixelsOf(s));
        s->placePictures(false);
    } else if (missing) {
        s->placePictures(false, true);
    }
    g_need = nullptr;
    return s->tileCount() > 0;
}

void sprFrameDone()
{
    ++g_frame;
    // Looked over once a second (at 40 frames a second).
    if (!g_deferred || !g_sprites || g_frame % 40 != 0)
        return;
    for (int32_t i = 0; i < g_sprites->count(); ++i)
        if (CSpriteExt* s = g_sprites->at(i); s && evictable(s) && g_frame - s->lastDrawn > SPR_IDLE_FRAMES)
            evict(s);
}

// --- registry ---

void sprDefaultAlphaPath(const char* path, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return;
    out[0] = 0;
    if (!path)
        return;
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    if (back && (!slash || back > slash))
        slash = back;
    CStr result;
    const char* file = path;
    // Beside the picture; a bare file name stays in the working directory
    // rather than the file-system root.
    if (slash) {
        CStr dir = CStr(path).substr(0, uint16_t(slash - path));
        result.append(dir);
        result.append("/");
        file = slash + 1;
    }
    result.append("_");
    const char* dot = std::strrchr(file, '.');
    CStr base = dot ? CStr(file).substr(0, uint16_t(dot - file)) : CStr(file);
    result.append(base);
    result.append(".tga");
    strCopyN(out, result.c_str(), outSize);
}

CSprite* sprGet(const char* path, const char* alphaPath)
{
    if (!path || !path[0])
        return nullptr;
    if (std::strlen(path) >= SPR_NAME_LEN || (alphaPath && std::strlen(alphaPath) >= SPR_NAME_LEN)) {
        logPrint("sprite path too long (at most %d characters): %s\n", SPR_NAME_LEN - 1, path);
        return nullptr;
    }
    auto& table = sprTable();
    if (CSpriteExt* found = table.findByName(path)) {
        ++found->refCount;
        return found;
    }
    CSpriteExt* s = new CSpriteExt();
    table.add(s);
    strCopyN(s->regName, path, SPR_NAME_LEN);
    strCopyN(s->imagePath, path, SPR_NAME_LEN);
    if (alphaPath && alphaPath[0])
        strCopyN(s->alphaPath, alphaPath, SPR_NAME_LEN);
    else
        sprDefaultAlphaPath(path, s->alphaPath, SPR_NAME_LEN);
    s->load();
    return s;
}

CSprite* sprAddRef(CSprite* sprite)
{
    if (sprite)
        ++sprExt(sprite)->refCount;
    return sprite;
}

bool sprIsLive(const CSprite* sprite)
{
    if (!sprite || !g_sprites)
        return false;
    for (int32_t i = 0; i < g_sprites->count(); ++i)
        if (CSpriteExt* s = g_sprites->at(i); s && static_cast<const CSprite*>(s) == sprite)
            return true;
    return false;
}

void sprRelease(CSprite* sprite)
{
    if (!sprite)
        return;
    CSpriteExt* s = sprExt(sprite);
    if (--s->refCount != 0)
        return;
    sprTable().remove(s);
    delete s;
}

void sprSetAnimation(CSprite* sprite, int32_t period, int16_t frames)
{
    if (!sprite || frames <= 0)
        return;
    CSpriteExt* s = sprExt(sprite);
    if (frames == s->frames)
        return;
    s->height = int16_t(s->frames * s->height / frames);
    s->period = period;
    s->frames = frames;
    s->area[3] = s->height;
}

int32_t sprGetPeriod(CSprite* sprite)
{
    return sprite ? sprExt(sprite)->period : 0;
}

int32_t sprFrame(CSprite* sprite, int32_t time)
{
    if (!sprite)
        return 0;
    CSpriteExt* s = sprExt(sprite);
    if (s->period <= 0)
        return 0;
    const int64_t t = time < 0 ? -int64_t(time) : int64_t(time);
    return int32_t((t % s->period) * s->frames / s->period);
}

bool sprPlace(CSpriteExt* s, int x, int y, int w, int h, const GrFormat* format, int scale)
{
    if (w <= 0 || h <= 0 || !format)
        return false;
    if (w > 256 || h > 256) {
        bool ok = true;
        for (int py = 0; py < h; py += 256)
            for (int px = 0; px < w; px += 256)
                ok = sprPlace(s, x + px, y + py, std::min(256, w - px), std::min(256, h - py), format, scale) && ok;
        return ok;
    }
    SpriteTile* tile = nullptr;
    for (SpriteTile& t : s->tiles)
        if (!t.page) {
            tile = &t;
            break;
        }
    if (!tile)
        return false;
    const int cw = (w + 15) / 16, ch = (h + 15) / 16;
    auto& pages = sprPageTable();
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < pages.count(); ++i) {
            TexturePage* page = pages.at(i);
            int col, row;
            if (!page || page->format != format || page->scale != scale || !findCells(page, cw, ch, &col, &row))
                continue;
            for (int r = row; r < row + ch; ++r)
                for (int c = col; c < col + cw; ++c)
                    page->cells[r * 16 + c] = 1;
            *tile = {int16_t(x), int16_t(y), int16_t(16 * col), int16_t(16 * row), int16_t(w),
                     int16_t(h), page, false};
            return true;
        }
        if (pass == 0) {
            TexturePage* page = new TexturePage();
            page->scale = int8_t(scale);
            if (!atlasPlace(page, format)) {
                delete page;
                return false;
            }
            pages.add(page);
        }
    }
    return false;
}

void sprReleaseAllPages()
{
    auto& table = sprTable();
    for (int32_t i = 0; i < table.count(); ++i)
        if (CSpriteExt* s = table.at(i))
            s->releaseTiles();
    // Pages no sprite holds any more (none should remain) go as well.
    auto& pages = sprPageTable();
    for (int32_t i = 0; i < pages.count(); ++i)
        if (TexturePage* p = pages.at(i)) {
            pages.remove(p);
            delete p;
        }
}

void sprReloadAll()
{
    auto& table = sprTable();
    for (int32_t i = 0; i < table.count(); ++i)
        if (CSpriteExt* s = table.at(i))
            s->load();
}

void sprDestroyAll()
{
    delete g_sprites;
    g_sprites = nullptr;
    sprReleaseAllPages();
    delete g_pages;
    g_pages = nullptr;
}

void sprSetContentScale(int scale)
{
    g_contentScale = scale == 2 ? 2 : 1;
}

int sprContentScale()
{
    return g_contentScale;
}

void sprTwinPath(const char* path, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return;
    out[0] = 0;
    if (!path || !path[0])
        return;
    const char* slash = std::strchr(path, '/');
    CStr twin;
    if (slash) {
        twin.append(CStr(path).substr(0, uint16_t(slash - path + 1)));
        twin.append("2x/");
        twin.append(slash + 1);
    } else {
        twin.append("2x/");
        twin.append(path);
    }
    const char* c = twin.c_str();
    const size_t n = std::strlen(c);
    const bool tga = n >= 4 && strCmpNoCase(c + n - 4, ".tga") == 0;
    if (tga)
        twin.append("z");
    if (int(std::strlen(twin.c_str())) < outSize)
        strCopyN(out, twin.c_str(), outSize);
}

SpriteRef sprLoadRef(const char* file, const char* section)
{
    SpriteRef ref;
    char name[SPR_NAME_LEN * 4], alpha[SPR_NAME_LEN * 4], mtrl[16];
    strCopyN(name, iniGetString(file, section, "name"), sizeof name);
    strCopyN(alpha, iniGetString(file, section, "alpha"), sizeof alpha);
    strCopyN(mtrl, iniGetString(file, section, "mtrl"), sizeof mtrl);
    const int length = iniGetInt(file, section, "length");
    const int time = iniGetInt(file, section, "time");
    ref.sprite = sprGet(name, alpha);
    if (!ref.sprite)
        return ref;
    ref.material = strCmpNoCase(mtrl, "ADD") == 0 ? 'a' : 't';
    if (length != 0 && time != 0)
        sprSetAnimation(ref.sprite, time, int16_t(length));
    return ref;
}
