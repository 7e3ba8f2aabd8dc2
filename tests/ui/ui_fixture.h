#pragma once
// The headless stage of the window tests: a fresh working folder, the
// software device, solid-colour TGA pictures and a small bitmap font made on
// the spot, menu scripts written from a few lines, the back buffer's pixels
// and the sounds the windows ask for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ini.h"
#include "common/temp_dir.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/sprite.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "content/registry.h"
#include "sound/sound.h"
#include "ui/wnd.h"

namespace uitest {

// Writes a file, making its folders first.
inline void putFile(const std::string& name, const std::string& bytes)
{
    std::filesystem::path p(name);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A 32-bit TGA, bottom row first; rowColour gives the ARGB colour of each row.
template <typename RowColour>
inline void writeTga(const std::string& name, int w, int h, RowColour rowColour)
{
    std::string b(18, '\0');
    b[2] = 2;
    b[12] = char(w & 0xFF);
    b[13] = char(w >> 8);
    b[14] = char(h & 0xFF);
    b[15] = char(h >> 8);
    b[16] = 32;
    b[17] = 8;
    for (int row = h - 1; row >= 0; --row) {
        uint32_t c = rowColour(row);
        for (int i = 0; i < w; ++i) {
            b.push_back(char(c & 0xFF));
            b.push_back(char((c >> 8) & 0xFF));
            b.push_back(char((c >> 16) & 0xFF));
            b.push_back(char((c >> 24) & 0xFF));
        }
    }
    putFile(name, b);
}

inline void writeSolidTga(const std::string& name, int w, int h, uint32_t argb)
{
    writeTga(name, w, h, [argb](int) { return argb; });
}

// The test font: line height 8, four glyph rows (one per state) coloured
// red, green, blue and yellow; glyphs a ... p, 8 pixels wide, no offsets;
// a space advances 4.
constexpr uint32_t kStyleColour[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
inline void writeTestFont(const std::string& name)
{
    writeTga(name + ".tga", 128, 32, [](int row) { return kStyleColour[row / 8]; });
    std::string fh = "1 8 16\n";
    for (int i = 0; i < 16; ++i)
        fh += std::to_string('a' + i) + " " + std::to_string(i * 8) + " 0 0 8 0\n";
    putFile(name + ".fh", fh);
}

// Every test runs in its own folder on the software device, with the
// sounds recorded.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.ok());
        timerUseVirtual(true);
        grForceSoftware(true);
        grInit(800, 600, 32, false);
        sndSetRecorder([this](const char* kind, const char* name) {
            sounds.push_back(std::string(kind) + ":" + name);
        });
        platformMessageBoxClear();
    }
    void TearDown() override
    {
        sndSetRecorder({});
        grDone();
        grForceSoftware(false);
        timerUseVirtual(false);
    }

    // The sounds played by name through sndPlayAuto since the last call.
    std::vector<std::string> autoSounds()
    {
        std::vector<std::string> out;
        for (const std::string& s : sounds)
            if (s.rfind("auto:", 0) == 0)
                out.push_back(s.substr(5));
        sounds.clear();
        return out;
    }

    // Draws one frame of w on a black screen and keeps the pixels.
    void drawFrame(UIWnd& w)
    {
        grClearFrame();
        w.draw();
        grEndScene();
        pixels.assign(800 * 600, 0);
        ASSERT_NE(grDevice(), nullptr);
        grDevice()->readBackBuffer(pixels.data());
    }
    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * 800 + x] & 0x00FFFFFF; }
    // Columns of row y whose colour is rgb.
    int countInRow(int y, uint32_t rgb, int x0 = 0, int x1 = 800) const
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += pixel(x, y) == rgb;
        return n;
    }
    // The first and last column of row y with colour rgb; -1 when none.
    std::pair<int, int> spanInRow(int y, uint32_t rgb) const
    {
        int first = -1, last = -1;
        for (int x = 0; x < 800; ++x)
            if (pixel(x, y) == rgb) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }

    TempDir m_folder;
    std::vector<std::string> sounds;
    std::vector<uint32_t> pixels;
};

// A container that counts refreshes and records the names of the senders of
// the commands that reach it.
class CountingBox : public UIWndSprite {
public:
    CountingBox() { state = WND_NORMAL; }
    void refresh() override
    {
        ++refreshes;
        UIWnd::refresh();
    }
    int command(UIWnd* sender) override
    {
        commands.push_back(sender ? sender->name : "<none>");
        return 1;
    }
    int refreshes = 0;
    std::vector<std::string> commands;
};

// A window whose update answers a fixed result and counts its calls.
class StopAfterUpdate : public UIWnd {
public:
    explicit StopAfterUpdate(int r) : result(r) {}
    int update(int dt) override
    {
        ++updates;
        UIWnd::update(dt);
        return result;
    }
    int result;
    int updates = 0;
};

// Stand-in sprites in registry entries for one test, put back afterwards.
class TestRegistrySprites {
public:
    ~TestRegistrySprites()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            *it->first = it->second;
        for (CSpriteExt* s : m_sprites)
            delete s;
    }
    CSpriteExt* set(SpriteRef& ref, int w, int h, int32_t period = 1)
    {
        auto* s = new CSpriteExt;
        s->width = int16_t(w);
        s->height = int16_t(h);
        s->period = period;
        m_saved.emplace_back(&ref, ref);
        ref.sprite = s;
        ref.material = 't';
        m_sprites.push_back(s);
        return s;
    }

private:
    std::vector<CSpriteExt*> m_sprites;
    std::vector<std::pair<SpriteRef*, SpriteRef>> m_saved;
};

// Packed mouse position.
inline uint32_t at(int x, int y) { return wndPackPos(x, y); }

}  // namespace uitest
