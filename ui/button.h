#pragma once
// Buttons: a prompt window shown while the button is under the cursor, the
// three-part picture (left cap, stretched middle, right cap) and the
// glowing dragonfly decoration of the menu buttons.
#include <cstdint>
#include "graphics/sprite.h"
#include "ui/wnd.h"

class UIWndButtonIE;

// A button whose prompt (owned, not a child, never given input) is shown
// only in the states active and press.
class UIWndButtonPrompt : public UIWndSprite {
public:
    // Destroys the prompt with the button.
    ~UIWndButtonPrompt() override;
    // Common keys, then the prompt window from the section the key prompt names.
    int load(const char* file, const char* section) override;
    // Shows or hides the prompt by the button's state.
    void refresh() override;
    // Prompt first, then picture, caption and children.
    int draw() override;

    UIWndButtonIE* prompt = nullptr;

protected:
    void loadPrompt(const char* file, const char* section);
};

// The three-part button: sprites[4 + s] left cap, sprites[8 + s] right cap,
// sprites[s] the middle stretched between them.
class UIWndButtonIE : public UIWndButtonPrompt {
public:
    // Prompt-button keys, then the caps (which do not size the window).
    int load(const char* file, const char* section) override;
    // Middle, caps, caption and prompt; children are not drawn.
    int draw() override;

protected:
    void loadCaps(const char* file, const char* section);
};

// A three-part button with a glow on both sides that fades in while it is active.
class IEButtonExt : public UIWndButtonIE {
public:
    explicit IEButtonExt(const SpriteRef& glowSprite);
    // Fades the glow by 15 a step and runs its animation while it shows; returns 0.
    int update(int dt) override;
    // The button, then the glow mirrored on its left and right; returns 0.
    int draw() override;

    uint16_t glowClock = 0;
    uint8_t glowAlpha = 0;
    SpriteRef glow;
};
