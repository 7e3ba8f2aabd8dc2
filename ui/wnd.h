#pragma once
// UIWnd: the base of every window. Windows form a tree: each holds up to 47
// children (the table keeps one empty slot), one of which may be its active
// child, and receives input, time and drawing from its parent. Positions are
// absolute screen pixels of the 800 x 600 virtual screen. A window owns its
// children and holds counted references to its sprites and its font.
#include <cstdint>
#include "foundation/ini.h"

class CSprite;
class CGraphFont;

// Window states: also the order of the state sprites and of their script keys.
enum : uint8_t { WND_IGNORE = 0, WND_NORMAL = 1, WND_ACTIVE = 2, WND_PRESS = 3 };

enum : int {
    WND_MAX_CHILDREN = 48,   // table slots; the last stays empty
    WND_CAPTION_LEN = 1024,  // 16-bit characters, zero included
    WND_NAME_LEN = 16,       // bytes, zero included
    WND_SPRITES = 12,        // 0-3 state sprites, 4-11 caps of three-part buttons
};

// Virtual-key codes the toolkit reacts to; mouse buttons arrive as keys 1, 2, 4.
enum : int {
    VK_LBUTTON_CODE = 1,
    VK_RBUTTON_CODE = 2,
    VK_MBUTTON_CODE = 4,
    VK_BACK_CODE = 8,
    VK_TAB_CODE = 9,
    VK_RETURN_CODE = 13,
    VK_ESCAPE_CODE = 27,
    VK_SPACE_CODE = 32,
    VK_END_CODE = 35,
    VK_HOME_CODE = 36,
    VK_LEFT_CODE = 37,
    VK_UP_CODE = 38,
    VK_RIGHT_CODE = 39,
    VK_DOWN_CODE = 40,
    VK_DELETE_CODE = 46,
};

// Mouse positions travel packed: x in the low 16 bits, y in the high 16 bits, signed.
inline uint32_t wndPackPos(int x, int y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }
inline int16_t wndPosX(uint32_t packed) { return int16_t(packed & 0xFFFF); }
inline int16_t wndPosY(uint32_t packed) { return int16_t(packed >> 16); }

// Window clocks run in 1 .. 2^30 ms: past 2^30 (12.4 days) they go back by
// 2^30, so the sum never overflows 32 bits and a clock that has run is never
// 0 again (0 means the window has not had its first update).
constexpr int64_t WND_CLOCK_WRAP = int64_t(1) << 30;
inline int32_t wndClockAdd(int32_t clock, int32_t dt)
{
    int64_t t = int64_t(clock) + dt;
    if (t > WND_CLOCK_WRAP || t < 0) {
        t %= WND_CLOCK_WRAP;
        if (t <= 0)
            t += WND_CLOCK_WRAP;
    }
    return int32_t(t);
}

class UIWnd {
public:
    UIWnd();
    // Slot 0: destroys every child, releases the sprites and the font.
    virtual ~UIWnd();
    // Slot 1: reads the window keys of one script section; 1 when a section was given.
    virtual int load(const char* file, const char* section);
    // Slot 2: a key or mouse-button press; nonzero when handled. Base: to the active child.
    virtual int keyDown(int key, uint32_t param);
    // Slot 3: a release; as keyDown.
    virtual int keyUp(int key, uint32_t param);
    // Slot 4: a typed character; to the active child.
    virtual int onChar(int code, uint32_t param);
    // Slot 5: moves the children, then this window, by (dx, dy).
    virtual int moveBy(int dx, int dy);
    // Slot 6: mouse movement with the button flags; to the active child.
    virtual int mouseMove(uint32_t buttons, uint32_t pos);
    // Slot 7: a colour of some kind; to the active child (0 when none).
    virtual int setColor(int kind, int value, uint32_t colour);
    // Slot 8: a child reports a click; base passes it to the parent (0 without one).
    virtual int command(UIWnd* sender);
    // Slot 9: the active child changed; base refreshes every child in order.
    virtual void refresh();
    // Slot 10: one update step; children last to first, stop at the first nonzero.
    virtual int update(int dt);
    // Slot 11: drawing; base draws children last to first, stopping at a nonzero.
    virtual int draw();
    // Slot 12: appends and activates a child (null, or a full table: null, no change).
    virtual UIWnd* addChild(UIWnd* child);
    // Slot 13: takes the child out of the list and destroys it.
    virtual void removeChild(UIWnd* child);
    // Slot 14: passed to the active child; nothing acts on it.
    virtual void activeHook();
    // Slot 15: progress bars and edit fields take a value; base ignores it.
    virtual void setValue(float value);
    // Slot 16: base returns 0.
    virtual float getValue();
    // Slot 17: changes state with its transition sound.
    virtual void setState(uint8_t newState);
    // Slot 18: unused.
    virtual void reserved18(int32_t arg);

    // True when (px, py) lies inside the window (sizes taken absolute).
    bool hitTest(int px, int py) const;
    // Number of children (the table ends at its first empty slot).
    int childCount() const;
    // First child of that name, ignoring ASCII case; null when none.
    UIWnd* findChild(const char* childName) const;
    // Index of that child (name ignoring case, or the window itself); -1 when none.
    int indexOfChild(const char* childName) const;
    int indexOf(const UIWnd* child) const;
    // The keyboard cursor: moves the selection to the next normal child from index.
    void selectChild(int index, int direction);
    // Moves the selection to the child under a packed mouse position.
    void hoverAt(uint32_t pos);
    // Builds one child from a script section with the given state and select
    // (select negative: the section's own); null when the section names no
    // known window type or the table is full.
    UIWnd* loadChild(const char* file, const char* section, int stage, int select);
    // Builds a child for every section with a type, in file order; returns how many.
    int loadChildren(const char* file);
    // printf-style caption, at most 255 characters, each byte widened.
    void setCaption(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Stores an 8-bit text as the caption (cut to fit).
    void setCaptionText(const char* text);
    // Writes the caption's low bytes into buffer (size bytes, zero included).
    void captionText(char* buffer, int size) const;
    // Copies a name into name, cut to 15 characters.
    void setName(const char* newName);
    // Replaces the font reference (a new reference is taken; null drops it).
    void setFont(CGraphFont* newFont);
    // Replaces a sprite slot by the sprite of that image path (empty: none).
    void setSprite(int slot, const char* path);

    UIWnd* parent = nullptr;
    UIWnd* children[WND_MAX_CHILDREN] = {};
    wchar16 caption[WND_CAPTION_LEN] = {};
    char name[WND_NAME_LEN] = {};
    int8_t activeChild = -1;
    int16_t x = 0, y = 0;
    int16_t xs = 0, ys = 0;
    uint8_t state = WND_NORMAL;
    int8_t xalign = 0;
    CSprite* sprites[WND_SPRITES] = {};
    CGraphFont* font = nullptr;
    int32_t time = 0;
    char sndNormalActive[WND_NAME_LEN] = {};
    char sndActivePress[WND_NAME_LEN] = {};
    uint8_t hidden = 0;
    int8_t select = 0;

protected:
    // The common window keys of a section (the UIWnd part of every load).
    void loadWindowKeys(const char* file, const char* section);
    // The UIWnd behaviour of slots 2 and 3 without the click (active child
    // only); 1 when this window did not survive the call.
    int passKeyDown(int key, uint32_t param);
    int passKeyUp(int key, uint32_t param);
    // The state sprite and caption of a UIWndSprite (steps 1 and 2 of its drawing).
    void drawStateSprite();
    void drawCaption();
    // Every child's draw, first to last, whatever they return.
    void drawChildren();

    UIWnd(const UIWnd&) = delete;
    UIWnd& operator=(const UIWnd&) = delete;
};

// Tells whether a window survived a call into its children: a screen may
// close (destroy) itself, or its container, from inside a command. Guards
// live on the stack; a window's destructor clears the guards watching it.
class UIWndAlive {
public:
    explicit UIWndAlive(const UIWnd* w);
    ~UIWndAlive();
    explicit operator bool() const { return m_window != nullptr; }
    // Called by ~UIWnd: every guard on w reports it gone.
    static void windowDestroyed(const UIWnd* w);

    UIWndAlive(const UIWndAlive&) = delete;
    UIWndAlive& operator=(const UIWndAlive&) = delete;

private:
    const UIWnd* m_window;
    UIWndAlive* m_next;
};

// A window with a picture per state, a caption, and the mouse and Enter click.
class UIWndSprite : public UIWnd {
public:
    // The active child first; then Enter while active, or a left click
    // inside, presses the window (with its press sound).
    int keyDown(int key, uint32_t param) override;
    // The active child first; then releasing Enter, or the left button
    // inside, while pressed sends command(this).
    int keyUp(int key, uint32_t param) override;
    // State sprite, caption, every child; nothing when hidden. Returns 0.
    int draw() override;
};

// True when sender is the window of exactly that name (case counts): how
// screens tell their buttons apart in command. False for a null sender.
bool wndNameIs(const UIWnd* sender, const char* windowName);

// The font style of a caption: the signed remainder of (state + select) by 4.
int wndCaptionStyle(const UIWnd& w);

// A new, unloaded window of the class the type keyword names (case ignored):
// sprite, ieButton, text, switch, switchselect, progress, ieEdit, AnimWnd.
// Null for any other keyword.
UIWnd* createWindowByType(const char* keyword);
