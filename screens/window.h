#pragma once
// The screen containers: UIWindow builds its children from a menu script,
// turns Escape into a command and moves the keyboard cursor; UICursorMenu
// adds the one mouse cursor; UIMenu fades in from black and fades out
// before it acts on a command (onClosed). Every screen and dialog derives
// from one of these.
#include <cstdint>
#include "foundation/str.h"
#include "graphics/sprite.h"
#include "ui/wnd.h"

// The black full-screen veil of fades: mode 0 idle, 1 clearing, 2 darkening.
struct ScreenFader {
    enum : int32_t { IDLE = 0, FADE_IN = 1, FADE_OUT = 2 };
    uint8_t alpha = 255;
    uint8_t step = 1;
    int32_t mode = IDLE;

    // One update step; the mode returns to idle one step after the end value.
    void update();
    // A black rectangle over the whole screen with opacity alpha (nothing at 0).
    void draw() const;
};

// The one mouse cursor that all cursor menus share and draw.
struct UIMouseCursor {
    uint8_t visible = 1;       // drawn and following the mouse only while set
    int16_t x = 0, y = 0;      // last position a cursor menu saw
    const SpriteRef* sprite = nullptr;  // content entry spr_user_cursor1; null: invisible

    // Draws the cursor picture with its top-left corner at (x, y), when visible.
    void draw() const;
};
extern UIMouseCursor MouseCursor;

// A container built from a menu script. Its first child is the escape child,
// the sender of the command Escape produces (a window named "escape").
class UIWindow : public UIWndSprite {
public:
    UIWindow();
    // With a section: builds that one child (stage and select from the section),
    // returning 1 when it was built; with a null section: every child of the
    // file, returning their number.
    int load(const char* file, const char* section) override;
    // Swallows keys before the first update step; records Escape.
    int keyDown(int key, uint32_t param) override;
    // Escape as a command, then the child, then Up/Down/Home/End cursor moves.
    int keyUp(int key, uint32_t param) override;
    // Moves the selection to the child under the mouse, then passes the move on.
    int mouseMove(uint32_t buttons, uint32_t pos) override;
    // Children and time; returns 1 so that screens below stay frozen.
    int update(int dt) override;
    // As UIWndSprite; returns 1.
    int draw() override;
    // Slot 19: the closing fade of a screen has ended with this command.
    virtual void onClosed(const CStr& pendingCommand);

    // Builds one child from a section with its own stage and select; null when none.
    UIWnd* loadSection(const char* file, const char* section);

    uint8_t escPressed = 0;
};

// A container that shows the mouse cursor and takes mouse moves while it is visible.
class UICursorMenu : public UIWindow {
public:
    // Makes spr_user_cursor1 the cursor picture.
    UICursorMenu();
    // Ignored (1) while the cursor is hidden; else the cursor follows, then UIWindow.
    int mouseMove(uint32_t buttons, uint32_t pos) override;
    // As UIWindow, then the cursor; returns 1.
    int draw() override;
};

// A screen that fades in when it opens and fades out before acting on a command.
class UIMenu : public UICursorMenu {
public:
    // Starts the fade-in at the menu's fadespeed setting.
    UIMenu();
    // Swallowed (1) while closing; else as UIWindow.
    int keyDown(int key, uint32_t param) override;
    int keyUp(int key, uint32_t param) override;
    // Children, fader, and onClosed once the fade-out has ended; returns 1.
    int update(int dt) override;
    // Children, cursor, veil on top; returns 0.
    int draw() override;
    // Remembers the command, fades out and freezes the cursor until onClosed.
    void close(const char* commandName);

    CStr pendingCommand;
    uint8_t closing = 0;
    ScreenFader fader;
};
