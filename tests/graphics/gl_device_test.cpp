// The OpenGL device against the software device: the same scene through
// both, compared pixel by pixel. Skipped where SDL cannot open a display.
#include <SDL.h>
#include <SDL_syswm.h>
#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Status
#undef Bool
#undef True
#undef False
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "common/mapped_drivers.h"
#include "gr_fixture.h"
#include "page_neighbours.h"
#include "foundation/log.h"
#include "graphics/font.h"
#include "platform/gl_device.h"

// The system's D-Bus and GL libraries keep a few blocks to the end of the
// process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:libgallium\nleak:_dri.so\nleak:libLLVM\n";
}

namespace {

// Every kind of quad the game sends: blits, alpha, scaling, tints, additive,
// specular, rotation, fills, text.
void drawScene()
{
    CSprite* photo = sprGet("photo.tga");
    CSprite* glow = sprGet("glow.tga");
    SpriteRef glowAdd{glow, 'a'}, photoRef{photo, 't'};
    grClearFrame();
    grBlitPart(0, 0, 800, 600, photo, 0, 0, 64, 64);
    for (int i = 0; i < 6; ++i)
        grBlit(20 + i * 70, 20, glow);
    grBlitPart(500, 20, 128, 96, photo, 8, 8, 32, 24);
    grDrawSprite(40, 300, photoRef, 64, 64, 0, 0, 64, 64, 0, 0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF);
    grDrawSprite(200, 300, glowAdd);
    grDrawSprite(300, 300, photoRef, 0, 0, 0, 0, 0, 0, 30.0f);
    grDrawSprite(420, 300, photoRef, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                 0xFF402000, 0xFF402000, 0xFF402000, 0xFF402000);
    grFillRect(600, 400, 700, 450, 0x80FF8000);
    grDrawSprite(-20, 500, photoRef, 64, 64, 0, 0, 64, 64);
    drawText(400, 560, "QUOR 1234", SpriteRef{}, 0xFFFFFF00, 2, 2, 1, 0, 0);
    grEndScene();
}

uint32_t photoPixel(int x, int y)
{
    return 0xFF000000 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t((x ^ y) * 4 & 0xFF);
}

void writeScene()
{
    std::vector<uint32_t> photo(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            photo[size_t(y) * 64 + x] = photoPixel(x, y);
    grWriteFile("photo.tga", makeTga(64, 64, 24, photo));
    std::vector<uint32_t> glow(48 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const int d = (x - 24) * (x - 24) + (y - 24) * (y - 24);
            const uint32_t a = d >= 576 ? 0 : uint32_t(255 - d * 255 / 576);
            glow[size_t(y) * 48 + x] = a << 24 | 0x00FFC040;
        }
    grWriteFile("glow.tga", makeTga(48, 48, 32, glow));
}

// An 800 x 600 window on a real video driver, on the virtual clock; false
// (the window system headless again) where there is none.
bool openTestWindow(std::string* driver)
{
    timerUseVirtual(true);
    *driver = windowInitSystem(false) && SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((*driver == "x11" || *driver == "wayland") && windowCreate("quor test", 0, 0, 800, 600))
        return true;
    windowSetHeadless(true);
    return false;
}

// A hidden 800 x 600 OpenGL window beside the headless window system, on
// the virtual clock; "" when made, else why there is none (the test skips).
std::string openHiddenGlWindow(SDL_Window** win)
{
    windowSetHeadless(true);
    timerUseVirtual(true);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::string("no video display: ") + SDL_GetError();
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "x11" && driver != "wayland")
        return "no display, only the " + driver + " video driver";
    *win = SDL_CreateWindow("gl test", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    return *win ? "" : std::string("no OpenGL window: ") + SDL_GetError();
}

// The OpenGL device on that window; the automatic choice is put back.
void startGlDevice(SDL_Window* win)
{
    grSetDeviceChoice(GrDeviceChoice::gl);
    grInit(800, 600, 32, false, win);
    grSetDeviceChoice(GrDeviceChoice::automatic);
    ASSERT_NE(grDevice(), nullptr);
    ASSERT_STREQ(grDevice()->name(), "opengl");
}

// Ends the device and the window, and puts back the choices and the clock.
void closeTestWindow()
{
    grDone();
    windowDestroy();
    grSetScaleChoice(GrScaleChoice::automatic);
    grSetDeviceChoice(GrDeviceChoice::automatic);
    sprSetContentScale(1);
    windowSetHeadless(true);
    timerUseVirtual(false);
}

#if __has_include(<X11/Xlib.h>)
// Whether every pixel of the window is on the screen and under no other
// window (a server without backing store then holds them all).
bool unobscured(Display* display, Window window)
{
    XWindowAttributes mine;
    if (!XGetWindowAttributes(display, window, &mine) || mine.map_state != IsViewable)
        return false;
    const Window root = mine.root;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    if (x < 0 || y < 0 || x + mine.width > WidthOfScreen(mine.screen) || y + mine.height > HeightOfScreen(mine.screen))
        return false;
    // The top-level window that holds this one (a window manager's frame).
    Window top = window;
    for (;;) {
        Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display, top, &rootOut, &parent, &children, &n))
            return false;
        if (children)
            XFree(children);
        if (parent == root || !parent)
            break;
        top = parent;
    }
    Window rootOut = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, root, &rootOut, &parent, &children, &n))
        return false;
    bool clear = true, above = false;
    // Children come bottom first: those after this window lie above it.
    for (unsigned i = 0; i < n && clear; ++i) {
        if (children[i] == top) {
            above = true;
            continue;
        }
        XWindowAttributes other;
        if (!above || !XGetWindowAttributes(display, children[i], &other) || other.map_state != IsViewable)
            continue;
        clear = other.x >= x + mine.width || other.x + other.width + 2 * other.border_width <= x ||
                other.y >= y + mine.height || other.y + other.height + 2 * other.border_width <= y;
    }
    if (children)
        XFree(children);
    return clear;
}
#endif

// A picture that fills a 1x page of its own: 256 x 256, a ramp told apart
// by its seed.
uint32_t pagePixel(int seed, int x, int y)
{
    return 0xFF000000 | uint32_t((x + seed * 37) & 0xFF) << 16 | uint32_t((y + seed * 71) & 0xFF) << 8 |
           (uint32_t((x ^ y) + seed * 13) & 0xFF);
}

std::string pageFile(int seed) { return "page" + std::to_string(seed) + ".tga"; }

void writePage(int seed, int w = 256, int h = 256)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = pagePixel(seed, x, y);
    grWriteFile(pageFile(seed), makeTga(w, h, 24, px));
}

}  // namespace

// The probe reads the renderer in a child process: the text a context of
// our own reports, and the driver never comes into this process. A window
// made without GL then gets the software device for a software rasteriser
// the probe found, and still no driver is loaded.
TEST(GlDevice, ProbeReadsTheRendererWithoutLoadingTheDriver)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    const std::string before = mappedDrivers();
    std::string renderer;
    if (!glProbeRenderer(&renderer))
        GTEST_SKIP() << "no GL context on this display";
    EXPECT_EQ(mappedDrivers(), before);

    timerUseVirtual(true);
    ASSERT_TRUE(windowInitSystem(false));
    GrTempDir dir;
    logClose();
    windowSetOpenGL(false);
    ASSERT_TRUE(windowCreate("quor test", 5, 5, 800, 600));
    grSetProbedRenderer("llvmpipe (probed)");
    grSetDeviceChoice(GrDeviceChoice::automatic);
    grInit(800, 600, 32, false);
    ASSERT_NE(grDevice(), nullptr);
    EXPECT_STREQ(grDevice()->name(), "software");
    EXPECT_EQ(mappedDrivers(), before);
    grDone();
    windowDestroy();
    grSetProbedRenderer(nullptr);
    logClose();
    std::ifstream file("gerr.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("video: software device: renderer llvmpipe (probed) is a software rasteriser"),
              std::string::npos)
        << log;

    // A context of our own names the same renderer.
    windowSetOpenGL(true);
    ASSERT_TRUE(windowCreate("quor test", 5, 5, 800, 600));
    grSetDeviceChoice(GrDeviceChoice::gl);
    grInit(800, 600, 32, false);
    ASSERT_NE(grDevice(), nullptr);
    EXPECT_EQ(glDeviceRenderer(grDevice()), renderer);
    grDone();

    // The automatic choice ends with its device: a probe's answer taken for
    // one device is not the answer for the next one, which asks the renderer
    // itself (a window made later may come at the same address).
    grSetDeviceChoice(GrDeviceChoice::automatic);
    grSetProbedRenderer("llvmpipe (probed)");
    grInit(800, 600, 32, false);
    ASSERT_NE(grDevice(), nullptr);
    EXPECT_STREQ(grDevice()->name(), "software");
    grDone();
    grSetProbedRenderer(nullptr);
    logClose();
    std::remove("gerr.log");
    grInit(800, 600, 32, false);
    ASSERT_NE(grDevice(), nullptr);
    const bool software = glRendererIsSoftware(renderer.c_str());
    EXPECT_STREQ(grDevice()->name(), software ? "software" : "opengl")
        << "the automatic choice of an ended device was kept for the next one";
    grDone();
    logClose();
    std::ifstream again("gerr.log");
    const std::string asked((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(asked.find(std::string(software ? "video: software device: renderer " : "video: OpenGL device: renderer ") +
                         renderer),
              std::string::npos)
        << "the next device's choice does not name the renderer it asked: " << asked;
    windowDestroy();
    windowSetHeadless(true);
    timerUseVirtual(false);
}


TEST(GlDevice, SameSceneAsSoftwareDevice)
{
    SDL_Window* win = nullptr;
    if (const std::string none = openHiddenGlWindow(&win); !none.empty())
        GTEST_SKIP() << none;
    GrTempDir dir;
    writeScene();

    grInit(800, 600, 32, false);
    ASSERT_STREQ(grDevice()->name(), "software");
    drawScene();
    std::vector<uint32_t> soft(800 * 600), gl(800 * 600);
    grDevice()->readBackBuffer(soft.data());
    const GrDeviceStats softStats = grDevice()->stats();

    ASSERT_NO_FATAL_FAILURE(startGlDevice(win));
    drawScene();
    ASSERT_TRUE(grDevice()->readBackBuffer(gl.data()));
    const GrDeviceStats glStats = grDevice()->stats();
    // The texels live in the GL texture alone and read back as loaded.
    const SpriteTile& tile = sprExt(sprGet("photo.tga"))->tiles[0];
    ASSERT_NE(tile.page, nullptr);
    EXPECT_EQ(tile.page->texture->argb(), nullptr);
    int wrongTexels = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            wrongTexels += sprPageTexel(tile.page, tile.pageX + x, tile.pageY + y) != photoPixel(x, y);
    EXPECT_EQ(wrongTexels, 0);
    grFlip();
    grDone();
    SDL_DestroyWindow(win);
    // The video subsystem stays up: unloading the GL driver here would hide
    // its own blocks from the leak report's library names.
    timerUseVirtual(false);

    // Batching is the same on both devices.
    EXPECT_EQ(glStats.drawCalls, softStats.drawCalls);
    EXPECT_LT(glStats.drawCalls, glStats.drawPrimitives);
    int worst = 0;
    const int off = pixelsApart(soft, gl, 6, &worst);
    // Rasterisation rules may differ on a few edge pixels only.
    EXPECT_LT(off, 800 * 600 / 500) << "worst channel difference " << worst;
    EXPECT_EQ(colourDistance(soft[300 * 800 + 60], gl[300 * 800 + 60]) <= 6, true);
}

// The main window through grInit: windowed is an 800 x 600 client area
// centred on the display, full screen the desktop's size; a mode switch keeps
// every sprite entry and reloads it.
TEST(GlDevice, MainWindowModes)
{
    timerUseVirtual(true);
    if (!windowInitSystem(false)) {
        windowSetHeadless(true);
        GTEST_SKIP() << "no video display";
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver != "x11" && driver != "wayland") || !windowCreate("quor test", 5, 5, 640, 480)) {
        windowSetHeadless(true);
        GTEST_SKIP() << "no window on the " << driver << " video driver";
    }
    GrTempDir dir;
    writeScene();
    grSetDeviceChoice(GrDeviceChoice::gl);
    grInit(800, 600, 32, false);
    ASSERT_NE(grDevice(), nullptr);
    EXPECT_STREQ(grDevice()->name(), "opengl");
    EXPECT_FALSE(windowFullScreenMode());
    int w = 0, h = 0, sw = 0, sh = 0, x = 0, y = 0;
    SDL_GetWindowSize(windowSdl(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    windowScreenSize(&sw, &sh);
    EXPECT_GT(sw, 0);
    EXPECT_GT(sh, 0);
    // Where it was made (game.ini's place), not centred over it.
    SDL_GetWindowPosition(windowSdl(), &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);

    CSprite* photo = sprGet("photo.tga");
    const int index = sprTable().indexOf(sprExt(photo));
    grInit(800, 600, 32, true);
    EXPECT_TRUE(windowFullScreenMode());
    EXPECT_TRUE(grFullScreen());
    EXPECT_EQ(sprTable().indexOf(sprExt(photo)), index);
    EXPECT_EQ(sprExt(photo)->tileCount(), 1);
    drawScene();
    grFlip();
    std::vector<uint32_t> back(800 * 600);
    ASSERT_TRUE(grDevice()->readBackBuffer(back.data()));
    EXPECT_NE(back[300 * 800 + 400], 0xFF000000u);  // the picture, not a blank frame

    grInit(800, 600, 32, false);
    EXPECT_FALSE(windowFullScreenMode());
    // Back from full screen the window returns to its place.
    SDL_GetWindowPosition(windowSdl(), &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    grDone();
    grSetDeviceChoice(GrDeviceChoice::automatic);
    windowDestroy();
    windowSetHeadless(true);
    timerUseVirtual(false);
}

TEST(GlDevice, RendererNamesASoftwareRasteriser)
{
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glRendererIsSoftware(c.renderer), c.software) << (c.renderer ? c.renderer : "null");
}

TEST(GlDevice, DeviceChoiceParsesTheThreeWords)
{
    const struct {
        const char* text;
        bool ok;
        GrDeviceChoice choice;
    } cases[] = {
        {"auto", true, GrDeviceChoice::automatic}, {"GL", true, GrDeviceChoice::gl},
        {"soft", true, GrDeviceChoice::soft},      {"Soft", true, GrDeviceChoice::soft},
        {"", false, GrDeviceChoice::automatic},    {"software", false, GrDeviceChoice::automatic},
        {"gl ", false, GrDeviceChoice::automatic}, {nullptr, false, GrDeviceChoice::automatic},
    };
    for (const auto& c : cases) {
        GrDeviceChoice got = GrDeviceChoice::automatic;
        EXPECT_EQ(grParseDeviceChoice(c.text, &got), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(got, c.choice) << (c.text ? c.text : "null");
    }
}

// With a window, the automatic choice keeps OpenGL on real hardware and
// draws on the software device where GL is itself a software rasteriser;
// the choice and its reason are logged once, however often the device is
// rebuilt, and a forced device is taken as it is.
TEST(GlDevice, AutomaticChoiceAvoidsASoftwareRasteriser)
{
    timerUseVirtual(true);
    if (!windowInitSystem(false)) {
        windowSetHeadless(true);
        GTEST_SKIP() << "no video display";
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver != "x11" && driver != "wayland") || !windowCreate("quor test", 5, 5, 800, 600)) {
        windowSetHeadless(true);
        GTEST_SKIP() << "no window on the " << driver << " video driver";
    }
    GrTempDir dir;
    logClose();  // the log opens again in this folder
    writeScene();
    grSetDeviceChoice(GrDeviceChoice::gl);
    grInit(800, 600, 32, false);
    ASSERT_NE(grDevice(), nullptr);
    ASSERT_STREQ(grDevice()->name(), "opengl");
    const bool software = glRendererIsSoftware(glDeviceRenderer(grDevice()));
    grDone();

    grSetDeviceChoice(GrDeviceChoice::automatic);
    grInit(800, 600, 32, false);
    ASSERT_NE(grDevice(), nullptr);
    EXPECT_STREQ(grDevice()->name(), software ? "software" : "opengl");
    grInit(800, 600, 32, true);
    grInit(800, 600, 32, false);
    EXPECT_STREQ(grDevice()->name(), software ? "software" : "opengl");
    // The software path shows the picture in the window: a frame reads back.
    drawScene();
    grFlip();
    std::vector<uint32_t> back(800 * 600);
    ASSERT_TRUE(grDevice()->readBackBuffer(back.data()));
    EXPECT_NE(back[300 * 800 + 400], 0xFF000000u);

    grSetDeviceChoice(GrDeviceChoice::soft);
    grInit(800, 600, 32, false);
    EXPECT_STREQ(grDevice()->name(), "software");
    grDone();
    grSetDeviceChoice(GrDeviceChoice::automatic);
    windowDestroy();
    windowSetHeadless(true);
    timerUseVirtual(false);
    logClose();

    std::ifstream file("gerr.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto count = [&log](const char* text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(software ? "video: software device: renderer" : "video: OpenGL device: renderer"), 1u) << log;
    EXPECT_EQ(count("video: software device: forced"), 1u) << log;
}

// The automatic choice takes the 2x pictures once the screen is drawn more
// than 1.25 times larger in either direction: 1000 x 750 is still 1x.
TEST(GlDevice, PicturesTwiceTheSizeOnlyPastAQuarterLarger)
{
    const struct {
        int w, h, scale;
    } cases[] = {
        {800, 600, 1},   {1000, 750, 1}, {1001, 750, 2}, {1000, 751, 2}, {1001, 600, 2},
        {800, 751, 2},   {1024, 768, 2}, {1920, 1080, 2}, {1366, 600, 2}, {640, 480, 1},
        {1000, 600, 1},  {800, 750, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grContentScaleForOutput(c.w, c.h), c.scale)
            << c.w << " x " << c.h << ": the 2x pictures are for an output more than 1.25 times the screen";
}

// OpenGL draws at the window's size: an 800 x 600 window keeps the 1x
// pictures and an 800 x 600 back buffer; full screen on a display more than
// 1.25 times larger (the test display is 1024 x 768) draws at the display's
// size with the 2x pictures once the window has its size; settings force one.
TEST(GlDevice, OutputSizeChoosesThePictures)
{
    std::string driver;
    if (!openTestWindow(&driver))
        GTEST_SKIP() << "no window on the " << driver << " video driver";
    GrTempDir dir;
    writeScene();
    grSetDeviceChoice(GrDeviceChoice::gl);
    const struct {
        bool fullScreen;
        GrScaleChoice choice;
    } cases[] = {
        {false, GrScaleChoice::automatic},
        {false, GrScaleChoice::two},
        {true, GrScaleChoice::automatic},
        {true, GrScaleChoice::one},
        {false, GrScaleChoice::automatic},
    };
    for (const auto& c : cases) {
        grSetScaleChoice(c.choice);
        grInit(800, 600, 32, c.fullScreen);
        ASSERT_NE(grDevice(), nullptr);
        ASSERT_STREQ(grDevice()->name(), "opengl");
        // Frames until the window system has applied the mode.
        for (int i = 0; i < 10; ++i) {
            SDL_PumpEvents();
            drawScene();
            grFlip();
        }
        drawScene();
        grEndScene();
        int ow = 0, oh = 0;
        grDevice()->outputSize(&ow, &oh);
        if (!c.fullScreen) {
            EXPECT_EQ(ow, 800);
            EXPECT_EQ(oh, 600);
        }
        const int want = c.choice == GrScaleChoice::two   ? 2
                         : c.choice == GrScaleChoice::one ? 1
                         : ow > 1000 || oh > 750          ? 2
                                                          : 1;
        EXPECT_EQ(sprContentScale(), want) << c.fullScreen << " " << ow << " x " << oh;
        std::vector<uint32_t> out;
        int rw = 0, rh = 0;
        ASSERT_TRUE(grDevice()->readOutput(&out, &rw, &rh));
        EXPECT_EQ(rw, ow);
        EXPECT_EQ(rh, oh);
        std::vector<uint32_t> back(800 * 600);
        ASSERT_TRUE(grDevice()->readBackBuffer(back.data()));
        EXPECT_NE(back[300 * 800 + 400], 0xFF000000u);
    }
    // The choice is made again at the start of every frame, not only when the
    // device is made: a window whose size settles later (a window manager
    // carrying out full screen) or a choice changed meanwhile rebuilds the
    // device with the other pictures at the next frame.
    grSetScaleChoice(GrScaleChoice::automatic);
    grInit(800, 600, 32, false);
    ASSERT_EQ(sprContentScale(), 1);
    for (const GrScaleChoice choice : {GrScaleChoice::two, GrScaleChoice::automatic}) {
        grSetScaleChoice(choice);
        drawScene();
        grFlip();
        EXPECT_EQ(sprContentScale(), choice == GrScaleChoice::two ? 2 : 1)
            << "the frame after the choice changed drew from the pictures chosen before";
    }
    closeTestWindow();
}

// Rasterised larger than 800 x 600 (full screen), the filter ramps from one
// texel to the next over half the output pixels plain bilinear filtering
// takes, so an edge stays sharp; and a sprite beside another in its page
// still takes none of its neighbour's texels at its rim.
TEST(GlDevice, LargerOutputKeepsEdgesSteepAndInsideTheTile)
{
    std::string driver;
    if (!openTestWindow(&driver))
        GTEST_SKIP() << "no window on the " << driver << " video driver";
    GrTempDir dir;
    // The red post fills the first cell column of a page, so the half dark,
    // half light sprite lands beside it there, its dark side on the post.
    grWriteFile("post.tga", makeTga(16, 256, 24, std::vector<uint32_t>(16 * 256, 0xFFFF0000)));
    std::vector<uint32_t> half(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            half[size_t(y) * 64 + x] = x < 32 ? 0xFF101010 : 0xFFF0F0F0;
    grWriteFile("half.tga", makeTga(64, 64, 24, half));
    grSetDeviceChoice(GrDeviceChoice::gl);
    grSetScaleChoice(GrScaleChoice::one);
    grInit(800, 600, 32, true);
    ASSERT_NE(grDevice(), nullptr);
    ASSERT_STREQ(grDevice()->name(), "opengl");
    CSpriteExt* post = sprExt(sprGet("post.tga"));
    CSpriteExt* sprite = sprExt(sprGet("half.tga"));
    ASSERT_TRUE(post && sprite);
    ASSERT_EQ(sprite->tiles[0].page, post->tiles[0].page);
    ASSERT_EQ(sprite->tiles[0].pageX, 16);
    // Rows of the sprite one screen pixel apart, so that its edge falls at
    // every phase of the output's pixels.
    const int rows = 40;
    auto draw = [&] {
        grClearFrame();
        for (int r = 0; r < rows; ++r)
            grDrawSprite(100 + r, 10 + r * 14, SpriteRef{sprite, 't'}, 64, 12);
        grEndScene();
    };
    // Frames until the window system has applied the mode.
    for (int i = 0; i < 10; ++i) {
        SDL_PumpEvents();
        draw();
        grFlip();
    }
    draw();
    std::vector<uint32_t> out;
    int ow = 0, oh = 0;
    ASSERT_TRUE(grDevice()->readOutput(&out, &ow, &oh));
    closeTestWindow();
    if (ow <= 800)
        GTEST_SKIP() << "full screen here is " << ow << " x " << oh << ", no larger than the screen";
    const double scale = double(ow) / 800.0;
    auto lum = [](uint32_t c) { return (((c >> 16) & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + (c & 0xFF) * 114) / 1000.0; };
    const double dark = lum(0xFF101010), light = lum(0xFFF0F0F0);
    int between = 0, reddish = 0;
    for (int r = 0; r < rows; ++r) {
        const int oy = int((10 + r * 14 + 6) * scale);
        // From the first output pixel whose centre lies in the sprite to the last.
        const int x0 = int(std::ceil((100 + r) * scale - 0.5)), x1 = int(std::floor((164 + r) * scale - 0.5));
        for (int x = x0; x <= x1; ++x) {
            const uint32_t c = out[size_t(oy) * ow + x];
            const double n = (lum(c) - dark) / (light - dark);
            between += n > 0.1 && n < 0.9;
            reddish += int((c >> 16) & 0xFF) - int(c & 0xFF) > 8;
        }
    }
    // A linear ramp over one texel reaches from 10% to 90% over 0.8 of its
    // output pixels: 0.8 * scale pixels between on average with plain
    // bilinear filtering, half that here.
    const double perEdge = double(between) / rows;
    std::printf("output %d x %d (scale %.2f): %.2f pixels within an edge\n", ow, oh, scale, perEdge);
    EXPECT_LE(perEdge, 0.6 * scale);
    EXPECT_EQ(reddish, 0);
}

// The software device's frames in a window: after every frame the window's
// surface holds that frame, though only the changed rectangles were sent;
// full screen it holds the frame scaled to the letterboxed view (window
// pixel x shows picture pixel x * 800 / view width) between black bars.
TEST(GlDevice, SoftwareWindowHoldsEveryFrame)
{
    timerUseVirtual(true);
    if (!windowInitSystem(false)) {
        windowSetHeadless(true);
        GTEST_SKIP() << "no video display";
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    windowSetOpenGL(false);
    if (driver != "x11" || !windowCreate("quor test", 5, 5, 800, 600)) {
        windowSetOpenGL(true);
        windowSetHeadless(true);
        GTEST_SKIP() << "no window on the " << driver << " video driver";
    }
    GrTempDir dir;
    writeScene();
    grSetDeviceChoice(GrDeviceChoice::soft);
    std::vector<uint32_t> back(800 * 600);
    // "" when the X server shows the window's surface in the window (the
    // changed rectangles were sent, not only copied); "" off X.
    auto onScreen = [](SDL_Surface* surface) -> std::string {
#if __has_include(<X11/Xlib.h>)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(windowSdl(), &info) || info.subsystem != SDL_SYSWM_X11)
            return "";
        Display* display = info.info.x11.display;
        const Window window = info.info.x11.window;
        // With the server held, nothing else draws or moves meanwhile; other
        // tests' windows on a shared display may cover this one, whose
        // covered pixels the server does not keep: then nothing is compared.
        // A window uncovered since the last frame waits for its repaint (the
        // presenter hears of it at the next frame's events): not compared either.
        XGrabServer(display);
        XSync(display, 0);
        XEvent exposed;
        const bool waiting = XCheckTypedWindowEvent(display, window, Expose, &exposed);
        if (waiting)
            XPutBackEvent(display, &exposed);
        XImage* image = !waiting && unobscured(display, window)
                            ? XGetImage(display, window, 0, 0, unsigned(surface->w), unsigned(surface->h), AllPlanes,
                                        ZPixmap)
                            : nullptr;
        XUngrabServer(display);
        XSync(display, 0);
        if (!image) {
            std::printf("the window is covered: its pixels on the display are not compared\n");
            return "";
        }
        std::string wrong;
        for (int y = 0; y < surface->h && wrong.empty(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                size_t(y) * size_t(surface->pitch));
            for (int x = 0; x < surface->w && wrong.empty(); ++x)
                if ((XGetPixel(image, x, y) & 0xFFFFFF) != (row[x] & 0xFFFFFF))
                    wrong = "the display shows other pixels than the surface at " + std::to_string(x) + ", " +
                            std::to_string(y);
        }
        XDestroyImage(image);
        return wrong;
#else
        (void)surface;
        return "";
#endif
    };
    // "" when the window's surface holds the back buffer (scaled into the
    // view, black around it), else where it does not.
    auto unlike = [&back, &onScreen]() -> std::string {
        if (!grDevice()->readBackBuffer(back.data()))
            return "no back buffer";
        SDL_Surface* surface = SDL_GetWindowSurface(windowSdl());
        if (!surface)
            return "no window surface";
        if (SDL_BYTESPERPIXEL(surface->format->format) != 4 ||
            (surface->format->format != SDL_PIXELFORMAT_RGB888 && surface->format->format != SDL_PIXELFORMAT_ARGB8888))
            return "skip";
        int vx = 0, vy = 0, vw = 1, vh = 1;
        windowViewRect(surface->w, surface->h, &vx, &vy, &vw, &vh);
        if (!grFullScreen() && vw != 800)
            return "a window view " + std::to_string(vw) + " wide";
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                size_t(y) * size_t(surface->pitch));
            for (int x = 0; x < surface->w; ++x) {
                const bool inside = x >= vx && x < vx + vw && y >= vy && y < vy + vh;
                const uint32_t want =
                    inside ? back[size_t(int64_t(y - vy) * 600 / vh) * 800 + size_t(int64_t(x - vx) * 800 / vw)] & 0xFFFFFF
                           : 0;
                if ((row[x] & 0xFFFFFF) != want)
                    return std::to_string(x) + ", " + std::to_string(y) + " of " + std::to_string(surface->w) + " x " +
                           std::to_string(surface->h);
            }
        }
        return onScreen(surface);
    };
    for (const bool fullScreen : {false, true}) {
        grInit(800, 600, 32, fullScreen);
        ASSERT_STREQ(grDevice()->name(), "software");
        CSprite* photo = sprGet("photo.tga");
        CSprite* glow = sprGet("glow.tga");
        auto frame = [&](int i) {
            grClearFrame();
            grBlitPart(0, 0, 800, 600, photo, 0, 0, 64, 64);
            grBlit(100 + 37 * i, 200, glow);  // moves
            grDrawSprite(500, 300, SpriteRef{photo, 't'}, 0, 0, 0, 0, 0, 0, 10.0f * float(i / 2));  // turns now and then
            grEndScene();
            grFlip();
        };
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(std::string(fullScreen ? "full screen, frame " : "window, frame ") + std::to_string(i));
            SDL_PumpEvents();
            frame(i);
            const std::string wrong = unlike();
            if (wrong == "skip")
                GTEST_SKIP() << "a window surface of another format is scaled by SDL";
            EXPECT_EQ(wrong, "");
        }
        // Uncovered, the window lost what it showed: the same frame again
        // (nothing changed) is shown whole, not as no rectangle at all.
        SDL_Surface* surface = SDL_GetWindowSurface(windowSdl());
        ASSERT_NE(surface, nullptr);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
        SDL_Event exposed{};
        exposed.type = SDL_WINDOWEVENT;
        exposed.window.windowID = SDL_GetWindowID(windowSdl());
        exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&exposed);  // the presenter's watch sees it as it is pushed
        frame(5);
        EXPECT_EQ(unlike(), "") << (fullScreen ? "full screen: " : "window: ")
                                << "an exposed window did not get the whole unchanged frame again";
        SDL_PumpEvents();
    }
    grDone();
    grSetDeviceChoice(GrDeviceChoice::automatic);
    windowDestroy();
    windowSetOpenGL(true);
    windowSetHeadless(true);
    timerUseVirtual(false);
}

// An atlas holds the texels of its pages and nothing else: a picture of one
// page takes one page's texels (not the atlas texture's, nor the border
// around the page, which clamping reads the same); a full atlas takes them
// for each slot; a page let go gives its texels back, and the picture that
// takes its slot next reads back as itself, the border as its edge.
TEST(GlDevice, AtlasHoldsTheTexelsOfItsPagesOnly)
{
    std::string driver;
    if (!openTestWindow(&driver))
        GTEST_SKIP() << "no window on the " << driver << " video driver";
    GrTempDir dir;
    grSetDeviceChoice(GrDeviceChoice::gl);
    grSetScaleChoice(GrScaleChoice::one);
    grInit(800, 600, 32, false);
    ASSERT_NE(grDevice(), nullptr);
    ASSERT_STREQ(grDevice()->name(), "opengl");
    const size_t page = 256 * 256 * sizeof(uint32_t);
    writePage(0);
    std::vector<CSprite*> sprites = {sprGet(pageFile(0).c_str())};
    ASSERT_EQ(sprExt(sprites[0])->tileCount(), 1);
    GrTexture* atlas = sprExt(sprites[0])->tiles[0].page->texture;
    const size_t whole = size_t(atlas->width()) * size_t(atlas->height()) * sizeof(uint32_t);
    EXPECT_EQ(atlas->residentBytes(), page);
    // A column of 16 pages.
    EXPECT_LT(atlas->residentBytes() * 15, whole);

    const int stride = 256 + 2 * SPR_PAGE_BORDER;
    const int slots = (atlas->width() / stride) * (atlas->height() / stride);
    ASSERT_GT(slots, 8);
    for (int i = 1; i < slots; ++i) {
        writePage(i);
        sprites.push_back(sprGet(pageFile(i).c_str()));
        ASSERT_EQ(sprExt(sprites.back())->tiles[0].page->texture, atlas) << i;
    }
    EXPECT_EQ(atlas->residentBytes(), size_t(slots) * page);
    EXPECT_LT(atlas->residentBytes(), whole);

    const TexturePage* gone = sprExt(sprites[5])->tiles[0].page;
    const int originX = gone->originX, originY = gone->originY;
    sprRelease(sprites[5]);
    EXPECT_EQ(atlas->residentBytes(), size_t(slots - 1) * page);
    writePage(500);
    CSpriteExt* next = sprExt(sprGet(pageFile(500).c_str()));
    const TexturePage* taken = next->tiles[0].page;
    ASSERT_EQ(taken->texture, atlas);
    EXPECT_EQ(taken->originX, originX);
    EXPECT_EQ(taken->originY, originY);
    EXPECT_EQ(atlas->residentBytes(), size_t(slots) * page);
    int wrong = 0;
    for (int y = -1; y <= 256; y += 3)
        for (int x = -1; x <= 256; x += 5)
            wrong += sprPageTexel(taken, x, y) != pagePixel(500, std::clamp(x, 0, 255), std::clamp(y, 0, 255));
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(sprPageTexel(taken, 255, 256), pagePixel(500, 255, 255));
    // Its neighbour in the atlas is still itself.
    const TexturePage* beside = sprExt(sprites[6])->tiles[0].page;
    EXPECT_EQ(sprPageTexel(beside, 0, 0), pagePixel(6, 0, 0));
    EXPECT_EQ(sprPageTexel(beside, -1, 100), pagePixel(6, 0, 100));

    // The last page of the atlas takes the texture with it.
    const int atlases = sprAtlasCount();
    sprites[5] = next;
    for (CSprite* sprite : sprites)
        sprRelease(sprite);
    EXPECT_EQ(sprAtlasCount(), atlases - 1);
    closeTestWindow();
}

// Quads of many pages of one atlas in one batch, each drawn from its own
// page: plain and tinted blits of whole-page pictures between the four
// pages of a 512 x 512 picture drawn scaled, turned and mirrored, and a
// picture put in a slot let go before, as on the software device.
TEST(GlDevice, QuadsOfManyPagesDrawAsOnTheSoftwareDevice)
{
    SDL_Window* win = nullptr;
    if (const std::string none = openHiddenGlWindow(&win); !none.empty())
        GTEST_SKIP() << none;
    GrTempDir dir;
    for (int i = 0; i < 6; ++i)
        writePage(i);
    writePage(100, 512, 512);
    auto scene = [] {
        std::vector<CSprite*> pages;
        for (int i = 0; i < 6; ++i)
            pages.push_back(sprGet(pageFile(i).c_str()));
        CSprite* big = sprGet(pageFile(100).c_str());
        // A slot let go and taken again by the next picture.
        sprRelease(pages[2]);
        pages[2] = sprGet(pageFile(2).c_str());
        const SpriteRef bigRef{big, 't'};
        grClearFrame();
        for (int i = 0; i < 6; ++i) {
            const SpriteRef ref{pages[size_t(i)], 't'};
            grDrawSprite(10 + i * 130, 10, ref, 120, 120, 0, 0, 256, 256, 0, 0, 0xFFFFFFFF, 0xFFFF8080, 0xFF80FF80,
                         0xFF8080FF);
            grDrawSprite(10 + (5 - i) * 130, 460, ref, 64, 128, 64 * (i % 3), 0, 128, 256);
        }
        grDrawSprite(20, 150, bigRef, 300, 300, 0, 0, 512, 512);
        grDrawSprite(330, 140, bigRef, 200, 200, 0, 0, 0, 0, 30.0f);
        grDrawSprite(560, 150, bigRef, -220, 280, 0, 0, 512, 512, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                     0xFFFFFFFF, 0xFF202020, 0, 0, 0xFF202020);
        grBlitPart(600, 330, 180, 120, pages[2], 10, 20, 200, 130);
        grEndScene();
        for (CSprite* p : pages)
            sprRelease(p);
        sprRelease(big);
    };
    grInit(800, 600, 32, false);
    ASSERT_STREQ(grDevice()->name(), "software");
    scene();
    std::vector<uint32_t> soft(800 * 600), gl(800 * 600);
    grDevice()->readBackBuffer(soft.data());
    const GrDeviceStats softStats = grDevice()->stats();

    ASSERT_NO_FATAL_FAILURE(startGlDevice(win));
    scene();
    ASSERT_TRUE(grDevice()->readBackBuffer(gl.data()));
    const GrDeviceStats glStats = grDevice()->stats();
    grDone();
    SDL_DestroyWindow(win);
    timerUseVirtual(false);

    // The picture is there: the first page's quad and the big picture's.
    EXPECT_NE(soft[70 * 800 + 70], 0xFF000000u);
    EXPECT_NE(soft[300 * 800 + 170], 0xFF000000u);
    EXPECT_EQ(glStats.drawCalls, softStats.drawCalls);
    // The tinted quads of six pages and of the big picture's four share batches.
    EXPECT_LT(glStats.drawCalls * 4, glStats.drawPrimitives);
    int worst = 0;
    const int off = pixelsApart(soft, gl, 6, &worst);
    EXPECT_LT(off, 800 * 600 / 500) << "worst channel difference " << worst;
}

// A picture walled in by others in its page, turned, scaled, tinted and
// additive, draws the same on the OpenGL device whether its neighbours are
// bright or clear (the filter is clamped to its own texels there too), and
// as on the software device.
TEST(GlDevice, TurnedPictureTakesNothingOfItsNeighboursInThePage)
{
    SDL_Window* win = nullptr;
    if (const std::string none = openHiddenGlWindow(&win); !none.empty())
        GTEST_SKIP() << none;
    GrTempDir dir;
    grInit(800, 600, 32, false);
    ASSERT_STREQ(grDevice()->name(), "software");
    neighbours::write(0);
    const std::vector<uint32_t> soft = neighbours::draw();
    ASSERT_NO_FATAL_FAILURE(startGlDevice(win));
    neighbours::write(0xFFFFFFFF);
    const std::vector<uint32_t> bright = neighbours::draw();
    neighbours::write(0);
    const std::vector<uint32_t> clear = neighbours::draw();
    grDone();
    SDL_DestroyWindow(win);
    timerUseVirtual(false);

    int worst = 0;
    EXPECT_EQ(neighbours::differing(bright, clear, &worst), 0) << "worst channel difference " << worst;
    const int off = pixelsApart(soft, clear, 6, &worst);
    // Rasterisation rules may differ on a few edge pixels only.
    EXPECT_LT(off, 800 * 600 / 500);
}
