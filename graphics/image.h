#pragma once
// Image files: the TGA and JPEG readers, the conversion of their pixels into
// texel formats, and the TGA writer of the page dump.
#include <cstdint>
#include "platform/render_device.h"

// Where a converted rectangle goes: a texel buffer and its layout.
struct ImageTarget {
    uint8_t* pixels;        // first texel row of the texture
    int x, y;               // destination position in the texture
    int width, height;      // the texture's size
    int bytesPerPixel;
    int pitch;              // bytes per texel row
    const GrFormat* format; // channel bit counts and shifts
};

// The reader base: every operation fails.
class cFileImage {
public:
    virtual ~cFileImage();
    // Reads a whole file and decodes it with loadMemory.
    virtual int loadFile(const char* path);
    // Decodes a file content; the image takes ownership of data (new[]).
    virtual int loadMemory(uint8_t* data, int32_t size);
    virtual int save(const char* path, const uint8_t* pixels, int bitsPerPixel, int width, int height);
    virtual void release();
    virtual int reserved5();
    // Own transparency into the alpha bits (palette TGA only).
    virtual int copyOwnAlpha(int sx, int sy, int sw, int sh, const ImageTarget& dst);
    // One channel of this image into the alpha bits.
    virtual int copyAlphaTo(int sx, int sy, int sw, int sh, const ImageTarget& dst);
    // This image's colour into the colour bits; alpha bits keep their value.
    virtual int copyColourTo(int sx, int sy, int sw, int sh, const ImageTarget& dst);
    virtual int dither();
    virtual bool hasTransparency();

    int32_t width = 0, height = 0;
    int32_t bitsPerPixel = 0;
    int32_t frames = 1;
    int32_t period = 0;
    // Why the last loadMemory failed, for the log; empty after a success.
    char fault[256] = {};
    void setFault(const char* why);
};

// The most pixels an image may claim: a sprite holds 48 tiles of 256 x 256
// screen pixels, which the twice-as-large twin pictures fill with 512 x 512.
constexpr int64_t IMAGE_MAX_PIXELS = int64_t(48) * 512 * 512;

class cTGAImage : public cFileImage {
public:
    cTGAImage();
    ~cTGAImage() override;
    int loadMemory(uint8_t* data, int32_t size) override;
    // Writes a TGA; a negative height writes descriptor 32 (top-down).
    int save(const char* path, const uint8_t* pixels, int bitsPerPixel, int width, int height) override;
    void release() override;
    int copyOwnAlpha(int sx, int sy, int sw, int sh, const ImageTarget& dst) override;
    int copyAlphaTo(int sx, int sy, int sw, int sh, const ImageTarget& dst) override;
    int copyColourTo(int sx, int sy, int sw, int sh, const ImageTarget& dst) override;
    bool hasTransparency() override;

    uint8_t* content = nullptr;
    int32_t contentSize = 0;
    uint8_t header[12] = {0, 0, 2};
    uint8_t descriptor = 8;

private:
    // The pixel bytes of image row y (top-down), null when outside the data.
    const uint8_t* row(int y) const;
    const uint8_t* palette() const;
    int32_t m_pixelOffset = 0;     // first pixel byte in content
    int32_t m_paletteOffset = -1;  // colour map in content, -1 without
};

class cJPGImage : public cFileImage {
public:
    ~cJPGImage() override;
    int loadMemory(uint8_t* data, int32_t size) override;
    void release() override;
    int copyAlphaTo(int sx, int sy, int sw, int sh, const ImageTarget& dst) override;
    int copyColourTo(int sx, int sy, int sw, int sh, const ImageTarget& dst) override;
    bool hasTransparency() override { return false; }

    uint8_t* pixels = nullptr;   // rows top-down, components per pixel, red first
    int32_t rowsDecoded = 0;
    uint8_t* content = nullptr;
    int32_t contentSize = 0;
};

// A new empty reader chosen by the path (".tga", else ".jpg"); null for none.
cFileImage* imageForPath(const char* path);
// Reads and decodes a file; null for an empty path, a missing or empty file,
// or no reader ("unknown file format" box). The caller deletes the image.
// A file that does not decode leaves a line in the log, and so does a
// missing one unless it is optional.
cFileImage* imageLoad(const char* path, bool optional = false);
// The size a picture file announces (TGA header, JPEG frame header) without
// decoding it; false for a missing file or an unreadable header.
bool imageSize(const char* path, int32_t* width, int32_t* height);
