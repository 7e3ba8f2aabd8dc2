// The captions of the players screen's buttons in every shipped language,
// drawn on the headless device with the build's scripts, fonts and pictures:
// the pixels a caption puts on the screen stay clear of the button's rim.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "foundation/ini.h"
#include "foundation/lang.h"
#include "screens/main_menu.h"
#include "screens/root.h"
#include "screens_fixture.h"

namespace {

using namespace screentest;

class ButtonCaptionTest : public ScreensTest {
protected:
    void TearDown() override
    {
        langSelect(nullptr, nullptr, nullptr, nullptr);
        iniCloseAll();
        ScreensTest::TearDown();
    }
};

// A light rim runs round each button (the caps round its ends); a caption
// keeps this many pixels of the button's face free between its letters
// (their dark edge included) and the rim, in every row it covers.
constexpr int kClear = 6;

// How bright a rim pixel is: the face and the letters' edges are darker.
bool rimPixel(uint32_t argb) { return ((argb >> 16) & 0xFF) > 150 && ((argb >> 8) & 0xFF) > 150; }

TEST_F(ButtonCaptionTest, PlayerScreenCaptionsKeepClearOfTheRimsInEveryLanguage)
{
    namespace fs = std::filesystem;
    const fs::path data = fs::path(QUOR_BINARY_DIR) / "data";
    if (!fs::exists(data / "gfx/ui/btn_l_n.tga"))
        GTEST_SKIP() << "content not generated";
    fs::remove_all("data");
    fs::create_directory_symlink(data, "data");
    makePlayer("Ann");
    int checked = 0;
    for (const char* lang : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(lang);
        langSelect(nullptr, nullptr, nullptr, lang);
        iniCloseAll();
        show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_UP)));
        frames(1);
        auto* wrapper = dynamic_cast<UIRootMenu*>(top());
        ASSERT_NE(wrapper, nullptr);
        UIWnd* screen = wrapper->children[wrapper->childCount() - 1];
        for (const char* name : {"new", "delete", "ok"}) {
            UIWnd* button = screen->findChild(name);
            ASSERT_NE(button, nullptr) << name;
            const std::string caption = captionOf(button);
            ASSERT_FALSE(caption.empty()) << name;
            // The caption's pixels: the frame with it against the frame without it.
            drawFrame(*root);
            const std::vector<uint32_t> with = pixels;
            wchar16 saved[WND_CAPTION_LEN];
            std::copy(std::begin(button->caption), std::end(button->caption), saved);
            button->caption[0] = 0;
            drawFrame(*root);
            std::copy(std::begin(saved), std::end(saved), button->caption);
            // Row by row: the rim's innermost pixels in the caps (the frame
            // without the caption), and the caption's pixels between them.
            const int capW = 24, bottom = std::min(600, button->y + 46);
            int least = 1000, at = -1, pixelsDrawn = 0;
            for (int y = button->y; y < bottom; ++y) {
                int rimL = button->x - 1, rimR = button->x + button->xs;
                for (int x = button->x; x < button->x + capW; ++x)
                    if (rimPixel(pixels[size_t(y) * 800 + x]))
                        rimL = x;
                for (int x = button->x + button->xs - 1; x >= button->x + button->xs - capW; --x)
                    if (rimPixel(pixels[size_t(y) * 800 + x]))
                        rimR = x;
                for (int x = button->x; x < button->x + button->xs; ++x)
                    if (with[size_t(y) * 800 + x] != pixels[size_t(y) * 800 + x]) {
                        ++pixelsDrawn;
                        const int free = std::min(x - rimL - 1, rimR - x - 1);
                        if (free < least)
                            least = free, at = y;
                    }
            }
            ASSERT_GT(pixelsDrawn, 20) << name << ": the caption draws nothing";
            EXPECT_GE(least, kClear) << name << " '" << caption << "': " << least
                                     << " pixels of face between a letter and the rim in row " << at - button->y;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 9);
}

}  // namespace
