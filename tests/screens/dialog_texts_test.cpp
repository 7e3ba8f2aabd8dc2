// Every text of every shipped dialog, in every shipped language, drawn with
// the game's own frame pictures and fonts on the headless device: the pixels
// each text puts on the screen stay inside the frame's middle, clear of its
// side brinks, and above its bottom edge.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content/registry.h"
#include "foundation/lang.h"
#include "screens/dialog.h"
#include "screens/main_menu.h"
#include "screens/root.h"
#include "screens_fixture.h"
#include "shipped_scripts.h"
#include "ui/text.h"

using namespace screentest;

namespace {

namespace fs = std::filesystem;

const int kMargin = 4;  // pixels kept free between a text and the frame's brinks

struct Box {
    int x0 = 800, y0 = 600, x1 = -1, y1 = -1, count = 0;
};

class DialogTextsTest : public ScreensTest {
protected:
    void TearDown() override
    {
        resetScreens(nullptr);
        registryRelease();
        langSelect(nullptr, nullptr, nullptr, nullptr);
        ScreensTest::TearDown();
    }
    // The game's scripts, and the pictures, fonts and translations the build
    // generates, with its sprites loaded; false when they are missing.
    bool useGameContent()
    {
        const fs::path built = fs::path(QUOR_BINARY_DIR) / "data";
        if (!fs::exists(built / "fonts" / "text.tga") || !fs::exists(built / "gfx" / "dialog"))
            return false;
        copyGameScripts();
        for (const char* dir : {"fonts", "gfx", "lang"})
            if (!fs::exists(fs::path("data") / dir))
                fs::create_directory_symlink(built / dir, fs::path("data") / dir);
        registryLoadSprites();
        return true;
    }
    // The pixels that w's caption alone changes in a frame of the root.
    Box captionBox(UIWnd* w)
    {
        drawFrame(*root);
        const std::vector<uint32_t> with = pixels;
        std::vector<wchar16> saved(std::begin(w->caption), std::end(w->caption));
        w->caption[0] = 0;
        drawFrame(*root);
        std::copy(saved.begin(), saved.end(), w->caption);
        Box b;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (with[size_t(y) * 800 + x] != pixels[size_t(y) * 800 + x]) {
                    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                    ++b.count;
                }
        return b;
    }
};

}  // namespace

TEST_F(DialogTextsTest, EveryDialogTextStaysInsideItsFrameInEveryLanguage)
{
    if (!useGameContent())
        GTEST_SKIP() << "content not generated";
    const fs::path data = fs::path(QUOR_SOURCE_DIR) / "data";
    std::vector<std::string> scripts;
    for (const auto& entry : fs::directory_iterator(data / "scripts" / "menu" / "dialogs"))
        if (entry.path().extension() == ".ini")
            scripts.push_back("data/scripts/menu/dialogs/" + entry.path().filename().string());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_GE(scripts.size(), 10u);
    int texts = 0;
    for (const char* lang : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        langSelect(nullptr, nullptr, nullptr, lang);
        iniCloseAll();
        // Each dialog as its script has it, then the buy question for every item.
        std::vector<std::string> runs = scripts;
        for (const char* item : {"#item_helmet", "#item_gloves", "#item_sword", "#item_boots", "#item_x2",
                                 "#item_blackhole", "#item_quake", "#item_ice", "#item_flash", "#item_power",
                                 "#item_random"})
            runs.push_back(item);
        for (const std::string& script : runs) {
            resetScreens(nullptr);
            int32_t answer = -1;
            UIDialog* d = script[0] == '#' ? static_cast<UIDialog*>(new UIDialogAreYouSureToBuyThisBonus(
                                                 &answer, script.c_str(), 1250))
                                           : new UIDialogOK(script.c_str());
            openScreen(d);
            for (int i = 0; i < 100 && d->phase != UIDialog::OPEN; ++i)
                frames(1);
            ASSERT_EQ(d->phase, UIDialog::OPEN) << script;
            // The middle piece spans from after the left brink to before the right one.
            const int inner0 = d->dx + d->leftW + d->brinkW + d->brinkW / 2 + 2;
            const int inner1 = d->dx + d->leftW + d->topW + d->dxs + d->brinkW / 2 + 1;
            const int bottom = d->dy + d->half + d->topH;
            ASSERT_GT(inner1, inner0 + 100) << script << ": the frame pictures are loaded";
            for (int i = 0; d->children[i]; ++i) {
                UIWnd* w = d->children[i];
                if (!dynamic_cast<UITextStatic*>(w) || !w->caption[0])
                    continue;
                const std::string where = std::string(lang) + " " + script + " [" + w->name + "] \"" + captionOf(w) + "\"";
                Box b = captionBox(w);
                ASSERT_GT(b.count, 20) << where << ": the text is drawn";
                ++texts;
                EXPECT_GE(b.x0, inner0 + kMargin) << where << ": letters from x " << b.x0 << " to " << b.x1
                                                  << " in a frame from " << inner0 << " to " << inner1;
                EXPECT_LE(b.x1, inner1 - kMargin) << where << ": letters from x " << b.x0 << " to " << b.x1
                                                  << " in a frame from " << inner0 << " to " << inner1;
                EXPECT_LT(b.y1, bottom) << where << ": the text ends at y " << b.y1 << ", the frame at " << bottom;
            }
        }
    }
    EXPECT_GE(texts, 60) << "texts of every dialog in three languages";
}

// The options screen's title stands inside its panel, below the panel's
// rims (the panel picture's outer rim lies 10 pixels in, the inner one 16),
// and above the first label under it.
TEST_F(DialogTextsTest, OptionsTitleStaysBelowThePanelsTopFrame)
{
    if (!useGameContent())
        GTEST_SKIP() << "content not generated";
    for (const char* lang : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        langSelect(nullptr, nullptr, nullptr, lang);
        iniCloseAll();
        resetScreens(nullptr);
        openScreen(new UIRootMenu(new UIOptions(0)));
        frames(2);
        auto* wrapper = dynamic_cast<UIRootMenu*>(root->children[root->childCount() - 1]);
        ASSERT_NE(wrapper, nullptr);
        UIWnd* options = wrapper->children[wrapper->childCount() - 1];
        UIWnd* panel = options->findChild("panel");
        UIWnd* title = options->findChild("title");
        UIWnd* label = options->findChild("lscreen");
        ASSERT_TRUE(panel && title && label) << lang;
        const Box t = captionBox(title), l = captionBox(label);
        ASSERT_GT(t.count, 50) << lang << ": the title is drawn";
        EXPECT_GT(t.y0, panel->y + 18) << lang << ": the title's letters start at y " << t.y0 << ", the panel's rims end at "
                                       << panel->y + 18;
        EXPECT_LT(t.y1 + 2, l.y0) << lang << ": title down to y " << t.y1 << ", the label below from " << l.y0;
    }
}

