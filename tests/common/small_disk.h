#pragma once
// Disks of a test's own that refuse writes, for saves that must survive a
// full disk or a folder that cannot be written:
// - FileSizeLimit: no file of this process grows past a size (RLIMIT_FSIZE,
//   with SIGXFSZ ignored), so a longer write fails as on a full disk (EFBIG);
// - a path under a regular file, which no one can create (ENOTDIR);
// - runOnSmallDisk: a real tmpfs of a few KiB in a private mount namespace
//   (ENOSPC when full, EROFS once made read-only), where the machine allows it.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_old;
        small.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Space returns: the old limit again.
    void lift()
    {
        if (m_lifted)
            return;
        m_lifted = true;
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    bool ok() const { return m_ok; }

private:
    struct rlimit m_old {};
    void (*m_signal)(int) = SIG_DFL;
    bool m_ok = false;
    bool m_lifted = false;
};

// What runOnSmallDisk reports when the machine gives no mount namespace.
constexpr int kNoSmallDisk = 77;

// A user namespace in which this user is root, with a mount namespace of
// its own (for a test run by an ordinary user).
inline bool ownUserNamespace()
{
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    auto put = [](const char* file, const std::string& text) {
        FILE* f = std::fopen(file, "w");
        if (!f)
            return false;
        bool ok = std::fputs(text.c_str(), f) >= 0;
        return std::fclose(f) == 0 && ok;
    };
    put("/proc/self/setgroups", "deny");
    return put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") &&
           put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n");
}

// Runs body in a child with a fresh tmpfs of kib KiB mounted at folder
// (made if missing) and entered; the child's exit status is body's result
// (0 for success), or kNoSmallDisk when no private mount could be made.
// remountReadOnly(folder) inside body makes that tmpfs read-only.
inline int runOnSmallDisk(const std::string& folder, int kib, const std::function<int()>& body)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0)
        return kNoSmallDisk;
    if (child == 0) {
        mkdir(folder.c_str(), 0700);
        bool mounted = false;
        if (unshare(CLONE_NEWNS) == 0 || ownUserNamespace()) {
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
            std::string opts = "size=" + std::to_string(kib) + "k";
            mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, opts.c_str()) == 0;
        }
        if (!mounted || chdir(folder.c_str()) != 0)
            _exit(kNoSmallDisk);
        int rc = body();
        std::fflush(nullptr);
        _exit(rc);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The tmpfs of runOnSmallDisk at folder becomes read-only.
inline bool remountReadOnly(const std::string& folder)
{
    return mount("tmpfs", folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Fills the working folder's disk with a file of that name; how many bytes went in.
inline long fillDisk(const char* name)
{
    FILE* f = std::fopen(name, "wb");
    if (!f)
        return 0;
    std::setvbuf(f, nullptr, _IONBF, 0);
    static const char block[512] = {};
    long total = 0;
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block)
        total += long(sizeof block);
    // The last partial block, to the very last byte.
    while (std::fwrite(block, 1, 1, f) == 1)
        ++total;
    std::fclose(f);
    return total;
}
