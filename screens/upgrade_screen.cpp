// The upgrade shop and its item buttons.
#include "screens/upgrade_screen.h"

#include <algorithm>
#include <cstdio>

#include "content/profile.h"
#include "content/registry.h"
#include "content/upgrade_rules.h"
#include "content/settings.h"
#include "graphics/font.h"
#include "screens/dialog.h"
#include "screens/map_screen.h"
#include "screens/root.h"
#include "screens/screens_local.h"

namespace {

// Draws and runs the shop: it builds ten item buttons from the profile, hit-tests them itself and
// sells them through a confirmation dialog. A click or Return marks one button pressed in keyDown,
// stores it in pendingButton and opens the dialog with the address of answer. update waits until
// answer leaves -1, releases the button and, on yes, completes the purchase, which writes the
// profile and rebuilds the offers. Mouse hover and arrow-key focus share the hovered and look
// fields of the buttons, while keyFocus keeps the keyboard's place.
const char* const kUpgradeScript = "data/scripts/game/upgrade.ini";
const char kBonusLetters[UPGRADE_BONUSES] = {'2', 'h', 'q', 'i', 'f', 'p'};

// A null or empty text leaves the previous caption standing. Longer texts are cut to
// kUpgradeDescSize - 1 characters, which leaves room for the closing zero.
void setWideCaption(UIWnd* w, const wchar16* text)
{
    if (!w || !text || !text[0])
        return;
    int i = 0;
    for (; i < kUpgradeDescSize - 1 && text[i]; ++i)
        w->caption[i] = text[i];
    w->caption[i] = 0;
}

}  // namespace

// --- shop buttons ---

void UpgradeMenuButton::draw()
{
    // A look without a picture draws nothing at all, neither price nor icon.
    if (hidden || look < 0 || look > 3 || !pictures[look].sprite)
        return;
    grDrawSprite(x, y, pictures[look]);
    grDrawSprite(labelX, labelY, spr_upgrade_money);
    int iconW = spr_upgrade_money.sprite ? spr_upgrade_money.sprite->width : 0;
    drawText(labelX + iconW + 5, labelY, priceText.c_str(), font_upgrade);
}

// Uses the normal picture whatever the current look, so the target does not change size with the
// hover. With x = 100 and a width of 40, px from 100 to 140 hits. Without a sprite only the point
// (x, y) does.
bool UpgradeMenuButton::over(int px, int py) const
{
    const CSprite* s = pictures[LOOK_NORMAL].sprite;
    int w = s ? s->width : 0, h = s ? s->height : 0;
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

// The pictures must be assigned before this call, because the label hangs 3 pixels below the
// normal one: y = 100 and a height of 60 give labelY = 163. With no picture the height counts as
// 0.
void UpgradeMenuButton::place(const char* section, uint16_t newPrice)
{
    price = newPrice;
    priceText = "";
    priceText.append(int(price));
    x = int16_t(iniGetInt(kUpgradeScript, section, "x"));
    y = int16_t(iniGetInt(kUpgradeScript, section, "y"));
    labelX = x;
    labelY = int16_t(y + (pictures[LOOK_NORMAL].sprite ? pictures[LOOK_NORMAL].sprite->height : 0) + 3);
}

bool UpgradeMenuButton::press(int, uint32_t) { return !hidden && enabled && hovered; }

// Disabled and hidden items keep their look, so a release cannot turn a locked offer back to
// normal.
void UpgradeMenuButton::release(int, uint32_t)
{
    if (enabled && !hidden)
        look = hovered ? LOOK_ACTIVE : LOOK_NORMAL;
}

bool UpgradeHeroArmorButton::press(int key, uint32_t position)
{
    if (!UpgradeMenuButton::press(key, position))
        return false;
    look = LOOK_PRESSED;
    return true;
}

bool UpgradeGameBonusButton::press(int key, uint32_t position)
{
    if (!UpgradeMenuButton::press(key, position))
        return false;
    x = int16_t(x + 1);
    y = int16_t(y + 1);
    // Bonus buttons get pictures for looks 0 to 2 only, and draw skips a look without one. The
    // pressed state is therefore shown by the one-pixel shift and not by LOOK_PRESSED.
    look = LOOK_NORMAL;
    previewed = 1;
    return true;
}

void UpgradeGameBonusButton::release(int key, uint32_t position)
{
    // previewed makes the shift back happen once per press, so a second release does not move the
    // button further.
    if (hovered && previewed) {
        x = int16_t(x - 1);
        y = int16_t(y - 1);
        previewed = 0;
    }
    UpgradeMenuButton::release(key, position);
}

// --- UIUpgradeMenu ---

UIUpgradeMenu::UIUpgradeMenu() : moneyText("")
{
    load("data/scripts/menu/upgrade.ini", nullptr);
    // Needs the children that load has just built, as do the findChild calls below.
    selectChild(indexOfChild("continue"), 0);
    descWindow = findChild("desc");
    continueButton = findChild("continue");
    if (UIWnd* m = findChild("money")) {
        moneyX = int16_t(m->x + m->xs + 10);
        moneyY = int16_t(m->y - 5);
    }
    setMoney(g_profile.mode().money);
    // The bonus index and letter are set here once; setUpBonuses reads them and carries them over
    // each rebuild, so this loop must run before it.
    for (int b = 0; b < UPGRADE_BONUSES; ++b) {
        bonuses[b].bonus = uint8_t(b);
        bonuses[b].letter = uint8_t(kBonusLetters[b]);
    }
    setUpArmour();
    setUpBonuses();
}

void UIUpgradeMenu::setMoney(uint16_t value)
{
    money = value;
    moneyText = "";
    moneyText.append(int(money));
}

// Level 2 of a piece needs level 13 of the game, level 3 needs level 25.
void UIUpgradeMenu::setUpArmour()
{
    const QuorModeRecord& mode = g_profile.mode();
    int L = mode.level;
    for (int p = 0; p < 4; ++p) {
        UpgradeHeroArmorButton& b = armour[p];
        int bought = std::clamp(int(mode.armour[p]), 0, 3);
        // bought is also the index of the next level: 1 bought offers index 1, which is level 2.
        // With all 3 bought the index stays at 2, the last one the price and picture tables are
        // read with here.
        int k = std::min(bought, 2);
        // Resets the button in place, clearing hover and look. Its address stays the same, so
        // pointers such as pendingButton remain valid across a rebuild.
        b = UpgradeHeroArmorButton();
        b.hidden = armourOfferHidden(bought);
        b.piece = p;
        b.level = k;
        for (int look = 0; look < 4; ++look)
            b.pictures[look] = spr_upgrade_armour[p][k][look];
        b.place(kArmourNames[p], g_settings.upgrade.armourPrice[p][k]);
        if (armourOfferLocked(L, bought)) {
            b.look = UpgradeMenuButton::LOOK_DISABLED;
            b.enabled = 0;
        }
        // The hero picture uses the unclamped count 0 to 3, where 0 is the piece not yet bought.
        heroPictures[p] = spr_upgrade_hero[p][bought];
    }
}

void UIUpgradeMenu::setUpBonuses()
{
    const QuorModeRecord& mode = g_profile.mode();
    int L = mode.level;
    for (int i = 0; i < UPGRADE_BONUSES; ++i) {
        UpgradeGameBonusButton& b = bonuses[i];
        // Saved because the assignment below resets every field to its default.
        uint8_t bonus = b.bonus, letter = b.letter;
        b = UpgradeGameBonusButton();
        b.bonus = bonus;
        b.letter = letter;
        int bought = std::clamp(int(mode.bonusLevels[bonus]), 0, 3);
        // Levels count from 1 here, unlike the armour index: 0 bought offers 1, 2 bought offers 3,
        // and 3 bought stays at 3. Table lookups therefore use offered - 1.
        int offered = bought > 2 ? 3 : bought + 1;
        b.level = uint8_t(offered);
        bool bomb = bonus == BONUS_BLACKHOLE && g_profile.gameType == ARCADE;
        for (int look = 0; look < 3; ++look)
            b.pictures[look] = bomb ? spr_upgrade_bomb[offered - 1][look] : spr_upgrade_bonus[bonus][offered - 1][look];
        b.place(kUpgradeBonusSectionNames[bonus], g_settings.upgrade.bonusPrice[bonus][offered - 1]);
        if (bonusOfferLocked(bonus, L, bought)) {
            b.look = UpgradeMenuButton::LOOK_DISABLED;
            b.enabled = 0;
        }
        b.hidden = bonusOfferHidden(bonus, bought);
    }
}

void UIUpgradeMenu::describe(const UpgradeMenuButton* button)
{
    if (!descWindow || !button)
        return;
    // The button is found by its address, which also gives its derived type and so the fields that
    // index the description tables.
    for (const UpgradeHeroArmorButton& a : armour)
        if (&a == button)
            setWideCaption(descWindow, g_settings.upgrade.armourDesc[a.piece][a.level]);
    for (const UpgradeGameBonusButton& b : bonuses)
        if (&b == button && b.level >= 1)
            setWideCaption(descWindow, g_settings.upgrade.bonusDesc[b.bonus][b.level - 1]);
}

int UIUpgradeMenu::mouseMove(uint32_t buttons, uint32_t pos)
{
    int px = wndPosX(pos), py = wndPosY(pos);
    UpgradeMenuButton* all[4 + UPGRADE_BONUSES];
    for (int i = 0; i < 4; ++i)
        all[i] = &armour[i];
    for (int i = 0; i < UPGRADE_BONUSES; ++i)
        all[4 + i] = &bonuses[i];
    for (UpgradeMenuButton* b : all) {
        if (b->hidden || !b->enabled)
            continue;
        // Every enabled item is reset first and lit only when the pointer is over it, which also
        // drops a highlight set by the arrow keys. keyFocus itself does not change.
        b->hovered = 0;
        b->look = UpgradeMenuButton::LOOK_NORMAL;
        if (b->over(px, py)) {
            b->hovered = 1;
            b->look = UpgradeMenuButton::LOOK_ACTIVE;
            describe(b);
        }
    }
    if (continueButton && !continueButton->hitTest(px, py))
        continueButton->setState(WND_NORMAL);
    return UICursorMenu::mouseMove(buttons, pos);
}

UpgradeMenuButton* UIUpgradeMenu::item(int index)
{
    if (index >= 0 && index < 4)
        return &armour[index];
    if (index >= 4 && index < 4 + UPGRADE_BONUSES)
        return &bonuses[index - 4];
    return nullptr;
}

// The items and Continue are places on the screen: an arrow goes to the
// nearest one whose middle lies that way, rows weighing more than columns.
bool UIUpgradeMenu::keyNavigate(int key)
{
    int dx = key == VK_LEFT_CODE ? -1 : key == VK_RIGHT_CODE ? 1 : 0;
    int dy = key == VK_UP_CODE ? -1 : key == VK_DOWN_CODE ? 1 : 0;
    if (dx == 0 && dy == 0)
        return false;
    // Fills in the middle of an item, or of Continue for any index item() does not know. The
    // result says whether the place can be a target; coordinates are set even for a hidden or
    // disabled item.
    auto centre = [this](int index, int* cx, int* cy) {
        if (UpgradeMenuButton* b = item(index)) {
            const CSprite* pic = b->pictures[UpgradeMenuButton::LOOK_NORMAL].sprite;
            *cx = b->x + (pic ? pic->width / 2 : 0);
            *cy = b->y + (pic ? pic->height / 2 : 0);
            return !b->hidden && b->enabled && pic;
        }
        if (!continueButton)
            return false;
        *cx = continueButton->x + continueButton->xs / 2;
        *cy = continueButton->y + continueButton->ys / 2;
        return true;
    };
    const int kContinue = 4 + UPGRADE_BONUSES;
    // Continue is stored as -1 in keyFocus but takes part in the search as index 10, after the ten
    // items.
    int from = keyFocus < 0 ? kContinue : keyFocus, fx = 0, fy = 0;
    // The result is ignored on purpose: the focused item may have become hidden or locked after a
    // purchase, and its position still serves as the starting point.
    centre(from, &fx, &fy);
    int best = -1;
    long bestCost = 0;
    for (int i = 0; i <= kContinue; ++i) {
        int cx = 0, cy = 0;
        if (i == from || !centre(i, &cx, &cy))
            continue;
        int along = dx ? (cx - fx) * dx : (cy - fy) * dy;
        int across = dx ? cy - fy : cx - fx;
        if (along <= 0)
            continue;
        // Going right from (100, 100), a middle at (200, 110) costs 100 + 3 * 10 = 130 and one at
        // (150, 140) costs 50 + 3 * 40 = 170, so the farther but better aligned one wins. On a tie
        // the lower index stays.
        long cost = long(along) + 3L * std::abs(across);
        if (best < 0 || cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    // Nothing lies that way: the focus stays and the key still counts as handled.
    if (best < 0)
        return true;
    keyFocus = int8_t(best == kContinue ? -1 : best);
    for (int i = 0; i < kContinue; ++i) {
        UpgradeMenuButton* b = item(i);
        if (b->hidden || !b->enabled)
            continue;
        b->hovered = i == keyFocus;
        b->look = b->hovered ? UpgradeMenuButton::LOOK_ACTIVE : UpgradeMenuButton::LOOK_NORMAL;
    }
    if (continueButton)
        continueButton->setState(keyFocus < 0 ? WND_ACTIVE : WND_NORMAL);
    if (keyFocus >= 0)
        describe(item(keyFocus));
    return true;
}

int UIUpgradeMenu::keyDown(int key, uint32_t param)
{
    UIWndAlive alive(this);
    // Keyboard control starts only after the first update and the end of the fade-in. Before that,
    // arrows are swallowed further down so that the base class does not see them.
    if (time != 0 && !closing && fader.mode == ScreenFader::IDLE) {
        if (keyNavigate(key))
            return 1;
        // Return on an item is its click.
        if ((key == VK_RETURN_CODE || key == VK_SPACE_CODE) && keyFocus >= 0) {
            UpgradeMenuButton* b = item(keyFocus);
            // press accepts only a hovered item, and a mouse move may have cleared the flag since
            // the arrows set it.
            b->hovered = 1;
            const CSprite* pic = b->pictures[UpgradeMenuButton::LOOK_NORMAL].sprite;
            uint32_t at = wndPackPos(b->x + (pic ? pic->width / 2 : 0), b->y + (pic ? pic->height / 2 : 0));
            keyDown(VK_LBUTTON_CODE, at);
            if (alive)
                keyUp(VK_LBUTTON_CODE, at);
            return 1;
        }
    }
    if (key == VK_LEFT_CODE || key == VK_RIGHT_CODE || key == VK_UP_CODE || key == VK_DOWN_CODE)
        return 1;
    UIMenu::keyDown(key, param);
    // The base class may have handled the click by closing or destroying this screen, so no member
    // may be read before the alive test.
    if (!alive || closing || key != VK_LBUTTON_CODE)
        return 1;
    UpgradeMenuButton* chosen = nullptr;
    bool isArmour = false;
    // Once an item is chosen, press is not called on the others, so a single button at most takes
    // the pressed state.
    for (UpgradeHeroArmorButton& a : armour)
        if (!chosen && a.press(key, param)) {
            chosen = &a;
            isArmour = true;
        }
    for (UpgradeGameBonusButton& b : bonuses)
        if (!chosen && b.press(key, param))
            chosen = &b;
    if (!chosen)
        return 1;
    if (money < chosen->price) {
        // The dialog takes the button's release and the shop never sees it.
        chosen->release(key, param);
        screenAddTo(parent, new UIDialogNoMoneyToBuyThisBonus);
        return 1;
    }
    // -1 means undecided and must be set before the dialog opens, since update acts on any other
    // value while buyPending is set. The dialog receives a pointer to this field, so the shop has
    // to outlive it.
    answer = -1;
    buyPending = 1;
    buyArmour = isArmour ? 1 : 0;
    pendingButton = chosen;
    // The question names what is bought and for how much.
    static const char* const armourKeys[4] = {"#item_helmet", "#item_gloves", "#item_sword", "#item_boots"};
    static const char* const bonusKeys[BONUS_COUNT] = {"#item_x2",    "#item_blackhole", "#item_quake", "#item_ice",
                                                       "#item_flash", "#item_power",     "#item_random"};
    const char* itemKey = nullptr;
    if (isArmour)
        itemKey = armourKeys[static_cast<UpgradeHeroArmorButton*>(chosen)->piece & 3];
    else if (auto* b = static_cast<UpgradeGameBonusButton*>(chosen); b->bonus < BONUS_COUNT)
        itemKey = bonusKeys[b->bonus];
    screenAddTo(parent, new UIDialogAreYouSureToBuyThisBonus(&answer, itemKey, chosen->price));
    return 1;
}

int UIUpgradeMenu::keyUp(int key, uint32_t param)
{
    // The arrows were the shop's own (UIWindow would move its button cursor).
    if (key == VK_LEFT_CODE || key == VK_RIGHT_CODE || key == VK_UP_CODE || key == VK_DOWN_CODE ||
        ((key == VK_RETURN_CODE || key == VK_SPACE_CODE) && keyFocus >= 0))
        return 1;
    UIWndAlive alive(this);
    UIMenu::keyUp(key, param);
    if (!alive || closing)
        return 1;
    for (UpgradeHeroArmorButton& a : armour)
        a.release(key, param);
    for (UpgradeGameBonusButton& b : bonuses)
        b.release(key, param);
    return 1;
}

// Pays for the pending item, saves the profile and renews the offers.
void UIUpgradeMenu::completePurchase()
{
    QuorModeRecord& mode = g_profile.mode();
    UpgradeMenuButton* button = pendingButton;
    if (buyArmour) {
        auto* a = static_cast<UpgradeHeroArmorButton*>(button);
        // Checked again at payment; it also keeps the unsigned subtraction below from wrapping
        // round.
        if (money < a->price)
            return;
        mode.armour[a->piece] += 1;
        setMoney(uint16_t(money - a->price));
        mode.money = money;
        saveProfile(false);
        setUpArmour();
        // a still points at the same button, which now holds the next offer, so the text shown is
        // that of the new level.
        describe(a);
        return;
    }
    auto* b = static_cast<UpgradeGameBonusButton*>(button);
    // The quake bonus can be bought only once, whatever level is offered.
    if (money < b->price || (b->bonus == BONUS_QUAKE && mode.bonusLevels[BONUS_QUAKE] >= 1))
        return;
    // Stores the offered level itself, where armour adds one to its count.
    mode.bonusLevels[b->bonus] = b->level;
    setMoney(uint16_t(money - b->price));
    mode.money = money;
    saveProfile(false);
    setUpBonuses();
    describe(b);
}

int UIUpgradeMenu::update(int dt)
{
    UIWndAlive alive(this);
    UIMenu::update(dt);
    if (!alive)
        return 1;
    if (buyPending && answer != -1) {
        bool yes = answer == 1;
        buyPending = 0;
        answer = -1;
        // Must come before the purchase: the rebuild there clears hovered and previewed, which
        // release needs to undo the shift. It runs on a refusal too.
        if (pendingButton)
            pendingButton->release(VK_LBUTTON_CODE, 0);
        if (yes && pendingButton)
            completePurchase();
        pendingButton = nullptr;
    }
    return 1;
}

int UIUpgradeMenu::draw()
{
    // Calls UIWindow::draw and not UIMenu::draw, because the items and hero pictures have to lie
    // under the cursor and the veil, which are drawn last by hand.
    UIWindow::draw();
    for (UpgradeHeroArmorButton& a : armour)
        a.draw();
    for (UpgradeGameBonusButton& b : bonuses)
        b.draw();
    static const int kHeroPlaces[4][2] = {{48, 25}, {24, 240}, {164, 296}, {65, 420}};
    for (int p = 0; p < 4; ++p)
        grDrawSprite(kHeroPlaces[p][0], kHeroPlaces[p][1], heroPictures[p]);
    drawText(moneyX, moneyY, moneyText.c_str(), font_upgrade);
    MouseCursor.draw();
    fader.draw();
    return 0;
}

int UIUpgradeMenu::command(UIWnd* sender)
{
    // The name is copied first because the sender may be gone by the time close needs it.
    SenderName from(sender);
    UIWnd::command(sender);
    if (!closing)
        close(from.text);
    return 1;
}

// The command name is ignored, so Escape and every script button lead to the map. Purchases were
// saved as they were made.
void UIUpgradeMenu::onClosed(const CStr&) { resetScreens(new UIMap); }
