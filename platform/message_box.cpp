#include "platform/message_box.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/window.h"

extern char** environ;

namespace {

std::vector<std::string> g_boxes;

// The box process is this program started again with these set: the read
// end of a pipe the game holds open while it lives, the title and the text.
const char kWatchVar[] = "QUOR_MESSAGE_BOX_FD";
const char kTitleVar[] = "QUOR_MESSAGE_BOX_TITLE";
const char kTextVar[] = "QUOR_MESSAGE_BOX_TEXT";
// Exit codes of the box process.
const int kBoxShown = 0, kBoxFailed = 3, kExecFailed = 127;
const int kWatchFd = 3;
// Characters on one line of a box.
const int kLineWidth = 64;

// --- the box process ---

void* watchGame(void* fd)
{
    char c;
    // The pipe ends when the game does, whatever ended it: the box and the
    // process SDL may fork to show it go with it.
    while (read(int(reinterpret_cast<intptr_t>(fd)), &c, 1) < 0 && errno == EINTR) {
    }
    kill(0, SIGKILL);
    return nullptr;
}

// Runs before main in the box process, which never gets to the game.
__attribute__((constructor)) void boxProcess()
{
    const char* watch = std::getenv(kWatchVar);
    if (!watch)
        return;
    const int fd = std::atoi(watch);
    std::string title = std::getenv(kTitleVar) ? std::getenv(kTitleVar) : "";
    std::string text = std::getenv(kTextVar) ? std::getenv(kTextVar) : "";
    unsetenv(kWatchVar);
    unsetenv(kTitleVar);
    unsetenv(kTextVar);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watchGame, reinterpret_cast<void*>(intptr_t(fd))) != 0)
        _exit(kBoxFailed);
    int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
    _exit(shown == 0 ? kBoxShown : kBoxFailed);
}

// --- the game's side ---

volatile std::sig_atomic_t g_signal = 0;

void onSignal(int sig) { g_signal = sig; }

// A quit that SDL's own signal handler turned into an event before the box.
bool sdlQuitPending()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

// Shows the box in a process of its own and waits for it; false when no box
// was shown to its end. A termination request ends the wait and the box at once.
bool showInProcess(const char* title, const char* text)
{
    // Video drivers that show nothing have no box either.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen"))
        return false;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    exe[n] = 0;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    // Everything the child needs is made before the fork: between fork and
    // exec only async-signal-safe calls run (the mixing thread may hold locks).
    std::vector<std::string> vars;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "QUOR_MESSAGE_BOX_", 17) != 0)
            vars.emplace_back(*e);
    vars.push_back(std::string(kWatchVar) + "=" + std::to_string(kWatchFd));
    vars.push_back(std::string(kTitleVar) + "=" + title);
    vars.push_back(std::string(kTextVar) + "=" + platformWrapText(text, kLineWidth));
    std::vector<char*> envp;
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {exe, nullptr};

    struct sigaction action = {}, oldTerm = {}, oldInt = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    g_signal = 0;
    sigaction(SIGTERM, &action, &oldTerm);
    sigaction(SIGINT, &action, &oldInt);

    const pid_t child = sdlQuitPending() ? -1 : fork();
    if (child == 0) {
        // A group of its own, so that the box and SDL's helper go together.
        setpgid(0, 0);
        // The watched pipe becomes descriptor 3; nothing else of the game's
        // (its log, its lock) stays open in the box.
        if (pipeFds[0] != kWatchFd)
            dup2(pipeFds[0], kWatchFd);
        fcntl(kWatchFd, F_SETFD, 0);
        close_range(kWatchFd + 1, ~0u, 0);
        execve(exe, argv, envp.data());
        _exit(kExecFailed);
    }
    close(pipeFds[0]);
    int status = 0;
    bool ended = false;
    if (child > 0) {
        setpgid(child, child);
        const timespec pause = {0, 20 * 1000 * 1000};
        for (;;) {
            const pid_t r = waitpid(child, &status, WNOHANG);
            if (r == child || (r < 0 && errno != EINTR)) {
                ended = r == child;
                break;
            }
            if (g_signal || sdlQuitPending()) {
                kill(-child, SIGKILL);
                kill(child, SIGKILL);
                while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            nanosleep(&pause, nullptr);
        }
    }
    close(pipeFds[1]);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
    // The request goes on to the handler that was there before the box.
    if (g_signal)
        raise(g_signal);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == kBoxShown;
}

}  // namespace

void platformMessageBox(const char* title, const char* text)
{
    const char* t = title ? title : "";
    const char* m = text ? text : "";
    g_boxes.push_back(std::string(t) + ": " + m);
    // Headless runs never block on a box: the record and standard error serve.
    if (!windowIsHeadless() && showInProcess(t, m))
        return;
    std::fprintf(stderr, "%s: %s\n", t, m);
}

std::string platformWrapText(const char* text, int width)
{
    std::string out;
    size_t lineStart = 0, lastSpace = std::string::npos;
    int column = 0;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        out += char(c);
        if (c == '\n') {
            lineStart = out.size();
            lastSpace = std::string::npos;
            column = 0;
            continue;
        }
        if ((c & 0xC0) == 0x80)
            continue;
        if (c == ' ')
            lastSpace = out.size() - 1;
        if (++column > width && lastSpace != std::string::npos) {
            out[lastSpace] = '\n';
            lineStart = lastSpace + 1;
            lastSpace = std::string::npos;
            column = 0;
            for (size_t i = lineStart; i < out.size(); ++i)
                column += (static_cast<unsigned char>(out[i]) & 0xC0) != 0x80;
        }
    }
    return out;
}

const std::vector<std::string>& platformMessageBoxLog() { return g_boxes; }

void platformMessageBoxClear() { g_boxes.clear(); }
