// The window base: the child table, the keyboard cursor, states and their
// sounds, the mouse and Enter click, and the drawing of sprite and caption.
#include "ui/wnd.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/str.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "sound/sound.h"

// --- survival guards ---

namespace {
UIWndAlive* g_guards = nullptr;
}

UIWndAlive::UIWndAlive(const UIWnd* w) : m_window(w), m_next(g_guards) { g_guards = this; }

// Guards end in reverse order of their making (they live on the stack).
UIWndAlive::~UIWndAlive() { g_guards = m_next; }

void UIWndAlive::windowDestroyed(const UIWnd* w)
{
    for (UIWndAlive* g = g_guards; g; g = g->m_next)
        if (g->m_window == w)
            g->m_window = nullptr;
}

// --- UIWnd ---

UIWnd::UIWnd() = default;

// A window owns its children and holds one reference to each sprite and its font.
UIWnd::~UIWnd()
{
    UIWndAlive::windowDestroyed(this);
    for (int i = 0; i < WND_MAX_CHILDREN; ++i) {
        delete children[i];
        children[i] = nullptr;
    }
    for (CSprite*& s : sprites) {
        sprRelease(s);
        s = nullptr;
    }
    sprRelease(font);
    font = nullptr;
}

int UIWnd::load(const char* file, const char* section)
{
    if (!section)
        return 0;
    loadWindowKeys(file, section);
    return 1;
}

// A key the child acted on by destroying this window counts as handled, so
// that no caller goes on with the destroyed window.
int UIWnd::passKeyDown(int key, uint32_t param)
{
    if (activeChild < 0 || activeChild >= childCount())
        return 0;
    UIWndAlive alive(this);
    int r = children[activeChild]->keyDown(key, param);
    return alive ? r : 1;
}

int UIWnd::passKeyUp(int key, uint32_t param)
{
    if (activeChild < 0 || activeChild >= childCount())
        return 0;
    UIWndAlive alive(this);
    int r = children[activeChild]->keyUp(key, param);
    return alive ? r : 1;
}

// The base passes input on to the active child and handles nothing itself.
int UIWnd::keyDown(int key, uint32_t param) { return passKeyDown(key, param); }

int UIWnd::keyUp(int key, uint32_t param) { return passKeyUp(key, param); }

int UIWnd::onChar(int code, uint32_t param)
{
    if (activeChild < 0 || activeChild >= childCount())
        return 0;
    return children[activeChild]->onChar(code, param);
}

// Positions are absolute, so a moved container moves each child by the same step.
int UIWnd::moveBy(int dx, int dy)
{
    for (int i = 0; children[i]; ++i)
        children[i]->moveBy(dx, dy);
    x = int16_t(x + dx);
    y = int16_t(y + dy);
    return 0;
}

int UIWnd::mouseMove(uint32_t buttons, uint32_t pos)
{
    if (activeChild < 0 || activeChild >= childCount())
        return 0;
    children[activeChild]->mouseMove(buttons, pos);
    return 0;
}

int UIWnd::setColor(int kind, int value, uint32_t colour)
{
    if (activeChild < 0 || activeChild >= childCount())
        return 0;
    return children[activeChild]->setColor(kind, value, colour);
}

// A click travels up unchanged until a screen acts on the sender's name.
int UIWnd::command(UIWnd* sender) { return parent ? parent->command(sender) : 0; }

void UIWnd::refresh()
{
    for (int i = 0; children[i]; ++i)
        children[i]->refresh();
}

// Children last to first; a child may remove windows of this table while it
// runs, so the index is checked against the count again at every turn, and
// the walk ends when this window itself was destroyed on the way.
int UIWnd::update(int dt)
{
    time = wndClockAdd(time, dt);
    UIWndAlive alive(this);
    for (int i = childCount() - 1; i >= 0; --i) {
        int n = childCount();
        if (i >= n) {
            i = n;
            continue;
        }
        if (children[i]->update(dt))
            return 1;
        if (!alive)
            return 1;
    }
    return 0;
}

// Windows without a picture: children last to first, stopping at a nonzero answer.
int UIWnd::draw()
{
    for (int i = childCount() - 1; i >= 0; --i)
        if (children[i]->draw())
            return 1;
    return 0;
}

// The table keeps one empty slot, so the 48th child is refused; the caller
// keeps ownership of a refused window.
UIWnd* UIWnd::addChild(UIWnd* child)
{
    if (!child)
        return nullptr;
    int n = childCount();
    if (n >= WND_MAX_CHILDREN - 1)
        return nullptr;
    // The new child takes the cursor without a state change and inherits the font.
    activeChild = int8_t(n);
    child->parent = this;
    child->setFont(font);
    children[n] = child;
    return child;
}

// The cursor stays on its index unless that fell off the end; then it goes
// to the new last child, with a refresh when that is another window.
void UIWnd::removeChild(UIWnd* child)
{
    // A window held by another container is taken out of that one's table
    // before it is destroyed, so that no table keeps a dangling pointer.
    if (child && child->parent && child->parent != this && child->parent->indexOf(child) >= 0) {
        child->parent->removeChild(child);
        return;
    }
    UIWnd* remembered = (activeChild >= 0 && activeChild < childCount()) ? children[activeChild] : nullptr;
    int at = indexOf(child);
    if (at >= 0) {
        for (int i = at; children[i]; ++i)
            children[i] = children[i + 1];
        child->parent = nullptr;
    }
    int n = childCount();
    if (activeChild >= n) {
        activeChild = int8_t(n - 1);
        if (activeChild != -1 && children[activeChild] != remembered)
            refresh();
    }
    delete child;
}

void UIWnd::activeHook()
{
    if (activeChild >= 0 && activeChild < childCount())
        children[activeChild]->activeHook();
}

void UIWnd::setValue(float) {}

float UIWnd::getValue() { return 0.0f; }

// Only the normal -> active and active -> press transitions make a sound.
void UIWnd::setState(uint8_t newState)
{
    if (parent && newState == WND_IGNORE && parent->activeChild >= 0 &&
        parent->children[parent->activeChild] == this)
        parent->activeChild = -1;
    if (state == WND_NORMAL && newState == WND_ACTIVE && sndNormalActive[0])
        sndPlayAuto(sndNormalActive);
    else if (state == WND_ACTIVE && newState == WND_PRESS && sndActivePress[0])
        sndPlayAuto(sndActivePress);
    state = newState;
}

void UIWnd::reserved18(int32_t) {}

// --- queries and the keyboard cursor ---

bool UIWnd::hitTest(int px, int py) const
{
    return px >= x && px < x + std::abs(xs) && py >= y && py < y + std::abs(ys);
}

int UIWnd::childCount() const
{
    int n = 0;
    while (n < WND_MAX_CHILDREN && children[n])
        ++n;
    return n;
}

UIWnd* UIWnd::findChild(const char* childName) const
{
    int i = indexOfChild(childName);
    return i < 0 ? nullptr : children[i];
}

int UIWnd::indexOfChild(const char* childName) const
{
    if (!childName)
        return -1;
    for (int i = 0; children[i]; ++i)
        if (strCmpNoCase(children[i]->name, childName) == 0)
            return i;
    return -1;
}

int UIWnd::indexOf(const UIWnd* child) const
{
    if (!child)
        return -1;
    for (int i = 0; children[i]; ++i)
        if (children[i] == child)
            return i;
    return -1;
}

// Leaves the old active child normal, then walks from index in direction
// (wrapping) to the first normal child; ignored, active and pressed
// windows are passed over.
void UIWnd::selectChild(int index, int direction)
{
    int n = childCount();
    if (n == 0) {
        activeChild = -1;
        return;
    }
    if (activeChild >= n)
        activeChild = -1;
    // Asking for the window already active only wakes it up.
    if (activeChild != -1) {
        UIWnd* a = children[activeChild];
        if (index == activeChild) {
            if (a->state == WND_NORMAL)
                a->setState(WND_ACTIVE);
            return;
        }
        if (a->state == WND_ACTIVE || a->state == WND_PRESS)
            a->setState(WND_NORMAL);
    }
    if (direction == 0)
        direction = index > activeChild ? 1 : (index < activeChild ? -1 : 0);
    for (int tries = 0; tries < n; ++tries) {
        int place = ((index % n) + n) % n;
        if (children[place]->state == WND_NORMAL) {
            activeChild = int8_t(place);
            children[place]->setState(WND_ACTIVE);
            refresh();
            return;
        }
        index = place + direction;
    }
    activeChild = -1;
}

// The first selectable child under the mouse takes the cursor; a pressed
// window the mouse has left drops back to active without a sound, so that
// releasing the button elsewhere clicks nothing.
void UIWnd::hoverAt(uint32_t pos)
{
    int px = wndPosX(pos), py = wndPosY(pos);
    for (int i = 0; children[i]; ++i) {
        if (children[i]->state != WND_IGNORE && children[i]->hitTest(px, py)) {
            selectChild(i, 1);
            break;
        }
    }
    if (activeChild >= 0 && activeChild < childCount()) {
        UIWnd* a = children[activeChild];
        if (!a->hitTest(px, py) && a->state == WND_PRESS)
            a->state = WND_ACTIVE;
    }
}

// --- captions, names, resources ---

void UIWnd::setCaption(const char* format, ...)
{
    if (!format) {
        setCaptionText("");
        return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    setCaptionText(text);
}

// Each byte becomes one display character, without a code-page conversion.
void UIWnd::setCaptionText(const char* text)
{
    int i = 0;
    if (text)
        for (; text[i] && i < WND_CAPTION_LEN - 1; ++i)
            caption[i] = wchar16(uint8_t(text[i]));
    caption[i] = 0;
}

void UIWnd::captionText(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return;
    int i = 0;
    for (; caption[i] && i < size - 1; ++i)
        buffer[i] = char(caption[i] & 0xFF);
    buffer[i] = 0;
}

void UIWnd::setName(const char* newName) { strCopyN(name, newName ? newName : "", WND_NAME_LEN); }

void UIWnd::setFont(CGraphFont* newFont)
{
    // Taken before the old one is dropped: newFont may be the same font.
    if (newFont)
        sprAddRef(newFont);
    sprRelease(font);
    font = newFont;
}

void UIWnd::setSprite(int slot, const char* path)
{
    if (slot < 0 || slot >= WND_SPRITES)
        return;
    CSprite* s = (path && path[0]) ? sprGet(path) : nullptr;
    sprRelease(sprites[slot]);
    sprites[slot] = s;
}

// --- drawing ---

// Non-negative sizes: the sprite at its own size, animated by time. A
// negative size: the whole picture stretched (and mirrored) into the
// rectangle, unanimated. A stage beyond press (from a script) has no sprite.
void UIWnd::drawStateSprite()
{
    CSprite* s = state < 4 ? sprites[state] : nullptr;
    if (!s)
        return;
    if (xs >= 0 && ys >= 0)
        grBlit(x, y, s, time);
    else
        grDrawSprite(x, y, SpriteRef{s, 't'}, xs, ys, 0, 0, s->width, s->height);
}

bool wndNameIs(const UIWnd* sender, const char* windowName)
{
    return sender && windowName && std::strcmp(sender->name, windowName) == 0;
}

int wndCaptionStyle(const UIWnd& w) { return (int(w.state) + w.select) % 4; }

// Centred vertically on the window; left from x, or anchored at its middle.
void UIWnd::drawCaption()
{
    if (!caption[0] || !font)
        return;
    int cy = y + std::abs(ys) / 2;
    if (xalign < 0)
        fontDrawTextW(font, x, cy, caption, wndCaptionStyle(*this), -1, 0);
    else
        fontDrawTextW(font, x + std::abs(xs) / 2, cy, caption, wndCaptionStyle(*this), xalign, 0);
}

void UIWnd::drawChildren()
{
    for (int i = 0; children[i]; ++i)
        children[i]->draw();
}

// --- UIWndSprite: picture, caption, children and the click ---

int UIWndSprite::keyDown(int key, uint32_t param)
{
    if (state == WND_IGNORE)
        return 0;
    if (passKeyDown(key, param))
        return 1;
    if ((state == WND_ACTIVE && key == VK_RETURN_CODE) ||
        (key == VK_LBUTTON_CODE && hitTest(wndPosX(param), wndPosY(param)))) {
        state = WND_PRESS;
        if (sndActivePress[0])
            sndPlayAuto(sndActivePress);
        return 1;
    }
    return 0;
}

int UIWndSprite::keyUp(int key, uint32_t param)
{
    if (state == WND_IGNORE)
        return 0;
    if (passKeyUp(key, param))
        return 1;
    if (state == WND_PRESS &&
        (key == VK_RETURN_CODE || (key == VK_LBUTTON_CODE && hitTest(wndPosX(param), wndPosY(param))))) {
        state = WND_ACTIVE;
        return command(this);
    }
    return 0;
}

int UIWndSprite::draw()
{
    if (hidden)
        return 0;
    drawStateSprite();
    drawCaption();
    drawChildren();
    return 0;
}
