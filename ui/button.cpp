// Prompt buttons, three-part buttons and the glowing menu buttons.
#include "ui/button.h"

#include <cstdlib>

#include "foundation/ini.h"
#include "foundation/str.h"
#include "graphics/sprite.h"

namespace {

// A prompt section may name a prompt of its own (or itself): the chain is
// followed only this deep, so a script that loops cannot recurse forever.
const int kMaxPromptDepth = 4;
int g_promptDepth = 0;

}  // namespace

// --- UIWndButtonPrompt ---

UIWndButtonPrompt::~UIWndButtonPrompt() { delete prompt; }

void UIWndButtonPrompt::loadPrompt(const char* file, const char* section)
{
    delete prompt;
    prompt = nullptr;
    loadWindowKeys(file, section);

    // The prompt is a window of its own (not a child), disabled, in the button's font.
    char promptSection[256];
    strCopyN(promptSection, iniGetString(file, section, "prompt"), sizeof promptSection);
    if (!promptSection[0] || g_promptDepth >= kMaxPromptDepth)
        return;
    ++g_promptDepth;
    prompt = new UIWndButtonIE;
    prompt->load(file, promptSection);
    --g_promptDepth;
    prompt->state = WND_IGNORE;
    prompt->setFont(font);
}

int UIWndButtonPrompt::load(const char* file, const char* section)
{
    if (!section)
        return 0;
    loadPrompt(file, section);
    return 1;
}

void UIWndButtonPrompt::refresh()
{
    if (prompt)
        prompt->hidden = !(state == WND_ACTIVE || state == WND_PRESS);
}

// A hidden button hides its prompt with it.
int UIWndButtonPrompt::draw()
{
    if (hidden)
        return 0;
    if (prompt)
        prompt->draw();
    return UIWndSprite::draw();
}

// --- UIWndButtonIE ---

// Caps for the four states: left into sprites 4-7, right into 8-11.
void UIWndButtonIE::loadCaps(const char* file, const char* section)
{
    static const char* const capKeys[8] = {"leftignore",  "leftnormal",  "leftactive",  "leftpress",
                                           "rightignore", "rightnormal", "rightactive", "rightpress"};
    char value[256];
    for (int i = 0; i < 8; ++i) {
        strCopyN(value, iniGetString(file, section, capKeys[i]), sizeof value);
        setSprite(4 + i, value);
    }
}

int UIWndButtonIE::load(const char* file, const char* section)
{
    if (!section)
        return 0;
    loadPrompt(file, section);
    loadCaps(file, section);
    return 1;
}

// One set of sprites serves any width: caps at both ends, the middle
// stretched between them, all unanimated.
int UIWndButtonIE::draw()
{
    if (hidden)
        return 0;
    int s = state < 4 ? state : -1;
    CSprite* left = s >= 0 ? sprites[4 + s] : nullptr;
    CSprite* right = s >= 0 ? sprites[8 + s] : nullptr;
    CSprite* middle = s >= 0 ? sprites[s] : nullptr;
    int lw = left ? left->width : 0;
    int rw = right ? right->width : 0;
    int w = std::abs(xs);
    // A middle narrower than nothing (caps wider than the button) is left out.
    if (middle && w - lw - rw > 0)
        grBlitPart(x + lw, y, w - lw - rw, middle->height, middle, 0, 0, middle->width, middle->height, 0);
    if (left)
        grBlit(x, y, left, 0);
    if (right)
        grBlit(x + w - rw, y, right, 0);
    drawCaption();
    if (prompt)
        prompt->draw();
    return 0;
}

// --- IEButtonExt ---

IEButtonExt::IEButtonExt(const SpriteRef& glowSprite) : glow(glowSprite) {}

int IEButtonExt::update(int dt)
{
    UIWnd::update(dt);
    // 15 per step: 17 steps from nothing to full and back.
    if (state == WND_ACTIVE)
        glowAlpha = glowAlpha > 240 ? 255 : uint8_t(glowAlpha + 15);
    else
        glowAlpha = glowAlpha < 15 ? 0 : uint8_t(glowAlpha - 15);
    // The animation clock loops while the glow shows and stands while it does not.
    int32_t loop = sprGetPeriod(glow.sprite) - 1;
    if (glowAlpha != 0 && glowClock < loop) {
        glowClock = uint16_t(glowClock + dt);
        if (glowClock >= loop)
            glowClock = 0;
    }
    return 0;
}

int IEButtonExt::draw()
{
    UIWndButtonIE::draw();
    if (hidden || glowAlpha == 0 || !glow.sprite)
        return 0;
    // Vertically centred on the button; the left one is the right one turned round.
    int gw = glow.sprite->width, gh = glow.sprite->height;
    int gy = int(float(ys) * 0.5f + float(y) - 0.5f * float(gh));
    uint32_t tint = (uint32_t(glowAlpha) << 24) | 0x00FFFFFF;
    grDrawSprite(x + xs, gy, glow, 0, 0, 0, 0, 0, 0, 0.0f, glowClock, tint, tint, tint, tint);
    grDrawSprite(x - gw, gy, glow, 0, 0, 0, 0, 0, 0, 180.0f, glowClock, tint, tint, tint, tint);
    return 0;
}
