#pragma once
// The root window and the screen stack: the root's children are the screens,
// the last one is the top screen. Also the menu background, the loading
// screen and the registry through which the framework opens the screens
// built on top of it.
#include <cstdint>
#include "screens/window.h"

class UIWndButtonIE;

// The line that tells the player a save did not reach the disk ("Could not
// save your progress: the disk is full"), drawn over every screen in the
// look of the game's small buttons. It takes no input and the game goes on
// beneath it; each kind of failure is told once (again only after the
// changes waiting for the disk were all written). Built from section
// savefail of the notice script, whose keys full, readonly and other name
// the texts.
class UISaveNotice {
public:
    UISaveNotice() = default;
    ~UISaveNotice();
    UISaveNotice(const UISaveNotice&) = delete;
    UISaveNotice& operator=(const UISaveNotice&) = delete;

    // Takes a new failure from the INI layer (shown at once), counts down.
    void update();
    void draw() const;
    // Shows the text of a FileFault kind for kShowSteps steps.
    void show(int fault);
    // The text shown now, or empty.
    const wchar16* text() const;

    static constexpr const char* kScript = "data/scripts/menu/notice.ini";
    static constexpr int kShowSteps = 200;  // 5 s

    UIWndButtonIE* plate = nullptr;
    int16_t stepsLeft = 0;
};

// The root of the window tree; the frame driver sends it all input, update
// steps and drawing. Construction loads the last profile (which starts the
// render device) and opens the loading screen; it becomes the stack's root.
class UIRoot : public UIWindow {
public:
    UIRoot();
    ~UIRoot() override;
    // The mute key, then the top screen.
    int keyDown(int key, uint32_t param) override;
    // The screens, then the save notice.
    int update(int dt) override;
    // The screens, the save notice, then the muted mark in the top right
    // corner while muted.
    int draw() override;

    static constexpr int kMuteKey = 'M';
    UISaveNotice saveNotice;
};

// The root window of the stack operations; null when there is none.
UIRoot* screenRoot();

// Adds w as the new top screen (null: nothing).
void openScreen(UIWnd* w);
// Adds next (when not null) and then removes and destroys old.
void replaceScreen(UIWnd* old, UIWnd* next);
// Destroys every screen, the root's escape child included, then adds w (when not null).
void resetScreens(UIWnd* w);

// --- screen registry ---
// Screens built above the framework register a maker under a name; the
// framework opens them by that name (the loading screen opens "mainmenu").
using ScreenMaker = UIWnd* (*)();
inline constexpr const char* SCREEN_MAIN_MENU = "mainmenu";
// Destroys every screen first and only then builds the next one: for a screen
// that takes what the old ones still hold (the board's pools, the cursor's
// picture), so it starts from what they leave.
void resetScreensTo(ScreenMaker make);
// Registers (or replaces) the maker of a screen name, compared without case.
void screenRegister(const char* screenName, ScreenMaker maker);
// A new screen of that name, or null when none is registered.
UIWnd* screenCreate(const char* screenName);
// Forgets every registered maker (tests).
void screenClearRegistry();

// --- menu background ---

// A cloud drifting right by one pixel every 7 to 9 steps.
struct MenuCloud {
    uint16_t x = 0, y = 0, speed = 0, counter = 0;
    const SpriteRef* sprite = nullptr;
    uint32_t seed = 0;
    uint8_t seeded = 0;

    // Draws a 15-bit random number below n from the cloud's own generator.
    uint32_t random(uint32_t n);
    // A new place left of the screen and a new speed, apart from the last one's.
    void place();
    // One step: a pixel to the right every speed steps, placed anew past 800.
    void update();
};

// A cherry twig swinging between 0 and its limit in degrees.
struct MenuTwig {
    int16_t x = 0, y = 0;
    const SpriteRef* sprite = nullptr;
    uint32_t seed = 0;
    uint8_t seeded = 0;
    float angle = 0.0f;
    float limit = 0.0f;
    float speed = 0.0f;
    uint8_t rising = 0;

    // The next 15-bit value of the twig's own generator.
    uint32_t random15();
    // A new swing speed between 0.025 and 0.035 that differs from the last.
    void chooseSpeed();
    // One step of the swing; turns with a new speed at 0 and at the limit.
    void update();
};

// The castle landscape behind every menu shown in a UIRootMenu.
class MenuBackground {
public:
    MenuBackground();
    // Clouds, twigs, then the menu music request.
    void update();
    // Sky, clouds, castle, tree, twigs, flag and its holder, back to front.
    void draw() const;

    MenuCloud clouds[3];
    MenuTwig twigs[11];
};

// A container of menu screens drawn over the animated background.
class UIRootMenu : public UIWindow {
public:
    // Takes ownership of screen (may be null) and adds it as its child.
    explicit UIRootMenu(UIWnd* screen = nullptr);
    // The background, then the screens (returns 1).
    int update(int dt) override;
    // The background under the screens (returns 1).
    int draw() override;

    MenuBackground background;
};

// The first screen: fades its picture in while the content loads, a part a
// step, fades out and is replaced by the main menu in a UIRootMenu. A key or
// click loads what is left at once and goes on to the menu without the fades.
class UILoading : public UIWindow {
public:
    UILoading();
    ~UILoading() override;
    // Fade in and load, fade out, then the main menu; returns 0 so that the
    // screen below keeps running.
    int update(int dt) override;
    // The picture and the veil; returns 0.
    int draw() override;
    // Any key or button: on to the menu as soon as the content is in.
    int keyDown(int key, uint32_t param) override;

    uint8_t loadStarted = 0;
    uint8_t drawn = 0;
    uint8_t done = 0;
    int16_t px = 0, py = 0;   // position of the picture
    SpriteRef picture;        // from section spr_loading of sprites.ini
    ScreenFader fader;
    uint8_t loaded = 0;
    uint8_t skip = 0;         // a key or click asked for the menu
    uint8_t fadingOut = 0;    // the fade-out after the load has begun
    int part = 0;             // the next part of the content to load
    double loadMs = 0;        // wall-clock time of the parts loaded so far
};

// What the loading screen loads, in order; the default is the game's content
// in parts (sprite registry, fonts, sound table and music list, game
// settings). Tests replace it, as one part, to record the order or to skip
// the content.
using ContentLoader = void (*)();
// Replaces the loader (null: the game's content again).
void screenSetContentLoader(ContentLoader loader);
// Loads part `part` of the content (0 first); true when it was the last.
bool screenLoadContentPart(int part);
// Loads every part.
void screenLoadContent();
