// quor-run [--data DIR] [--profiles FILE] [--audio-out FILE.wav] [--window [--window-input]]
//          [--check-redraw] [--eager-pictures] [--restartable] [SCENARIO]
// Runs the real game on the headless devices with the virtual clock and
// reads a scenario from the file (or standard input); --window shows it in a
// real window, and with --window-input that window's own mouse and keys
// reach the game too (a test driving the display server). --check-redraw
// compares every frame the software device draws where it changed with the
// same frame drawn whole: the command after which they first differ fails,
// and the end prints "redraw check: frames F partial P snapshot S pixels N"
// (N: the pixels of the changed rectangles drawn again; see
// softDeviceSetCheck). --eager-pictures places every picture in texture
// pages as it loads, as the game did before it placed them when first drawn
// (the same frames, more memory). One command a line:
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
//   moves N        the reference player makes N moves on the game screen
//   power          the reference player plays on until a hero power is
//                  charged, then sets it off (and strikes with the sword)
//   charge         every hero item on the game screen is charged
//   dead           the stones in view take a pattern of three kinds that no
//                  swap lines up (a board without a move)
//   state          prints "state level L score S shown S destroyed D time
//                  LEFT/MAX result R rng STATE", each goal ("goal KIND N"),
//                  each hero item ("charge PIECE LEFT/MAX"), "sword S gloves
//                  G"; then "cells ROW" and per cell its type, kind letter,
//                  bonus and special (also under the in-game menu)
//   restart [kill] the game ends and starts again, as a player closing it
//                  (the window's close box) or, with kill, by SIGKILL in the
//                  middle of whatever it does; the scenario goes on with the
//                  new start. Runs a scenario file holding it (or any run
//                  with --restartable) with each game in a child process.
// Blank lines and lines starting with # are skipped. Exit 0 when the whole
// scenario ran, 1 when a command failed, 2 on bad usage.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "scenario.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: quor-run [--data DIR] [--profiles FILE] [--audio-out FILE.wav] [--window [--window-input]] "
                 "[--check-redraw] [--eager-pictures] [--restartable] [SCENARIO]\n");
    return SCENARIO_USAGE;
}

bool isRestart(const std::string& line, bool* kill)
{
    std::istringstream in(line);
    std::string word, how;
    if (!(in >> word) || word != "restart")
        return false;
    in >> how;
    *kill = how == "kill";
    return true;
}

// Runs the commands of in one by one on a game of its own: lines arrive
// on the pipe as "NUMBER TEXT", and one byte goes back per line: its code.
[[noreturn]] void runChild(const ScenarioOptions& options, int commands, int results)
{
    // A runner killed from outside takes its game with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Scenario scenario(options);
    if (!scenario.start())
        _exit(SCENARIO_USAGE);
    FILE* in = fdopen(commands, "r");
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t n;
    while (in && (n = getline(&buffer, &capacity, in)) > 0) {
        std::string text(buffer, size_t(n));
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        size_t space = text.find(' ');
        int lineNumber = std::atoi(text.substr(0, space).c_str());
        unsigned char code = uint8_t(scenario.run(space == std::string::npos ? "" : text.substr(space + 1), lineNumber));
        if (write(results, &code, 1) != 1)
            break;
    }
    std::free(buffer);
    int end = scenario.finish();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(end);
}

struct Child {
    pid_t pid = -1;
    int commands = -1, results = -1;
};

bool spawn(const ScenarioOptions& options, Child* child)
{
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(down[1]);
        close(up[0]);
        runChild(options, down[0], up[1]);
    }
    close(down[0]);
    close(up[1]);
    *child = Child{pid, down[1], up[0]};
    return true;
}

// Ends a child: kill sends SIGKILL at once; otherwise its commands end and
// it stops the game as the shell does. Its exit code (SCENARIO_OK when killed).
int reap(Child* child, bool kill)
{
    if (kill)
        ::kill(child->pid, SIGKILL);
    close(child->commands);
    int status = 0;
    waitpid(child->pid, &status, 0);
    close(child->results);
    child->pid = -1;
    if (kill)
        return SCENARIO_OK;
    return WIFEXITED(status) ? WEXITSTATUS(status) : SCENARIO_FAILED;
}

// Each game of the scenario runs in a child process, so that restart can
// kill one for real and start the next from nothing.
int runSupervised(const ScenarioOptions& options, std::istream& in)
{
    Child child;
    if (!spawn(options, &child))
        return SCENARIO_USAGE;
    std::string line;
    int lineNumber = 0, code = SCENARIO_OK;
    while (code == SCENARIO_OK && std::getline(in, line)) {
        ++lineNumber;
        bool kill = false;
        if (isRestart(line, &kill)) {
            code = reap(&child, kill);
            if (code == SCENARIO_OK && !spawn(options, &child))
                code = SCENARIO_USAGE;
            continue;
        }
        std::string message = std::to_string(lineNumber) + " " + line + "\n";
        unsigned char result = SCENARIO_FAILED;
        if (write(child.commands, message.data(), message.size()) != ssize_t(message.size()) ||
            read(child.results, &result, 1) != 1)
            result = SCENARIO_FAILED;
        code = result;
    }
    int end = child.pid > 0 ? reap(&child, false) : SCENARIO_OK;
    return code != SCENARIO_OK ? code : end;
}

// Whether a scenario file asks for restarts.
bool fileRestarts(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    bool kill = false;
    while (std::getline(in, line))
        if (isRestart(line, &kill))
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    ScenarioOptions options;
    options.dataDir = QUOR_BINARY_DIR;
    std::string scenarioPath;
    bool restartable = false;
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
        else if (arg == "--eager-pictures")
            options.eagerPictures = true;
        else if (arg == "--restartable")
            restartable = true;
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

    if (restartable || (in == &file && fileRestarts(scenarioPath)))
        return runSupervised(options, *in);

    if (restartable || (in == &file && fileRestarts(scenarioPath)))
        return runSupervised(options, *in);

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
