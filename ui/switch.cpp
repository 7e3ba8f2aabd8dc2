// Switches, selectors and progress bars.
#include "ui/switch.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/ini.h"
#include "foundation/str.h"
#include "graphics/sprite.h"
#include "sound/sound.h"

// --- UISwitch ---

UIWnd* UISwitch::shownItem() const
{
    return (activeChild >= 0 && activeChild < childCount()) ? children[activeChild] : nullptr;
}

// Items come from the keys "0" ... "9", up to the first empty one. A plain
// switch sizes itself from its items and gives them its place; a selector's
// addChild places them between its arrows instead.
void UISwitch::loadItems(const char* file, const char* section, bool fitToSwitch)
{
    for (int k = 0; k < SWITCH_MAX_ITEMS; ++k) {
        char key[4];
        std::snprintf(key, sizeof key, "%d", k);
        char itemSection[32];
        strCopyN(itemSection, iniGetString(file, section, key), sizeof itemSection);
        if (!itemSection[0])
            return;
        UIWnd* item = new UIWndSprite;
        if (fitToSwitch) {
            if (!addChild(item)) {
                delete item;
                return;
            }
            item->load(file, itemSection);
            if (xs == 0)
                xs = item->xs;
            if (ys == 0)
                ys = item->ys;
            if (item->xs == 0)
                item->xs = xs;
            if (item->ys == 0)
                item->ys = ys;
            if (item->x == 0)
                item->x = x;
            if (item->y == 0)
                item->y = y;
        } else {
            item->load(file, itemSection);
            if (!addChild(item)) {
                delete item;
                return;
            }
        }
        item->state = WND_NORMAL;
    }
}

int UISwitch::load(const char* file, const char* section)
{
    if (!section)
        return 0;
    loadPrompt(file, section);
    loadItems(file, section, true);
    return 1;
}

// The switch and its new item become active without a sound, then the
// screen hears of the new value.
int UISwitch::stepNext()
{
    int n = childCount();
    activeChild = int8_t(activeChild + 1 < n ? activeChild + 1 : 0);
    state = WND_ACTIVE;
    if (UIWnd* item = shownItem())
        item->state = WND_ACTIVE;
    return command(this);
}

int UISwitch::stepPrevious()
{
    int n = childCount();
    if (activeChild <= 0)
        activeChild = int8_t(n);
    activeChild = int8_t(activeChild - 1);
    state = WND_ACTIVE;
    if (UIWnd* item = shownItem())
        item->state = WND_ACTIVE;
    return command(this);
}

// A switch keeps its keys: its items never see them.
int UISwitch::keyDown(int key, uint32_t param)
{
    if (hidden || state != WND_ACTIVE)
        return 0;
    bool click = key == VK_LBUTTON_CODE && hitTest(wndPosX(param), wndPosY(param));
    if (!click && key != VK_RETURN_CODE && key != VK_LEFT_CODE && key != VK_RIGHT_CODE)
        return 0;
    state = WND_PRESS;
    if (sndActivePress[0])
        sndPlayAuto(sndActivePress);
    if (UIWnd* item = shownItem())
        item->state = WND_PRESS;
    return 1;
}

int UISwitch::keyUp(int key, uint32_t param)
{
    if (hidden || state != WND_PRESS)
        return 0;
    bool click = key == VK_LBUTTON_CODE && hitTest(wndPosX(param), wndPosY(param));
    if (click || key == VK_RETURN_CODE || key == VK_RIGHT_CODE)
        return stepNext();
    if (key == VK_LEFT_CODE)
        return stepPrevious();
    return 0;
}

int UISwitch::update(int dt)
{
    time = wndClockAdd(time, dt);
    if (UIWnd* item = shownItem())
        item->update(dt);
    return 0;
}

int UISwitch::draw()
{
    if (hidden)
        return 0;
    if (UIWnd* item = shownItem())
        item->draw();
    return 0;
}

// --- UISwitchSelect ---

UISwitchSelect::UISwitchSelect()
{
    leftArrow.parent = this;
    rightArrow.parent = this;
}

int UISwitchSelect::load(const char* file, const char* section)
{
    if (!section)
        return 0;
    UIWndButtonIE::load(file, section);

    // Arrows: the left placed from the selector's corner, the right from its right edge.
    leftArrow.load(file, "left");
    leftArrow.moveBy(x, y);
    if (!leftArrow.font)
        leftArrow.setFont(font);
    leftArrow.state = WND_NORMAL;
    leftArrow.parent = this;

    rightArrow.load(file, "right");
    rightArrow.moveBy(x + xs - rightArrow.xs, y);
    if (!rightArrow.font)
        rightArrow.setFont(font);
    rightArrow.state = WND_NORMAL;
    rightArrow.parent = this;

    loadItems(file, section, false);
    return 1;
}

UIWnd* UISwitchSelect::addChild(UIWnd* child)
{
    if (!UIWnd::addChild(child))
        return nullptr;
    child->xs = int16_t(xs - rightArrow.xs - leftArrow.xs);
    child->ys = ys;
    child->x = int16_t(x + leftArrow.xs);
    child->y = y;
    child->state = WND_NORMAL;
    return child;
}

// The arrows show their press by receiving Enter, being in the selector's state.
int UISwitchSelect::keyDown(int key, uint32_t param)
{
    if (hidden || state != WND_ACTIVE)
        return 0;
    int px = wndPosX(param), py = wndPosY(param);
    bool mouse = key == VK_LBUTTON_CODE;
    if (key == VK_RIGHT_CODE || (mouse && rightArrow.hitTest(px, py)))
        rightArrow.keyDown(VK_RETURN_CODE, 0);
    else if (key == VK_LEFT_CODE || (mouse && leftArrow.hitTest(px, py)))
        leftArrow.keyDown(VK_RETURN_CODE, 0);
    return UISwitch::keyDown(key, param);
}

int UISwitchSelect::keyUp(int key, uint32_t param)
{
    if (hidden || state != WND_PRESS)
        return 0;
    int px = wndPosX(param), py = wndPosY(param);
    bool mouse = key == VK_LBUTTON_CODE;
    // The arrow's click reaches the screen first, which may close on it.
    UIWndAlive alive(this);
    if (key == VK_RIGHT_CODE || (mouse && rightArrow.hitTest(px, py))) {
        rightArrow.keyUp(VK_RETURN_CODE, 0);
        return alive ? stepNext() : 1;
    }
    if (key == VK_LEFT_CODE || (mouse && leftArrow.hitTest(px, py))) {
        leftArrow.keyUp(VK_RETURN_CODE, 0);
        return alive ? stepPrevious() : 1;
    }
    return UISwitch::keyUp(key, param);
}

int UISwitchSelect::moveBy(int dx, int dy)
{
    leftArrow.moveBy(dx, dy);
    rightArrow.moveBy(dx, dy);
    return UIWnd::moveBy(dx, dy);
}

int UISwitchSelect::draw()
{
    if (hidden)
        return 0;
    UIWndButtonIE::draw();
    leftArrow.draw();
    rightArrow.draw();
    if (UIWnd* item = shownItem())
        item->draw();
    return 0;
}

// Set directly: through setState an ignored item would take the
// selector's value (its active child) away.
void UISwitchSelect::setState(uint8_t newState)
{
    UIWnd::setState(newState);
    if (UIWnd* item = shownItem())
        item->state = newState;
    leftArrow.state = newState;
    rightArrow.state = newState;
}

// --- UIProgress ---

namespace {

float snapValue(float v)
{
    if (v < 0.02f)
        return 0.0f;
    if (v > 0.98f)
        return 1.0f;
    return v;
}

float clampValue(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

int UIProgress::keyDown(int key, uint32_t param)
{
    if (state != WND_ACTIVE)
        return 0;
    if (key == VK_LBUTTON_CODE) {
        // A bar of width 0 has no position to click; the value stays.
        if (xs != 0)
            value = float(wndPosX(param) - x) / float(xs);
    } else if (key == VK_LEFT_CODE) {
        repeat = -time;
        value -= 0.1f;
    } else if (key == VK_RIGHT_CODE) {
        repeat = time;
        value += 0.1f;
    } else {
        return 0;
    }
    value = snapValue(value);
    // The press is taken before the screen hears of the change, since the
    // screen may act on it by closing.
    state = WND_PRESS;
    if (sndActivePress[0])
        sndPlayAuto(sndActivePress);
    if (parent)
        parent->command(this);
    return 1;
}

int UIProgress::keyUp(int key, uint32_t param)
{
    if (key == VK_LEFT_CODE || key == VK_RIGHT_CODE)
        repeat = 0;
    return UISwitch::keyUp(key, param);
}

// Every move is reported, so the screen follows the bar while it is dragged.
int UIProgress::mouseMove(uint32_t buttons, uint32_t pos)
{
    if (buttons == 1 && xs != 0)
        value = float(wndPosX(pos) - x) / float(xs);
    value = clampValue(value);
    if (parent)
        parent->command(this);
    return 1;
}

// repeat holds the time of the last step, its sign the direction; each full
// 200 ms since then moves the value by 0.1.
int UIProgress::update(int dt)
{
    if (repeat != 0) {
        int sign = repeat < 0 ? -1 : 1;
        // The clock went back past its wrap: the 200 ms count starts again.
        if (time < std::abs(repeat))
            repeat = sign * std::max(time, 1);
        int32_t e = (time - std::abs(repeat)) / 200;
        if (e != 0) {
            setValue(value + float(sign) * 0.1f * float(e));
            repeat = sign * time;
            UIWndAlive alive(this);
            command(this);
            if (!alive)
                return 0;
        }
    }
    return UISwitch::update(dt);
}

int UIProgress::draw()
{
    if (hidden)
        return 0;
    int n = childCount();
    int s = state < 4 ? state : -1;
    UIWnd* empty = n > 0 ? children[0] : nullptr;
    UIWnd* full = n > 1 ? children[1] : nullptr;
    UIWnd* knob = n > 2 ? children[2] : nullptr;
    // d: the value's pixel on the usable length (the full part, less half the knob).
    UIWnd* measure = full ? full : empty;
    int b = measure ? measure->xs : 0;
    if (knob)
        b -= knob->xs / 2;
    int d = int(std::lround(value * float(b)));

    drawStateSprite();
    if (s < 0)
        return 0;
    // The parts are centred on the bar's height and cut to their pictures.
    if (full && full->sprites[s]) {
        CSprite* sp = full->sprites[s];
        int w = d < sp->width ? d : sp->width;
        if (w > 0)
            grBlitOffset(full->x, full->y + ys / 2 - sp->height / 2, w, sp->height, sp, 0, 0);
    }
    if (empty && empty->sprites[s]) {
        CSprite* sp = empty->sprites[s];
        int from = d < 0 ? 0 : d;
        int to = xs < sp->width ? xs : sp->width;
        if (to > from)
            grBlitOffset(empty->x + from, empty->y + ys / 2 - sp->height / 2, to - from, sp->height, sp, from, 0);
    }
    if (knob && knob->sprites[s])
        grBlit(knob->x - knob->xs / 4 + d, knob->y + ys / 2 - knob->ys / 2, knob->sprites[s], 0);
    return 0;
}

void UIProgress::setValue(float v) { value = clampValue(v); }

float UIProgress::getValue() { return value; }
