// The root window, the screen stack, the screen registry, the menu
// background and the loading screen.
#include "screens/root.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "content/play_options.h"
#include "content/profile.h"
#include "content/registry.h"
#include "content/settings.h"
#include "foundation/file.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "graphics/gr.h"
#include "graphics/sprite.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "graphics/font.h"
#include "sound/sound.h"
#include "ui/button.h"
#include "ui/text.h"

namespace {

UIRoot* g_root = nullptr;

struct ScreenEntry {
    char name[32];
    ScreenMaker maker;
};
const int kMaxScreens = 32;
ScreenEntry g_screens[kMaxScreens];
int g_screenCount = 0;

// The game's content in the order it loads, a part a step of the loading
// screen, so that the picture keeps fading in meanwhile.
void loadSprites0() { registryLoadSpritesPart(0); }
void loadSprites1() { registryLoadSpritesPart(1); }
void loadSprites2() { registryLoadSpritesPart(2); }
void loadSounds() { sndLoadContent(); }
const ContentLoader kGameContent[] = {loadSprites0, loadSprites1, loadSprites2, registryLoadFonts, loadSounds,
                                      settingsLoad};
const int kGameContentParts = int(sizeof kGameContent / sizeof kGameContent[0]);

ContentLoader g_contentLoader = nullptr;  // null: the game's content

// Seeds for the background's generators: the clock, spread per object so
// that clouds and twigs placed in the same millisecond still differ.
uint32_t backgroundSeed(uint32_t salt) { return uint32_t(int64_t(timerNow())) + salt * 7919u; }
uint32_t g_seedSalt = 0;

// The last placement, shared by the three clouds.
uint16_t g_lastCloudX = 0, g_lastCloudY = 0, g_lastCloudSpeed = 0;

uint32_t lcgNext(uint32_t& seed)
{
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFF;
}

// Redraws are bounded so that a generator that cannot satisfy a rule cannot
// hang the menu; the rules below are met long before.
const int kMaxDraws = 100000;

}  // namespace

// --- root and stack ---

UIRoot::UIRoot()
{
    g_root = this;
    playOptionsLoad("game.ini");
    // The profile's screen mode starts the device; without a profile (or
    // when nothing started it) the mode currently set does.
    bool loaded = loadProfile("");
    if (!grDevice())
        grInit(800, 600, 32, loaded ? g_profile.fullScreen != 0 : shellIsFullScreen());
    addChild(new UILoading);
}

namespace {

// Typed characters go down the chain of active children: is it an edit field?
bool typingIntoField(const UIWnd* w)
{
    while (w && w->activeChild >= 0 && w->activeChild < w->childCount())
        w = w->children[w->activeChild];
    return dynamic_cast<const UIEditIE*>(w) != nullptr;
}

}  // namespace

// M mutes and unmutes everything on any screen, except while a name is typed.
int UIRoot::keyDown(int key, uint32_t param)
{
    if (key == kMuteKey && !typingIntoField(this)) {
        sndSetMuted(!sndMuted());
        return 1;
    }
    return UIWindow::keyDown(key, param);
}

UIRoot::~UIRoot()
{
    if (g_root == this)
        g_root = nullptr;
}

int UIRoot::update(int dt)
{
    int result = UIWindow::update(dt);
    saveNotice.update();
    return result;
}

int UIRoot::draw()
{
    int result = UIWindow::draw();
    saveNotice.draw();
    if (sndMuted() && spr_ui_muted.sprite)
        grDrawSprite(800 - spr_ui_muted.sprite->width - 6, 6, spr_ui_muted);
    return result;
}

// --- save notice ---

UISaveNotice::~UISaveNotice() { delete plate; }

void UISaveNotice::update()
{
    if (int fault = iniTakeSaveFault())
        show(fault);
    else if (stepsLeft > 0)
        --stepsLeft;
}

void UISaveNotice::draw() const
{
    if (plate && stepsLeft > 0)
        plate->draw();
}

// As wide as the text needs with its caps, centred at the top of the screen.
void UISaveNotice::show(int fault)
{
    const char* key = fault == FILE_FAULT_FULL ? "full" : fault == FILE_FAULT_READ_ONLY ? "readonly" : "other";
    char textKey[64];
    strCopyN(textKey, iniGetString(kScript, "savefail", key), sizeof textKey);
    // The text is copied out of the shared buffer before the plate's script is read.
    wchar16 text[WND_CAPTION_LEN] = {};
    const wchar16* wide = textKey[0] ? iniText(textKey) : text;
    for (int n = 0; wide[n] && n < WND_CAPTION_LEN - 1; ++n)
        text[n] = wide[n];
    logPrint("save: told the player: %s\n", textKey[0] ? textKey : "(no notice script)");
    if (!text[0])
        return;
    if (!plate) {
        plate = new UIWndButtonIE;
        plate->load(kScript, "savefail");
        plate->state = WND_IGNORE;
    }
    std::memcpy(plate->caption, text, sizeof text);
    const CSprite* left = plate->sprites[4 + WND_IGNORE];
    const CSprite* right = plate->sprites[8 + WND_IGNORE];
    int need = fontTextWidthW(plate->font, plate->caption) + (left ? left->width : 0) + (right ? right->width : 0);
    plate->xs = int16_t(std::min(800, std::max<int>(std::abs(plate->xs), need)));
    plate->x = int16_t((800 - plate->xs) / 2);
    stepsLeft = kShowSteps;
}

const wchar16* UISaveNotice::text() const
{
    static const wchar16 kNone[1] = {0};
    return plate && stepsLeft > 0 ? plate->caption : kNone;
}

UIRoot* screenRoot() { return g_root; }

// The stack operations own what they are given: a window the root refuses
// (a full table) is destroyed.
void openScreen(UIWnd* w)
{
    if (!g_root || !w)
        return;
    if (!g_root->addChild(w))
        delete w;
}

void replaceScreen(UIWnd* old, UIWnd* next)
{
    if (!g_root)
        return;
    if (next) {
        // A full stack keeps the old screen rather than losing both.
        if (!g_root->addChild(next)) {
            delete next;
            return;
        }
    }
    g_root->removeChild(old);
    if (!next)
        g_root->activeHook();
}

void resetScreens(UIWnd* w)
{
    if (!g_root)
        return;
    while (g_root->childCount() > 0)
        g_root->removeChild(g_root->children[0]);
    if (w && !g_root->addChild(w))
        delete w;
}

void resetScreensTo(ScreenMaker make)
{
    if (!g_root)
        return;
    resetScreens(nullptr);
    if (make)
        resetScreens(make());
}

// --- registry ---

// A small table: the screens above the framework register a handful of names.
void screenRegister(const char* screenName, ScreenMaker maker)
{
    if (!screenName || !screenName[0])
        return;
    for (int i = 0; i < g_screenCount; ++i)
        if (strCmpNoCase(g_screens[i].name, screenName) == 0) {
            g_screens[i].maker = maker;
            return;
        }
    if (g_screenCount >= kMaxScreens)
        return;
    strCopyN(g_screens[g_screenCount].name, screenName, sizeof g_screens[0].name);
    g_screens[g_screenCount].maker = maker;
    ++g_screenCount;
}

UIWnd* screenCreate(const char* screenName)
{
    if (!screenName)
        return nullptr;
    for (int i = 0; i < g_screenCount; ++i)
        if (strCmpNoCase(g_screens[i].name, screenName) == 0)
            return g_screens[i].maker ? g_screens[i].maker() : nullptr;
    return nullptr;
}

void screenClearRegistry() { g_screenCount = 0; }

void screenSetContentLoader(ContentLoader loader) { g_contentLoader = loader; }

bool screenLoadContentPart(int part)
{
    if (g_contentLoader) {
        g_contentLoader();
        return true;
    }
    if (part >= 0 && part < kGameContentParts)
        kGameContent[part]();
    return part + 1 >= kGameContentParts;
}

void screenLoadContent()
{
    for (int part = 0; !screenLoadContentPart(part); ++part) {
    }
}

// --- menu background ---

// A number below n from the 15-bit value: value x n / 32768.
uint32_t MenuCloud::random(uint32_t n) { return lcgNext(seed) * n / 32768; }

// x and y are drawn below 100 until 20 pixels from the last placement;
// the speed is 7, 8 or 9 and differs from the last speed.
void MenuCloud::place()
{
    if (!seeded) {
        seed = backgroundSeed(++g_seedSalt);
        seeded = 1;
        g_lastCloudX = g_lastCloudY = g_lastCloudSpeed = 0;
    }
    int draws = 0;
    do
        x = uint16_t(random(100));
    while (std::abs(int(x) - int(g_lastCloudX)) < 20 && ++draws < kMaxDraws);
    g_lastCloudX = x;
    draws = 0;
    do
        y = uint16_t(random(100));
    while (std::abs(int(y) - int(g_lastCloudY)) < 20 && ++draws < kMaxDraws);
    g_lastCloudY = y;
    draws = 0;
    do
        speed = uint16_t(random(10));
    while ((speed == g_lastCloudSpeed || speed < 7) && ++draws < kMaxDraws);
    if (speed < 7)
        speed = 8;
}

void MenuCloud::update()
{
    ++counter;
    if (counter >= speed) {
        counter = 0;
        ++x;
        if (x > 800)
            place();
    }
}

uint32_t MenuTwig::random15() { return lcgNext(seed); }

// The first choice seeds the generator and picks the first direction; a
// speed is drawn until it lies in 0.025 ... 0.035 and differs from the last.
void MenuTwig::chooseSpeed()
{
    if (!seeded) {
        seed = backgroundSeed(++g_seedSalt);
        seeded = 1;
        rising = random15() * 2 / 32768 == 0;
    }
    float w = float(sprite && sprite->sprite ? sprite->sprite->width : 0) * 0.00001f;
    for (int draws = 0; draws < kMaxDraws; ++draws) {
        float candidate = float(random15()) * (0.1f - w) / 32768.0f;
        if (candidate >= 0.025f && candidate <= 0.035f && candidate != speed) {
            speed = candidate;
            return;
        }
    }
    speed = speed == 0.03f ? 0.031f : 0.03f;
}

void MenuTwig::update()
{
    if (rising) {
        angle += speed;
        if (angle >= limit) {
            rising = 0;
            chooseSpeed();
        }
    } else {
        angle -= speed;
        if (angle <= 0.0f) {
            rising = 1;
            chooseSpeed();
        }
    }
}

namespace {

struct TwigPlace {
    int16_t x, y;
    SpriteRef* sprite;
    float limit;
};

}  // namespace

// The three clouds are placed in order; the eleven twigs take the places,
// pictures and limits of the castle landscape.
MenuBackground::MenuBackground()
{
    const SpriteRef* cloudSprites[3] = {&spr_menubkgr_cloud_1, &spr_menubkgr_cloud_2, &spr_menubkgr_cloud_3};
    for (int i = 0; i < 3; ++i) {
        clouds[i].sprite = cloudSprites[i];
        clouds[i].place();
    }
    const TwigPlace table[11] = {
        {360, 60, &spr_menubkgr_sakura_twig11, 5.0f}, {370, 55, &spr_menubkgr_sakura_twig10, 5.0f},
        {360, 130, &spr_menubkgr_sakura_twig9, 5.0f}, {340, 210, &spr_menubkgr_sakura_twig7, 5.0f},
        {370, 220, &spr_menubkgr_sakura_twig8, 5.0f}, {250, 300, &spr_menubkgr_sakura_twig5, 5.0f},
        {290, 390, &spr_menubkgr_sakura_twig1, 2.5f}, {300, 270, &spr_menubkgr_sakura_twig6, 5.0f},
        {360, 420, &spr_menubkgr_sakura_twig4, 5.0f}, {350, 510, &spr_menubkgr_sakura_twig3, 5.0f},
        {340, 495, &spr_menubkgr_sakura_twig2, 5.0f},
    };
    for (int i = 0; i < 11; ++i) {
        twigs[i].x = table[i].x;
        twigs[i].y = table[i].y;
        twigs[i].sprite = table[i].sprite;
        twigs[i].limit = table[i].limit;
        twigs[i].chooseSpeed();
    }
}

void MenuBackground::update()
{
    for (MenuCloud& c : clouds)
        c.update();
    for (MenuTwig& t : twigs)
        t.update();
    menuMusicStep();
}

// Back to front; a picture that did not load draws nothing.
void MenuBackground::draw() const
{
    grDrawSprite(0, 0, spr_menubkgr_sky);
    for (const MenuCloud& c : clouds)
        if (c.sprite)
            grDrawSprite(c.x, c.y, *c.sprite);
    grDrawSprite(315, 10, spr_menubkgr_castle);
    grDrawSprite(0, 0, spr_menubkgr_sakura_tree);
    for (const MenuTwig& t : twigs)
        if (t.sprite)
            grDrawSprite(t.x, t.y, *t.sprite, 0, 0, 0, 0, 0, 0, t.angle);
    grDrawSprite(30, 30, spr_menubkgr_flag);
    grDrawSprite(0, 0, spr_menubkgr_flag_holder);
}

// --- UIRootMenu ---

UIRootMenu::UIRootMenu(UIWnd* screen)
{
    if (screen && !addChild(screen))
        delete screen;
}

int UIRootMenu::update(int dt)
{
    background.update();
    return UIWindow::update(dt);
}

int UIRootMenu::draw()
{
    background.draw();
    return UIWindow::draw();
}

// --- UILoading ---

// The picture fades in from black at 3 a step (about 85 steps).
UILoading::UILoading()
{
    picture = sprLoadRef("data/scripts/sprites.ini", "spr_loading");
    fader.step = 3;
    fader.mode = ScreenFader::FADE_IN;
    fader.alpha = 255;
}

UILoading::~UILoading() { sprRelease(picture.sprite); }

int UILoading::draw()
{
    grDrawSprite(px, py, picture);
    fader.draw();
    drawn = 1;
    return 0;
}

int UILoading::keyDown(int, uint32_t)
{
    skip = 1;
    return 1;
}

// replaceScreen destroys this screen: it is the last thing done.
int UILoading::update(int)
{
    // From the first drawing on, a part of the content a step while the
    // picture fades in (a press loads the rest at once); once the fade-in is
    // over and all is in, the fade-out; then the menu.
    fader.update();
    if (drawn && !loaded) {
        const auto start = std::chrono::steady_clock::now();
        do
            loaded = screenLoadContentPart(part++);
        while (!loaded && skip);
        loadMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (loaded) {
            // The wall-clock cost of the loading goes to the log.
            logPrint("loading: content loaded in %.0f ms with %dx pictures\n", loadMs, sprContentScale());
            if (MouseCursor.visible) {
                MouseCursor.x = 400;
                MouseCursor.y = 300;
            }
            loadStarted = 1;
        }
    }
    if (loaded && skip)
        done = 1;
    else if (loaded && fader.mode == ScreenFader::IDLE) {
        if (fadingOut)
            done = 1;
        fader.mode = ScreenFader::FADE_OUT;
        fadingOut = 1;
    }
    if (done) {
        if (!timerIsVirtual())
            logPrint("loading: the main menu opens %.0f ms after the start\n", processAgeMs());
        replaceScreen(this, new UIRootMenu(screenCreate(SCREEN_MAIN_MENU)));
    }
    return 0;
}
