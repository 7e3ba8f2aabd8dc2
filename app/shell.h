#pragma once
// The program entry and the main window: game.ini, the single-instance test,
// the window procedure (activation, minimising, the system cursor, close),
// the main loop, gameStart and gameStop, and the settings written back.
#include <cstdint>

#include "platform/sdl_events.h"

// How the program was asked to run (the command line).
struct ShellOptions {
    bool headless = false;   // no window, software device, virtual clock
    int32_t frames = -1;     // frames to run before quitting; -1: until the player quits
    int32_t frameMs = 25;    // virtual milliseconds per headless frame
    const char* screenshot = nullptr;  // PNG of the last frame, written at the end
    const char* device = nullptr;      // auto, gl or soft; null: game.ini's [video] Device
    bool help = false;
    bool version = false;
};

// Reads the command line; false with a message in error (at most errorSize
// bytes) for an argument it does not know.
bool shellParseArgs(int argc, char** argv, ShellOptions* options, char* error, int errorSize);
// The usage text of the command line.
const char* shellUsage();
// "quor VERSION" and a line end, for --version.
const char* shellVersion();

// The shell's run-time state.
struct ShellState {
    char windowName[256] = {};
    int32_t x = 0, y = 0, xs = 0, ys = 0;
    int32_t minimize = 0;       // -1 while minimised because the focus went
    int32_t alwaysActive = 0;
    int32_t active = 1;         // 1 while the application has the focus
    uint8_t cursorShown = 1;
    bool defaults = false;      // no game.ini: the defaults, name written back too
    bool nameMissing = false;   // game.ini names no window: "Quor", written back
    // Runs that are not the player's write FullScreen as it was read.
    bool keepScreenMode = false;
    int32_t fullScreenRead = 0;
    bool closed = false;        // the window was closed: the main loop ends
};
ShellState& shellState();

// A display's rectangle in desktop pixels.
struct ShellDisplay {
    int x, y, w, h;
};
// Settings of section main of iniPath: the name, and with a name the
// position, size, AlwaysActive and Minimize. A missing file gives the
// defaults; a value that is not a number reads as its default (x, y: -1,
// xs: 800, ys: 600, flags: 0). Sizes are kept within 1 .. the primary
// display's (800 x 600 for none at all); a place off every display is
// centred on the primary by the client size. displays: count >= 1, primary first.
void shellReadSettings(const char* iniPath, const ShellDisplay* displays, int count);
// The same with one display of screenW x screenH at 0, 0.
void shellReadSettings(const char* iniPath, int screenW, int screenH);
// shellReadSettings on the displays the platform reports.
void shellReadDisplaySettings(const char* iniPath);
// FullScreen of iniPath (read after the window exists): 0 or 1.
int shellReadFullScreen(const char* iniPath);
// The render device a window gets: the command line's choice, else Device
// of section video of iniPath, else automatic (an unknown value too); and
// the pictures by Scale of section video (auto, 1 or 2; else auto).
void shellChooseDevice(const char* iniPath, const char* commandLine);
// A window that will not draw through OpenGL is made without it, so that
// the GL driver never loads: the software device forced, or the automatic
// choice after a probe in a child process found a software rasteriser.
void shellProbeDevice();
// Writes FullScreen, x, y, xs and ys back (and the name when it was not read) in
// one write of the file, keeping its other sections and keys.
void shellWriteSettings(const char* iniPath);
// True when the working directory lies inside a temporary folder (TMPDIR,
// /tmp, /var/tmp, /dev/shm): a folder made for one run, not the player's.
bool shellInScratchFolder();

// The window procedure's part for everything that is not input.
void shellHandleEvent(const ShellEvent& event);
void shellActivate();
void shellDeactivate();
// Shows or hides the system cursor when flag differs from its state.
void showSystemCursor(int flag);

// Starts the game once the main window exists: sound, then the root window.
void gameStart();
// Destroys the root window and stops the render device.
void gameStop();

// A headless game in this process, for tests and tools: no window, the
// software device, silent sound, the virtual clock. Input goes in through
// gameMessage; each frame advances the clock by ms first. The frame's result
// is gameFrame's (1 once the game has asked to end).
void shellHeadlessBegin();
int shellHeadlessFrame(double ms);
// Stops the game (gameStop) and the sound; the INI cache stays.
void shellHeadlessEnd();

// Finds the folder that holds data/ (the working directory, else beside or
// above the program) and makes it the working directory.
void shellFindGameFolder(const char* argv0);

// The whole program; returns the exit code.
int shellMain(int argc, char** argv);
