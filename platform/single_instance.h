#pragma once
// One running game per user and window name. The first instance holds a
// lock and listens on a private socket; a second start finds the lock taken,
// signals the first (which brings its window to the front) and gives up.
// The lock and the socket live in $XDG_RUNTIME_DIR (private to the user);
// without it, an abstract socket named after the user id and the name.
#include <string>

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
    bool held() const { return m_lock >= 0 || m_listen >= 0; }

private:
    int m_lock = -1;     // flock'ed file (runtime-directory form)
    int m_listen = -1;   // listening socket
    std::string m_socketPath;  // file socket to remove; empty for the abstract form
};
