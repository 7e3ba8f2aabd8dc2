// The real game's automatic device choice in a window on a virtual display
// (bare X, Mesa's llvmpipe): the renderer is asked in a child process before
// the window is made, so the game draws on the software device, names the
// renderer in gerr.log, and its own process never maps the GL driver.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/game_on_display.h"
#include "common/mapped_drivers.h"

using DeviceProbe = GameOnOwnDisplay;

TEST_F(DeviceProbe, TheGameAsksTheRendererBeforeItsWindowAndKeepsTheDriverOut)
{
    writeFile("game.ini", "[main]\r\nname=Quor probe " + std::to_string(getpid()) +
                              "\r\nx=-1\r\ny=-1\r\nxs=800\r\nys=600\r\nAlwaysActive=1\r\n");
    const pid_t pid = startOnDisplay({"--device", "auto", "--frames", "100"});
    ASSERT_GT(pid, 0);
    // The choice is logged once the device is made; the game then draws its
    // frames, and its maps are read while it runs.
    std::string log, drivers;
    for (int i = 0; i < 600 && log.find("video: ") == std::string::npos; ++i, usleep(50000))
        log = readFile("gerr.log");
    drivers = mappedDrivers("/proc/" + std::to_string(pid) + "/maps");
    int status = 0;
    for (int i = 0; i < 1200 && waitpid(pid, &status, WNOHANG) != pid; ++i)
        usleep(50000);
    if (kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    log = readFile("gerr.log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile("out.txt");
    const size_t soft = log.find("video: software device: renderer ");
    if (soft == std::string::npos && log.find("video: OpenGL device: renderer ") != std::string::npos)
        GTEST_SKIP() << "OpenGL here is no software rasteriser: " << log;
    ASSERT_NE(soft, std::string::npos) << "the automatic choice does not name the probed renderer: " << log;
    EXPECT_NE(log.find(" is a software rasteriser", soft), std::string::npos) << log;
    EXPECT_EQ(drivers, "") << "the GL driver was loaded into the game, though the probe found a software rasteriser";
}
