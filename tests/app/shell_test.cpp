// game.ini: the settings read, the centring on the display, the defaults of a
// first start and the settings written back; the window procedure's
// activation, minimising and cursor handling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/temp_dir.h"
#include "graphics/gr.h"
#include "platform/window.h"

namespace {

// A fresh working directory per test, without a display.
class ShellSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        windowInitSystem(true);
        windowSetFullScreenMode(false);
    }
    void TearDown() override { windowShutdownSystem(); }
    // What a fresh reader finds in the file.
    static int readBack(const char* key)
    {
        iniCloseAll();
        return iniGetInt("game.ini", "main", key);
    }
    TempDir dir;
};

}  // namespace

TEST_F(ShellSettings, SettingsAreReadFromSectionMain)
{
    writeFile("game.ini", "[main]\r\nname=Quor\r\nx=10\r\ny=20\r\nxs=640\r\nys=480\r\n"
                      "FullScreen=1\r\nMinimize=1\r\nAlwaysActive=1\r\n");
    shellReadSettings("game.ini", 1024, 768);
    const ShellState& s = shellState();
    EXPECT_STREQ(s.windowName, "Quor");
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.xs, 640);
    EXPECT_EQ(s.ys, 480);
    EXPECT_EQ(s.minimize, 1);
    EXPECT_EQ(s.alwaysActive, 1);
    EXPECT_EQ(s.active, 1);
    EXPECT_FALSE(s.defaults);
    EXPECT_EQ(shellReadFullScreen("game.ini"), 1);
}

TEST_F(ShellSettings, OffScreenPositionsAreCentredByTheClientSize)
{
    struct Case {
        int x, y, xs, ys, screenW, screenH, wantX, wantY;
    } cases[] = {
        {-1, 100, 640, 480, 1024, 768, 192, 100},
        {5000, -7, 640, 480, 1024, 768, 192, 144},
        {1024, 768, 800, 600, 1024, 768, 112, 84},
        {1023, 767, 800, 600, 1024, 768, 1023, 767},
        {0, 0, 800, 600, 1920, 1080, 0, 0},
        // Wider than the screen: cut to the screen, so the window starts on it.
        {-1, -1, 1025, 771, 1024, 768, 0, 0},
        {-1, -1, 1027, 600, 1024, 768, 0, 84},
    };
    for (const Case& c : cases) {
        char text[256];
        std::snprintf(text, sizeof text, "[main]\r\nname=Quor\r\nx=%d\r\ny=%d\r\nxs=%d\r\nys=%d\r\n",
                      c.x, c.y, c.xs, c.ys);
        writeFile("game.ini", text);
        iniCloseAll();
        shellReadSettings("game.ini", c.screenW, c.screenH);
        EXPECT_EQ(shellState().x, c.wantX) << text;
        EXPECT_EQ(shellState().y, c.wantY) << text;
    }
}

// Whatever game.ini holds, the window gets a size and a place on a display:
// words read as the defaults, sizes are cut to the screen, flags become 0 or 1.
TEST_F(ShellSettings, AnySettingsGiveAWindowOnADisplay)
{
    struct Case {
        const char *x, *y, *xs, *ys, *full;
        int wantX, wantY, wantXs, wantYs, wantFull;
    } cases[] = {
        {"99999999", "99999999", "99999999", "99999999", "99999999", 0, 0, 1024, 768, 1},
        {"99999999999999", "-99999999999", "123456789012", "9", "-3", 0, 379, 1024, 9, 1},
        {"left", "top", "wide", "high", "yes", 112, 84, 800, 600, 0},
        {"12abc", " 7 ", "640px", "0x20", "1.5", 112, 7, 800, 600, 0},
        {"-5", "-5", "-640", "-480", "0", 112, 84, 800, 600, 0},
        {"0", "0", "0", "0", "", 0, 0, 800, 600, 0},
        {"", "", "", "", "", 0, 0, 800, 600, 0},
        {"1023", "767", "1", "1", "1", 1023, 767, 1, 1, 1},
        // The screen's own size is kept, one pixel more is cut to it.
        {"0", "0", "1024", "768", "0", 0, 0, 1024, 768, 0},
        {"0", "0", "1025", "769", "0", 0, 0, 1024, 768, 0},
    };
    for (const Case& c : cases) {
        std::string text = std::string("[main]\r\nname=Quor\r\nx=") + c.x + "\r\ny=" + c.y + "\r\nxs=" + c.xs +
                           "\r\nys=" + c.ys + "\r\nFullScreen=" + c.full + "\r\nMinimize=-4\r\nAlwaysActive=x\r\n";
        writeFile("game.ini", text);
        iniCloseAll();
        shellReadSettings("game.ini", 1024, 768);
        const ShellState& s = shellState();
        EXPECT_EQ(s.x, c.wantX) << text;
        EXPECT_EQ(s.y, c.wantY) << text;
        EXPECT_EQ(s.xs, c.wantXs) << text;
        EXPECT_EQ(s.ys, c.wantYs) << text;
        EXPECT_EQ(shellReadFullScreen("game.ini"), c.wantFull) << text;
        EXPECT_EQ(s.fullScreenRead, c.wantFull) << text;
        EXPECT_EQ(s.minimize, 0) << text;
        EXPECT_EQ(s.alwaysActive, 0) << text;
    }
}

// Two displays side by side, the primary on the right: a place on either is
// kept; one in the first's columns and the second's rows is on neither.
TEST_F(ShellSettings, APlaceOffEveryDisplayIsCentredOnThePrimary)
{
    const ShellDisplay displays[] = {{0, 0, 1920, 1080}, {-1280, 200, 1280, 1024}};
    struct Case {
        int x, y, wantX, wantY;
    } cases[] = {
        {100, 100, 100, 100},
        {-1000, 500, -1000, 500},
        {-1000, 50, 560, 240},    // above the second display, left of the first
        {100, 1150, 560, 240},    // below the first, in the second's rows only
        {-2000, -2000, 560, 240},
    };
    for (const Case& c : cases) {
        std::string text = "[main]\r\nname=Quor\r\nx=" + std::to_string(c.x) + "\r\ny=" + std::to_string(c.y) +
                           "\r\nxs=800\r\nys=600\r\n";
        writeFile("game.ini", text);
        iniCloseAll();
        shellReadSettings("game.ini", displays, 2);
        EXPECT_EQ(shellState().x, c.wantX) << text;
        EXPECT_EQ(shellState().y, c.wantY) << text;
    }
}

TEST_F(ShellSettings, MissingGameIniStartsWithDefaultsAndWritesThemBack)
{
    shellReadSettings("game.ini", 1280, 1024);
    const ShellState& s = shellState();
    EXPECT_STREQ(s.windowName, "Quor");
    EXPECT_EQ(s.xs, 800);
    EXPECT_EQ(s.ys, 600);
    EXPECT_EQ(s.x, 240);
    EXPECT_EQ(s.y, 212);
    EXPECT_EQ(shellReadFullScreen("game.ini"), 0);
    EXPECT_TRUE(s.defaults);
    EXPECT_NE(access("game.ini", F_OK), 0) << "reading must not create the file";

    shellWriteSettings("game.ini");
    iniCloseAll();
    // The next start finds its window.
    shellReadSettings("game.ini", 1280, 1024);
    EXPECT_STREQ(shellState().windowName, "Quor");
    EXPECT_FALSE(shellState().defaults);
    EXPECT_EQ(shellState().x, 240);
    EXPECT_EQ(shellState().xs, 800);
    EXPECT_EQ(readBack("FullScreen"), 0);
}

// A game.ini written by hand before the first start, with no name (or no
// [main] at all), opens the game's window with the keys it has, and the
// name is written back beside the player's own lines.
TEST_F(ShellSettings, AFileThatNamesNoWindowOpensTheGamesWindow)
{
    struct Case {
        const char* file;
        int x, y, xs;
        const char* device;  // the player's own line, kept
    } cases[] = {
        {"[main]\r\nx=10\r\nxs=640\r\n", 10, (768 - 600) / 2, 640, ""},
        {"[main]\r\nname=\r\nx=10\r\ny=0\r\nxs=640\r\n", 10, 0, 640, ""},
        {"[video]\r\nDevice=soft\r\n", (1024 - 800) / 2, (768 - 600) / 2, 800, "soft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile("game.ini", c.file);
        shellReadSettings("game.ini", 1024, 768);
        EXPECT_STREQ(shellState().windowName, "Quor");
        EXPECT_EQ(shellState().x, c.x);
        EXPECT_EQ(shellState().y, c.y);
        EXPECT_EQ(shellState().xs, c.xs);
        EXPECT_FALSE(shellState().defaults);

        shellWriteSettings("game.ini");
        iniCloseAll();
        EXPECT_STREQ(iniGetString("game.ini", "main", "name"), "Quor");
        EXPECT_STREQ(iniGetString("game.ini", "video", "Device"), c.device);
        iniCloseAll();
        shellReadSettings("game.ini", 1024, 768);
        EXPECT_STREQ(shellState().windowName, "Quor");
        EXPECT_FALSE(shellState().nameMissing);
        iniCloseAll();
    }
}

TEST_F(ShellSettings, LongNamesAreCut)
{
    std::string name(300, 'n');
    writeFile("game.ini", "[main]\r\nname=" + name + "\r\n");
    shellReadSettings("game.ini", 1024, 768);
    EXPECT_EQ(std::string(shellState().windowName), std::string(255, 'n'));
}

TEST_F(ShellSettings, WriteBackKeepsTheOtherSettings)
{
    writeFile("game.ini", "[main]\r\nname=My Quor\r\nx=-1\r\ny=30\r\nxs=640\r\nys=480\r\n"
                      "FullScreen=0\r\nMinimize=1\r\nAlwaysActive=1\r\n[other]\r\nx=99\r\n");
    shellReadSettings("game.ini", 1024, 768);
    // The window moved; the render device switched to full screen.
    shellState().x = 77;
    shellState().y = 88;
    windowSetFullScreenMode(true);
    const int32_t writes = iniDiskWrites();
    shellWriteSettings("game.ini");
    EXPECT_EQ(iniDiskWrites() - writes, 1) << "the window settings are one write of game.ini";

    EXPECT_EQ(readBack("FullScreen"), 1);
    EXPECT_EQ(readBack("x"), 77);
    EXPECT_EQ(readBack("y"), 88);
    EXPECT_EQ(readBack("xs"), 640);
    EXPECT_EQ(readBack("ys"), 480);
    EXPECT_EQ(readBack("Minimize"), 1);
    EXPECT_EQ(readBack("AlwaysActive"), 1);
    iniCloseAll();
    EXPECT_STREQ(iniGetString("game.ini", "main", "name"), "My Quor");
    EXPECT_EQ(iniGetInt("game.ini", "other", "x"), 99);
}

// Closing in full screen keeps the position read at start; in a window the
// last position is kept (without a window here, the one read).
TEST_F(ShellSettings, CloseKeepsThePositionWithoutAWindow)
{
    writeFile("game.ini", "[main]\r\nname=Quor\r\nx=5\r\ny=6\r\nxs=800\r\nys=600\r\n");
    shellReadSettings("game.ini", 1024, 768);
    shellHandleEvent(ShellEvent{ShellEventKind::close});
    EXPECT_TRUE(shellState().closed);
    EXPECT_EQ(shellState().x, 5);
    EXPECT_EQ(shellState().y, 6);
}

// Runs that are not the player's write game.ini only in a folder under a
// temporary folder (TMPDIR, /tmp, /var/tmp, /dev/shm): the temporary folder
// itself, a folder beside it whose name merely begins alike and the player's
// folders are not one.
TEST(ShellScratchFolder, OnlyAFolderUnderATemporaryFolderIsARunsOwn)
{
    namespace fs = std::filesystem;
    const fs::path cwd = fs::current_path();
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    std::string inTmp = "/tmp/quor-scratch-XXXXXX";
    ASSERT_NE(mkdtemp(inTmp.data()), nullptr);
    // The build tree stands for the player's folders, unless it is in a temporary folder itself.
    std::string base = std::string(QUOR_BINARY_DIR) + "/scratch-XXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    for (const char* sub : {"/tmp", "/tmp/run", "/tmp2", "/tmp2/run"})
        fs::create_directories(base + sub);
    unsetenv("TMPDIR");
    ASSERT_EQ(chdir(base.c_str()), 0);
    const bool buildIsScratch = shellInScratchFolder();
    struct Case {
        const char* tmpdir;  // null: unset
        std::string where;
        bool scratch;
    } cases[] = {
        {nullptr, "/tmp", false},
        {nullptr, inTmp, true},
        {nullptr, "/", false},
        {nullptr, "/var/tmp", false},
        {"relative", inTmp, true},
        {"", "/tmp", false},
    };
    for (const Case& c : cases) {
        if (c.tmpdir)
            setenv("TMPDIR", c.tmpdir, 1);
        else
            unsetenv("TMPDIR");
        ASSERT_EQ(chdir(c.where.c_str()), 0) << c.where;
        EXPECT_EQ(shellInScratchFolder(), c.scratch) << c.where << " with TMPDIR=" << (c.tmpdir ? c.tmpdir : "(unset)");
    }
    if (!buildIsScratch) {
        const std::string tmpdir = base + "/tmp";
        const Case own[] = {
            {nullptr, tmpdir + "/run", false},
            {nullptr, base, false},
        };
        const Case withTmpdir[] = {
            {tmpdir.c_str(), tmpdir + "/run", true},
            {tmpdir.c_str(), tmpdir, false},
            {tmpdir.c_str(), base + "/tmp2/run", false},
            {tmpdir.c_str(), inTmp, true},
        };
        for (const Case& c : own) {
            unsetenv("TMPDIR");
            ASSERT_EQ(chdir(c.where.c_str()), 0) << c.where;
            EXPECT_EQ(shellInScratchFolder(), c.scratch) << c.where << " without TMPDIR";
        }
        for (const Case& c : withTmpdir) {
            setenv("TMPDIR", c.tmpdir, 1);
            ASSERT_EQ(chdir(c.where.c_str()), 0) << c.where;
            EXPECT_EQ(shellInScratchFolder(), c.scratch) << c.where << " with TMPDIR=" << c.tmpdir;
        }
    }
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::remove_all(inTmp, ec);
    if (buildIsScratch)
        GTEST_SKIP() << "the build folder lies in a temporary folder: TMPDIR elsewhere is not tried";
}

// On SDL's dummy video driver: the window's last place is stored when it is
// closed in a window, and the place read at start is kept in full screen.
TEST(ShellWindowProcedure, CloseStoresTheWindowPlaceUnlessFullScreen)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(windowInitSystem(false));
    struct Case {
        bool fullScreen;
        int wantX, wantY;
    } cases[] = {{false, 300, 200}, {true, 5, 6}};
    for (const Case& c : cases) {
        shellState() = ShellState{};
        shellState().x = 5;
        shellState().y = 6;
        // The window sits elsewhere than game.ini said (the player moved it).
        ASSERT_TRUE(windowCreate("Quor", 300, 200, 800, 600));
        windowSetFullScreenMode(c.fullScreen);
        shellHandleEvent(ShellEvent{ShellEventKind::close});
        EXPECT_TRUE(shellState().closed);
        EXPECT_EQ(shellState().x, c.wantX) << "full screen " << c.fullScreen;
        EXPECT_EQ(shellState().y, c.wantY) << "full screen " << c.fullScreen;
        windowDestroy();
    }
    windowSetFullScreenMode(false);
    windowShutdownSystem();
    unsetenv("SDL_VIDEODRIVER");
}

TEST(ShellWindowProcedure, MinimizeOnFocusLossOnceUntilReactivated)
{
    windowInitSystem(true);
    shellState() = ShellState{};
    shellState().minimize = 1;
    shellHandleEvent(ShellEvent{ShellEventKind::deactivated});
    EXPECT_EQ(shellState().active, 0);
    EXPECT_EQ(shellState().minimize, -1);
    // The minimising itself reports a minimised window: no second minimise.
    shellHandleEvent(ShellEvent{ShellEventKind::minimized});
    EXPECT_EQ(shellState().minimize, -1);
    shellHandleEvent(ShellEvent{ShellEventKind::activated});
    EXPECT_EQ(shellState().active, 1);
    EXPECT_EQ(shellState().minimize, 1);
    shellHandleEvent(ShellEvent{ShellEventKind::deactivated});
    EXPECT_EQ(shellState().minimize, -1);
    // A restored or resized window activates too.
    shellHandleEvent(ShellEvent{ShellEventKind::sized});
    EXPECT_EQ(shellState().active, 1);
    EXPECT_EQ(shellState().minimize, 1);

    // Without the setting the window never minimises itself.
    shellState() = ShellState{};
    shellHandleEvent(ShellEvent{ShellEventKind::deactivated});
    EXPECT_EQ(shellState().active, 0);
    EXPECT_EQ(shellState().minimize, 0);
    windowShutdownSystem();
}

TEST(ShellWindowProcedure, SystemCursorHiddenOverTheClientArea)
{
    windowInitSystem(true);
    shellState() = ShellState{};
    EXPECT_EQ(shellState().cursorShown, 1);
    shellHandleEvent(ShellEvent{ShellEventKind::cursorEnter});
    EXPECT_EQ(shellState().cursorShown, 0);
    shellHandleEvent(ShellEvent{ShellEventKind::cursorLeave});
    EXPECT_EQ(shellState().cursorShown, 1);
    shellHandleEvent(ShellEvent{ShellEventKind::message, 512, 0, 0});
    EXPECT_EQ(shellState().cursorShown, 0);
    showSystemCursor(1);
    EXPECT_EQ(shellState().cursorShown, 1);
    windowShutdownSystem();
}

TEST(ShellCommandLine, Arguments)
{
    struct Case {
        std::vector<const char*> args;
        bool ok, headless;
        int frames, frameMs;
    } cases[] = {
        {{"quor"}, true, false, -1, 25},
        {{"quor", "--headless"}, true, true, -1, 25},
        {{"quor", "--headless", "--frames", "30"}, true, true, 30, 25},
        {{"quor", "--frames=0", "--frame-ms=16"}, true, false, 0, 16},
        {{"quor", "--frames"}, false, false, -1, 25},
        {{"quor", "--frames", "-3"}, false, false, -1, 25},
        {{"quor", "--frames", "12x"}, false, false, -1, 25},
        {{"quor", "--frame-ms", "0"}, false, false, -1, 25},
        {{"quor", "--fullscreen"}, false, false, -1, 25},
        {{"quor", "--headless=1"}, false, false, -1, 25},
        {{"quor", "--screenshot"}, false, false, -1, 25},
        {{"quor", "--screenshot=shot.png", "--headless"}, true, true, -1, 25},
        {{"quor", "--device", "soft"}, true, false, -1, 25},
        {{"quor", "--device=gl", "--headless"}, true, true, -1, 25},
        {{"quor", "--device=AUTO"}, true, false, -1, 25},
        {{"quor", "--device"}, false, false, -1, 25},
        {{"quor", "--device", "vulkan"}, false, false, -1, 25},
        {{"quor", "--version"}, true, false, -1, 25},
        {{"quor", "--version=2"}, false, false, -1, 25},
        {{"quor", "--help=all"}, false, false, -1, 25},
    };
    for (const Case& c : cases) {
        ShellOptions o;
        char error[128] = {};
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        bool ok = shellParseArgs(int(argv.size()), argv.data(), &o, error, sizeof error);
        std::string line = c.args.size() > 1 ? c.args[1] : "(none)";
        EXPECT_EQ(ok, c.ok) << line;
        if (!ok) {
            EXPECT_NE(error[0], 0) << line;
            continue;
        }
        EXPECT_EQ(o.headless, c.headless) << line;
        EXPECT_EQ(o.frames, c.frames) << line;
        EXPECT_EQ(o.frameMs, c.frameMs) << line;
    }
}

// --version and --help stand for themselves; the help names first what a
// player may use, and places the game's files without assuming a folder.
TEST(ShellCommandLine, VersionAndHelp)
{
    const char* version[] = {"quor", "--version"};
    const char* help[] = {"quor", "-h"};
    ShellOptions o;
    char error[128] = {};
    ASSERT_TRUE(shellParseArgs(2, const_cast<char**>(version), &o, error, sizeof error));
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);
    ASSERT_TRUE(shellParseArgs(2, const_cast<char**>(help), &o, error, sizeof error));
    EXPECT_TRUE(o.help);
    EXPECT_FALSE(o.version);
    EXPECT_EQ(std::string(shellVersion()), std::string("quor ") + QUOR_VERSION_TEXT + "\n");
    const std::string usage = shellUsage();
    for (const char* option : {"--device", "--version", "--help", "--headless", "--frames", "--screenshot"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The player's options come before those of tests and tools.
    EXPECT_LT(usage.find("--version"), usage.find("For tests and tools"));
    EXPECT_LT(usage.find("For tests and tools"), usage.find("--headless"));
    EXPECT_EQ(usage.find("runs in the folder"), std::string::npos);
}

// The device comes from the command line, else from [video] Device of
// game.ini; an unknown word or none at all leaves the automatic choice.
TEST(ShellCommandLine, DeviceFromCommandLineOrGameIni)
{
    TempDir dir;
    const struct {
        const char* ini;
        const char* commandLine;
        GrDeviceChoice want;
    } cases[] = {
        {"[main]\nname=Quor\n", nullptr, GrDeviceChoice::automatic},
        {"[main]\nname=Quor\n[video]\nDevice=soft\n", nullptr, GrDeviceChoice::soft},
        {"[main]\nname=Quor\n[video]\nDevice=GL\n", nullptr, GrDeviceChoice::gl},
        {"[main]\nname=Quor\n[video]\nDevice=fast\n", nullptr, GrDeviceChoice::automatic},
        {"[main]\nname=Quor\n[video]\nDevice=soft\n", "gl", GrDeviceChoice::gl},
        {"[main]\nname=Quor\n[video]\nDevice=gl\n", "auto", GrDeviceChoice::automatic},
    };
    for (const auto& c : cases) {
        iniCloseAll();
        writeFile("game.ini", c.ini);
        ASSERT_EQ(readFile("game.ini"), c.ini);
        grSetDeviceChoice(GrDeviceChoice::soft == c.want ? GrDeviceChoice::gl : GrDeviceChoice::soft);
        shellChooseDevice("game.ini", c.commandLine);
        EXPECT_EQ(grDeviceChoice(), c.want) << c.ini << (c.commandLine ? c.commandLine : "");
    }
    iniCloseAll();
    grSetDeviceChoice(GrDeviceChoice::automatic);
}

// The pictures' scale comes from [video] Scale of game.ini: auto, 1 or 2;
// anything else, or none, is the automatic choice.
TEST(ShellCommandLine, PictureScaleFromGameIni)
{
    TempDir dir;
    const struct {
        const char* ini;
        GrScaleChoice want;
    } cases[] = {
        {"[main]\nname=Quor\n", GrScaleChoice::automatic},
        {"[main]\nname=Quor\n[video]\nScale=1\n", GrScaleChoice::one},
        {"[main]\nname=Quor\n[video]\nScale=2\n", GrScaleChoice::two},
        {"[main]\nname=Quor\n[video]\nScale=AUTO\n", GrScaleChoice::automatic},
        {"[main]\nname=Quor\n[video]\nScale=3\n", GrScaleChoice::automatic},
        {"[main]\nname=Quor\n[video]\nDevice=soft\nScale=2\n", GrScaleChoice::two},
    };
    for (const auto& c : cases) {
        iniCloseAll();
        writeFile("game.ini", c.ini);
        ASSERT_EQ(readFile("game.ini"), c.ini);
        grSetScaleChoice(c.want == GrScaleChoice::two ? GrScaleChoice::one : GrScaleChoice::two);
        shellChooseDevice("game.ini", nullptr);
        EXPECT_EQ(grScaleChoice(), c.want) << c.ini;
    }
    iniCloseAll();
    grSetScaleChoice(GrScaleChoice::automatic);
    grSetDeviceChoice(GrDeviceChoice::automatic);
}

// The window settings are written after the window has closed, where no
// notice can be seen: a refused write names game.ini and its reason in the
// log (which falls back to standard error when it cannot be written either)
// and is tried once more when the INI cache is released at exit.
TEST_F(ShellSettings, ARefusedWindowSettingsWriteIsLoggedAndTriedAgainAtExit)
{
    logClose();
    writeFile("blocker", "a file where the folder should be");
    shellReadSettings("blocker/game.ini", 1024, 768);
    shellWriteSettings("blocker/game.ini");
    std::remove("blocker");
    iniCloseAll();
    std::string log = readFile("gerr.log");
    EXPECT_NE(log.find("ini: could not write blocker/game.ini (Not a directory)"), std::string::npos) << log;
    EXPECT_NE(log.find("the last change to blocker/game.ini could not be written and is lost"), std::string::npos)
        << log;
    logClose();
}
