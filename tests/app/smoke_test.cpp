// The real quor binary: a headless run of the whole game loop that quits
// through the normal stop path, a second start that hands over to the
// first and writes nothing, and what test runs write.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/shell.h"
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
        // The test's own runtime directory, unless env takes it away.
        const bool noDir = env.find("-u XDG_RUNTIME_DIR") != std::string::npos;
        std::string cmd = "env " + env + (noDir ? "" : " XDG_RUNTIME_DIR='" + m_run + "'") + " timeout 120 '" + kQuor +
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
    // A run with a window takes the user's single-instance lock of its name:
    // one of this test's own, so that a game running beside the suite does not refuse it.
    std::string m_name = "Quor " + std::to_string(getpid());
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
    writeFile("game.ini", "[main]\r\nname=" + m_name + "\r\nx=-1\r\ny=-1\r\nxs=640\r\nys=480\r\nAlwaysActive=1\r\n");
    // The GL driver's own allocations are not ours to free.
    EXPECT_EQ(run("ASAN_OPTIONS=detect_leaks=0", "--frames 30"), 0) << readFile("out.txt");
    EXPECT_EQ(readFile("out.txt").find("Error:"), std::string::npos) << readFile("out.txt");
    EXPECT_EQ(setting("FullScreen"), 0);
    EXPECT_GE(setting("x"), 0);
    EXPECT_GE(setting("y"), 0);
    EXPECT_EQ(setting("xs"), 640);
    EXPECT_EQ(setting("ys"), 480);
}

// SDL's dummy video driver makes windows without OpenGL. Asked for by name,
// the OpenGL device cannot start: its box (on standard error here) ends the
// program and nothing is written back. The automatic choice draws on the
// software device instead and says why in gerr.log.
TEST_F(QuorBinary, WithoutOpenGLOnlyTheForcedDeviceEndsWithItsBox)
{
    const std::string ini = "[main]\r\nname=" + m_name + "\r\nx=10\r\ny=10\r\nxs=800\r\nys=600\r\n";
    writeFile("game.ini", ini);
    EXPECT_EQ(run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "--device gl --frames 5"), 1);
    EXPECT_NE(readFile("out.txt").find("Error: OpenGL could not be loaded"), std::string::npos)
        << readFile("out.txt");
    EXPECT_NE(readFile("gerr.log").find("grInit: OpenGL could not be loaded"), std::string::npos);
    EXPECT_EQ(readFile("game.ini"), ini);

    EXPECT_EQ(run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "--device auto --frames 5"), 0)
        << readFile("out.txt");
    EXPECT_EQ(readFile("out.txt").find("Error:"), std::string::npos) << readFile("out.txt");
    EXPECT_NE(readFile("gerr.log").find("video: software device: OpenGL could not be loaded (libGL.so.1)"),
              std::string::npos)
        << readFile("gerr.log");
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
    EXPECT_NE(readFile("out.txt").find("--version"), std::string::npos);
    EXPECT_EQ(run("", "--version"), 0);
    EXPECT_EQ(readFile("out.txt"), std::string("quor ") + QUOR_VERSION_TEXT + "\n");
    EXPECT_FALSE(exists("game.ini"));
}

// The first instance is this test, with or without the runtime directory;
// the second start is the game, with it or without it: in every pairing the
// game raises the first and writes nothing.
TEST_F(QuorBinary, SecondStartRaisesTheFirstAndWritesNothing)
{
    // A name of this run's own: a game that runs elsewhere without the
    // variable holds the user's abstract name of "Quor".
    const std::string name = "Quor " + std::to_string(getpid());
    const std::string ini = "[main]\r\nname=" + name + "\r\nx=10\r\ny=10\r\nxs=800\r\nys=600\r\nFullScreen=0\r\n";
    writeFile("game.ini", ini);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    const struct {
        bool firstHasDir, gameHasDir;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("first ") + (c.firstHasDir ? "with" : "without") + ", game " +
                     (c.gameHasDir ? "with" : "without") + " XDG_RUNTIME_DIR");
        if (c.firstHasDir)
            setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        SingleInstance first;
        bool acquired = first.acquire(name.c_str());
        if (old)
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        ASSERT_TRUE(acquired);

        EXPECT_EQ(run(c.gameHasDir ? "SDL_VIDEODRIVER=dummy" : "-u XDG_RUNTIME_DIR SDL_VIDEODRIVER=dummy",
                      "--frames 5"),
                  0)
            << readFile("out.txt");
        EXPECT_TRUE(first.raiseRequested());
        EXPECT_NE(readFile("out.txt").find(name + " is running already"), std::string::npos) << readFile("out.txt");
        EXPECT_EQ(readFile("game.ini"), ini);
        EXPECT_FALSE(exists("profiles.ini"));
        EXPECT_FALSE(exists("gerr.log"));
    }
}

// A headless or --frames run outside a temporary folder is not the player's:
// it leaves the player's game.ini byte for byte, whatever mode the profile
// switches to; inside one it writes back, but never another screen mode.
// The file places the window off the screen, so that any write-back changes
// its bytes (a write of the values read would leave them as they are).
TEST_F(QuorBinary, TestRunsLeaveThePlayersGameIniAlone)
{
    const std::string ini = "[main]\r\nname=" + m_name + "\r\nx=30\r\ny=5000\r\nxs=800\r\nys=600\r\nFullScreen=1\r\n"
                            "[play]\r\nHint=1\r\n";
    const std::string windowed = "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n"
                                 "[Ann]\r\nCOMMON_SCREENMODE=0\r\nmain_name=Ann\r\n";
    // A folder of the build tree stands for the player's own game folder.
    std::string home = std::string(QUOR_BINARY_DIR) + "/player-home-XXXXXX";
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    std::string data = std::string(QUOR_BINARY_DIR) + "/data";
    ASSERT_EQ(symlink(data.c_str(), (home + "/data").c_str()), 0);
    ASSERT_EQ(chdir(home.c_str()), 0);
    const bool scratchBuild = shellInScratchFolder();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    if (!scratchBuild) {
        // Headless, and in a window (SDL's dummy driver) for a count of frames.
        for (const char* args : {"--headless --frames 40", "--device soft --frames 5"}) {
            SCOPED_TRACE(args);
            writeFile(home + "/game.ini", ini);
            writeFile(home + "/profiles.ini", windowed);
            EXPECT_EQ(std::system(("cd '" + home + "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                   "XDG_RUNTIME_DIR='" + m_run + "' timeout 120 '" + kQuor + "' " + args +
                                   " >'" + dir.path() + "/out.txt' 2>&1").c_str()),
                      0)
                << readFile("out.txt");
            EXPECT_EQ(readFile(home + "/game.ini"), ini) << "a test run wrote the player's game.ini";
        }
    }
    EXPECT_EQ(std::system(("rm -rf '" + home + "'").c_str()), 0);
    if (scratchBuild)
        GTEST_SKIP() << "the build folder lies in a temporary folder: no folder of it can stand for the player's";

    writeFile("game.ini", ini);
    writeFile("profiles.ini", windowed);
    EXPECT_EQ(run("", "--headless --frames 40"), 0) << readFile("out.txt");
    EXPECT_EQ(setting("FullScreen"), 1) << "a test run changed the screen mode";
    EXPECT_EQ(setting("x"), 30);
    EXPECT_EQ(setting("y"), 84) << "in a temporary folder the settings are written back";
    iniCloseAll();
    EXPECT_EQ(iniGetInt("game.ini", "play", "Hint"), 1);
}

// The player's language, through the real program: gettext's order of the
// variables. A forced OpenGL device without OpenGL (SDL's dummy driver) ends
// at once with its box, which a run without a display prints in the chosen
// language as "title: text".
TEST_F(QuorBinary, TheLanguageIsTheEnvironmentsAsGettextReadsIt)
{
    if (access(QUOR_BINARY_DIR "/data/lang/de/translation.ini", F_OK) != 0)
        GTEST_SKIP() << "translations not in the build's data";
    const std::string ini = "[main]\r\nname=" + m_name + "\r\nx=10\r\ny=10\r\nxs=800\r\nys=600\r\n";
    const char* english = "Error: OpenGL could not be loaded";
    const char* german = "Fehler: OpenGL konnte nicht geladen werden";
    const char* french = "Erreur: Impossible de charger OpenGL";
    const struct {
        const char* env;
        const char* box;
    } cases[] = {
        {"-u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8", german},
        {"-u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_AT@euro", german},
        {"-u LANGUAGE -u LC_ALL LC_MESSAGES=fr_FR.UTF-8 LANG=de_DE.UTF-8", french},
        {"-u LANGUAGE -u LC_MESSAGES LC_ALL=de_DE.UTF-8 LANG=fr_FR.UTF-8", german},
        {"-u LC_ALL -u LC_MESSAGES LANGUAGE=ja:fr LANG=de_DE.UTF-8", french},
        {"-u LC_MESSAGES LANGUAGE=fr LC_ALL=C LANG=de_DE.UTF-8", english},
        {"-u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8", english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        writeFile("game.ini", ini);
        EXPECT_EQ(run(std::string(c.env) + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "--device gl --frames 5"),
                  1);
        EXPECT_NE(readFile("out.txt").find(c.box), std::string::npos) << "the box is not in the chosen language\n"
                                                                       << readFile("out.txt");
    }
}

// Each save event is one replacement of profiles.ini (counted by the renames
// the folder sees); WriteEachKey=1 in [files] writes key by key as before,
// to the same bytes. The start's event writes two keys here: a file of an
// older game without main_name lines.
TEST_F(QuorBinary, TheStartsSaveIsOneWriteUnlessEachKeyIsAskedFor)
{
    const std::string profiles = "[MAIN]\r\nMAIN_PLAYER=Ann\r\n[Ann]\r\nCOMMON_SCREENMODE=0\r\nARCADE_LEVEL=3\r\n";
    std::string bytes[2];
    for (int each = 0; each < 2; ++each) {
        SCOPED_TRACE(each ? "WriteEachKey=1" : "by default");
        writeFile("game.ini", std::string("[main]\r\nname=Quor\r\nx=-1\r\ny=-1\r\nxs=800\r\nys=600\r\n") +
                                  (each ? "[files]\r\nWriteEachKey=1\r\n" : ""));
        writeFile("profiles.ini", profiles);
        int watch = inotify_init1(IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        // The temporaries' moves come between: equal events in a row would be merged.
        ASSERT_GE(inotify_add_watch(watch, ".", IN_MOVED_FROM | IN_MOVED_TO), 0);
        EXPECT_EQ(run("", "--headless --frames 3"), 0) << readFile("out.txt");
        int replaced = 0;
        alignas(inotify_event) char buf[16384];
        for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                replaced += (e->mask & IN_MOVED_TO) && e->len && std::string(e->name) == "profiles.ini";
                p += sizeof(inotify_event) + e->len;
            }
        close(watch);
        EXPECT_EQ(replaced, each ? 2 : 1) << "profiles.ini replaced " << replaced << " times by the start";
        bytes[each] = readFile("profiles.ini");
    }
    EXPECT_NE(bytes[0], profiles);
    EXPECT_EQ(bytes[0], bytes[1]) << "one write leaves the bytes of the key-by-key writes";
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
