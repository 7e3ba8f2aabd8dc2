#include "app/shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/frame.h"
#include "app/icon.h"
#include "app/gamepad.h"
#include "app/joystick.h"
#include "content/play_options.h"
#include "content/profile.h"
#include "foundation/file.h"
#include "foundation/ini.h"
#include "foundation/lang.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "graphics/gr.h"
#include "graphics/sprite.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/gl_device.h"
#include "platform/message_box.h"
#include "platform/gamepad.h"
#include "platform/sdl_joystick.h"
#include "platform/single_instance.h"
#include "platform/window.h"
#include "screens/main_menu.h"
#include "screens/root.h"
#include "sound/sound.h"

namespace {

const char* const kIni = "game.ini";

ShellState g_shell;
// The silent output of headless runs; sound keeps a pointer while it runs.
std::unique_ptr<AudioDevice> g_silentAudio;
volatile std::sig_atomic_t g_terminate = 0;

void onTerminate(int) { g_terminate = 1; }

// A render device that cannot start has shown its box: the mixing thread is
// stopped before the exit, which would otherwise end it by terminate.
void fatalStop()
{
    sndDone();
    g_silentAudio.reset();
    windowShutdownSystem();
    std::exit(1);
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool parseCount(const char* text, int32_t* out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end || v < 0 || v > INT32_MAX)
        return false;
    *out = int32_t(v);
    return true;
}

// WM_DESTROY: the window's last place is kept unless it covers the screen.
void closeWindow()
{
    if (g_shell.closed)
        return;
    if (windowExists() && !shellIsFullScreen())
        windowPosition(&g_shell.x, &g_shell.y);
    g_shell.closed = true;
}

// A pass of the main loop with a window (the Windows message loop).
void runWindowed(const ShellOptions& options, SingleInstance& instance)
{
    int32_t framesRun = 0;
    // A later start is looked for five times a second, not on every pass
    // (two system calls each, some 80 passes a second).
    constexpr auto kRaisePeriod = std::chrono::milliseconds(200);
    auto raiseChecked = std::chrono::steady_clock::now() - kRaisePeriod;
    // The wait that ended the last pass read the display's events and found
    // none: the next pass does not read them again. A pass that drew waits
    // at once for the next step or for input, so a settled screen runs one
    // pass a step: the events are read twice a step (in the wait) instead of five times.
    bool justWaited = false;
    while (!g_shell.closed) {
        const auto now = std::chrono::steady_clock::now();
        if (now - raiseChecked >= kRaisePeriod) {
            raiseChecked = now;
            if (instance.raiseRequested())
                windowRaise();
        }
        ShellEvent event;
        if (!justWaited && eventPoll(&event)) {
            shellHandleEvent(event);
            continue;
        }
        justWaited = false;
        if (!g_shell.active) {
            if (!g_shell.alwaysActive) {
                if (eventWait(&event, 100))
                    shellHandleEvent(event);
                continue;
            }
            timerSleep(100);
        }
        gameJoystick().poll();
        if (g_playOptions.gamepad)
            gameGamepad().poll(timerNow());
        if (options.frames >= 0 && framesRun >= options.frames)
            gameQuit();
        if (gameFrame()) {
            closeWindow();
            continue;
        }
        ++framesRun;
        // Nothing to draw before the next update: wait for it, or for input,
        // which the wait takes first whenever it comes.
        int wait = -1;
        if (!gameFrameDrew()) {
            wait = std::max(1, -int(gameAccumulator()));
        } else if (!gameQuitRequested()) {
            wait = gameMsToNextStep();
            // It stands for the pass without an update that followed a drawn
            // one: --frames N keeps its length.
            if (wait >= 0)
                ++framesRun;
        }
        if (wait >= 0) {
            if (eventWait(&event, wait))
                shellHandleEvent(event);
            else
                justWaited = true;
        }
    }
}

// The loop without a window: frames on the virtual clock until the quit.
void runHeadless(const ShellOptions& options)
{
    int32_t framesRun = 0;
    while (!g_shell.closed) {
        if (g_terminate) {
            closeWindow();
            continue;
        }
        if (options.frames >= 0 && framesRun >= options.frames)
            gameQuit();
        if (shellHeadlessFrame(options.frameMs)) {
            closeWindow();
            continue;
        }
        ++framesRun;
        // Without a frame count the run keeps to real time instead of spinning.
        if (options.frames < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.frameMs));
    }
}

}  // namespace

ShellState& shellState() { return g_shell; }

const char* shellUsage()
{
    return "Usage: quor [--device D] [--version] [--help]\n"
           "  --device D     draw with auto (the default: OpenGL, or the game's own software\n"
           "                 device where OpenGL is a software rasteriser or cannot start),\n"
           "                 gl (OpenGL only) or soft (the software device)\n"
           "  --version      print the game's version and end\n"
           "  -h, --help     print this help and end\n"
           "For tests and tools:\n"
           "  --headless     run without a window on the software device and a virtual clock\n"
           "  --frames N     run N frames, then quit as the exit dialog does\n"
           "  --frame-ms MS  virtual milliseconds per headless frame (default 25)\n"
           "  --screenshot FILE  write the last frame as a PNG image when the game ends\n"
           "The game keeps its settings (game.ini), its players (profiles.ini) and its log\n"
           "(gerr.log) in the game's folder, the one that holds data/; the installed quor\n"
           "launcher gives each user one of their own under $XDG_DATA_HOME/quor.\n";
}

const char* shellVersion() { return "quor " QUOR_VERSION "\n"; }

bool shellParseArgs(int argc, char** argv, ShellOptions* options, char* error, int errorSize)
{
    *options = ShellOptions{};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        if (arg == "--headless" && !hasValue) {
            options->headless = true;
        } else if ((arg == "-h" || arg == "--help") && !hasValue) {
            options->help = true;
        } else if (arg == "--version" && !hasValue) {
            options->version = true;
        } else if (arg == "--screenshot") {
            if (hasValue)
                options->screenshot = argv[i] + std::strlen("--screenshot=");
            else if (i + 1 < argc)
                options->screenshot = argv[++i];
            if (!options->screenshot || !*options->screenshot) {
                std::snprintf(error, size_t(errorSize), "--screenshot needs a file name");
                return false;
            }
        } else if (arg == "--device") {
            if (hasValue)
                options->device = argv[i] + std::strlen("--device=");
            else if (i + 1 < argc)
                options->device = argv[++i];
            GrDeviceChoice choice;
            if (!options->device || !grParseDeviceChoice(options->device, &choice)) {
                std::snprintf(error, size_t(errorSize), "--device needs auto, gl or soft");
                return false;
            }
        } else if (arg == "--frames" || arg == "--frame-ms") {
            if (!hasValue && i + 1 < argc) {
                value = argv[++i];
                hasValue = true;
            }
            int32_t* target = arg == "--frames" ? &options->frames : &options->frameMs;
            if (!hasValue || !parseCount(value.c_str(), target) ||
                (target == &options->frameMs && *target == 0)) {
                std::snprintf(error, size_t(errorSize), "%s needs a positive number", arg.c_str());
                return false;
            }
        } else {
            std::snprintf(error, size_t(errorSize), "unknown argument '%s'", argv[i]);
            return false;
        }
    }
    return true;
}

namespace {

// A whole decimal number (blanks around it allowed), saturated to 32 bits;
// an absent or empty value is 0, anything else def.
int32_t settingNumber(const char* iniPath, const char* key, int32_t def)
{
    const char* text = iniGetString(iniPath, "main", key);
    if (!*text)
        return 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text)
        return def;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return def;
    return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

std::vector<ShellDisplay> g_displays{ShellDisplay{0, 0, 1024, 768}};

bool onSpan(int32_t v, int start, int length)
{
    return v >= start && int64_t(v) < int64_t(start) + length;
}

// Sizes no display can show (none at all, or larger than the screen) would
// give no window or an unusable one; a place off every display is centred.
void placeWindow()
{
    ShellState& s = g_shell;
    const ShellDisplay& primary = g_displays[0];
    if (s.xs <= 0)
        s.xs = 800;
    if (s.ys <= 0)
        s.ys = 600;
    s.xs = std::clamp(s.xs, 1, std::max(primary.w, 1));
    s.ys = std::clamp(s.ys, 1, std::max(primary.h, 1));
    // Off the screen: centred by the client size.
    bool onX = false, onY = false, onAny = false;
    for (const ShellDisplay& d : g_displays) {
        onX = onX || onSpan(s.x, d.x, d.w);
        onY = onY || onSpan(s.y, d.y, d.h);
    }
    if (!onX)
        s.x = primary.x + (primary.w - s.xs) / 2;
    if (!onY)
        s.y = primary.y + (primary.h - s.ys) / 2;
    for (const ShellDisplay& d : g_displays)
        onAny = onAny || (onSpan(s.x, d.x, d.w) && onSpan(s.y, d.y, d.h));
    // On one display's columns and another's rows: on neither.
    if (!onAny) {
        s.x = primary.x + (primary.w - s.xs) / 2;
        s.y = primary.y + (primary.h - s.ys) / 2;
    }
}

}  // namespace

void shellReadSettings(const char* iniPath, int screenW, int screenH)
{
    const ShellDisplay display{0, 0, screenW, screenH};
    shellReadSettings(iniPath, &display, 1);
}

void shellReadSettings(const char* iniPath, const ShellDisplay* displays, int count)
{
    ShellState& s = g_shell;
    s = ShellState{};
    if (access(iniPath, F_OK) != 0) {
        // A first start without game.ini: a centred window of the game's size.
        strCopyN(s.windowName, "Quor", sizeof s.windowName);
        s.x = s.y = -1;
        s.xs = 800;
        s.ys = 600;
        s.defaults = true;
    } else {
        strCopyN(s.windowName, iniGetString(iniPath, "main", "name"), sizeof s.windowName);
        if (!s.windowName[0]) {
            // A game.ini begun by hand before the first start (a [video]
            // line, say) still opens the game's window.
            strCopyN(s.windowName, "Quor", sizeof s.windowName);
            s.nameMissing = true;
        }
        // Words read as the defaults: a centred window of the game's size.
        s.x = settingNumber(iniPath, "x", -1);
        s.y = settingNumber(iniPath, "y", -1);
        s.xs = settingNumber(iniPath, "xs", 800);
        s.ys = settingNumber(iniPath, "ys", 600);
        s.alwaysActive = settingNumber(iniPath, "AlwaysActive", 0) != 0 ? 1 : 0;
        s.minimize = settingNumber(iniPath, "Minimize", 0) > 0 ? 1 : 0;
        // Such a file places the window as a first start does.
        if (s.nameMissing && !*iniGetString(iniPath, "main", "x"))
            s.x = -1;
        if (s.nameMissing && !*iniGetString(iniPath, "main", "y"))
            s.y = -1;
    }
    s.fullScreenRead = shellReadFullScreen(iniPath);
    g_displays.assign(displays, displays + std::max(count, 1));
    placeWindow();
}

void shellReadDisplaySettings(const char* iniPath)
{
    int rects[4 * 16];
    int count = windowDisplays(rects, 16);
    ShellDisplay displays[16];
    for (int i = 0; i < count; ++i)
        displays[i] = ShellDisplay{rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]};
    shellReadSettings(iniPath, displays, count);
}

int shellReadFullScreen(const char* iniPath)
{
    return settingNumber(iniPath, "FullScreen", 0) != 0 ? 1 : 0;
}

void shellChooseDevice(const char* iniPath, const char* commandLine)
{
    GrDeviceChoice choice = GrDeviceChoice::automatic;
    if (!commandLine || !grParseDeviceChoice(commandLine, &choice)) {
        char setting[16];
        strCopyN(setting, iniGetString(iniPath, "video", "Device"), sizeof setting);
        if (setting[0] && !grParseDeviceChoice(setting, &choice))
            std::fprintf(stderr, "quor: %s: [video] Device=%s is not auto, gl or soft; using auto\n", iniPath,
                         setting);
    }
    grSetDeviceChoice(choice);
    GrScaleChoice scale = GrScaleChoice::automatic;
    char scaleSetting[16];
    strCopyN(scaleSetting, iniGetString(iniPath, "video", "Scale"), sizeof scaleSetting);
    if (scaleSetting[0] && !grParseScaleChoice(scaleSetting, &scale))
        std::fprintf(stderr, "quor: %s: [video] Scale=%s is not auto, 1 or 2; using auto\n", iniPath, scaleSetting);
    grSetScaleChoice(scale);
}

void shellWriteSettings(const char* iniPath)
{
    const ShellState& s = g_shell;
    // One write of the whole file; the other sections and keys stay as they are.
    iniBeginWrite(iniPath);
    // Written after defaults too, so that the next start finds its window.
    if (s.defaults || s.nameMissing)
        iniSetString(iniPath, "main", "name", s.windowName);
    int fullScreen = s.keepScreenMode ? s.fullScreenRead : (shellIsFullScreen() ? 1 : 0);
    iniSetInt(iniPath, "main", "FullScreen", fullScreen);
    iniSetInt(iniPath, "main", "x", s.x);
    iniSetInt(iniPath, "main", "y", s.y);
    iniSetInt(iniPath, "main", "xs", s.xs);
    iniSetInt(iniPath, "main", "ys", s.ys);
    if (!iniEndWrite(iniPath))
        std::fprintf(stderr, "quor: could not write the window settings to %s\n", iniPath);
}

bool shellInScratchFolder()
{
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return false;
    std::string here = std::string(cwd) + "/";
    const char* tmpdir = std::getenv("TMPDIR");
    for (const char* base : {tmpdir, "/tmp", "/var/tmp", "/dev/shm"}) {
        if (!base || base[0] != '/')
            continue;
        char real[PATH_MAX];
        if (!realpath(base, real))
            continue;
        std::string prefix = std::string(real) + (real[1] ? "/" : "");
        // The temporary folder itself is no folder of the run's own.
        if (here.size() > prefix.size() && here.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

void showSystemCursor(int flag)
{
    uint8_t shown = flag ? 1 : 0;
    if (shown == g_shell.cursorShown)
        return;
    g_shell.cursorShown = shown;
    windowShowCursor(shown != 0);
}

void shellActivate()
{
    g_shell.active = 1;
    if (g_shell.minimize < 0)
        g_shell.minimize = 1;
    sndPauseAll(true);
}

void shellDeactivate()
{
    g_shell.active = 0;
    if (g_shell.minimize > 0) {
        windowMinimize();
        g_shell.minimize = -1;
        // Activated again while the window was being minimised.
        if (g_shell.active == 1)
            g_shell.minimize = 1;
    }
    sndPauseAll(g_shell.active != 0);
}

void shellHandleEvent(const ShellEvent& event)
{
    switch (event.kind) {
    case ShellEventKind::message:
        // Every pointer move over the window is a hit test, which hides the cursor.
        if (event.code == GAME_MSG_MOUSEMOVE)
            showSystemCursor(0);
        gameWindowMessage(event.code, event.p1, event.p2);
        break;
    case ShellEventKind::activated:
        shellActivate();
        break;
    case ShellEventKind::sized:
        windowRecheckFullScreen();
        gameRedraw();
        shellActivate();
        break;
    case ShellEventKind::exposed:
        gameRedraw();
        break;
    case ShellEventKind::deactivated:
    case ShellEventKind::minimized:
        shellDeactivate();
        break;
    case ShellEventKind::cursorEnter:
        showSystemCursor(0);
        break;
    case ShellEventKind::cursorLeave:
        if (!g_shell.cursorShown)
            showSystemCursor(1);
        break;
    case ShellEventKind::close:
        closeWindow();
        break;
    }
}

void gameStart()
{
    int iconW = 0, iconH = 0;
    std::vector<uint32_t> icon = shellLoadIcon(SHELL_ICON_PATH, &iconW, &iconH);
    windowSetIcon(icon.empty() ? nullptr : icon.data(), iconW, iconH);
    // Headless runs play into a silent device; a window gets SDL's output.
    if (windowIsHeadless()) {
        g_silentAudio = audioOpenNull();
        sndInit(g_silentAudio.get());
    } else if (!sndInit()) {
        // The game goes on without sound rather than stop for it.
        logPrint("sound: no sound device could be opened; the game runs without sound\n");
    }
    // Only the pictures in view hold texels.
    sprSetDeferredUpload(true);
    // The loading screen opens the main menu by name.
    screensRegister();
    gameSetRoot(new UIRoot());
}

void gameStop()
{
    // The driver lets go first, so nothing reaches a root being destroyed.
    if (UIWnd* root = gameRoot()) {
        gameSetRoot(nullptr);
        delete root;
    }
    showSystemCursor(1);
    grDone();
}

void shellHeadlessBegin()
{
    windowInitSystem(true);
    timerUseVirtual(true);
    gameQuitReset();
    gameFrameReset();
    windowSetFullScreenMode(false);
    gameStart();
}

int shellHeadlessFrame(double ms)
{
    timerAdvance(ms);
    return gameFrame();
}

void shellHeadlessEnd()
{
    gameStop();
    sndDone();
    g_silentAudio.reset();
}

void shellFindGameFolder(const char* argv0)
{
    if (isDirectory("data"))
        return;
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir;
    if (n > 0)
        dir.assign(exe, size_t(n));
    else if (argv0)
        dir = argv0;
    // The program sits in the build tree below the repository folder.
    for (int level = 0; level < 4; ++level) {
        size_t slash = dir.find_last_of('/');
        if (slash == std::string::npos)
            return;
        dir.erase(slash);
        std::string folder = dir.empty() ? "/" : dir;
        if (isDirectory(folder + "/data")) {
            if (chdir(folder.c_str()) != 0)
                std::fprintf(stderr, "quor: cannot enter %s\n", folder.c_str());
            return;
        }
    }
}

void shellProbeDevice()
{
    bool plain = grDeviceChoice() == GrDeviceChoice::soft;
    if (grDeviceChoice() == GrDeviceChoice::automatic) {
        std::string renderer;
        if (glProbeRenderer(&renderer)) {
            grSetProbedRenderer(renderer.c_str());
            plain = glRendererIsSoftware(renderer.c_str());
        }
    }
    windowSetOpenGL(!plain);
}

int shellMain(int argc, char** argv)
{
    ShellOptions options;
    char error[256];
    if (!shellParseArgs(argc, argv, &options, error, sizeof error)) {
        std::fprintf(stderr, "quor: %s\n%s", error, shellUsage());
        return 2;
    }
    if (options.help || options.version) {
        std::fputs(options.help ? shellUsage() : shellVersion(), stdout);
        return 0;
    }
    shellFindGameFolder(argc > 0 ? argv[0] : nullptr);
    langSelectFromEnvironment();

    // Asked before the window system starts: the probe's child process
    // makes its own display connection.
    shellChooseDevice(kIni, options.device);
    if (!options.headless)
        shellProbeDevice();
    bool headless = !windowInitSystem(options.headless);
    if (headless) {
        timerUseVirtual(true);
        std::signal(SIGINT, onTerminate);
        std::signal(SIGTERM, onTerminate);
    } else {
        timerInit();
    }
    // Temporaries of an earlier run that was killed in the middle of a save.
    fileRemoveOrphans(kIni);
    fileRemoveOrphans(profileFile());
    shellReadDisplaySettings(kIni);
    // Key-by-key profile writes, as before saves were gathered, when asked for.
    iniSetWriteEachKey(iniGetInt(kIni, "files", "WriteEachKey") != 0);
    bool named = g_shell.windowName[0] != 0;
    // Test and tool runs leave the player's window settings alone.
    bool playerRun = !headless && options.frames < 0;
    bool writeBack = named && (playerRun || shellInScratchFolder());
    g_shell.keepScreenMode = !playerRun;

    // A headless run has no window to bring forward and may run beside the game.
    SingleInstance instance;
    if (named && !headless && !instance.acquire(g_shell.windowName)) {
        // Not silent: a game that does not come forward (one stuck, say) is named.
        std::fprintf(stderr, "quor: %s is running already for this user; it was asked to come to the front\n",
                     g_shell.windowName);
        windowShutdownSystem();
        return 0;
    }
    if (named) {
        if (!headless && !windowCreate(g_shell.windowName, g_shell.x, g_shell.y, g_shell.xs, g_shell.ys)) {
            // Whatever game.ini says, the game's own centred size is tried before giving up.
            std::fprintf(stderr, "quor: the window of %s could not be made; trying 800 x 600\n", kIni);
            g_shell.xs = 800;
            g_shell.ys = 600;
            g_shell.x = g_shell.y = -1;
            placeWindow();
            if (!windowCreate(g_shell.windowName, g_shell.x, g_shell.y, g_shell.xs, g_shell.ys)) {
                logPrint("shell: the main window could not be made on the display\n");
                platformMessageBox(langMessage("#box_title", "Error").c_str(),
                                   langMessage("#box_no_window",
                                               "The game window could not be opened on this display. Check "
                                               "that a desktop session is running (DISPLAY or WAYLAND_DISPLAY).")
                                       .c_str());
                windowShutdownSystem();
                return 1;
            }
        }
        gameJoystick().open(headless ? nullptr : sdlJoystickDevice(), gameWindowMessage);
        gameGamepad().open(headless ? nullptr : sdlGamepadDevice(), gameWindowMessage);
        windowSetFullScreenMode(g_shell.fullScreenRead != 0);
    } else {
        std::fprintf(stderr, "quor: %s names no window (key name of [main]); nothing to run\n", kIni);
    }

    grSetFatalHandler(fatalStop);
    gameSetSkipUnchangedFrames(iniGetString(kIni, "video", "SkipFrames")[0] != '0');
    gameStart();
    if (named) {
        if (headless)
            runHeadless(options);
        else
            runWindowed(options, instance);
    }
    if (options.screenshot && !grScreenshot(options.screenshot))
        std::fprintf(stderr, "quor: could not write the screenshot %s\n", options.screenshot);
    gameStop();
    // The mixing thread is stopped here rather than left to the end of the
    // process, where it would run into the destruction of the statics.
    sndDone();
    g_silentAudio.reset();

    if (named) {
        gameJoystick().id = -1;
        if (writeBack)
            shellWriteSettings(kIni);
        sdlJoystickClose();
        sdlGamepadClose();
        windowDestroy();
    }
    instance.release();
    iniCloseAll();
    windowShutdownSystem();
    return 0;
}
