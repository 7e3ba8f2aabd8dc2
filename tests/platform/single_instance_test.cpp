// One game per user and name: the lock, the signal to the first instance,
// and the abstract-socket form without a private runtime directory.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/single_instance.h"

namespace {

// A private runtime directory of the test's own, restored afterwards.
class RuntimeDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        char tmpl[] = "/tmp/quor-instance-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        chmod(m_dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
        // A game folder of the test's own: tests running at once share no folder.
        char game[] = "/tmp/quor-instance-game-XXXXXX";
        ASSERT_NE(mkdtemp(game), nullptr);
        m_game = game;
        ASSERT_NE(getcwd(m_cwd, sizeof m_cwd), nullptr);
        ASSERT_EQ(chdir(m_game.c_str()), 0);
    }
    void TearDown() override
    {
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(chdir(m_cwd), 0);
        std::string cmd = "rm -rf '" + m_dir + "' '" + m_game + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // The runtime directory is set (true) or unset (false) for what follows.
    void runtimeDir(bool set)
    {
        if (set)
            setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    std::string m_dir, m_game;
    char m_cwd[4096] = {};

private:
    std::string m_old;
    bool m_hadOld = false;
};

// The socket file the first instance listens on, "" when none.
std::string findSocketName(const std::string& dir)
{
    std::string cmd = "ls '" + dir + "' | grep '\\.sock$'";
    FILE* p = popen(cmd.c_str(), "r");
    char line[256] = {};
    if (!p)
        return {};
    if (!fgets(line, sizeof line, p))
        line[0] = 0;
    pclose(p);
    std::string name = line;
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// A name no other test run shares, for the abstract form.
std::string uniqueName(const char* base) { return std::string(base) + "-" + std::to_string(getpid()); }

}  // namespace

TEST_F(RuntimeDir, SecondInstanceSignalsTheFirst)
{
    SingleInstance first, second;
    ASSERT_TRUE(first.acquire("Quor"));
    EXPECT_TRUE(first.held());
    EXPECT_FALSE(first.raiseRequested());

    EXPECT_FALSE(second.acquire("Quor"));
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(first.raiseRequested());
    // One signal, one raise.
    EXPECT_FALSE(first.raiseRequested());

    // Another name is another game.
    SingleInstance other;
    EXPECT_TRUE(other.acquire("Quor Editor"));

    // Once the first has gone, the next start is the first again.
    first.release();
    SingleInstance third;
    EXPECT_TRUE(third.acquire("Quor"));
}

// One start with the runtime directory and one without, in either order, in
// one game folder: the second is refused and brings the first forward. In
// another folder they are told apart only by the runtime directory.
TEST_F(RuntimeDir, TheRuntimeVariableAloneDoesNotMakeASecondGame)
{
    for (bool firstHasDir : {true, false}) {
        SCOPED_TRACE(firstHasDir ? "first with XDG_RUNTIME_DIR" : "first without it");
        std::string name = uniqueName("Quor mixed");
        SingleInstance first, second;
        runtimeDir(firstHasDir);
        ASSERT_TRUE(first.acquire(name.c_str()));
        runtimeDir(!firstHasDir);
        EXPECT_FALSE(second.acquire(name.c_str()));
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(first.raiseRequested());
        first.release();
        EXPECT_TRUE(second.acquire(name.c_str()));
    }
}

// A game that died leaves its socket file behind; its lock went with it.
TEST_F(RuntimeDir, StaleSocketOfADeadInstanceIsReplaced)
{
    std::string socketPath;
    {
        SingleInstance probe;
        ASSERT_TRUE(probe.acquire("Quor"));
        socketPath = m_dir + "/" + findSocketName(m_dir);
        ASSERT_NE(socketPath, m_dir + "/");
    }
    // A socket file nobody listens on, as a crash leaves it.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    struct stat st;
    ASSERT_EQ(stat(socketPath.c_str(), &st), 0);

    SingleInstance again, second;
    ASSERT_TRUE(again.acquire("Quor"));
    EXPECT_FALSE(second.acquire("Quor"));
    EXPECT_TRUE(again.raiseRequested());
}

TEST_F(RuntimeDir, NamesWithSlashesStayInTheDirectory)
{
    SingleInstance a, b;
    ASSERT_TRUE(a.acquire("../../etc/Quor"));
    EXPECT_FALSE(b.acquire("../../etc/Quor"));
    std::string cmd = "test $(ls '" + m_dir + "' | wc -l) -ge 1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// A runtime directory that other users may enter is not trusted: the
// abstract socket of the user id serves instead.
TEST_F(RuntimeDir, SharedDirectoryFallsBackToTheAbstractSocket)
{
    chmod(m_dir.c_str(), 0777);
    std::string name = uniqueName("Quor shared");
    SingleInstance first, second;
    ASSERT_TRUE(first.acquire(name.c_str()));
    EXPECT_FALSE(second.acquire(name.c_str()));
    EXPECT_TRUE(first.raiseRequested());
    std::string cmd = "test -z \"$(ls -A '" + m_dir + "')\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// Another user who takes the abstract name first cannot keep our game from
// starting (needs root to act as that other user).
TEST(SingleInstanceAbstract, AnotherUsersListenerDoesNotBlockTheGame)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    unsetenv("XDG_RUNTIME_DIR");
    std::string name = uniqueName("Quor squatted");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other user (effective id) under our name (real id), held until killed.
        if (seteuid(65534) != 0)
            _exit(2);
        SingleInstance squatter;
        squatter.acquire(name.c_str());
        char c = 'x';
        if (write(ready[1], &c, 1) != 1)
            _exit(3);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    SingleInstance ours;
    EXPECT_TRUE(ours.acquire(name.c_str()));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(SingleInstanceAbstract, WithoutRuntimeDirectory)
{
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    unsetenv("XDG_RUNTIME_DIR");
    std::string name = uniqueName("Quor abstract");
    {
        SingleInstance first, second;
        ASSERT_TRUE(first.acquire(name.c_str()));
        EXPECT_FALSE(second.acquire(name.c_str()));
        EXPECT_TRUE(first.raiseRequested());
        first.release();
        SingleInstance third;
        EXPECT_TRUE(third.acquire(name.c_str()));
    }
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}
