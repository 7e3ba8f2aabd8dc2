#pragma once
// The scenario runner's session: the real game on the headless devices (or
// in a real window) with the virtual clock, driven by one command a line.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/soft_device.h"

class ManualAudioDevice;
class UIGame;
class UIWnd;

struct ScenarioOptions {
    std::string dataDir;      // the game's folder (holds data/)
    std::string profiles;     // profile file; empty: profiles.ini of the game folder
    std::string audioOut;     // WAV of everything mixed; empty: none
    bool window = false;      // a real window and render device
    bool windowInput = false; // the window's mouse and keys reach the game
    bool checkRedraw = false; // every frame compared with the frame drawn whole
    bool eagerPictures = false; // every picture placed in pages as it loads, not when first drawn
};

// Exit codes of a run.
enum : int { SCENARIO_OK = 0, SCENARIO_FAILED = 1, SCENARIO_USAGE = 2 };

class Scenario {
public:
    explicit Scenario(const ScenarioOptions& options);
    ~Scenario();
    // Starts the game (root window and loading screen); false when it cannot.
    bool start();
    // Runs one command line; SCENARIO_OK to go on, else the exit code.
    int run(const std::string& line, int lineNumber);
    // Stops the game, writes game.ini and the audio; the run's exit code.
    int finish();

    // The top screen's class name, with "+" and the dialog over it; "none".
    std::string top() const;

private:
    void step();
    int command(const std::string& line, int lineNumber);
    void checkRedraw();
    void message(uint32_t code, uint32_t p1, uint32_t p2);
    int play(int lineNumber, bool byKeys);
    int board(int lineNumber, bool hint);
    int moves(int lineNumber, long count, bool power);
    int setBoard(int lineNumber, bool dead);
    int state(int lineNumber);
    UIGame* gameScreen() const;
    std::string resolve(const std::string& path) const;
    int fail(int lineNumber, const char* format, ...) __attribute__((format(printf, 3, 4)));

    ScenarioOptions m_options;
    std::string m_startDir;
    std::unique_ptr<ManualAudioDevice> m_audio;
    bool m_started = false;
    bool m_ended = false;  // the game quit (the exit dialog's yes)
    bool m_named = false;
    uint32_t m_steps = 0;
    // The first frame that differed from its whole drawing (empty while none
    // has) and the counts of frames compared, over every device of the run.
    std::string m_redrawFault;
    unsigned long long m_checkedFrames = 0, m_partialFrames = 0, m_snapshotFrames = 0, m_redrawnPixels = 0;
    SoftCheck m_deviceChecked;  // the current device's counts when last read
};
