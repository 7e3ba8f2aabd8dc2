// The image readers: uncompressed TGA (true colour or colour-mapped) and
// JPEG through libjpeg, with the conversions into texel formats.
#include "graphics/image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/file.h"
#include "foundation/lang.h"
#include "foundation/log.h"

namespace {

// Brings a channel value from `from` bits to `to` bits.
inline uint32_t fitBits(uint32_t v, int from, int to)
{
    // Widening fills the low bits with zeros, so 31 in 5 bits becomes 248 in 8 bits, not 255.
    // Narrowing drops the low bits: 255 from 8 to 5 bits is 31. A target of 0 bits gives 0, so a
    // channel the format lacks adds nothing to the texel.
    return to < from ? v >> (from - to) : v << (to - from);
}

// Assembles the texel byte by byte, lowest byte first, so the result does not depend on the
// machine's byte order or on the alignment of p. The value holds at most 4 bytes.
inline uint32_t readTexel(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

inline void writeTexel(uint8_t* p, int bytes, uint32_t v)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A field of 5 bits at shift 10 gives 31 << 10 = 0x7C00. An absent field gives an empty mask, so
// clearing it leaves the texel alone.
inline uint32_t fieldMask(int bits, int shift)
{
    return bits ? ((1u << bits) - 1) << shift : 0;
}

// Clips a source rectangle to the image and the destination; false when empty.
bool clipCopy(int& sx, int& sy, int& sw, int& sh, int imgW, int imgH, const ImageTarget& d, int& dx, int& dy)
{
    // dx and dy are outputs only; the wanted position comes from the target itself.
    dx = d.x;
    dy = d.y;
    if (!d.pixels || !d.format || sw <= 0 || sh <= 0)
        return false;
    // Cutting the source on the left moves the destination by the same amount, so the pixels that
    // remain land where they would have without clipping. With sx = -3, sw = 10 and d.x = 0 this
    // gives sx = 0, sw = 7 and dx = 3.
    if (sx < 0) { dx -= sx; sw += sx; sx = 0; }
    if (sy < 0) { dy -= sy; sh += sy; sy = 0; }
    // The same cut seen from the destination: columns left of the target are skipped in the source
    // too. It follows the source cut because that one may have moved dx.
    if (dx < 0) { sx -= dx; sw += dx; dx = 0; }
    if (dy < 0) { sy -= dy; sh += dy; dy = 0; }
    // The far edges come last, once both origins are final. A rectangle wholly outside makes sw or
    // sh zero or negative here, which the return value reports as empty.
    if (sx + sw > imgW) sw = imgW - sx;
    if (sy + sh > imgH) sh = imgH - sy;
    if (dx + sw > d.width) sw = d.width - dx;
    if (dy + sh > d.height) sh = d.height - dy;
    return sw > 0 && sh > 0;
}

// Stores r, g, b (8-bit) in the destination's colour bits, keeping the rest.
inline void putColour(uint8_t* p, const ImageTarget& d, uint32_t r, uint32_t g, uint32_t b)
{
    const GrFormat* f = d.format;
    // Bits outside the three colour fields, alpha among them, are read back and kept, so colour
    // and alpha can be copied in separate passes and in either order.
    uint32_t keep = ~(fieldMask(f->rBits, f->rShift) | fieldMask(f->gBits, f->gShift) |
                      fieldMask(f->bBits, f->bShift));
    uint32_t v = readTexel(p, d.bytesPerPixel) & keep;
    v |= fitBits(r, 8, f->rBits) << f->rShift;
    v |= fitBits(g, 8, f->gBits) << f->gShift;
    v |= fitBits(b, 8, f->bBits) << f->bShift;
    writeTexel(p, d.bytesPerPixel, v);
}

// Stores an 8-bit alpha in the destination's alpha bits, keeping the rest.
inline void putAlpha(uint8_t* p, const ImageTarget& d, uint32_t a)
{
    const GrFormat* f = d.format;
    // A format without alpha is left untouched, and the copy that called this still reports
    // success.
    if (!f->aBits)
        return;
    uint32_t v = readTexel(p, d.bytesPerPixel) & ~fieldMask(f->aBits, f->aShift);
    v |= fitBits(a, 8, f->aBits) << f->aShift;
    writeTexel(p, d.bytesPerPixel, v);
}

inline uint8_t* target(const ImageTarget& d, int x, int y)
{
    return d.pixels + size_t(y) * d.pitch + size_t(x) * d.bytesPerPixel;
}

// A destination of four bytes with 8-bit fields in the order blue, green,
// red, alpha (A8R8G8B8, X8R8G8B8): channels are stored as bytes directly,
// which is what the generic field arithmetic gives for them.
inline bool byteChannels(const ImageTarget& d)
{
    const GrFormat* f = d.format;
    // The alpha test accepts either no alpha field or 8 bits at shift 24. Code that stores o[3]
    // must therefore check aBits as well, as the copyAlphaTo methods do.
    return f && d.bytesPerPixel == 4 && f->bytes == 4 && f->rBits == 8 && f->gBits == 8 && f->bBits == 8 &&
           f->rShift == 16 && f->gShift == 8 && f->bShift == 0 && (f->aBits == 0 || (f->aBits == 8 && f->aShift == 24));
}

// Visits every pixel of a clipped source rectangle with its destination
// texel: pixel(source bytes, destination texel). Rows come from rowAt.
template <typename RowAt, typename Pixel>
int copyRect(int sx, int sy, int sw, int sh, int imgW, int imgH, int bytes, const ImageTarget& d, RowAt rowAt,
             Pixel pixel)
{
    int dx, dy;
    // An empty intersection is reported as -1, the same value the callers return when no picture
    // is loaded.
    if (!clipCopy(sx, sy, sw, sh, imgW, imgH, d, dx, dy))
        return -1;
    for (int r = 0; r < sh; ++r) {
        // rowAt receives rows counted from the top of the picture, and clipping has already put
        // them in range, so row() does not return null here. Each row only has to be contiguous in
        // itself; the rows may be stored in any order.
        const uint8_t* src = rowAt(sy + r) + size_t(sx) * bytes;
        uint8_t* o = target(d, dx, dy + r);
        for (int c = 0; c < sw; ++c, src += bytes, o += d.bytesPerPixel)
            pixel(src, o);
    }
    return 0;
}

}  // namespace

// --- base ---

cFileImage::~cFileImage() = default;
int cFileImage::loadFile(const char* path)
{
    uint8_t* data = nullptr;
    char own[300];
    const int32_t size = fileReadAll(langFile(path, own, sizeof own), &data);
    if (!size)
        return -1;
    // The block passes to loadMemory, which owns it from here whether it succeeds or not; freeing
    // it here as well would be a double delete.
    return loadMemory(data, size);
}
int cFileImage::loadMemory(uint8_t* data, int32_t)
{
    // The base class reads no format, but it still has to free the block, because loadMemory takes
    // ownership even when it refuses.
    delete[] data;
    return -1;
}
int cFileImage::save(const char*, const uint8_t*, int, int, int) { return -1; }
void cFileImage::release() {}

void cFileImage::setFault(const char* why)
{
    std::snprintf(fault, sizeof fault, "%s", why);
}
int cFileImage::reserved5() { return -1; }
// The base versions refuse every copy, so a reader only overrides the ones its format can supply.
int cFileImage::copyOwnAlpha(int, int, int, int, const ImageTarget&) { return -1; }
int cFileImage::copyAlphaTo(int, int, int, int, const ImageTarget&) { return -1; }
int cFileImage::copyColourTo(int, int, int, int, const ImageTarget&) { return -1; }
int cFileImage::dither() { return -1; }
bool cFileImage::hasTransparency() { return false; }

// --- TGA ---

cTGAImage::cTGAImage() = default;
cTGAImage::~cTGAImage()
{
    release();
}

// The fault text is left alone on purpose of the failure paths in loadMemory, which set it first
// and then call this. The palette offset goes back to -1, the value palette() takes to mean no
// colour map.
void cTGAImage::release()
{
    delete[] content;
    content = nullptr;
    contentSize = 0;
    width = height = bitsPerPixel = 0;
    m_pixelOffset = 0;
    m_paletteOffset = -1;
}

// Reads the header and checks that every pixel the header promises is there.
int cTGAImage::loadMemory(uint8_t* data, int32_t size)
{
    // Frees the previous file first, so data must not be the block this image already holds.
    // Storing the new block in content straight away lets each failure path below free it through
    // release().
    release();
    content = data;
    contentSize = size;
    // Set in advance for the length check that follows; a later refusal replaces it and success
    // clears it.
    setFault("not a TGA image (shorter than its header)");
    if (!data || size < 18) {
        release();
        return -1;
    }
    std::memcpy(header, data, 12);
    const int idLength = data[0];
    const int mapType = data[1];
    const int imageType = data[2];
    const int w = data[12] | (data[13] << 8);
    const int h = data[14] | (data[15] << 8);
    const int bpp = data[16];
    descriptor = data[17];
    // Bit 3 of the type marks the run-length variants, whose pixels could not be addressed by row
    // and column as row() does.
    if (imageType & 8) {
        setFault("run-length compressed TGA, a kind that is not read");
        release();
        return -1;
    }
    // The pixels follow the 18-byte header, the optional id text and the colour map. With no id
    // and a 256-entry map, the map starts at 18 and the pixels at 18 + 768 = 786.
    int32_t offset = 18 + idLength;
    int32_t paletteOffset = -1;
    if (mapType) {
        const int first = data[3] | (data[4] << 8);
        const int count = data[5] | (data[6] << 8);
        const int entryBits = data[7];
        // A 256-entry map of blue, green, red; other shapes are refused, since
        // any 8-bit pixel value indexes the map.
        if (first != 0 || count != 256 || entryBits != 24 || bpp != 8) {
            setFault("colour-mapped TGA other than 256 colours of 24 bits, a kind that is not read");
            release();
            return -1;
        }
        paletteOffset = offset;
        offset += count * 3;
    }
    if (w <= 0 || h <= 0 || (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) {
        setFault("TGA of no size or of a pixel depth that is not read");
        release();
        return -1;
    }
    // Worked out in 64 bits because two 16-bit sizes times 4 bytes can exceed 32 bits. The offset
    // includes the colour map, so this one test covers the map and the pixels, and row() and
    // palette() need no length check. A 64 x 64 mapped picture needs 786 + 4096 = 4882 bytes.
    const int64_t need = int64_t(offset) + int64_t(w) * h * (bpp / 8);
    if (need > size) {
        setFault("TGA shorter than the pixels its header promises");
        release();
        return -1;
    }
    fault[0] = 0;
    width = w;
    height = h;
    bitsPerPixel = bpp;
    frames = 1;
    period = 0;
    m_pixelOffset = offset;
    m_paletteOffset = paletteOffset;
    return 0;
}

const uint8_t* cTGAImage::row(int y) const
{
    if (!content || y < 0 || y >= height)
        return nullptr;
    // TGA rows run bottom-up unless descriptor bit 0x20 is set. In a bottom-up picture of height
    // 4, row 0 is the stored row 3.
    const int stored = (descriptor & 0x20) ? y : height - 1 - y;
    return content + m_pixelOffset + size_t(stored) * width * (bitsPerPixel / 8);
}

// Null means either no picture or no colour map. The copy methods take an 8-bit picture without a
// map as grey.
const uint8_t* cTGAImage::palette() const
{
    if (!content)
        return nullptr;
    return m_paletteOffset < 0 ? nullptr : content + m_paletteOffset;
}

int cTGAImage::copyColourTo(int sx, int sy, int sw, int sh, const ImageTarget& d)
{
    if (!content)
        return -1;
    const uint8_t* pal = palette();
    const int bytes = bitsPerPixel / 8;
    auto rowAt = [this](int y) { return row(y); };
    // TGA pixels are already in blue, green, red order, so the bytes go across unchanged. The
    // fourth byte is not written, which keeps any alpha already in the target.
    if (byteChannels(d) && bytes >= 3)
        return copyRect(sx, sy, sw, sh, width, height, bytes, d, rowAt, [](const uint8_t* s, uint8_t* o) {
            o[0] = s[0], o[1] = s[1], o[2] = s[2];
        });
    if (byteChannels(d) && bytes == 1 && pal)
        return copyRect(sx, sy, sw, sh, width, height, 1, d, rowAt, [pal](const uint8_t* s, uint8_t* o) {
            const uint8_t* e = pal + 3 * s[0];
            o[0] = e[0], o[1] = e[1], o[2] = e[2];
        });
    return copyRect(sx, sy, sw, sh, width, height, bytes, d, rowAt, [&](const uint8_t* s, uint8_t* o) {
        uint32_t red, green, blue;
        if (bytes == 1) {
            const uint8_t* e = pal ? pal + 3 * s[0] : nullptr;
            blue = e ? e[0] : s[0], green = e ? e[1] : s[0], red = e ? e[2] : s[0];
        } else if (bytes == 2) {
            // A 5-5-5 pixel with its top bit ignored. Each field is widened to 8 bits with zeros
            // below, so white 0x7FFF becomes 248, 248, 248.
            const uint32_t v = s[0] | (s[1] << 8);
            red = ((v >> 10) & 31) << 3;
            green = ((v >> 5) & 31) << 3;
            blue = (v & 31) << 3;
        } else {
            blue = s[0], green = s[1], red = s[2];
        }
        putColour(o, d, red, green, blue);
    });
}

int cTGAImage::copyAlphaTo(int sx, int sy, int sw, int sh, const ImageTarget& d)
{
    if (!content)
        return -1;
    const uint8_t* pal = palette();
    const int bytes = bitsPerPixel / 8;
    auto rowAt = [this](int y) { return row(y); };
    // byteChannels also accepts a format whose fourth byte is unused, so the alpha field is
    // checked before o[3] is written directly.
    const bool direct = byteChannels(d) && d.format->aBits == 8;
    if (direct && bytes == 4)
        return copyRect(sx, sy, sw, sh, width, height, 4, d, rowAt,
                        [](const uint8_t* s, uint8_t* o) { o[3] = s[3]; });
    if (direct && bytes == 1)
        return copyRect(sx, sy, sw, sh, width, height, 1, d, rowAt,
                        [pal](const uint8_t* s, uint8_t* o) { o[3] = pal ? pal[3 * s[0]] : s[0]; });
    // Only 32-bit pictures have an alpha of their own. For the other depths the blue value serves
    // as alpha, which in a grey mask equals red and green.
    return copyRect(sx, sy, sw, sh, width, height, bytes, d, rowAt, [&](const uint8_t* s, uint8_t* o) {
        uint32_t a;
        if (bytes == 4)
            a = s[3];
        else if (bytes == 1 && pal)
            a = pal[3 * s[0]];
        else if (bytes == 2)
            a = (s[0] & 31) << 3;  // the blue field of a 5-5-5 pixel
        else
            a = s[0];
        putAlpha(o, d, a);
    });
}

// Makes alpha from colour: a pixel whose map entry is pure black becomes transparent and any other
// becomes opaque. In a one-bit mask format, 0xFF is narrowed to 1. Pictures without a colour map
// are refused.
int cTGAImage::copyOwnAlpha(int sx, int sy, int sw, int sh, const ImageTarget& d)
{
    const uint8_t* pal = palette();
    if (!content || bitsPerPixel != 8 || !pal)
        return -1;
    auto rowAt = [this](int y) { return row(y); };
    return copyRect(sx, sy, sw, sh, width, height, 1, d, rowAt, [&](const uint8_t* s, uint8_t* o) {
        const uint8_t* e = pal + 3 * s[0];
        putAlpha(o, d, (e[0] | e[1] | e[2]) ? 0xFF : 0);
    });
}

// Uses the same black test as copyOwnAlpha, so the two must change together. It looks at the
// pixels, not the map: a black entry that no pixel uses does not count.
bool cTGAImage::hasTransparency()
{
    const uint8_t* pal = palette();
    if (!content || bitsPerPixel != 8 || !pal)
        return false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = row(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* e = pal + 3 * s[x];
            if ((e[0] | e[1] | e[2]) == 0)
                return true;
        }
    }
    return false;
}

// The pixels are written as given, with no conversion, so they must be tightly packed and in TGA
// byte order. A positive h means the rows are stored bottom-up; a negative h means top-down, with
// -h rows.
int cTGAImage::save(const char* path, const uint8_t* pixels, int bpp, int w, int h)
{
    if (!path || !pixels || w <= 0 || h == 0 || (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return -1;
    FILE* f = fileOpen(path, 2);
    if (!f)
        return -1;
    // 32 is bit 0x20, the top-down flag that row() tests when such a file is read back.
    const uint8_t desc = h < 0 ? 32 : 8;
    const int ah = h < 0 ? -h : h;
    uint8_t head[18] = {0, 0, 2};
    head[12] = uint8_t(w), head[13] = uint8_t(w >> 8);
    head[14] = uint8_t(ah), head[15] = uint8_t(ah >> 8);
    head[16] = uint8_t(bpp);
    head[17] = desc;
    const int32_t bytes = int32_t(int64_t(w) * ah * bpp / 8);
    bool ok = fileWrite(f, head, 18) == 18 && fileWrite(f, pixels, bytes) == bytes;
    // The close comes first in the expression so that the file is closed even after a failed
    // write. A failed close also counts as a failed save.
    ok = fileClose(f) != 0 && ok;
    return ok ? 0 : -1;
}

// --- JPEG ---

namespace {

// An error handler that returns to the decoder instead of exiting.
struct JpegError {
    // This must stay the first member: libjpeg hands back a pointer to mgr, and the handlers cast
    // it to JpegError to reach jump and fault.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char* fault;  // the image's fault text, of IMAGE_FAULT bytes
};
constexpr size_t IMAGE_FAULT = sizeof(cFileImage::fault);

// libjpeg requires that this handler not return. The jump lands in the setjmp branch of
// jpegDecode, which frees the decoder and hands back what was decoded.
void jpegErrorExit(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    std::snprintf(reinterpret_cast<JpegError*>(cinfo->err)->fault, IMAGE_FAULT, "JPEG does not decode: %.200s", text);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

boolean srcFill(j_decompress_ptr cinfo);

// A warning (corrupt data, a marker where data belongs) means the picture
// libjpeg would go on to make is not the one in the file: it ends decoding.
void jpegWarning(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;  // trace messages
    // A marker where scan data belong: the data end before the picture does.
    if (cinfo->err->msg_code == JWRN_HIT_MARKER)
        srcFill(reinterpret_cast<j_decompress_ptr>(cinfo));
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    std::snprintf(reinterpret_cast<JpegError*>(cinfo->err)->fault, IMAGE_FAULT, "JPEG damaged: %.200s", text);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// The source manager: the whole block is the only input buffer, so a call
// for more means the file ended before its picture did. The rows decoded so
// far are real; the rest would be made up.
void srcInit(j_decompress_ptr) {}
boolean srcFill(j_decompress_ptr cinfo)
{
    char* fault = reinterpret_cast<JpegError*>(cinfo->err)->fault;
    // The decoder structure starts zeroed, so a height of 0 means the frame header has not been
    // read yet.
    if (cinfo->image_height == 0)
        std::snprintf(fault, IMAGE_FAULT, "JPEG cut short: the file ends inside its header");
    else
        std::snprintf(fault, IMAGE_FAULT, "JPEG cut short: the file ends before its last row (%u of %u rows decoded)",
                      unsigned(cinfo->output_scanline), unsigned(cinfo->image_height));
    // Despite its return type this function does not return, so the decoder is not left waiting
    // for more input.
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void srcSkip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    // A segment that claims more bytes than remain is treated as a cut file. Skipping exactly the
    // remaining bytes is allowed; the next read then asks for more and ends in srcFill.
    if (size_t(count) > cinfo->src->bytes_in_buffer) {
        srcFill(cinfo);
        return;
    }
    cinfo->src->next_input_byte += count;
    cinfo->src->bytes_in_buffer -= size_t(count);
}
void srcTerm(j_decompress_ptr) {}

// Decodes into out; returns rows decoded. Kept apart from C++ objects so the
// error jump skips no destructor.
int jpegDecode(const uint8_t* data, int32_t size, uint8_t** out, int32_t* w, int32_t* h, int32_t* comps,
               char* fault)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpeg_source_mgr src;
    // Both locals change after setjmp and are read after the jump. Without volatile their values
    // there would be indeterminate, and the buffer could leak or the row count be wrong.
    volatile int rows = 0;
    uint8_t* volatile pixels = nullptr;
    // jpeg_std_error fills in the default handlers, so the two replacements have to follow it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegWarning;
    err.fault = fault;
    *w = *h = *comps = 0;
    // Every libjpeg error, warning or early end of input arrives here. The partial buffer, if
    // there is one, goes to the caller, who must delete it.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *out = pixels;
        return rows;
    }
    jpeg_create_decompress(&cinfo);
    src.init_source = srcInit;
    src.fill_input_buffer = srcFill;
    src.skip_input_data = srcSkip;
    src.resync_to_restart = jpeg_resync_to_restart;
    src.term_source = srcTerm;
    src.next_input_byte = data;
    src.bytes_in_buffer = size_t(size);
    cinfo.src = &src;
    // The result needs no check: the source does not suspend, and with TRUE a file that holds only
    // tables is an error and takes the jump.
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        std::snprintf(fault, IMAGE_FAULT, "CMYK JPEG, a kind that is not read");
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // The header alone can ask for gigabytes; no sprite holds more than this.
    if (int64_t(cinfo.image_width) * cinfo.image_height > IMAGE_MAX_PIXELS) {
        std::snprintf(fault, IMAGE_FAULT, "JPEG of %u x %u pixels, more than a sprite holds (%lld)",
                      unsigned(cinfo.image_width), unsigned(cinfo.image_height),
                      static_cast<long long>(IMAGE_MAX_PIXELS));
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_start_decompress(&cinfo);
    const int ow = int(cinfo.output_width), oh = int(cinfo.output_height);
    const int nc = cinfo.output_components;
    if (ow <= 0 || oh <= 0 || ow > 32767 || oh > 32767 || (nc != 1 && nc != 3)) {
        std::snprintf(fault, IMAGE_FAULT, "JPEG of a size or colour kind that is not read");
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // Zeroed, so rows that are not reached hold black instead of stray memory. It is stored in the
    // volatile pointer at once, so an error in a later row still finds it.
    pixels = new uint8_t[size_t(ow) * oh * nc]();
    *w = ow, *h = oh, *comps = nc;
    while (int(cinfo.output_scanline) < oh) {
        JSAMPROW rowp = pixels + size_t(cinfo.output_scanline) * ow * nc;
        if (jpeg_read_scanlines(&cinfo, &rowp, 1) != 1)
            break;
        // Counted only after the row is complete, so the jump branch reports just the finished
        // rows.
        rows = rows + 1;
    }
    // Finishing may still read input, so an error here takes the jump with the full row count.
    // That is why loadMemory tests the fault text as well as the rows.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *out = pixels;
    return rows;
}

}  // namespace

cJPGImage::~cJPGImage()
{
    release();
}

// Frees both the decoded pixels and the file block; the image owns the two separately.
void cJPGImage::release()
{
    delete[] pixels;
    pixels = nullptr;
    delete[] content;
    content = nullptr;
    contentSize = 0;
    rowsDecoded = 0;
    width = height = bitsPerPixel = 0;
}

int cJPGImage::loadMemory(uint8_t* data, int32_t size)
{
    release();
    content = data;
    contentSize = size;
    if (!data || size <= 0)
        return -1;
    uint8_t* out = nullptr;
    int32_t w, h, comps;
    // Cleared before decoding because a non-empty text afterwards is taken as failure. jpegDecode
    // zeroes w, h and comps before anything can fail, so they are set when compared below.
    fault[0] = 0;
    rowsDecoded = jpegDecode(data, size, &out, &w, &h, &comps, fault);
    // A picture that does not decode to its end is not used at all: half a
    // picture on screen looks like a drawing fault, an empty one like what it is.
    if (!out || rowsDecoded != h || fault[0]) {
        delete[] out;
        rowsDecoded = 0;
        if (!fault[0])
            setFault(out ? "JPEG ends before its last row" : "JPEG does not decode");
        width = height = bitsPerPixel = 0;
        return -1;
    }
    pixels = out;
    width = w;
    height = h;
    bitsPerPixel = 8 * comps;
    frames = 1;
    period = 0;
    return 0;
}

int cJPGImage::copyColourTo(int sx, int sy, int sw, int sh, const ImageTarget& d)
{
    if (!pixels)
        return -1;
    const int nc = bitsPerPixel / 8;
    // Decoded rows are packed and run from the top down, so no flip is needed as in the TGA
    // reader.
    auto rowAt = [this, nc](int y) { return pixels + size_t(y) * width * nc; };
    // libjpeg delivers red first and the target stores blue first, so the outer two bytes change
    // places. Grey pictures take the general path below.
    if (byteChannels(d) && nc == 3)
        return copyRect(sx, sy, sw, sh, width, height, 3, d, rowAt, [](const uint8_t* s, uint8_t* o) {
            o[0] = s[2], o[1] = s[1], o[2] = s[0];
        });
    return copyRect(sx, sy, sw, sh, width, height, nc, d, rowAt, [&](const uint8_t* s, uint8_t* o) {
        if (nc == 1)
            putColour(o, d, s[0], s[0], s[0]);
        else
            putColour(o, d, s[0], s[1], s[2]);
    });
}

int cJPGImage::copyAlphaTo(int sx, int sy, int sw, int sh, const ImageTarget& d)
{
    if (!pixels)
        return -1;
    const int nc = bitsPerPixel / 8;
    auto rowAt = [this, nc](int y) { return pixels + size_t(y) * width * nc; };
    // Red, or the grey value.
    if (byteChannels(d) && d.format->aBits == 8)
        return copyRect(sx, sy, sw, sh, width, height, nc, d, rowAt,
                        [](const uint8_t* s, uint8_t* o) { o[3] = s[0]; });
    return copyRect(sx, sy, sw, sh, width, height, nc, d, rowAt,
                    [&](const uint8_t* s, uint8_t* o) { putAlpha(o, d, s[0]); });
}

// --- readers by path ---

cFileImage* imageForPath(const char* path)
{
    if (!path)
        return nullptr;
    // Only the first 511 characters are searched; an extension beyond them is not found.
    char lower[512];
    int n = 0;
    for (; path[n] && n < int(sizeof lower) - 1; ++n) {
        char c = path[n];
        lower[n] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    lower[n] = 0;
    // The extension may stand anywhere in the path, so a name with a further ending after .tga
    // still gets its reader. The caller owns the returned object, which holds no picture yet.
    if (std::strstr(lower, ".tga"))
        return new cTGAImage();
    if (std::strstr(lower, ".jpg"))
        return new cJPGImage();
    return nullptr;
}

cFileImage* imageLoad(const char* path, bool optional)
{
    if (!path || !path[0])
        return nullptr;
    uint8_t* data = nullptr;
    char own[300];
    // Pictures with words in them have a twin in the player's language.
    const char* read = langFile(path, own, sizeof own);
    int32_t size = fileReadAll(read, &data);
    if (!size || !data) {
        delete[] data;
        const char* why = fileFault(read);
        if (!why)
            why = "empty or unreadable";
        // An optional picture is silent only when the file is missing. One that exists but cannot
        // be read is still logged.
        if (!optional || std::strcmp(why, "missing") != 0)
            logContentFault(path, why);
        return nullptr;
    }
    cFileImage* image = imageForPath(path);
    if (!image) {
        delete[] data;
        logContentFault(path, "not a picture of a kind that is read (.tga or .jpg)");
        return nullptr;
    }
    // From here the image owns the block. A failed decode is logged, yet the image is still
    // returned with width and height 0, so a non-null result alone does not mean there is a
    // picture. The caller deletes it.
    if (image->loadMemory(data, size) != 0)
        logContentFault(path, image->fault[0] ? image->fault : "picture does not decode");
    return image;
}

namespace {

// The first start-of-frame marker's height and width (baseline, extended,
// progressive and lossless frames alike).
bool jpegFrameSize(const uint8_t* d, int32_t size, int32_t* w, int32_t* h)
{
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    int32_t i = 2;
    while (i + 4 <= size) {
        if (d[i] != 0xFF)
            return false;
        // A marker may be preceded by extra 0xFF fill bytes; stepping one byte at a time finds the
        // real code.
        const int marker = d[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const int32_t length = (d[i + 2] << 8) | d[i + 3];
        // The range 0xC0 to 0xCF holds the frame headers except for 0xC4 (Huffman tables), 0xC8
        // (reserved) and 0xCC (arithmetic coding conditions).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Height and width lie 5 to 8 bytes past the marker start, after the length and the
            // sample precision, so 9 bytes must be present.
            if (i + 9 > size)
                return false;
            *h = (d[i + 5] << 8) | d[i + 6];
            *w = (d[i + 7] << 8) | d[i + 8];
            return true;
        }
        if (length < 2)
            return false;
        // The length counts its own two bytes but not the marker. A segment at 2 with length 16
        // puts the next marker at 20. A jump past the end stops the loop and gives false.
        i += 2 + length;
    }
    return false;
}

}  // namespace

namespace {

// The size in a file's first bytes: a TGA header, a JPEG frame header.
bool headerSize(const uint8_t* d, int32_t size, bool jpeg, int32_t* w, int32_t* h)
{
    if (jpeg)
        return jpegFrameSize(d, size, w, h);
    // Only the length is checked, not the type or depth, so a size found here does not promise
    // that loadMemory will accept the file.
    if (size < 18)
        return false;
    *w = d[12] | (d[13] << 8);
    *h = d[14] | (d[15] << 8);
    return true;
}

}  // namespace

bool imageSize(const char* path, int32_t* width, int32_t* height)
{
    *width = *height = 0;
    cFileImage* probe = imageForPath(path);
    if (!probe)
        return false;
    // The reader object is made only to learn the kind from the path, by the same rule as loading;
    // it reads nothing.
    const bool jpeg = dynamic_cast<cJPGImage*>(probe) != nullptr;
    delete probe;
    // Only the first bytes are read; the whole file for a packed one, or for
    // a JPEG whose frame header lies further in.
    const size_t n = std::strlen(path);
    bool ok = false;
    // A path ending in z counts as packed: its first bytes are not a picture header, so it goes
    // straight to the full read below.
    if (FILE* f = n && path[n - 1] != 'z' ? fileOpen(path, 1) : nullptr) {
        const int32_t size = fileSize(f);
        // At most 64 KB are read, and a negative size is clamped to an empty buffer.
        std::vector<uint8_t> head(size_t(std::clamp<int32_t>(size, 0, 65536)));
        const int32_t got = head.empty() ? 0 : fileRead(f, head.data(), int32_t(head.size()));
        fileClose(f);
        ok = got > 0 && headerSize(head.data(), got, jpeg, width, height);
        // If the whole file was already in the buffer, reading it again could not help, so failure
        // is final. Only a longer file whose header was not found goes on to the full read.
        if (ok || got >= size)
            return ok && *width > 0 && *height > 0;
    }
    uint8_t* data = nullptr;
    const int32_t size = fileReadAll(path, &data);
    ok = data && headerSize(data, size, jpeg, width, height);
    delete[] data;
    // A zero in either direction counts as failure even when the header was read, so the outputs
    // are meant for use only when this returns true.
    return ok && *width > 0 && *height > 0;
}
