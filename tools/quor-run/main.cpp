// quor-run [--data DIR] [--profiles FILE] [--audio-out FILE.wav] [--window [--window-input]]
//          [--check-redraw] [SCENARIO]
// Runs the real game on the headless devices with the virtual clock and
// reads a scenario from the file (or standard input); --window shows it in a
// real window, and with --window-input that window's own mouse and keys
// reach the game too (a test driving the display server). --check-redraw
// compares every frame the software device draws where it changed with the
// same frame drawn whole: the command after which they first differ fails,
// and the end prints "redraw check: frames F partial P snapshot S" (see
// softDeviceSetCheck). One command a line:
//   steps N        N update steps of 25 ms, each followed by a frame
//   move X Y       the mouse moves to (X, Y)
//   click X Y      the mouse moves there, the left button goes down and up
//   rclick X Y     the same with the right button
//   drag X1 Y1 X2 Y2  the left button pressed at the first point, the mouse
//                  moved to the second over four steps, the button let go
//   key VK [P]     a key down and up (virtual-key code, optional parameter)
//   char TEXT      every byte of TEXT as a typed character
//   shot FILE.png [output]  writes the current frame (800 x 600, or at the
//                  size the device draws it)
//   top            prints the top screen's class (and its dialog's)
//   stats          prints the last frame's quads and draw calls: quads=N calls=M
//   expect TEXT    fails unless top would print TEXT
//   until TEXT MAX steps until top would print TEXT; fails after MAX steps
//   play           the reference player finishes the level on the game screen
//   hint           prints the hint shown: "hint C1 R1 C2 R2" (grid columns and
//                  rows of the pair) or "hint none"
//   board          prints "board COLS ROWS X Y CW CH" (the first cell in view
//                  at X, Y; cells CW x CH), then the rows in view, one letter
//                  a kind ('.' empty, '#' hole, '*' trash, box or piece),
//                  "notice TEXT" (the board's message, or "none"),
//                  "reshuffles N" and "card TEXT" (the goal card while it is
//                  up, a puzzle's goals as kind letter and count; or "none")
//   open NAME      resets the stack to a registered screen (map, options, ...)
//   copy FILE DEST copies a file of the game folder as it is now (profiles.ini)
// Blank lines and lines starting with # are skipped. Exit 0 when the whole
// scenario ran, 1 when a command failed, 2 on bad usage.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "scenario.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: quor-run [--data DIR] [--profiles FILE] [--audio-out FILE.wav] [--window [--window-input]] "
                 "[--check-redraw] [SCENARIO]\n");
    return SCENARIO_USAGE;
}

}  // namespace

int main(int argc, char** argv)
{
    ScenarioOptions options;
    options.dataDir = QUOR_BINARY_DIR;
    std::string scenarioPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue)
            options.dataDir = argv[++i];
        else if (arg == "--profiles" && hasValue)
            options.profiles = argv[++i];
        else if (arg == "--audio-out" && hasValue)
            options.audioOut = argv[++i];
        else if (arg == "--window")
            options.window = true;
        else if (arg == "--window-input")
            options.window = options.windowInput = true;
        else if (arg == "--check-redraw")
            options.checkRedraw = true;
        else if (arg == "-h" || arg == "--help")
            return usage(), 0;
        else if (arg.rfind("--", 0) == 0 || !scenarioPath.empty())
            return usage();
        else
            scenarioPath = arg;
    }

    std::ifstream file;
    std::istream* in = &std::cin;
    if (!scenarioPath.empty() && scenarioPath != "-") {
        file.open(scenarioPath);
        if (!file) {
            std::fprintf(stderr, "quor-run: cannot read %s\n", scenarioPath.c_str());
            return SCENARIO_USAGE;
        }
        in = &file;
    }

    Scenario scenario(options);
    if (!scenario.start())
        return SCENARIO_USAGE;
    std::string line;
    int lineNumber = 0, code = SCENARIO_OK;
    while (code == SCENARIO_OK && std::getline(*in, line))
        code = scenario.run(line, ++lineNumber);
    int end = scenario.finish();
    return code != SCENARIO_OK ? code : end;
}
