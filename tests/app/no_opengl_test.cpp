// A start where libGL.so.1 cannot be loaded (a broken one comes first on
// LD_LIBRARY_PATH), in a real window on a virtual display: the automatic
// choice reaches the main menu on the software device and says why in
// gerr.log; OpenGL asked for by name ends with its box, which gives way to
// SIGTERM at once, and which goes, with the game's lock, when the game is
// killed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/game_on_display.h"
#include "foundation/temp_dir.h"
#include "platform/single_instance.h"

namespace {

const std::string kQuor = std::string(QUOR_BINARY_DIR) + "/app/quor";
const std::string kRunner = std::string(QUOR_BINARY_DIR) + "/tools/quor-run/quor-run";

std::string slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The processes a process started (none when it has gone).
std::vector<pid_t> childrenOf(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> out;
    for (pid_t p; f >> p;)
        out.push_back(p);
    return out;
}

// Alive and not a zombie waiting for its parent.
bool running(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Polls cond every 50 ms for up to seconds; its last answer.
template <class Cond>
bool within(double seconds, Cond cond)
{
    for (int i = 0; i < int(seconds * 20); ++i, usleep(50000))
        if (cond())
            return true;
    return cond();
}

class NoOpenGL : public GameOnOwnDisplay {
protected:
    void SetUp() override
    {
        GameOnOwnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_run = dir->path() + "/run";
        m_lib = dir->path() + "/lib";
        ASSERT_EQ(mkdir(m_lib.c_str(), 0755), 0);
        // Found before the system's: a file the dynamic loader refuses.
        writeFile("lib/libGL.so.1", "not a shared object\n");
        // Other windows on the display may take the focus: the game runs on.
        writeFile("game.ini", "[main]\r\nname=" + m_name + "\r\nx=-1\r\ny=-1\r\nxs=800\r\nys=600\r\n"
                              "AlwaysActive=1\r\n");
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // Starts a program of the build with the display, the broken library
    // and the private runtime directory; its output goes to out.txt.
    pid_t start(const std::string& program, std::vector<std::string> args, const char* lang = "C",
                int input = -1)
    {
        return startOnDisplay(
            std::move(args),
            [&] {
                if (input >= 0)
                    dup2(input, 0);
                setenv("LD_LIBRARY_PATH", m_lib.c_str(), 1);
                setenv("LANG", lang, 1);
                unsetenv("LC_ALL");
                unsetenv("LANGUAGE");
            },
            program);
    }
    // Waits up to seconds for pid's end: its wait status, or -1.
    static int finish(pid_t& pid, double seconds)
    {
        int status = -1;
        bool done = within(seconds, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (done)
            pid = -1;
        return done ? status : -1;
    }
    // Starts the game with OpenGL forced and waits for its box: the game's
    // child process, after the failure reached gerr.log.
    std::vector<pid_t> startWithItsBox(const char* lang)
    {
        m_pid = start(kQuor, {"--device", "gl"}, lang);
        std::vector<pid_t> box;
        within(30, [&] {
            box = childrenOf(m_pid);
            return !box.empty() && slurp("gerr.log").find("grInit: OpenGL could not be loaded") != std::string::npos;
        });
        // The box process has its own helper by now, or shows the box itself.
        usleep(500000);
        for (pid_t p : std::vector<pid_t>(box))
            for (pid_t q : childrenOf(p))
                box.push_back(q);
        return box;
    }

    std::string m_run, m_lib;
    std::string m_name = "Quor " + std::to_string(getpid());
    pid_t m_pid = -1;
};

}  // namespace

TEST_F(NoOpenGL, AutomaticChoiceDrawsOnTheSoftwareDevice)
{
    m_pid = start(kQuor, {"--frames", "30"});
    const int status = finish(m_pid, 60);
    ASSERT_TRUE(WIFEXITED(status)) << slurp("out.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << slurp("out.txt");
    EXPECT_EQ(slurp("out.txt").find("Error:"), std::string::npos) << slurp("out.txt");
    EXPECT_NE(slurp("gerr.log").find("video: software device: OpenGL could not be loaded (libGL.so.1)"),
              std::string::npos)
        << slurp("gerr.log");
}

// The same start, driven to the main menu by the scenario runner's window.
TEST_F(NoOpenGL, TheMainMenuComesUpOnTheSoftwareDevice)
{
    int in[2];
    // Close-on-exec: the runner must hold no write end of its own input.
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    m_pid = start(kRunner, {"--window", "--data", ".", "-"}, "C", in[0]);
    close(in[0]);
    const std::string scenario = "until UIMainMenu 400\ntop\nshot menu.png\n";
    ASSERT_EQ(write(in[1], scenario.data(), scenario.size()), ssize_t(scenario.size()));
    close(in[1]);
    const int status = finish(m_pid, 120);
    ASSERT_TRUE(WIFEXITED(status)) << slurp("out.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << slurp("out.txt");
    EXPECT_NE(slurp("out.txt").find("UIMainMenu\n"), std::string::npos) << slurp("out.txt");
    EXPECT_NE(slurp("gerr.log").find("video: software device: OpenGL could not be loaded (libGL.so.1)"),
              std::string::npos)
        << slurp("gerr.log");
    // A picture was drawn: not one colour all over.
    Picture shot = readPng("menu.png");
    ASSERT_EQ(shot.w, 800);
    int differing = 0;
    for (uint32_t p : shot.argb)
        differing += p != shot.argb[0];
    EXPECT_GT(differing, 800 * 600 / 2);
}

// OpenGL forced: the start ends with its box, in the player's language;
// SIGTERM takes the box down and ends the game at once.
TEST_F(NoOpenGL, TheBoxGivesWayToSigterm)
{
    std::vector<pid_t> box = startWithItsBox("de_DE.UTF-8");
    ASSERT_FALSE(box.empty()) << "no box came up: " << slurp("out.txt") << slurp("gerr.log");
    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    const int status = finish(m_pid, 10);
    ASSERT_NE(status, -1) << "the game waited for its box";
    // The fatal path's exit, or the signal's own end where nothing caught it.
    EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 1) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM))
        << status;
    for (pid_t p : box)
        EXPECT_TRUE(within(10, [&] { return !running(p); })) << "box process " << p << " stayed";
    // The box was not read to its end: its text is on standard error too.
    EXPECT_NE(slurp("out.txt").find("Fehler: OpenGL konnte nicht geladen werden (libGL.so.1)."), std::string::npos)
        << slurp("out.txt");
}

// A game killed while its box is up leaves neither the box nor its lock:
// the next start is the first instance again.
TEST_F(NoOpenGL, AKilledGameTakesItsBoxAndItsLockAlong)
{
    std::vector<pid_t> box = startWithItsBox("C");
    ASSERT_FALSE(box.empty()) << "no box came up: " << slurp("out.txt") << slurp("gerr.log");
    ASSERT_EQ(kill(m_pid, SIGKILL), 0);
    ASSERT_NE(finish(m_pid, 10), -1);
    for (pid_t p : box)
        EXPECT_TRUE(within(10, [&] { return !running(p); })) << "box process " << p << " stayed";
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
    SingleInstance next;
    EXPECT_TRUE(next.acquire(m_name.c_str()));
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}
