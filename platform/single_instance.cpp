#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The name may hold any character; its hash keeps the paths short and plain.
std::string instanceKey(const char* name)
{
    uint64_t h = 1469598103934665603ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = (h ^ *p) * 1099511628211ull;
    char key[40];
    std::snprintf(key, sizeof key, "quor-%016llx", static_cast<unsigned long long>(h));
    return key;
}

// A directory that only this user can enter.
bool privateDir(const std::string& dir)
{
    struct stat st;
    return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR when it is private; else the place a login gives it,
// found from the user id alone, so that a start without the variable finds
// the same lock as one with it.
std::string privateRuntimeDir()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir && privateDir(dir))
        return dir;
    std::string standard = "/run/user/" + std::to_string(getuid());
    return privateDir(standard) ? standard : std::string();
}

// The abstract name of one game folder (the working directory) for one
// user and name: two games in one folder would share their files.
std::string folderName(const std::string& key)
{
    struct stat st;
    if (stat(".", &st) != 0)
        return {};
    return std::string(1, '\0') + "quor-" + std::to_string(getuid()) + "-" +
           std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + "-" + key;
}

// A unix socket address; abstract when path starts with a zero byte.
bool makeAddress(const std::string& path, sockaddr_un* addr, socklen_t* len)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, path.data(), path.size());
    *len = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (path[0] ? 1 : 0));
    return true;
}

int listenOn(const std::string& path)
{
    sockaddr_un addr;
    socklen_t len;
    if (!makeAddress(path, &addr, &len))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 4) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Tells the first instance to come to the front. False when nobody listens
// or the listener belongs to another user (who cannot hold our game back).
bool signalFirst(const std::string& path)
{
    sockaddr_un addr;
    socklen_t len;
    if (!makeAddress(path, &addr, &len))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ours = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
        ucred cred;
        socklen_t credLen = sizeof cred;
        ours = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &credLen) == 0 &&
               cred.uid == getuid();
        const char raise = 'r';
        if (ours) {
            ssize_t sent = send(fd, &raise, 1, MSG_NOSIGNAL);
            (void)sent;
        }
    }
    close(fd);
    return ours;
}

}  // namespace

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::acquire(const char* name)
{
    release();
    std::string key = instanceKey(name ? name : "");
    // The game folder's own name first: whatever the environment says, a
    // second game in the same folder is refused.
    std::string folder = folderName(key);
    if (!folder.empty()) {
        int fd = listenOn(folder);
        if (fd >= 0)
            m_listen.push_back(fd);
        else if (errno == EADDRINUSE && signalFirst(folder))
            return false;
    }
    std::string dir = privateRuntimeDir();
    if (!dir.empty()) {
        std::string lockPath = dir + "/" + key + ".lock";
        std::string socketPath = dir + "/" + key + ".sock";
        int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock >= 0) {
            if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
                close(lock);
                signalFirst(socketPath);
                release();
                return false;
            }
            // The lock is ours: any socket file left is from an instance that died.
            m_lock = lock;
            unlink(socketPath.c_str());
            int fd = listenOn(socketPath);
            if (fd >= 0) {
                m_listen.push_back(fd);
                m_socketPath = socketPath;
            }
            return true;
        }
    }
    // No private directory: the abstract socket is both the lock and the signal.
    std::string abstractName = std::string(1, '\0') + "quor-" + std::to_string(getuid()) + "-" + key;
    int fd = listenOn(abstractName);
    if (fd >= 0) {
        m_listen.push_back(fd);
        return true;
    }
    // Taken by our own first instance: hand over. Taken by another user, or
    // the test failed: the game runs rather than refuse to start.
    if (errno == EADDRINUSE && signalFirst(abstractName)) {
        release();
        return false;
    }
    return true;
}

bool SingleInstance::raiseRequested()
{
    bool raised = false;
    for (int listening : m_listen)
        for (;;) {
            int fd = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                break;
            // Only starts by the same user may pull the window forward.
            ucred cred;
            socklen_t len = sizeof cred;
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid())
                raised = true;
            close(fd);
        }
    return raised;
}

void SingleInstance::release()
{
    for (int fd : m_listen)
        close(fd);
    m_listen.clear();
    if (!m_socketPath.empty())
        unlink(m_socketPath.c_str());
    m_socketPath.clear();
    if (m_lock >= 0)
        close(m_lock);
    m_lock = -1;
}
