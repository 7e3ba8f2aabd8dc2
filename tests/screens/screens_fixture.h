#pragma once
// The stage of the screen tests: a fresh folder on the software device with
// a root window whose stack the test fills, tiny scripts written on the spot,
// and the profile file of that folder. Input goes through the root as the
// frame driver routes it.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "content/profile.h"
#include "content/settings.h"
#include "platform/shell.h"
#include "screens/dialog.h"
#include "screens/root.h"
#include "screens/window.h"
#include "ui/ui_fixture.h"

namespace screentest {

using namespace uitest;

inline std::string className(const UIWnd* w)
{
    if (!w)
        return "none";
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*w).name();
    std::free(name);
    return out;
}

inline void noContent() {}
inline void quietVolumes(float, float) {}
inline void noScreenSwitch(bool) {}

class ScreensTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_settings = g_settings;
        g_settings.menu.fadespeed = 255;
        g_settings.levelCount = 45;
        MouseCursor = UIMouseCursor();
        screenClearRegistry();
        screenSetContentLoader(noContent);
        profileSetFile("profiles.ini");
        profileReset();
        profileSetHooks(quietVolumes, nullptr);
        gameQuitReset();
        root = new UIRoot();
    }
    void TearDown() override
    {
        delete root;
        root = nullptr;
        screenSetContentLoader(nullptr);
        profileSetHooks(nullptr, nullptr);
        profileReset();
        gameQuitReset();
        g_settings = m_settings;
        MouseCursor = UIMouseCursor();
        UiTest::TearDown();
    }

    // Makes w the only screen.
    template <typename W>
    W* show(W* w)
    {
        resetScreens(w);
        return w;
    }
    // Update steps as the frame driver runs them, each followed by a frame.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            root->update(25);
            grClearFrame();
            root->draw();
            grEndScene();
        }
    }
    UIWnd* top() const
    {
        int n = root->childCount();
        return n ? root->children[n - 1] : nullptr;
    }
    void key(int code, uint32_t param = 0)
    {
        root->keyDown(code, param);
        root->keyUp(code, param);
    }
    void move(int x, int y) { root->mouseMove(0, at(x, y)); }
    void click(int x, int y)
    {
        move(x, y);
        root->keyDown(VK_LBUTTON_CODE, at(x, y));
        root->keyUp(VK_LBUTTON_CODE, at(x, y));
    }
    // Clicks the middle of a window.
    void clickOn(const UIWnd* w)
    {
        ASSERT_NE(w, nullptr);
        click(w->x + w->xs / 2, w->y + w->ys / 2);
    }
    void type(const std::string& text)
    {
        for (char c : text)
            root->onChar(uint8_t(c), 0);
    }
    static std::string captionOf(const UIWnd* w)
    {
        if (!w)
            return "<none>";
        char text[256];
        w->captionText(text, sizeof text);
        return text;
    }
    // A player with the given progress in the profile file, made current.
    static void makePlayer(const char* name, uint16_t level = 1, uint16_t money = 0, int32_t gameType = ARCADE)
    {
        ASSERT_TRUE(profileNewPlayer(name));
        g_profile.gameType = gameType;
        g_profile.mode().level = level;
        g_profile.mode().money = money;
        saveProfile(false);
    }

    UIRoot* root = nullptr;
    GameSettings m_settings{};
};

// A button section of a menu script: a plain sprite window the cursor visits.
inline std::string button(const char* name, int x, int y, int xs = 80, int ys = 20)
{
    return "[" + std::string(name) + "]\ntype=sprite\nx=" + std::to_string(x) + "\ny=" + std::to_string(y) +
           "\nxs=" + std::to_string(xs) + "\nys=" + std::to_string(ys) + "\nstage=1\n";
}

}  // namespace screentest
