#pragma once
// A virtual X display of a test's own (Xvfb), with or without a window
// manager.
//
// The display takes a number no other server holds, from a range spread by
// process id (400-899), or from QUOR_TEST_DISPLAYS=FIRST-LAST when set.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/png_read.h"

// True when the program is on PATH.
inline bool onPath(const char* program)
{
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

class VirtualDisplay {
public:
    // size is Xvfb's screen, "1920x1080x24"; wm names a window manager to
    // start on it (twm), or null for bare X.
    explicit VirtualDisplay(const char* size, const char* wm = nullptr)
    {
        int first = 400 + int(getpid() % 100) * 5, count = 20;
        if (const char* range = std::getenv("QUOR_TEST_DISPLAYS")) {
            int a = 0, b = 0;
            if (std::sscanf(range, "%d-%d", &a, &b) == 2 && a >= 0 && b >= a)
                first = a, count = b - a + 1;
        }
        // A number whose lock is held is skipped; two tests starting servers
        // on one number at once are told apart by the server itself, which
        // writes its number to -displayfd only once it holds it and listens.
        for (int k = 0; k < count && m_display.empty(); ++k) {
            const int n = first + k;
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (access(lock.c_str(), F_OK) == 0)
                continue;
            int ready[2];
            if (pipe(ready) != 0)
                return;
            const std::string name = ":" + std::to_string(n), fd = std::to_string(ready[1]);
            m_xvfb = fork();
            if (m_xvfb == 0) {
                close(ready[0]);
                if (!std::freopen("/dev/null", "w", stderr))
                    _exit(127);
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", size, "-nolisten", "tcp", "-displayfd",
                       fd.c_str(), (char*)nullptr);
                _exit(127);
            }
            close(ready[1]);
            std::string got;
            char c = 0;
            pollfd p{ready[0], POLLIN, 0};
            while (m_xvfb > 0 && poll(&p, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
                got += c;
            close(ready[0]);
            if (m_xvfb > 0 && got == std::to_string(n))
                m_display = name;
            else if (m_xvfb > 0) {
                kill(m_xvfb, SIGTERM);
                waitpid(m_xvfb, nullptr, 0);
                m_xvfb = -1;
            }
        }
        if (m_display.empty() || !wm)
            return;
        m_wm = fork();
        if (m_wm == 0) {
            setenv("DISPLAY", m_display.c_str(), 1);
            if (!std::freopen("/dev/null", "w", stderr))
                _exit(127);
            execlp(wm, wm, (char*)nullptr);
            _exit(127);
        }
        sleep(1);
    }
    ~VirtualDisplay()
    {
        for (pid_t pid : {m_wm, m_xvfb})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when no server could be started.
    const std::string& name() const { return m_display; }

private:
    pid_t m_xvfb = -1, m_wm = -1;
    std::string m_display;
};
