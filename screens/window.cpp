// The screen containers: UIWindow, UICursorMenu, UIMenu, the fader and the
// one mouse cursor.
#include "screens/window.h"

#include "content/registry.h"
#include "content/settings.h"
#include "graphics/sprite.h"

UIMouseCursor MouseCursor;

// --- ScreenFader ---

// Mode 2 darkens to 255, mode 1 clears to 0; one step after the end value
// the fader goes idle.
void ScreenFader::update()
{
    if (mode == FADE_OUT) {
        if (alpha == 255)
            mode = IDLE;
        else
            alpha = uint8_t(alpha + step > 255 ? 255 : alpha + step);
    } else if (mode == FADE_IN) {
        if (alpha == 0)
            mode = IDLE;
        else
            alpha = uint8_t(alpha < step ? 0 : alpha - step);
    }
}

void ScreenFader::draw() const
{
    if (alpha != 0)
        grFillRect(0, 0, 800, 600, uint32_t(alpha) << 24);
}

void UIMouseCursor::draw() const
{
    if (visible && sprite && sprite->sprite)
        grDrawSprite(x, y, *sprite);
}

// --- UIWindow ---

// The escape child is never drawn nor selected: it only stands for Escape
// as the sender of a command.
UIWindow::UIWindow()
{
    UIWnd* escape = new UIWndSprite;
    escape->setName("escape");
    escape->state = WND_IGNORE;
    escape->select = 0;
    addChild(escape);
}

UIWnd* UIWindow::loadSection(const char* file, const char* section)
{
    if (!section)
        return nullptr;
    return loadChild(file, section, iniGetInt(file, section, "stage"), iniGetInt(file, section, "select"));
}

int UIWindow::load(const char* file, const char* section)
{
    if (section)
        return loadSection(file, section) ? 1 : 0;
    return loadChildren(file);
}

// Keys before the first update step are swallowed: the key that opened a
// screen must not act on it.
int UIWindow::keyDown(int key, uint32_t param)
{
    if (time == 0)
        return 1;
    if (key == VK_ESCAPE_CODE)
        escPressed = 1;
    // A pointer that has not moved since this screen came has hovered
    // nothing yet: the window under it takes the press.
    if (key == VK_LBUTTON_CODE)
        hoverAt(param);
    return UIWndSprite::keyDown(key, param);
}

// A nonzero answer from below returns at once: the screen may have closed.
int UIWindow::keyUp(int key, uint32_t param)
{
    if (time == 0)
        return 1;
    if (key == VK_ESCAPE_CODE && escPressed) {
        escPressed = 0;
        UIWndAlive alive(this);
        UIWndSprite::keyUp(key, param);
        if (!alive)
            return 1;
        return command(findChild("escape"));
    }
    if (int r = UIWndSprite::keyUp(key, param))
        return r;
    // Unhandled releases move the keyboard cursor, wrapping round; Left and
    // Right too, for the dialogs whose buttons stand side by side.
    switch (key) {
    case VK_UP_CODE:
    case VK_LEFT_CODE:
        selectChild(activeChild - 1, -1);
        return 1;
    case VK_RIGHT_CODE:
    case VK_DOWN_CODE:
        selectChild(activeChild + 1, 1);
        return 1;
    case VK_HOME_CODE:
        selectChild(0, 1);
        return 1;
    case VK_END_CODE:
        selectChild(childCount() - 1, -1);
        return 1;
    default:
        return 0;
    }
}

int UIWindow::mouseMove(uint32_t buttons, uint32_t pos)
{
    hoverAt(pos);
    UIWnd::mouseMove(buttons, pos);
    return 0;
}

// Answering 1 stops the root's walk: the screens below stay frozen.
int UIWindow::update(int dt)
{
    UIWnd::update(dt);
    return 1;
}

int UIWindow::draw()
{
    UIWndSprite::draw();
    return 1;
}

void UIWindow::onClosed(const CStr&) {}

// --- UICursorMenu ---

UICursorMenu::UICursorMenu() { MouseCursor.sprite = &spr_user_cursor1; }

int UICursorMenu::mouseMove(uint32_t buttons, uint32_t pos)
{
    if (!MouseCursor.visible)
        return 1;
    MouseCursor.x = wndPosX(pos);
    MouseCursor.y = wndPosY(pos);
    return UIWindow::mouseMove(buttons, pos);
}

int UICursorMenu::draw()
{
    UIWindow::draw();
    MouseCursor.draw();
    return 1;
}

// --- UIMenu ---

// A fade speed of 0 (no settings) would keep the veil black for ever and
// never end a close; such a menu appears at once instead.
UIMenu::UIMenu() : pendingCommand("")
{
    fader.alpha = 255;
    fader.step = g_settings.menu.fadespeed ? g_settings.menu.fadespeed : 255;
    fader.mode = ScreenFader::FADE_IN;
}

int UIMenu::keyDown(int key, uint32_t param)
{
    if (closing)
        return 1;
    return UIWindow::keyDown(key, param);
}

int UIMenu::keyUp(int key, uint32_t param)
{
    if (closing)
        return 1;
    return UIWindow::keyUp(key, param);
}

// onClosed may replace and so destroy this screen: nothing of it is touched
// afterwards.
int UIMenu::update(int dt)
{
    UIWndAlive alive(this);
    UIWindow::update(dt);
    if (!alive)
        return 1;
    fader.update();
    if (closing && fader.mode == ScreenFader::IDLE) {
        closing = 0;
        fader.mode = ScreenFader::FADE_IN;
        MouseCursor.visible = 1;
        CStr commandName(pendingCommand);
        onClosed(commandName);
    }
    return 1;
}

int UIMenu::draw()
{
    UICursorMenu::draw();
    fader.draw();
    return 0;
}

void UIMenu::close(const char* commandName)
{
    pendingCommand = commandName ? commandName : "";
    closing = 1;
    fader.mode = ScreenFader::FADE_OUT;
    MouseCursor.visible = 0;
}
