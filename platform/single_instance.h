#pragma once
// One running game per user and window name. The first instance holds a
// lock and listens on a private socket; a second start finds the lock taken,
// signals the first (which brings its window to the front) and gives up.
// The lock and the socket live in $XDG_RUNTIME_DIR (private to the user),
// or in /run/user/<uid> when the variable is unset; without either, an
// abstract socket named after the user id and the name. Besides, the game
// folder (the working directory) has an abstract socket of its own, so two
// starts in one folder never both run, whatever their environments.
#include <string>
#include <vector>

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the first instance for name (it then holds the lock
    // until release); false when another holds it, which has been signalled.
    bool acquire(const char* name);
    // True once for every signal a later start sent since the last call.
    bool raiseRequested();
    void release();
    bool held() const { return m_lock >= 0 || !m_listen.empty(); }

private:
    int m_lock = -1;     // flock'ed file (runtime-directory form)
    std::vector<int> m_listen;  // listening sockets: the folder's, the user's
    std::string m_socketPath;  // file socket to remove; empty for the abstract form
};
