// The window's place from game.ini on a real display (a virtual one, bare
// X): a place on the screen is where the window opens and stays once the
// render device has fitted it, and what is written back; a place off the
// screen is centred.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/game_on_display.h"
#include "foundation/ini.h"

using WindowPlace = GameOnOwnDisplay;

TEST_F(WindowPlace, GameIniPlacesTheWindow)
{
    const struct {
        const char* x;
        const char* y;
        int wantX, wantY;
    } cases[] = {
        {"40", "30", 40, 30},
        {"200", "150", 200, 150},
        // Off the 1024 x 768 screen: centred by the client size.
        {"5000", "-1", 112, 84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("x=") + c.x + " y=" + c.y);
        writeFile("game.ini", std::string("[main]\r\nname=Quor ") + std::to_string(getpid()) + "\r\nx=" + c.x +
                                  "\r\ny=" + c.y + "\r\nxs=800\r\nys=600\r\nAlwaysActive=1\r\n");
        // The software device needs no GL driver; a run in a temporary folder writes game.ini back.
        const std::string cmd = "env DISPLAY=" + display->name() + " XDG_RUNTIME_DIR=" + dir->path() +
                                "/run ASAN_OPTIONS=detect_leaks=0 timeout 120 '" + quor +
                                "' --device soft --frames 40 >out.txt 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile("out.txt");
        iniCloseAll();
        EXPECT_EQ(iniGetInt("game.ini", "main", "x"), c.wantX);
        EXPECT_EQ(iniGetInt("game.ini", "main", "y"), c.wantY);
    }
}
