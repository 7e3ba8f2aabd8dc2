#pragma once
// Value controls: a switch showing one of up to ten item windows, a selector
// with arrow buttons beside its items, and a progress bar the player drags
// or moves with the arrow keys. Each reports a change through its own
// command with itself as the sender.
#include <cstdint>
#include "ui/button.h"

enum : int { SWITCH_MAX_ITEMS = 10 };

// The items are the children; activeChild is the item shown (the value).
class UISwitch : public UIWndButtonIE {
public:
    // Prompt-button keys (no caps), then the items from keys "0" ... "9".
    int load(const char* file, const char* section) override;
    // Active: a click inside, Enter, Left or Right press the switch and its item.
    int keyDown(int key, uint32_t param) override;
    // Pressed: Left steps back; a click, Enter or Right step on.
    int keyUp(int key, uint32_t param) override;
    // The shown item only.
    int update(int dt) override;
    // The shown item only; nothing without items.
    int draw() override;

    // Shows the next / previous item and reports the switch; returns command's result.
    int stepNext();
    int stepPrevious();

protected:
    // Reads the item keys; UISwitchSelect places its items itself.
    void loadItems(const char* file, const char* section, bool fitToSwitch);
    UIWnd* shownItem() const;
};

// A switch with a left and a right arrow (held here, parent the selector).
class UISwitchSelect : public UISwitch {
public:
    UISwitchSelect();
    // Button keys and caps, the arrows from sections left and right, the items.
    int load(const char* file, const char* section) override;
    // Right / Left (or a click on an arrow) also press that arrow.
    int keyDown(int key, uint32_t param) override;
    // The arrow reports its own click, then the selector steps.
    int keyUp(int key, uint32_t param) override;
    int moveBy(int dx, int dy) override;
    // Picture, arrows, then the shown item.
    int draw() override;
    // Places the item between the arrows at the selector's height.
    UIWnd* addChild(UIWnd* child) override;
    // The shown item and both arrows take the state too (without sounds).
    void setState(uint8_t newState) override;

    UIWndSprite leftArrow;
    UIWndSprite rightArrow;
};

// A bar holding a value 0 ... 1: item 0 the empty bar, 1 the full bar, 2 the knob.
class UIProgress : public UISwitch {
public:
    // Active: a click sets the value, Left / Right move it by 0.1 and start
    // the repeat; the value snaps to 0 and 1 near the ends.
    int keyDown(int key, uint32_t param) override;
    // Left / Right stop the repeat; then as UISwitch.
    int keyUp(int key, uint32_t param) override;
    // Drag with the left button held.
    int mouseMove(uint32_t buttons, uint32_t pos) override;
    // Auto-repeat of a held arrow: 0.1 every 200 ms.
    int update(int dt) override;
    // Full part up to the value, empty part after it, the knob.
    int draw() override;
    // The value, clamped to 0 ... 1.
    void setValue(float v) override;
    float getValue() override;

    float value = 0.0f;
    int32_t repeat = 0;  // time of the last repeat; its sign is the direction
};
