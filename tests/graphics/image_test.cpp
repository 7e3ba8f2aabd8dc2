// Image readers: choice by path, TGA and JPEG decoding, the conversions into
// texel formats, the TGA writer, and bad files of every kind.
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "gr_fixture.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "graphics/image.h"

namespace {

// Converts a whole image into one texel of a format and returns its value.
uint32_t convertFirst(cFileImage& img, const GrFormat& f, bool alpha, uint32_t start = 0)
{
    uint8_t buf[4];
    std::memcpy(buf, &start, 4);
    ImageTarget t = {buf, 0, 0, 1, 1, f.bytes, f.bytes, &f};
    if (alpha)
        img.copyAlphaTo(0, 0, 1, 1, t);
    else
        img.copyColourTo(0, 0, 1, 1, t);
    uint32_t v = 0;
    std::memcpy(&v, buf, size_t(f.bytes));
    return v;
}

std::unique_ptr<cFileImage> decode(const char* path, const std::vector<uint8_t>& bytes)
{
    std::unique_ptr<cFileImage> img(imageForPath(path));
    if (!img)
        return img;
    uint8_t* data = new uint8_t[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    img->loadMemory(data, int32_t(bytes.size()));
    return img;
}

}  // namespace

TEST(ImageForPath, ChoosesReaderByLowercasedPath)
{
    struct Case {
        const char* path;
        const char* kind;
    } cases[] = {
        {"Data/Btn.TGA", "tga"},       {"data/x.tga/pic.bin", "tga"}, {"a.JPG", "jpg"},
        {"photo.jpg.tga", "tga"},      {"pic.png", "none"},           {"", "none"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<cFileImage> img(imageForPath(c.path));
        const char* kind = !img ? "none" : dynamic_cast<cTGAImage*>(img.get()) ? "tga" : "jpg";
        EXPECT_STREQ(kind, c.kind) << c.path;
    }
}

// Each file that gives no picture has one line saying why, and no box
// stops the game for it: it goes on without the picture.
TEST(ImageLoad, MissingEmptyAndUnknownFiles)
{
    GrTempDir dir;
    windowSetHeadless(true);
    platformMessageBoxClear();
    logClose();
    grWriteFile("empty.tga", {});
    grWriteFile("pic.bmp", {1, 2, 3});
    std::filesystem::create_directory("folder.tga");
    std::filesystem::create_symlink("loop.jpg", "loop.jpg");
    EXPECT_EQ(imageLoad(""), nullptr);
    EXPECT_EQ(imageLoad("optional.tga", true), nullptr);
    const struct {
        const char* path;
        const char* line;
    } cases[] = {
        {"missing.tga", "content: missing.tga: missing\n"},
        {"empty.tga", "content: empty.tga: empty\n"},
        {"pic.bmp", "content: pic.bmp: not a picture of a kind that is read (.tga or .jpg)\n"},
        {"folder.tga", "content: folder.tga: a folder, not a file\n"},
        {"loop.jpg", "content: loop.jpg: a loop of symbolic links, not a file\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageLoad(c.path), nullptr) << c.path;
    logClose();
    const std::string log = readFile("gerr.log");
    std::string lines;
    for (const auto& c : cases)
        lines += c.line;
    EXPECT_EQ(log.substr(log.find("content: ")), lines);
    EXPECT_TRUE(platformMessageBoxLog().empty());
}

TEST(TgaReader, ReadsHeaderAndBothRowOrders)
{
    std::vector<uint32_t> px = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    for (bool topDown : {false, true}) {
        auto img = decode("a.tga", makeTga(2, 2, 24, px, topDown));
        ASSERT_EQ(img->width, 2);
        ASSERT_EQ(img->height, 2);
        EXPECT_EQ(img->bitsPerPixel, 24);
        // Converting the whole image lands upright either way.
        uint32_t out[4] = {};
        ImageTarget t = {reinterpret_cast<uint8_t*>(out), 0, 0, 2, 2, 4, 8, &GR_FMT_X8R8G8B8};
        img->copyColourTo(0, 0, 2, 2, t);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], px[i] & 0xFFFFFF) << "topDown " << topDown << " pixel " << i;
    }
}

TEST(TgaReader, PaletteTransparencyFollowsBlackEntries)
{
    auto withBlack = decode("p.tga", makePaletteTga(2, 1, {0x000000, 0xFF0000}, {0, 1}));
    auto without = decode("p.tga", makePaletteTga(2, 1, {0x000000, 0xFF0000}, {1, 1}));
    EXPECT_TRUE(withBlack->hasTransparency());
    EXPECT_FALSE(without->hasTransparency());
    // Own alpha: black pixels 0, others all alpha bits.
    uint32_t out[2] = {};
    ImageTarget t = {reinterpret_cast<uint8_t*>(out), 0, 0, 2, 1, 4, 8, &GR_FMT_A8R8G8B8};
    withBlack->copyColourTo(0, 0, 2, 1, t);
    withBlack->copyOwnAlpha(0, 0, 2, 1, t);
    EXPECT_EQ(out[0], 0x00000000u);
    EXPECT_EQ(out[1], 0xFFFF0000u);
}

TEST(ColourConversion, TwentyFourBitPixelIntoEveryFormat)
{
    // Blue 0x10, green 0x20, red 0xFF.
    auto img = decode("c.tga", makeTga(1, 1, 24, {0xFFFF2010}));
    const uint32_t r565 = convertFirst(*img, GR_FMT_R5G6B5, false);
    EXPECT_EQ((r565 >> 11) & 31, 31u);
    EXPECT_EQ((r565 >> 5) & 63, 8u);
    EXPECT_EQ(r565 & 31, 2u);
    struct Case {
        const GrFormat* f;
        uint32_t expect;
    } cases[] = {
        {&GR_FMT_X8R8G8B8, 0x00FF2010},
        {&GR_FMT_A4R4G4B4, 0x0F21},
        {&GR_FMT_A1R5G5B5, (31u << 10) | (4u << 5) | 2u},
        {&GR_FMT_X1R5G5B5, (31u << 10) | (4u << 5) | 2u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertFirst(*img, *c.f, false), c.expect) << grFormatName(c.f);
    // Alpha bits keep what they held.
    EXPECT_EQ(convertFirst(*img, GR_FMT_A8R8G8B8, false, 0xAB000000), 0xABFF2010u);
}

TEST(AlphaConversion, GreyJpegIntoAlphaBits)
{
    auto img = decode("g.jpg", makeJpeg(8, 8, 1, std::vector<uint8_t>(64, 128)));
    ASSERT_EQ(img->width, 8);
    EXPECT_EQ(img->bitsPerPixel, 8);
    EXPECT_EQ(convertFirst(*img, GR_FMT_A8R8G8B8, true, 0x00123456), 0x80123456u);
    EXPECT_EQ(convertFirst(*img, GR_FMT_A4R4G4B4, true) >> 12, 8u);
    EXPECT_EQ(convertFirst(*img, GR_FMT_A1R5G5B5, true) >> 15, 1u);
    // A format without alpha bits is left alone.
    EXPECT_EQ(convertFirst(*img, GR_FMT_R5G6B5, true, 0x1234), 0x1234u);
}

TEST(AlphaConversion, ChannelOfEachImageKind)
{
    // 32-bit: the alpha byte; 24-bit TGA: blue; 8-bit palette: the entry's blue.
    auto a32 = decode("a.tga", makeTga(1, 1, 32, {0x40FFFFFF}));
    auto a24 = decode("b.tga", makeTga(1, 1, 24, {0xFF0000AA}));
    auto a8 = decode("p.tga", makePaletteTga(1, 1, {0x00FF33}, {0}));
    EXPECT_EQ(convertFirst(*a32, GR_FMT_A8R8G8B8, true) >> 24, 0x40u);
    EXPECT_EQ(convertFirst(*a24, GR_FMT_A8R8G8B8, true) >> 24, 0xAAu);
    EXPECT_EQ(convertFirst(*a8, GR_FMT_A8R8G8B8, true) >> 24, 0x33u);
}

TEST(JpegReader, ColourImageDecodes)
{
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
    auto img = decode("c.jpg", makeJpeg(16, 16, 3, rgb));
    ASSERT_EQ(img->width, 16);
    EXPECT_EQ(img->height, 16);
    EXPECT_EQ(img->bitsPerPixel, 24);
    EXPECT_FALSE(img->hasTransparency());
    const uint32_t c = convertFirst(*img, GR_FMT_X8R8G8B8, false);
    EXPECT_LE(colourDistance(c, 0xC86432), 3);
}

TEST(TgaWriter, WritesHeaderAndPixels)
{
    GrTempDir dir;
    const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
    cTGAImage w;
    ASSERT_EQ(w.save("out.tga", px, 24, 2, -1), 0);
    uint8_t* data = nullptr;
    ASSERT_EQ(fileReadAll("out.tga", &data), 24);
    EXPECT_EQ(data[2], 2);
    EXPECT_EQ(data[12], 2);
    EXPECT_EQ(data[14], 1);
    EXPECT_EQ(data[16], 24);
    EXPECT_EQ(data[17], 32);  // negative height: top-down
    EXPECT_EQ(std::memcmp(data + 18, px, 6), 0);
    delete[] data;
    EXPECT_NE(w.save("no/such/dir/out.tga", px, 24, 2, 1), 0);
}

TEST(TgaReader, RefusesWhatItCannotRead)
{
    std::vector<uint8_t> good = makeTga(4, 4, 24, solid(4, 4, 0xFF00FF00));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"short header", {0, 0, 2, 0, 0}});
    auto truncated = good;
    truncated.resize(good.size() - 1);
    cases.push_back({"truncated pixels", truncated});
    auto rle = good;
    rle[2] = 10;
    cases.push_back({"run-length", rle});
    auto zero = good;
    zero[12] = zero[13] = 0;
    cases.push_back({"zero width", zero});
    auto bpp = good;
    bpp[16] = 7;
    cases.push_back({"odd depth", bpp});
    auto map = good;
    map[1] = 1;
    map[7] = 16;
    cases.push_back({"16-bit colour map", map});
    // Pixel 255 of a two-entry map would read far past the map.
    std::vector<uint8_t> shortMap = makePaletteTga(2, 2, {0xFF0000, 0x00FF00}, {});
    shortMap[5] = 2, shortMap[6] = 0;
    shortMap.resize(18 + 2 * 3);
    shortMap.insert(shortMap.end(), {0, 1, 255, 255});
    cases.push_back({"two-entry colour map", shortMap});
    for (const Case& c : cases) {
        auto img = decode("x.tga", c.bytes);
        EXPECT_EQ(img->width, 0) << c.what;
        uint32_t out = 0;
        ImageTarget t = {reinterpret_cast<uint8_t*>(&out), 0, 0, 1, 1, 4, 4, &GR_FMT_A8R8G8B8};
        EXPECT_NE(img->copyColourTo(0, 0, 1, 1, t), 0) << c.what;
        EXPECT_FALSE(img->hasTransparency()) << c.what;
    }
}

TEST(JpegReader, HeaderErrorGivesEmptyImage)
{
    auto img = decode("x.jpg", {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3});
    EXPECT_EQ(img->width, 0);
    auto text = decode("x.jpg", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(text->width, 0);
}

// A JPEG cut at any length gives the empty picture and says so; only the
// whole file decodes. Libjpeg itself would make up the missing rows in grey.
TEST(JpegReader, CutShortAtAnyLengthIsRefused)
{
    std::vector<uint8_t> rgb(40 * 32 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 29 + i / 120);
    const std::vector<uint8_t> whole = makeJpeg(40, 32, 3, rgb, 90);
    // Past the frame and scan headers the data begin: a cut there is "before its last row".
    size_t scan = 0;
    for (size_t i = 0; i + 1 < whole.size() && !scan; ++i)
        if (whole[i] == 0xFF && whole[i + 1] == 0xDA)
            scan = i;
    ASSERT_GT(scan, 0u);
    for (size_t n = 1; n < whole.size(); ++n) {
        auto img = decode("c.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)));
        ASSERT_EQ(img->width, 0) << n << " of " << whole.size() << " bytes";
        EXPECT_EQ(static_cast<cJPGImage*>(img.get())->pixels, nullptr);
        const std::string fault = img->fault;
        if (n > scan + 20)
            EXPECT_NE(fault.find("JPEG cut short: the file ends before its last row"), std::string::npos)
                << n << ": " << fault;
        else
            EXPECT_FALSE(fault.empty()) << n;
    }
    auto img = decode("c.jpg", whole);
    EXPECT_EQ(img->width, 40);
    EXPECT_EQ(img->height, 32);
    EXPECT_STREQ(img->fault, "");
    // Every row there, but bytes that belong to no marker between a marker
    // after the scan and the end: libjpeg only warns, after the last row.
    std::vector<uint8_t> tail = whole;
    tail.insert(tail.end() - 2, {0xFF, 0xE1, 0x00, 0x04, 0xAB, 0xCD, 0x12, 0x34, 0x56});
    auto damaged = decode("c.jpg", tail);
    EXPECT_EQ(damaged->width, 0);
    EXPECT_NE(std::string(damaged->fault).find("JPEG damaged"), std::string::npos) << damaged->fault;
}

// A header of 4000 x 3000 over the data of a 300 x 199 picture: refused
// when the data run out, not taken as a 4000 x 3000 picture.
TEST(JpegReader, HeaderLargerThanItsData)
{
    std::vector<uint8_t> grey(300 * 199);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i % 251);
    std::vector<uint8_t> jpeg = makeJpeg(300, 199, 1, grey, 75);
    size_t sof = 0;
    for (size_t i = 0; i + 9 < jpeg.size() && !sof; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
            sof = i;
    ASSERT_GT(sof, 0u);
    jpeg[sof + 5] = 3000 >> 8, jpeg[sof + 6] = 3000 & 0xFF;
    jpeg[sof + 7] = 4000 >> 8, jpeg[sof + 8] = 4000 & 0xFF;
    auto img = decode("big.jpg", jpeg);
    EXPECT_EQ(img->width, 0);
    EXPECT_EQ(img->height, 0);
    EXPECT_NE(std::string(img->fault).find("JPEG cut short"), std::string::npos) << img->fault;
    EXPECT_NE(std::string(img->fault).find("of 3000 rows"), std::string::npos) << img->fault;
}

// Flipped and cut bytes of valid files, and header fields set to edge
// values, decode to something or nothing: a decoded image has a shape the
// copies can use, a refused one copies nothing, and every conversion of the
// result stays inside the buffers.
TEST(ImageMutation, ReadersSurviveDamagedFiles)
{
    std::vector<uint8_t> grey(24 * 24), rgb(20 * 12 * 3);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i * 7);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 13);
    std::vector<uint8_t> indices(64);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i * 5);
    std::vector<std::pair<const char*, std::vector<uint8_t>>> seeds = {
        {"s.tga", makeTga(24, 20, 32, solid(24, 20, 0x80FF8040))},
        {"s.tga", makeTga(17, 9, 24, solid(17, 9, 0xFF123456), true)},
        {"s.tga", makeTga(13, 7, 16, solid(13, 7, 0xFF7C1F03))},
        {"s.tga", makePaletteTga(8, 8, {0, 0xFFFFFF}, indices)},
        {"s.jpg", makeJpeg(24, 24, 1, grey, 80)},
        {"s.jpg", makeJpeg(20, 12, 3, rgb, 60)},
    };
    // Header fields of a TGA (offset, width in bytes) and values at their edges.
    const std::pair<int, int> fields[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 2}, {7, 1},
                                          {12, 2}, {14, 2}, {16, 1}, {17, 1}};
    const int edges[] = {0, 1, 2, 3, 7, 8, 15, 16, 24, 32, 255, 256, 257, 0x7FFF, 0x8000, 0xFFFF};
    std::mt19937 rng(1234);
    std::vector<uint32_t> page(64 * 64);
    int decoded = 0, refused = 0;
    for (auto& [path, seed] : seeds) {
        const bool tga = std::strstr(path, ".tga") != nullptr;
        for (int round = 0; round < 600; ++round) {
            std::vector<uint8_t> bytes = seed;
            const int kind = round % 4;
            if (kind == 0) {
                for (int k = 0; k < 4; ++k)
                    bytes[rng() % bytes.size()] = uint8_t(rng());
            } else if (kind == 1) {
                bytes.resize(rng() % bytes.size());
            } else if (kind == 2 || !tga) {
                bytes[rng() % std::min<size_t>(bytes.size(), 20)] = uint8_t(rng());
            } else {
                for (int k = 0; k < 2; ++k) {
                    const auto [at, width] = fields[rng() % std::size(fields)];
                    const int v = edges[rng() % std::size(edges)];
                    bytes[size_t(at)] = uint8_t(v);
                    if (width == 2)
                        bytes[size_t(at) + 1] = uint8_t(v >> 8);
                }
                // A header that promises less than it had, then cut to what it promises.
                if (rng() % 2)
                    bytes.resize(18 + rng() % bytes.size());
            }
            auto img = decode(path, bytes);
            ImageTarget t = {reinterpret_cast<uint8_t*>(page.data()), 3, 5, 64, 64, 4, 256, &GR_FMT_A8R8G8B8};
            const int colour = img->copyColourTo(0, 0, img->width, img->height, t);
            img->copyAlphaTo(-2, -2, img->width + 4, img->height + 4, t);
            img->copyOwnAlpha(0, 0, img->width, img->height, t);
            img->hasTransparency();
            if (img->width > 0) {
                ++decoded;
                ASSERT_GT(img->height, 0);
                ASSERT_TRUE(img->bitsPerPixel == 8 || img->bitsPerPixel == 16 || img->bitsPerPixel == 24 ||
                            img->bitsPerPixel == 32)
                    << img->bitsPerPixel;
                EXPECT_EQ(colour, 0);
            } else {
                ++refused;
                EXPECT_EQ(img->width, 0);
                EXPECT_NE(colour, 0);
            }
        }
    }
    // Both outcomes are reached often, so the damaged paths really run.
    EXPECT_GT(decoded, 600);
    EXPECT_GT(refused, 600);
}

// A 16-bit TGA holds 5-5-5 pixels (red at bit 10, green at 5, blue at 0);
// each 5-bit field becomes 8 bits by a shift of three (v << 3, the low bits
// zero, no replication of the top bits), bottom row first in the file.
TEST(TgaReader, SixteenBitPixelsWidenByAShiftOfThree)
{
    // Fields chosen so that a replication of the top bits would differ: 31,
    // 16, 7 and 1 widen to 248, 128, 56 and 8 (replicated: 255, 132, 57, 8).
    const struct {
        int red, green, blue;
    } kPixels[2][3] = {{{31, 16, 7}, {0, 31, 1}, {16, 0, 31}}, {{7, 1, 0}, {1, 7, 16}, {31, 31, 31}}};
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = 3;
    tga[14] = 2;
    tga[16] = 16;
    for (int r = 1; r >= 0; --r)  // bottom row first
        for (const auto& p : kPixels[r]) {
            const uint16_t v = uint16_t((p.red << 10) | (p.green << 5) | p.blue);
            tga.push_back(uint8_t(v));
            tga.push_back(uint8_t(v >> 8));
        }
    auto img = decode("p.tga", tga);
    ASSERT_EQ(img->width, 3);
    ASSERT_EQ(img->height, 2);
    ASSERT_EQ(img->bitsPerPixel, 16);
    uint32_t texels[2][3];
    for (auto& row : texels)
        for (uint32_t& t : row)
            t = 0xA5000000u;
    ImageTarget t = {reinterpret_cast<uint8_t*>(texels), 0, 0, 3, 2, 4, 12, &GR_FMT_A8R8G8B8};
    ASSERT_GE(img->copyColourTo(0, 0, 3, 2, t), 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const auto& p = kPixels[r][c];
            const uint32_t want = 0xA5000000u | uint32_t(p.red << 3) << 16 | uint32_t(p.green << 3) << 8 |
                                  uint32_t(p.blue << 3);
            EXPECT_EQ(texels[r][c], want) << "16-bit TGA rule: field << 3, at column " << c << " row " << r;
        }
    // Into a 5-bit format the fields come back unchanged (<< 3 then >> 3).
    const uint32_t back = convertFirst(*img, GR_FMT_X1R5G5B5, false);
    EXPECT_EQ(back, (31u << 10) | (16u << 5) | 7u);
}

// A header claiming more pixels than a sprite can hold (48 tiles of 512 x 512
// in a twin picture) is refused before any pixel buffer exists; the fault
// names the size.
TEST(JpegReader, HeaderClaimingTooManyPixelsIsRefusedBeforeDecoding)
{
    struct Case {
        int w, h;
        bool refused;
    } cases[] = {{20000, 20000, true}, {65535, 65535, true}, {6145, 2048, true}, {4096, 3073, true},
                 {4096, 3072, false}, {4800, 1200, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> jpeg = makeJpeg(8, 8, 1, std::vector<uint8_t>(64, 90));
        size_t sof = 0;
        for (size_t i = 0; i + 9 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                sof = i;
                break;
            }
        ASSERT_NE(sof, 0u);
        jpeg[sof + 5] = uint8_t(c.h >> 8), jpeg[sof + 6] = uint8_t(c.h);
        jpeg[sof + 7] = uint8_t(c.w >> 8), jpeg[sof + 8] = uint8_t(c.w);
        cJPGImage img;
        uint8_t* data = new uint8_t[jpeg.size()];
        std::memcpy(data, jpeg.data(), jpeg.size());
        int rc = img.loadMemory(data, int32_t(jpeg.size()));
        if (c.refused) {
            EXPECT_EQ(rc, -1) << c.w << " x " << c.h;
            EXPECT_EQ(img.pixels, nullptr) << c.w << " x " << c.h;
            // libjpeg refuses sides past 65500 itself; the rest are ours.
            if (c.w <= 65500)
                EXPECT_NE(std::string(img.fault).find("more than a sprite holds"), std::string::npos) << img.fault;
            else
                EXPECT_NE(img.fault[0], 0);
        } else {
            // Within the limit, but the data of 8 x 8 pixels run out in the
            // first rows: refused, never filled in with made-up grey.
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(img.pixels, nullptr);
            EXPECT_EQ(img.width, 0);
            EXPECT_NE(std::string(img.fault).find("JPEG cut short"), std::string::npos) << img.fault;
        }
    }
}

// The four-byte formats take their channels as bytes: every pixel of an
// offset rectangle of each picture kind lands in its own texel with the
// picture's colour and alpha channel, and nothing around it changes.
TEST(ColourConversion, EveryPixelOfARectangleIntoFourByteTexels)
{
    const int w = 7, h = 5;
    std::mt19937 rng(7);
    std::vector<uint32_t> px(size_t(w) * h);
    std::vector<uint8_t> index(px.size()), rgb;
    for (size_t i = 0; i < px.size(); ++i) {
        px[i] = rng();
        index[i] = uint8_t(px[i] & 3);
        rgb.insert(rgb.end(), {uint8_t(px[i] >> 16), uint8_t(px[i] >> 8), uint8_t(px[i])});
    }
    const std::vector<uint32_t> palette = {0x000000, 0x10FF80, 0xFFFFFF, 0x2050A0};
    auto tga32 = decode("a.tga", makeTga(w, h, 32, px));
    auto tga24 = decode("b.tga", makeTga(w, h, 24, px, true));
    auto pal = decode("p.tga", makePaletteTga(w, h, palette, index));
    auto jpg = decode("c.jpg", makeJpeg(w, h, 3, rgb));
    ASSERT_EQ(jpg->width, w);
    const uint8_t* decoded = static_cast<cJPGImage*>(jpg.get())->pixels;
    // Colour and alpha channel of pixel i of each kind, as 0xAARRGGBB; the
    // alpha channel of a 24-bit or palette picture is its blue.
    auto expected = [&](cFileImage* img, size_t i) -> uint32_t {
        if (img == tga32.get())
            return px[i];
        if (img == tga24.get())
            return (px[i] & 0xFFFFFF) | (px[i] & 0xFF) << 24;
        if (img == pal.get())
            return palette[index[i]] | (palette[index[i]] & 0xFF) << 24;
        const uint8_t* p = decoded + 3 * i;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2] | uint32_t(p[0]) << 24;
    };
    // A 5 x 4 rectangle from (1, 1) into an 8 x 6 target at (2, 1).
    const int sx = 1, sy = 1, sw = 5, sh = 4, tw = 8, th = 6, dx = 2, dy = 1;
    const uint32_t fill = 0x5A5A5A5A;
    for (cFileImage* img : {tga32.get(), tga24.get(), pal.get(), jpg.get()})
        for (const GrFormat* f : {&GR_FMT_A8R8G8B8, &GR_FMT_X8R8G8B8}) {
            std::vector<uint32_t> texels(size_t(tw) * th, fill);
            ImageTarget t = {reinterpret_cast<uint8_t*>(texels.data()), dx, dy, tw, th, 4, 4 * tw, f};
            img->copyColourTo(sx, sy, sw, sh, t);
            img->copyAlphaTo(sx, sy, sw, sh, t);
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    const int ix = x - dx + sx, iy = y - dy + sy;
                    const bool inside = x >= dx && x < dx + sw && y >= dy && y < dy + sh;
                    uint32_t want = fill;
                    if (inside) {
                        want = expected(img, size_t(iy) * w + ix);
                        // Without alpha bits the fourth byte keeps what it held.
                        if (!f->aBits)
                            want = (want & 0xFFFFFF) | (fill & 0xFF000000);
                    }
                    ASSERT_EQ(texels[size_t(y) * tw + x], want)
                        << grFormatName(f) << ", " << img->bitsPerPixel << "-bit picture, texel " << x << ", " << y;
                }
        }
}
