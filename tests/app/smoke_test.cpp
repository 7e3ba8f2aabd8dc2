// The real quor binary: a headless run of the whole game loop that quits
// through the normal stop path, a second start that hands over to the
// first and writes nothing, and what test runs write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "foundation/ini.h"
#include "foundation/temp_dir.h"
#include "platform/single_instance.h"

namespace {

const std::string kQuor = std::string(QUOR_BINARY_DIR) + "/app/quor";

class QuorBinary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(kQuor.c_str(), X_OK), 0) << "build the quor target first: " << kQuor;
        ASSERT_TRUE(dir.ok());
        // The game's folder holds data/; the repository's scripts serve.
        std::string data = std::string(QUOR_BINARY_DIR) + "/data";
        ASSERT_EQ(symlink(data.c_str(), "data"), 0);
        m_run = dir.path() + "/run";
        ASSERT_EQ(mkdir(m_run.c_str(), 0700), 0);
    }
    // Runs quor in the game folder with env's options and variables; its exit
    // code (-1 when it did not exit).
    int run(const std::string& env, const std::string& args)
    {
        std::string cmd = "env " + env + " XDG_RUNTIME_DIR='" + m_run + "' timeout 120 '" + kQuor +
                          "' " + args + " >out.txt 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static bool exists(const char* name) { return access(name, F_OK) == 0; }
    static int setting(const char* key)
    {
        iniCloseAll();
        return iniGetInt("game.ini", "main", key);
    }

    TempDir dir;
    std::string m_run;
};

}  // namespace

TEST_F(QuorBinary, HeadlessRunQuitsCleanlyAndWritesGameIni)
{
    writeFile("game.ini", "[main]\r\nname=Quor\r\nx=-1\r\ny=5000\r\nxs=800\r\nys=600\r\n"
                      "FullScreen=0\r\nMinimize=1\r\n");
    EXPECT_EQ(run("", "--headless --frames 60 --screenshot shot.png"), 0) << readFile("out.txt");
    // Centred on the 1024 x 768 screen of a run without a display.
    EXPECT_EQ(setting("x"), 112);
    EXPECT_EQ(setting("y"), 84);
    EXPECT_EQ(setting("xs"), 800);
    EXPECT_EQ(setting("ys"), 600);
    EXPECT_EQ(setting("FullScreen"), 0);
    EXPECT_EQ(setting("Minimize"), 1);
    // A message box of a headless run lands on standard error as "title: text".
    EXPECT_EQ(readFile("out.txt").find("Error:"), std::string::npos) << readFile("out.txt");
    // The last frame, drawn on the software device.
    EXPECT_EQ(readFile("shot.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// With a display: the main window, the OpenGL device on it, and the window's
// place written back when the frames are done.
TEST_F(QuorBinary, WindowedRunWritesTheWindowPlaceBack)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // Missing pictures would stop the run at their (modal) message boxes.
    if (access(QUOR_BINARY_DIR "/data/gfx", F_OK) != 0)
        GTEST_SKIP() << "content not generated";
    // Other tests open windows on the same display and take the focus; an
    // inactive game would wait for its next message forever.
    writeFile("game.ini", "[main]\r\nname=Quor\r\nx=-1\r\ny=-1\r\nxs=640\r\nys=480\r\nAlwaysActive=1\r\n");
    // The GL driver's own allocations are not ours to free.
    EXPECT_EQ(run("ASAN_OPTIONS=detect_leaks=0", "--frames 30"), 0) << readFile("out.txt");
    EXPECT_EQ(readFile("out.txt").find("Error:"), std::string::npos) << readFile("out.txt");
    EXPECT_EQ(setting("FullScreen"), 0);
    EXPECT_GE(setting("x"), 0);
    EXPECT_GE(setting("y"), 0);
    EXPECT_EQ(setting("xs"), 640);
    EXPECT_EQ(setting("ys"), 480);
}

// SDL's dummy video driver makes windows without OpenGL: the render device
// cannot start, shows its box and ends the program; nothing is written back.
TEST_F(QuorBinary, RenderDeviceFailureEndsWithItsBox)
{
    const std::string ini = "[main]\r\nname=Quor\r\nx=10\r\ny=10\r\nxs=800\r\nys=600\r\n";
    writeFile("game.ini", ini);
    EXPECT_EQ(run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "--frames 5"), 1);
    EXPECT_NE(readFile("out.txt").find("Error: The program need"), std::string::npos)
        << readFile("out.txt");
    EXPECT_EQ(readFile("game.ini"), ini);
}

// No display and no --headless: the run becomes headless by itself rather
// than draw into a window nobody sees.
TEST_F(QuorBinary, WithoutADisplayTheRunIsHeadless)
{
    EXPECT_EQ(run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 10"), 0)
        << readFile("out.txt");
    EXPECT_NE(readFile("out.txt").find("running headless"), std::string::npos) << readFile("out.txt");
    EXPECT_EQ(setting("x"), 112);
}

TEST_F(QuorBinary, FirstStartWithoutGameIniWritesTheDefaults)
{
    EXPECT_EQ(run("", "--headless --frames 3"), 0) << readFile("out.txt");
    ASSERT_TRUE(exists("game.ini"));
    iniCloseAll();
    EXPECT_STREQ(iniGetString("game.ini", "main", "name"), "Quor");
    EXPECT_EQ(setting("xs"), 800);
    EXPECT_EQ(setting("FullScreen"), 0);
}

TEST_F(QuorBinary, BadArgumentsAreRefused)
{
    EXPECT_EQ(run("", "--frames"), 2);
    EXPECT_NE(readFile("out.txt").find("Usage:"), std::string::npos);
    EXPECT_FALSE(exists("game.ini"));
    EXPECT_EQ(run("", "--help"), 0);
    EXPECT_NE(readFile("out.txt").find("--headless"), std::string::npos);
}

TEST_F(QuorBinary, SecondStartRaisesTheFirstAndWritesNothing)
{
    const std::string ini = "[main]\r\nname=Quor\r\nx=10\r\ny=10\r\nxs=800\r\nys=600\r\nFullScreen=0\r\n";
    writeFile("game.ini", ini);
    // This test is the first instance, in the same private runtime directory.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
    SingleInstance first;
    bool acquired = first.acquire("Quor");
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(acquired);

    EXPECT_EQ(run("SDL_VIDEODRIVER=dummy", "--frames 5"), 0) << readFile("out.txt");
    EXPECT_TRUE(first.raiseRequested());
    EXPECT_EQ(readFile("game.ini"), ini);
    EXPECT_FALSE(exists("profiles.ini"));
    EXPECT_FALSE(exists("gerr.log"));
}

// A headless or --frames run outside a temporary folder is not the player's:
// it leaves the player's game.ini byte for byte, whatever mode the profile
// switches to; inside one it writes back, but never another screen mode.
TEST_F(QuorBinary, TestRunsLeaveThePlayersGameIniAlone)
{
    const std::string ini = "[main]\r\nname=Quor\r\nx=30\r\ny=40\r\nxs=800\r\nys=600\r\nFullScreen=1\r\n"
                            "[play]\r\nHint=1\r\n";
    const std::string windowed = "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n"
                                 "[Ann]\r\nCOMMON_SCREENMODE=0\r\nmain_name=Ann\r\n";
    // A folder of the build tree stands for the player's own game folder.
    std::string home = std::string(QUOR_BINARY_DIR) + "/player-home-XXXXXX";
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    std::string data = std::string(QUOR_BINARY_DIR) + "/data";
    ASSERT_EQ(symlink(data.c_str(), (home + "/data").c_str()), 0);
    std::string cd = "cd '" + home + "' && ";
    writeFile(home + "/game.ini", ini);
    writeFile(home + "/profiles.ini", windowed);
    EXPECT_EQ(std::system((cd + "env XDG_RUNTIME_DIR='" + m_run + "' timeout 120 '" + kQuor +
                           "' --headless --frames 40 >out.txt 2>&1").c_str()),
              0);
    EXPECT_EQ(readFile(home + "/game.ini"), ini);
    std::system(("rm -rf '" + home + "'").c_str());

    writeFile("game.ini", ini);
    writeFile("profiles.ini", windowed);
    EXPECT_EQ(run("", "--headless --frames 40"), 0) << readFile("out.txt");
    EXPECT_EQ(setting("FullScreen"), 1);
    EXPECT_EQ(setting("x"), 30);
    iniCloseAll();
    EXPECT_EQ(iniGetInt("game.ini", "play", "Hint"), 1);
}

// A start clears what a killed save left beside the game's files.
TEST_F(QuorBinary, AStartRemovesTheTemporariesOfAKilledSave)
{
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    std::string suffix = ".~" + std::to_string(gone) + ".3";
    writeFile("profiles.ini" + suffix, "[MAIN]\r\n");
    writeFile("game.ini" + suffix, "[main]\r\n");
    EXPECT_EQ(run("", "--headless --frames 3"), 0) << readFile("out.txt");
    EXPECT_FALSE(exists(("profiles.ini" + suffix).c_str()));
    EXPECT_FALSE(exists(("game.ini" + suffix).c_str()));
}
