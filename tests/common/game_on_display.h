#pragma once
// The real game in a window: a test's own folder that sees the build's
// content (data/ linked, a private run/ folder for XDG_RUNTIME_DIR) and a
// virtual X display of the test's own, bare X. Skipped without Xvfb or
// without generated content.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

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

    const std::string quor = std::string(QUOR_BINARY_DIR) + "/app/quor";
    std::unique_ptr<VirtualDisplay> display;
    // Entered once the display is up; left and removed before it goes.
    std::unique_ptr<TempDir> dir;
};
