// A headless game in the test's own process: the real root window on the
// software device, stepped on the virtual clock, with input injected.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "app/frame.h"
#include "app/shell.h"
#include "foundation/temp_dir.h"
#include "graphics/gr.h"
#include "ui/wnd.h"

namespace {

// The first window of that name anywhere below w.
UIWnd* findAnywhere(UIWnd* w, const char* name)
{
    if (UIWnd* hit = w->findChild(name))
        return hit;
    for (int i = 0; i < w->childCount(); ++i)
        if (UIWnd* hit = findAnywhere(w->children[i], name))
            return hit;
    return nullptr;
}

}  // namespace

TEST(HeadlessGame, RunsTheRealRootUntilItIsAskedToEnd)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string data = std::string(QUOR_BINARY_DIR) + "/data";
    ASSERT_EQ(symlink(data.c_str(), "data"), 0);

    shellHeadlessBegin();
    UIWnd* root = gameRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(grDevice(), nullptr);
    // Ten seconds of game time: loaded, faded, and on to the main menu.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(shellHeadlessFrame(25), 0) << "frame " << i;
    EXPECT_NE(findAnywhere(root, "arcade"), nullptr);
    gameMessage(512, 0, wndPackPos(400, 300));
    gameMessage(256, 1, wndPackPos(400, 300));
    gameMessage(257, 1, wndPackPos(400, 300));
    EXPECT_EQ(shellHeadlessFrame(25), 0);
    EXPECT_EQ(gameRoot(), root);

    gameQuit();
    EXPECT_EQ(shellHeadlessFrame(25), 1);
    shellHeadlessEnd();
    EXPECT_EQ(gameRoot(), nullptr);
    EXPECT_EQ(grDevice(), nullptr);
    gameQuitReset();
}
