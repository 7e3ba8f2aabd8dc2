#pragma once
// The upgrade shop visited after every won level but the last: the next
// levels of the four armour pieces and six game bonuses, bought for the
// money won through a confirmation dialog and saved at once.
#include <cstdint>
#include "foundation/str.h"
#include "graphics/sprite.h"
#include "screens/window.h"

// A shop item: a picture with a price label, drawn and hit-tested by the shop.
class UpgradeMenuButton {
public:
    enum : int32_t { LOOK_NORMAL = 0, LOOK_ACTIVE = 1, LOOK_DISABLED = 2, LOOK_PRESSED = 3 };
    virtual ~UpgradeMenuButton() = default;
    // The picture of the current look, the money icon and the price.
    virtual void draw();
    // A left press on a hovered, enabled item; true when it is pressed.
    virtual bool press(int key, uint32_t position);
    // Ends a press: the look follows the hover again.
    virtual void release(int key, uint32_t position);

    // Inside the normal picture's rectangle (bounds included).
    bool over(int px, int py) const;
    // Price, text, position and label from the item's section of upgrade.ini.
    void place(const char* section, uint16_t newPrice);

    uint8_t hovered = 0;
    uint8_t enabled = 1;
    uint8_t hidden = 0;
    uint16_t price = 0;
    int16_t x = 0, y = 0;
    int16_t labelX = 0, labelY = 0;
    int32_t look = LOOK_NORMAL;
    CStr priceText;
    SpriteRef pictures[4];
};

class UpgradeHeroArmorButton : public UpgradeMenuButton {
public:
    bool press(int key, uint32_t position) override;

    int32_t level = 0;  // level index offered, 0..2 for levels 1..3
    int32_t piece = 0;  // 0 helmet, 1 gloves, 2 sword, 3 boots
};

class UpgradeGameBonusButton : public UpgradeMenuButton {
public:
    // Moves the picture a pixel right and down while held.
    bool press(int key, uint32_t position) override;
    void release(int key, uint32_t position) override;

    uint8_t letter = 0;  // the bonus kind letter 2 h q i f p
    uint8_t level = 0;   // level offered, 1..3
    uint8_t previewed = 0;
    uint8_t bonus = 0;   // QuorBonusIndex
};

enum : int { UPGRADE_BONUSES = 6 };

class UIUpgradeMenu : public UIMenu {
public:
    // Buttons from the profile's progress; the cursor on continue.
    UIUpgradeMenu();
    // Hover, descriptions and the continue button's highlight.
    int mouseMove(uint32_t buttons, uint32_t pos) override;
    // A press on an item asks for the purchase (or says there is no money).
    int keyDown(int key, uint32_t param) override;
    int keyUp(int key, uint32_t param) override;
    // Completes a purchase the dialog confirmed.
    int update(int dt) override;
    int draw() override;
    // Any button of the script closes the shop.
    int command(UIWnd* sender) override;
    // Back to the adventure map.
    void onClosed(const CStr& pendingCommand) override;

    // Offers, prices, looks and the hero pictures from the profile.
    void setUpArmour();
    void setUpBonuses();

    UpgradeHeroArmorButton armour[4];
    UpgradeGameBonusButton bonuses[UPGRADE_BONUSES];
    int16_t moneyX = 0, moneyY = 0;
    uint16_t money = 0;
    CStr moneyText;
    int32_t answer = -1;
    uint8_t buyPending = 0;
    uint8_t buyArmour = 0;
    UpgradeMenuButton* pendingButton = nullptr;
    UIWnd* descWindow = nullptr;
    UIWnd* continueButton = nullptr;
    SpriteRef heroPictures[4];
    // The item the arrow keys rest on (0-3 armour, 4-9 bonuses), or -1:
    // then Continue, as the shop opens.
    int8_t keyFocus = -1;

private:
    // Arrows: to the nearest item or Continue that way; Return buys the item.
    bool keyNavigate(int key);
    UpgradeMenuButton* item(int index);
    void setMoney(uint16_t value);
    void describe(const UpgradeMenuButton* button);
    void completePurchase();
};
