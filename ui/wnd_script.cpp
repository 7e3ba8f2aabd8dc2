// Windows built from menu scripts: the common window keys, the factory by
// type keyword and the building of children from script sections.
#include <cstring>

#include "content/registry.h"
#include "foundation/ini.h"
#include "foundation/str.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "ui/button.h"
#include "ui/switch.h"
#include "ui/text.h"
#include "ui/wnd.h"

namespace {

// iniGetString answers in a shared buffer; keep a copy before the next call.
void readString(const char* file, const char* section, const char* key, char* out, int size)
{
    const char* v = iniGetString(file, section, key);
    strCopyN(out, v ? v : "", size);
}

}  // namespace

// Keys in their fixed order; integers are kept in the widths of their fields.
void UIWnd::loadWindowKeys(const char* file, const char* section)
{
    setName(section);
    x = int16_t(iniGetInt(file, section, "x"));
    y = int16_t(iniGetInt(file, section, "y"));
    xs = int16_t(iniGetInt(file, section, "xs"));
    ys = int16_t(iniGetInt(file, section, "ys"));

    // The caption: translated when it starts with "#".
    const wchar16* text = iniGetText(file, section, "name");
    int n = 0;
    if (text)
        for (; text[n] && n < WND_CAPTION_LEN - 1; ++n)
            caption[n] = text[n];
    caption[n] = 0;

    select = int8_t(iniGetInt(file, section, "select"));
    xalign = int8_t(iniGetInt(file, section, "xalign"));
    readString(file, section, "sndNormalActive", sndNormalActive, WND_NAME_LEN);
    readString(file, section, "sndActivePress", sndActivePress, WND_NAME_LEN);

    char value[256];
    readString(file, section, "font", value, sizeof value);
    if (value[0]) {
        sprRelease(font);
        font = fontGet(value);
    }

    // A size left at 0 is taken from the first state sprite that loads.
    static const char* const stateKeys[4] = {"ignore", "normal", "active", "press"};
    for (int s = 0; s < 4; ++s) {
        readString(file, section, stateKeys[s], value, sizeof value);
        if (!value[0])
            continue;
        setSprite(s, value);
        if (!sprites[s])
            continue;
        if (xs == 0)
            xs = sprites[s]->width;
        if (ys == 0)
            ys = sprites[s]->height;
    }
}

UIWnd* createWindowByType(const char* keyword)
{
    if (!keyword || !keyword[0])
        return nullptr;
    auto is = [keyword](const char* word) { return strCmpNoCase(keyword, word) == 0; };
    if (is("sprite"))
        return new UIWndSprite;
    if (is("ieButton"))
        return new UIWndButtonIE;
    if (is("text"))
        return new UITextStatic;
    if (is("switch"))
        return new UISwitch;
    if (is("switchselect"))
        return new UISwitchSelect;
    if (is("progress"))
        return new UIProgress;
    if (is("ieEdit"))
        return new UIEditIE;
    if (is("AnimWnd"))
        return new UIAnimWnd;
    return nullptr;
}

// A section whose type names no known class is skipped (no window, null).
UIWnd* UIWnd::loadChild(const char* file, const char* section, int stage, int childSelect)
{
    if (!section)
        return nullptr;
    char type[64];
    readString(file, section, "type", type, sizeof type);
    // The two glowing button keywords are exact; the others ignore case.
    UIWnd* child;
    if (std::strcmp(type, "iebutton2") == 0)
        child = new IEButtonExt(spr_button_dragonfly_yellow);
    else if (std::strcmp(type, "iebutton2_1") == 0)
        child = new IEButtonExt(spr_button_dragonfly_blue);
    else
        child = createWindowByType(type);
    if (!child)
        return nullptr;
    if (!addChild(child)) {
        delete child;
        return nullptr;
    }
    // The parent's font came with addChild; the section may name one otherwise.
    if (!child->font) {
        char fontName[256];
        readString(file, section, "font", fontName, sizeof fontName);
        child->font = fontGet(fontName);
    }
    if (file)
        child->load(file, section);
    else
        child->setName(section);
    child->state = uint8_t(stage);
    if (childSelect >= 0)
        child->select = int8_t(childSelect);
    return child;
}

int UIWnd::loadChildren(const char* file)
{
    if (!file)
        return 0;
    // Sections in file order: the drawing order and the cursor's order.
    static const int kNamesSize = 16384;
    char* names = new char[kNamesSize];
    iniCheckScript(file);
    iniGetSections(file, names, kNamesSize);
    names[kNamesSize - 2] = names[kNamesSize - 1] = 0;
    int built = 0;
    char type[64];
    for (const char* sec = names; *sec && sec < names + kNamesSize; sec += std::strlen(sec) + 1) {
        readString(file, sec, "type", type, sizeof type);
        if (!type[0])
            continue;
        if (loadChild(file, sec, iniGetInt(file, sec, "stage"), iniGetInt(file, sec, "select")))
            ++built;
    }
    delete[] names;
    return built;
}
