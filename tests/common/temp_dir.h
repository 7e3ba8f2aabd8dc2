#pragma once
// The test suites' temporary folder: a fresh folder under /tmp for one test,
// entered for its lifetime and removed afterwards; the log and the
// translation file are found relative to the working directory.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "foundation/ini.h"

class TempDir {
public:
    // base is the folder to make it in: /tmp, or /dev/shm for tests that write a lot.
    explicit TempDir(const char* base = "/tmp")
    {
        std::string pattern = std::string(base) + "/quor-test-XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (made)
            m_path = made;
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            m_old = cwd;
        if (!m_path.empty() && chdir(m_path.c_str()) != 0)
            m_path.clear();
        // Cached content of an earlier test's folder must not leak in.
        iniCloseAll();
    }
    ~TempDir()
    {
        iniCloseAll();
        if (!m_old.empty() && chdir(m_old.c_str()) != 0)
            std::perror("chdir");
        std::error_code ec;
        if (!m_path.empty()) {
            std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
            std::filesystem::remove_all(m_path, ec);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_old;
};

// Writes bytes to a file in the working directory.
inline void writeFile(const std::string& name, const std::string& bytes)
{
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The whole content of a file, or "<missing>".
inline std::string readFile(const std::string& name)
{
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return "<missing>";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}
