#pragma once
// The real game in a window: a test's own folder that sees the build's
// content (data/ linked, a private run/ folder for XDG_RUNTIME_DIR) and a
// virtual X display of the test's own, bare X. Skipped without Xvfb or
// without generated content.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "common/virtual_display.h"

class GameOnOwnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("Xvfb"))
            GTEST_SKIP() << "no Xvfb";
        if (access(QUOR_BINARY_DIR "/data/gfx", F_OK) != 0)
            GTEST_SKIP() << "content not generated";
        display = std::make_unique<VirtualDisplay>("1024x768x24");
        ASSERT_FALSE(display->name().empty()) << "no virtual display";
        dir = std::make_unique<TempDir>();
        ASSERT_TRUE(dir->ok());
        ASSERT_EQ(symlink((std::string(QUOR_BINARY_DIR) + "/data").c_str(), "data"), 0);
        ASSERT_EQ(mkdir("run", 0700), 0);
    }

    // Starts program (the game by default) on the display with the folder's
    // runtime directory, output to out.txt; more asks the child for more
    // (its environment, its input) just before the program starts.
    pid_t startOnDisplay(std::vector<std::string> args, const std::function<void()>& more = {},
                         const std::string& program = {})
    {
        const std::string path = program.empty() ? quor : program;
        const std::string run = dir->path() + "/run";
        const pid_t pid = fork();
        if (pid == 0) {
            if (!std::freopen("out.txt", "w", stdout) || dup2(1, 2) < 0)
                _exit(127);
            setenv("DISPLAY", display->name().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
            // The X libraries' own allocations are not ours to free.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            if (more)
                more();
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }

    const std::string quor = std::string(QUOR_BINARY_DIR) + "/app/quor";
    std::unique_ptr<VirtualDisplay> display;
    // Entered once the display is up; left and removed before it goes.
    std::unique_ptr<TempDir> dir;
};
