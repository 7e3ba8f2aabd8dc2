// The upgrade shop played through the root: what is offered at which level,
// hovering and descriptions, buying through the confirmation dialog (and
// what profiles.ini holds afterwards), the no-money dialog, the hero
// pictures and the way back to the adventure map.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/registry.h"
#include "screens/dialog.h"
#include "screens/map_screen.h"
#include "screens/upgrade_screen.h"
#include "screens_fixture.h"
#include "shipped_scripts.h"

using namespace screentest;

namespace {

// Real pictures in registry entries for one test, given back before the
// device goes.
class PictureSlots {
public:
    // Covers a test that never calls release() itself. A second call finds m_saved empty and does
    // nothing, so the explicit call in TearDown and this one don't clash.
    ~PictureSlots() { release(); }
    void release()
    {
        // Goes backwards so that an entry set twice ends with its oldest value: the later save is
        // undone first, the earlier one last. The sprite must be released before the assignment,
        // which overwrites the handle.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            sprRelease(it->first->sprite);
            *it->first = it->second;
        }
        m_saved.clear();
    }
    // A solid picture of that size and colour (written once per path) in ref.
    void set(SpriteRef& ref, const std::string& path, int w, int h, uint32_t argb)
    {
        // An existing file is kept whatever colour is asked for, so callers must put everything
        // the colour depends on into the path. One path with two colours would show the first one
        // everywhere.
        if (!std::filesystem::exists(path))
            writeSolidTga(path, w, h, argb);
        // The old value has to be copied before the next line replaces it. The address is kept as
        // well, so ref must outlive this object or its release().
        m_saved.emplace_back(&ref, ref);
        ref = SpriteRef{sprGet(path.c_str()), 't'};
    }

private:
    // Each pair is the address of a registry entry and the value it had before set(), in the order
    // of the calls.
    std::vector<std::pair<SpriteRef*, SpriteRef>> m_saved;
};

// Prices as the shipped upgrade.ini has them, places on a 100-pixel grid,
// plain descriptions.
const char* kUpgradeSettings =
    "[cash]\nmoney=40\n"
    "[x2]\nprice1=40\nprice2=120\nprice3=260\ndesc1=x2 one\ndesc2=x2 two\ndesc3=x2 three\nx=320\ny=250\n"
    "[blackHole]\nprice1=60\nprice2=150\nprice3=300\ndesc1=hole one\nx=420\ny=250\n"
    "[quake]\nprice1=90\ndesc1=quake one\nx=520\ny=250\n"
    "[ice]\nprice1=40\nprice2=110\nprice3=240\nx=320\ny=350\n"
    "[flash]\nprice1=50\nprice2=130\nprice3=270\nx=420\ny=350\n"
    "[power]\nprice1=80\nprice2=160\nprice3=320\ndesc1=power one\nx=520\ny=350\n"
    "[helmet]\nprice1=60\nprice2=180\nprice3=380\ndesc1=helmet one\ndesc2=helmet two\ndesc3=helmet three\n"
    "x=320\ny=110\n"
    "[gloves]\nprice1=50\nprice2=160\nprice3=350\nx=420\ny=110\n"
    "[sword]\nprice1=0\nprice2=150\nprice3=340\nx=520\ny=110\n"
    "[boots]\nprice1=70\nprice2=190\nprice3=400\nx=620\ny=110\n";

// The caption "hint" is what the description window shows until an item is hovered, so a test can
// tell an untouched description from a replaced one. The continue button spans x 580 to 770 and y
// 528 to 568, and a click at (600, 540) lands on it.
const char* kShopMenu =
    "[desc]\ntype=text\nx=300\ny=470\nxs=470\nys=30\nstage=0\nname=hint\n"
    "[money]\ntype=text\nx=300\ny=540\nxs=90\nys=30\nstage=0\n"
    "[continue]\ntype=sprite\nx=580\ny=528\nxs=190\nys=40\nstage=1\n";

// Both dialogs open in three steps; yes at (230..270, 300..320), no and ok
// at (330..370, 300..320).
const char* kBuyDialog =
    "[dialog]\nx=200\ny=300\nxs=200\nys=100\nspeed=20\n"
    "[yes]\ntype=sprite\nx=-50\ny=50\nxs=40\nys=20\nstage=1\n"
    "[no]\ntype=sprite\nx=50\ny=50\nxs=40\nys=20\nstage=1\n";
// The ok button has the place and size of the other dialog's no button, so a click at (350, 310)
// answers either dialog without buying.
const char* kNoMoneyDialog =
    "[dialog]\nx=200\ny=300\nxs=200\nys=100\nspeed=20\n"
    "[ok]\ntype=sprite\nx=50\ny=50\nxs=40\nys=20\nstage=1\n";

// The order matters: the first four values are used directly as indexes into the shop's armour,
// and the rest less X2 as indexes into its bonuses, so QUAKE - X2 is 2. The rows of kItemAt follow
// the same order.
enum Item { HELMET, GLOVES, SWORD, BOOTS, X2, BLACKHOLE, QUAKE, ICE, FLASH, POWER };
// The middle of each item's 40 x 40 picture.
const int kItemAt[10][2] = {{340, 130}, {440, 130}, {540, 130}, {640, 130}, {340, 270},
                            {440, 270}, {540, 270}, {340, 370}, {440, 370}, {540, 370}};

// Colours of the shop pictures, distinct per kind, level and look.
uint32_t armourColour(int level, int look) { return 0xFF100000u | uint32_t(level + 1) << 12 | uint32_t(look + 1) << 4; }
// Level and look are stored one higher so that neither field is ever zero. For example
// bonusColour(0, 0) is 0xFF201010, which a pixel check sees as 0x201010 once the top byte is
// masked off.
uint32_t bonusColour(int level, int look) { return 0xFF200000u | uint32_t(level + 1) << 12 | uint32_t(look + 1) << 4; }
uint32_t bombColour(int level, int look) { return 0xFF300000u | uint32_t(level + 1) << 12 | uint32_t(look + 1) << 4; }
// Hero pictures differ by level alone, so there is no look here; heroColour(0) is 0xFF401000,
// still different from the black of an empty pixel.
uint32_t heroColour(int level) { return 0xFF400000u | uint32_t(level + 1) << 12; }

// A test sets the bought levels in helmet, gloves, boots and bonusLevels, then calls openShop(),
// which writes them to the player and shows the shop. From there it sends clicks and keys, uses
// openedDialog() and backToShop() to wait out the dialogs, and checks the shop, the profile in
// memory and the file on disk.
class UpgradeShopTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // The base goes first because it saves g_settings, which the load below changes, and
        // prepares the folder the files are written to.
        ScreensTest::SetUp();
        putFile("data/scripts/game/upgrade.ini", kUpgradeSettings);
        putFile("data/scripts/game/settings.ini", "[menu]\nfadespeed=51\n");  // five steps of fade, one to idle
        putFile("data/scripts/menu/upgrade.ini", kShopMenu);
        putFile("data/scripts/menu/dialogs/upgrade_buy.ini", kBuyDialog);
        putFile("data/scripts/menu/dialogs/upgrade_no_money.ini", kNoMoneyDialog);
        // Has to follow the writing of the files, or the prices and the fade speed of this test
        // would not be picked up.
        settingsLoadFor(ARCADE);
        // Set after the load so that 45 levels hold whatever the load left there.
        g_settings.levelCount = 45;
        for (int level = 0; level < 3; ++level)
            for (int look = 0; look < 4; ++look) {
                std::string suffix = std::to_string(level) + "_" + std::to_string(look) + ".tga";
                // All pieces share one picture per level and look. A pixel therefore tells the
                // level and the look, while the place on the screen tells the piece.
                for (int p = 0; p < REG_PIECES; ++p)
                    pictures.set(spr_upgrade_armour[p][level][look], "gfx/armour" + suffix, 40, 40,
                                 armourColour(level, look));
                // Only armour gets a picture for look 3; bonuses and the bomb have looks 0 to 2.
                if (look == 3)
                    continue;
                for (int b = 0; b < REG_SHOP_BONUSES; ++b)
                    pictures.set(spr_upgrade_bonus[b][level][look], "gfx/bonus" + suffix, 40, 40,
                                 bonusColour(level, look));
                pictures.set(spr_upgrade_bomb[level][look], "gfx/bomb" + suffix, 40, 40, bombColour(level, look));
            }
        // Four levels here against three above, because the hero can also wear nothing bought:
        // level 0 is the bare state and 1 to 3 are the purchases.
        for (int p = 0; p < REG_PIECES; ++p)
            for (int level = 0; level < 4; ++level)
                pictures.set(spr_upgrade_hero[p][level], "gfx/hero" + std::to_string(level) + ".tga", 10, 10,
                             heroColour(level));
    }

    void TearDown() override
    {
        // The windows go before the pictures they draw. Setting root to null matters because the
        // base deletes it again, and deleting null does nothing.
        delete root;
        root = nullptr;
        pictures.release();
        ScreensTest::TearDown();
    }

    // A player with these values, and the root with a shop that has faded in.
    UIUpgradeMenu* openShop(uint16_t level, uint16_t money, int32_t gameType = ARCADE)
    {
        // A test may open the shop several times. The first call creates Ann, and later ones load
        // her and overwrite the values below.
        if (!profileExists("Ann"))
            createProfile("Ann");
        else
            loadProfile("Ann");
        // Comes before the calls of mode(), which gives the values of the game type in play; set
        // later, the money and levels would land in the other mode.
        g_profile.gameType = gameType;
        g_profile.mode().level = level;
        g_profile.mode().money = money;
        // The sword is left out on purpose of the values set here, so it keeps the level a new
        // player starts with, which is 1.
        g_profile.mode().armour[ARMOUR_HELMET] = helmet;
        g_profile.mode().armour[ARMOUR_GLOVES] = gloves;
        g_profile.mode().armour[ARMOUR_BOOTS] = boots;
        for (int b = 0; b < BONUS_COUNT; ++b)
            g_profile.mode().bonusLevels[b] = bonusLevels[b];
        // The save is needed because reopenShop() resets the profile in memory and what the shop
        // then shows comes from the file.
        saveProfile(false);
        return reopenShop();
    }
    // A new session on the saved profile (the root loads the last player) in the shop.
    UIUpgradeMenu* reopenShop()
    {
        // Pointers to an earlier shop must not be used after this, so callers take the returned
        // one.
        delete root;
        profileReset();
        root = new UIRoot;
        show(new UIUpgradeMenu);
        // At a fade speed of 51 the fade takes 255 / 51 = 5 steps and one more reaches idle, so
        // seven frames leave one to spare.
        frames(7);
        return shop();
    }
    // Runs frames until pred holds (at most limit); the number of frames run.
    template <typename Pred>
    int framesUntil(Pred pred, int limit)
    {
        // The condition is tested before each frame, so one that already holds gives 0. A result
        // equal to limit does not tell whether it came true in the very last frame or not at all.
        int n = 0;
        for (; !pred() && n < limit; ++n)
            frames(1);
        return n;
    }
    // Null while a dialog or another screen is on top, which is how backToShop() notices that the
    // dialog has gone.
    UIUpgradeMenu* shop() const { return dynamic_cast<UIUpgradeMenu*>(top()); }
    void clickItem(Item item) { click(kItemAt[item][0], kItemAt[item][1]); }

    // Runs the dialog on top until its buttons are there and its cursor placed.
    UIDialog* openedDialog()
    {
        auto* d = dynamic_cast<UIDialog*>(top());
        if (!d)
            return nullptr;
        // The limit keeps a dialog that never opens from hanging the test. The phase is then
        // looked at again, so the caller gets null and its assertion fails.
        framesUntil([d] { return d->phase == UIDialog::OPEN && !d->firstOpen; }, 50);
        return d->phase == UIDialog::OPEN ? d : nullptr;
    }
    // Frames until the shop is on top again, and its next step, in which it
    // reads the answer; false when it never is.
    bool backToShop()
    {
        if (framesUntil([this] { return shop() != nullptr; }, 50) >= 50)
            return false;
        // Without this frame the shop would be on top but the answer not yet handled, and checks
        // of money or buyPending would see the old values.
        frames(1);
        return true;
    }

    // A key of the player's section as profiles.ini holds it on disk: the
    // cache is dropped so that the file is read anew.
    static std::string fileValue(const char* section, const char* key)
    {
        iniCloseAll();
        std::string value = iniGetString("profiles.ini", section, key);
        // A missing key and an empty value both become "<absent>", so neither can be mistaken for
        // a stored "0".
        return value.empty() ? "<absent>" : value;
    }

    // Levels already bought, 0 for none. They keep their values between calls of openShop() in one
    // test, so a test with several cases has to set them anew.
    int32_t helmet = 0, gloves = 0, boots = 0;
    uint8_t bonusLevels[BONUS_COUNT] = {};
    PictureSlots pictures;
};

}  // namespace

// --- what is offered ---

TEST_F(UpgradeShopTest, ArmourOffersTheNextLevelUnlockedAtLevelsThirteenAndTwentyFive)
{
    // offeredIndex counts from 0 and equals the pieces bought, up to 2: with one helmet bought the
    // index is 1 and the price is price2, 180. Look 0 is the normal picture and 2 the disabled
    // one. With all three bought the button is hidden, yet stays enabled with the last index and
    // price.
    struct Case {
        int32_t bought;
        uint16_t level;
        uint8_t hidden, enabled;
        int32_t look, offeredIndex;
        uint16_t price;
    } cases[] = {
        {0, 1, 0, 1, 0, 0, 60},   {1, 10, 0, 0, 2, 1, 180}, {1, 12, 0, 0, 2, 1, 180},
        {1, 13, 0, 1, 0, 1, 180}, {2, 13, 0, 0, 2, 2, 380}, {2, 24, 0, 0, 2, 2, 380},
        {2, 25, 0, 1, 0, 2, 380}, {3, 45, 1, 1, 0, 2, 380},
    };
    for (const Case& c : cases) {
        helmet = c.bought;
        // 1000 coins pay for any item, so the level alone decides what can be bought.
        UIUpgradeMenu* s = openShop(c.level, 1000);
        ASSERT_NE(s, nullptr);
        const UpgradeHeroArmorButton& b = s->armour[ARMOUR_HELMET];
        std::string where = "helmet " + std::to_string(c.bought) + " at level " + std::to_string(c.level);
        EXPECT_EQ(b.hidden, c.hidden) << where;
        EXPECT_EQ(b.enabled, c.enabled) << where;
        EXPECT_EQ(b.look, c.look) << where;
        EXPECT_EQ(b.level, c.offeredIndex) << where;
        EXPECT_EQ(b.price, c.price) << where;
        EXPECT_EQ(std::string(b.priceText.c_str()), std::to_string(c.price)) << where;

        // As the player finds it: only an item that can be bought asks.
        clickItem(HELMET);
        bool asked = dynamic_cast<UIDialogAreYouSureToBuyThisBonus*>(top()) != nullptr;
        EXPECT_EQ(asked, c.enabled && !c.hidden) << where;
    }
}

TEST_F(UpgradeShopTest, BonusesUnlockByLevelPowerLaterAndQuakeOnlyOnce)
{
    // Here offered counts from 1, unlike the armour index: one x2 bought offers 2, and three
    // bought stay at 3. A hidden bonus is also disabled, which armour is not. Power opens at 13,
    // 25 and 37, one stage after the others. Quake has only price1 in the settings, so after its
    // purchase the price reads 0.
    struct Case {
        Item item;
        uint8_t bought;
        uint16_t level;
        uint8_t hidden, enabled, offered;
        uint16_t price;
    } cases[] = {
        {X2, 0, 1, 0, 1, 1, 40},       {X2, 1, 12, 0, 0, 2, 120},    {X2, 1, 13, 0, 1, 2, 120},
        {X2, 2, 24, 0, 0, 3, 260},     {X2, 2, 25, 0, 1, 3, 260},    {X2, 3, 45, 1, 0, 3, 260},
        {ICE, 1, 13, 0, 1, 2, 110},    {POWER, 0, 1, 0, 0, 1, 80},   {POWER, 0, 12, 0, 0, 1, 80},
        {POWER, 0, 13, 0, 1, 1, 80},   {POWER, 1, 24, 0, 0, 2, 160}, {POWER, 1, 25, 0, 1, 2, 160},
        {POWER, 2, 36, 0, 0, 3, 320},  {POWER, 2, 37, 0, 1, 3, 320}, {QUAKE, 0, 1, 0, 1, 1, 90},
        {QUAKE, 1, 45, 1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        // Clears the level the previous case left behind, since openShop() writes the whole array
        // to the player.
        for (uint8_t& b : bonusLevels)
            b = 0;
        bonusLevels[c.item - X2] = c.bought;
        UIUpgradeMenu* s = openShop(c.level, 1000);
        ASSERT_NE(s, nullptr);
        const UpgradeGameBonusButton& b = s->bonuses[c.item - X2];
        std::string where = "item " + std::to_string(c.item) + " bought " + std::to_string(c.bought) +
                            " at level " + std::to_string(c.level);
        EXPECT_EQ(b.hidden, c.hidden) << where;
        EXPECT_EQ(b.enabled, c.enabled) << where;
        EXPECT_EQ(b.level, c.offered) << where;
        EXPECT_EQ(b.price, c.price) << where;
        EXPECT_EQ(b.look, c.enabled ? 0 : 2) << where;

        clickItem(c.item);
        bool asked = dynamic_cast<UIDialogAreYouSureToBuyThisBonus*>(top()) != nullptr;
        EXPECT_EQ(asked, c.enabled && !c.hidden) << where;
    }
}

TEST_F(UpgradeShopTest, HoveringLightsAnItemAndDescribesTheLevelOnOffer)
{
    helmet = 1;
    UIUpgradeMenu* s = openShop(13, 1000);
    ASSERT_NE(s, nullptr);
    move(kItemAt[HELMET][0], kItemAt[HELMET][1]);
    EXPECT_EQ(s->armour[ARMOUR_HELMET].hovered, 1);
    EXPECT_EQ(s->armour[ARMOUR_HELMET].look, UpgradeMenuButton::LOOK_ACTIVE);
    EXPECT_EQ(captionOf(s->descWindow), "helmet two") << "the level offered, not the one bought";

    move(320, 110);
    EXPECT_EQ(s->armour[ARMOUR_HELMET].hovered, 1) << "the picture's corner belongs to it";
    // The picture covers 40 pixels from (320, 110), so (361, 151) is clearly past its far corner.
    // Whether (360, 150) itself belongs to it is left open.
    move(361, 151);
    EXPECT_EQ(s->armour[ARMOUR_HELMET].hovered, 0);
    EXPECT_EQ(s->armour[ARMOUR_HELMET].look, UpgradeMenuButton::LOOK_NORMAL);

    move(kItemAt[X2][0], kItemAt[X2][1]);
    EXPECT_EQ(captionOf(s->descWindow), "x2 one");
    move(kItemAt[POWER][0], kItemAt[POWER][1]);
    EXPECT_EQ(s->bonuses[BONUS_POWER].look, UpgradeMenuButton::LOOK_ACTIVE) << "power is open at level 13";

    // A locked item neither lights up nor describes itself.
    UIUpgradeMenu* early = openShop(5, 1000);
    ASSERT_NE(early, nullptr);
    move(kItemAt[POWER][0], kItemAt[POWER][1]);
    EXPECT_EQ(early->bonuses[BONUS_POWER].hovered, 0);
    EXPECT_EQ(early->bonuses[BONUS_POWER].look, UpgradeMenuButton::LOOK_DISABLED);
    // The text from the menu script is still there, so the hover put nothing in its place.
    EXPECT_EQ(captionOf(early->descWindow), "hint");
}

// --- buying ---

TEST_F(UpgradeShopTest, YesPaysSavesAndOffersTheNextLevelAtOnce)
{
    UIUpgradeMenu* s = openShop(13, 200);
    ASSERT_NE(s, nullptr);
    clickItem(HELMET);
    EXPECT_EQ(s->armour[ARMOUR_HELMET].look, UpgradeMenuButton::LOOK_PRESSED);
    EXPECT_EQ(s->buyPending, 1);
    ASSERT_NE(dynamic_cast<UIDialogAreYouSureToBuyThisBonus*>(top()), nullptr);
    // Asking alone must not charge: the file still has the full 200 while the question is open.
    EXPECT_EQ(fileValue("Ann", "ARCADE_MONEY"), "200");

    ASSERT_NE(openedDialog(), nullptr);
    // Counted from here, after the dialog has opened, so that the difference covers only the
    // answer and what the shop does with it.
    const int32_t writes = iniDiskWrites();
    key(VK_RETURN_CODE);  // yes has the cursor
    ASSERT_TRUE(backToShop());
    EXPECT_EQ(iniDiskWrites() - writes, 1) << "a purchase is one write of profiles.ini";
    // 200 less the 60 of the first helmet.
    EXPECT_EQ(s->money, 140);
    EXPECT_STREQ(s->moneyText.c_str(), "140");
    EXPECT_EQ(s->buyPending, 0);
    EXPECT_EQ(g_profile.mode().armour[ARMOUR_HELMET], 1);
    EXPECT_EQ(g_profile.mode().money, 140);
    EXPECT_EQ(fileValue("Ann", "ARCADE_MONEY"), "140");
    EXPECT_EQ(fileValue("Ann", "ARCADE_IB0"), "1");
    EXPECT_EQ(fileValue("Ann", "PUZZLE_IB0"), "0") << "only the mode in play";

    // The shop stays alive under the dialog, so s and references into it remain valid across a
    // purchase. Level 1 is the second helmet, counted from 0.
    const UpgradeHeroArmorButton& next = s->armour[ARMOUR_HELMET];
    EXPECT_EQ(next.level, 1);
    EXPECT_EQ(next.price, 180);
    EXPECT_EQ(next.enabled, 1);
    EXPECT_EQ(captionOf(s->descWindow), "helmet two");
    EXPECT_EQ(s->heroPictures[ARMOUR_HELMET].sprite, spr_upgrade_hero[ARMOUR_HELMET][1].sprite)
        << "the hero wears what was bought";

    // A second purchase, confirmed with the mouse: a bonus this time.
    clickItem(X2);
    ASSERT_NE(openedDialog(), nullptr);
    // The middle of the yes button.
    click(250, 310);
    ASSERT_TRUE(backToShop());
    EXPECT_EQ(s->money, 100);
    EXPECT_EQ(g_profile.mode().bonusLevels[BONUS_X2], 1);
    EXPECT_EQ(fileValue("Ann", "ARCADE_X2"), "1");
    EXPECT_EQ(fileValue("Ann", "ARCADE_MONEY"), "100");
    EXPECT_EQ(s->bonuses[BONUS_X2].level, 2);
    EXPECT_EQ(s->bonuses[BONUS_X2].x, 320) << "the picture is back in its place";
    EXPECT_EQ(captionOf(s->descWindow), "x2 two");
}

// The buy question names the item on offer and its price, for armour and
// for a bonus; without the texts it keeps the script's own question.
TEST_F(UpgradeShopTest, BuyQuestionNamesTheItemAndItsPrice)
{
    putFile("data/scripts/menu/dialogs/upgrade_buy.ini",
            std::string(kBuyDialog) + "[msg]\ntype=text\nx=0\ny=20\nxs=180\nys=20\nname=#dlg_buy\n");
    putFile("data/translation.ini", "#dlg_buy=Buy this?\r\n#dlg_buy_item=Buy %s for %d coins?\r\n"
                                    "#item_helmet=the helmet\r\n#item_x2=the doubler\r\n");
    // Drops cached files so that the scripts and translations just written are the ones read.
    iniCloseAll();
    UIUpgradeMenu* s = openShop(13, 200);
    ASSERT_NE(s, nullptr);
    clickItem(HELMET);
    UIDialog* d = openedDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(captionOf(d->findChild("msg")), "Buy the helmet for 60 coins?");
    // Escape refuses the purchase, so the first helmet is still on offer for the last question of
    // this test.
    key(VK_ESCAPE_CODE);
    ASSERT_TRUE(backToShop());
    clickItem(X2);
    d = openedDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(captionOf(d->findChild("msg")), "Buy the doubler for 40 coins?");
    key(VK_ESCAPE_CODE);
    ASSERT_TRUE(backToShop());
    // A translation without the item's name keeps the plain question.
    putFile("data/translation.ini", "#dlg_buy=Buy this?\r\n#dlg_buy_item=Buy %s for %d coins?\r\n");
    // The shop stays open here: the next question is expected to use the new translations without
    // a new visit.
    iniCloseAll();
    clickItem(HELMET);
    d = openedDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(captionOf(d->findChild("msg")), "Buy this?");
}

TEST_F(UpgradeShopTest, NoAndEscapeLeaveMoneyProfileAndOffersAsTheyWere)
{
    UIUpgradeMenu* s = openShop(13, 200);
    ASSERT_NE(s, nullptr);
    // The whole file is compared, so a change to any key would show, not just one to the money or
    // the boots.
    const std::string before = readFile("profiles.ini");
    struct Answer {
        const char* how;
        int x, y;  // a click there, or Escape at (0, 0)
    } answers[] = {{"no", 350, 310}, {"escape", 0, 0}};
    for (const Answer& a : answers) {
        clickItem(BOOTS);
        ASSERT_NE(openedDialog(), nullptr) << a.how;
        if (a.x)
            click(a.x, a.y);
        else
            key(VK_ESCAPE_CODE);
        ASSERT_TRUE(backToShop()) << a.how;
        // Two more frames give a purchase that is carried out late the chance to show up.
        frames(2);
        EXPECT_EQ(s->money, 200) << a.how;
        EXPECT_EQ(s->buyPending, 0) << a.how;
        EXPECT_EQ(s->armour[ARMOUR_BOOTS].level, 0) << a.how;
        EXPECT_EQ(g_profile.mode().armour[ARMOUR_BOOTS], 0) << a.how;
        EXPECT_EQ(readFile("profiles.ini"), before) << a.how;
    }
}

TEST_F(UpgradeShopTest, QuakeBoughtOnceLeavesTheShop)
{
    UIUpgradeMenu* s = openShop(1, 500);
    ASSERT_NE(s, nullptr);
    clickItem(QUAKE);
    ASSERT_NE(openedDialog(), nullptr);
    key(VK_RETURN_CODE);
    ASSERT_TRUE(backToShop());
    EXPECT_EQ(fileValue("Ann", "ARCADE_QUAKE"), "1");
    // 500 less the price of 90.
    EXPECT_EQ(fileValue("Ann", "ARCADE_MONEY"), "410");
    EXPECT_EQ(s->bonuses[BONUS_QUAKE].hidden, 1);

    clickItem(QUAKE);
    EXPECT_EQ(top(), s) << "nothing left to buy there";
    // A new session knows only what was saved, so this proves that the purchase came from the file
    // and not from the old window's state.
    s = reopenShop();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->money, 410);
    EXPECT_EQ(s->bonuses[BONUS_QUAKE].hidden, 1) << "nor in the next visit";
}

TEST_F(UpgradeShopTest, TooLittleMoneyShowsTheNoMoneyDialogAndChangesNothing)
{
    // One coin short of the helmet's 60.
    UIUpgradeMenu* s = openShop(13, 59);
    ASSERT_NE(s, nullptr);
    const std::string before = readFile("profiles.ini");
    clickItem(HELMET);  // 60
    ASSERT_NE(dynamic_cast<UIDialogNoMoneyToBuyThisBonus*>(top()), nullptr);
    // No answer is awaited from this dialog, so nothing may be left pending that its closing could
    // turn into a purchase.
    EXPECT_EQ(s->buyPending, 0);
    ASSERT_NE(openedDialog(), nullptr);
    click(350, 310);
    ASSERT_TRUE(backToShop());
    EXPECT_EQ(s->money, 59);
    EXPECT_STREQ(s->moneyText.c_str(), "59");
    EXPECT_EQ(g_profile.mode().armour[ARMOUR_HELMET], 0);
    EXPECT_EQ(readFile("profiles.ini"), before);

    // Exactly the price is enough.
    clickItem(GLOVES);  // 50
    ASSERT_NE(dynamic_cast<UIDialogAreYouSureToBuyThisBonus*>(top()), nullptr);
    ASSERT_NE(openedDialog(), nullptr);
    key(VK_RETURN_CODE);
    ASSERT_TRUE(backToShop());
    EXPECT_EQ(s->money, 9);
    EXPECT_EQ(fileValue("Ann", "ARCADE_IB1"), "1");
}

TEST_F(UpgradeShopTest, ClicksTheMoneyCannotPayLeaveTheItemWhereItWas)
{
    helmet = 1;
    UIUpgradeMenu* s = openShop(13, 30);
    ASSERT_NE(s, nullptr);
    // The no-money dialog takes the button's release; the ok click moves the
    // mouse off the item before the shop sees it again.
    for (int round = 1; round <= 3; ++round) {
        // One bonus and one armour piece, both unlocked at level 13 and both too dear for 30
        // coins: x2 costs 40 and the second helmet 180. Three rounds let a small shift per click
        // add up.
        for (Item item : {X2, HELMET}) {
            clickItem(item);
            ASSERT_NE(dynamic_cast<UIDialogNoMoneyToBuyThisBonus*>(top()), nullptr) << round;
            ASSERT_NE(openedDialog(), nullptr) << round;
            click(350, 310);
            ASSERT_TRUE(backToShop()) << round;
        }
        const UpgradeGameBonusButton& x2 = s->bonuses[BONUS_X2];
        EXPECT_EQ(x2.x, 320) << round;
        EXPECT_EQ(x2.y, 250) << round;
        EXPECT_EQ(x2.previewed, 0) << round;
        EXPECT_NE(s->armour[ARMOUR_HELMET].look, UpgradeMenuButton::LOOK_PRESSED) << round;
    }

    // Its picture and the place that answers the mouse are where they started.
    move(700, 20);
    // The mouse was moved away first, so the item is drawn in its normal look, 0.
    drawFrame(*root);
    EXPECT_EQ(pixel(320, 250), bonusColour(0, 0) & 0xFFFFFF);
    // With the picture at (320, 250) and 40 pixels wide and high, this is the first pixel past its
    // corner; a picture shifted right and down would colour it.
    EXPECT_EQ(pixel(360, 290), 0u);
    move(320, 250);
    EXPECT_EQ(s->bonuses[BONUS_X2].hovered, 1) << "the picture's corner still belongs to it";
    move(361, 291);
    EXPECT_EQ(s->bonuses[BONUS_X2].hovered, 0);
    EXPECT_EQ(s->money, 30);
}

// --- the picture and the way out ---

TEST_F(UpgradeShopTest, DrawsTheOffersAndTheHeroInWhatWasBought)
{
    helmet = 3;
    gloves = 1;
    boots = 0;
    // The returned shop is not needed, as this test looks only at pixels.
    openShop(1, 100);
    drawFrame(*root);
    EXPECT_EQ(pixel(340, 130), 0u) << "a piece at level 3 is not shown";
    // One pair is bought, so index 1 is on offer, and at level 1 it is locked and drawn in look 2:
    // armourColour(1, 2) gives 0x102030.
    EXPECT_EQ(pixel(440, 130), armourColour(1, 2) & 0xFFFFFF) << "gloves 2, locked before level 13";
    EXPECT_EQ(pixel(540, 130), armourColour(1, 2) & 0xFFFFFF) << "the sword starts at level 1";
    EXPECT_EQ(pixel(640, 130), armourColour(0, 0) & 0xFFFFFF);
    EXPECT_EQ(pixel(440, 270), bombColour(0, 0) & 0xFFFFFF) << "the arcade black hole is the bomb";
    EXPECT_EQ(pixel(340, 270), bonusColour(0, 0) & 0xFFFFFF);
    // Hero pictures are only 10 x 10, so each of these four probes also pins its picture to within
    // a few pixels.
    EXPECT_EQ(pixel(52, 29), heroColour(3) & 0xFFFFFF) << "helmet";
    EXPECT_EQ(pixel(28, 244), heroColour(1) & 0xFFFFFF) << "gloves";
    EXPECT_EQ(pixel(168, 300), heroColour(1) & 0xFFFFFF) << "sword";
    EXPECT_EQ(pixel(69, 424), heroColour(0) & 0xFFFFFF) << "boots";

    move(kItemAt[BOOTS][0], kItemAt[BOOTS][1]);
    drawFrame(*root);
    EXPECT_EQ(pixel(640, 130), armourColour(0, 1) & 0xFFFFFF) << "the active picture under the mouse";

    openShop(1, 100, PUZZLE);
    drawFrame(*root);
    EXPECT_EQ(pixel(440, 270), bonusColour(0, 0) & 0xFFFFFF) << "the puzzle black hole";
}

TEST_F(UpgradeShopTest, ContinueOrEscapeFadesOutToTheAdventureMap)
{
    for (int viaEscape = 0; viaEscape < 2; ++viaEscape) {
        UIUpgradeMenu* s = openShop(5, 100);
        ASSERT_NE(s, nullptr);
        if (viaEscape)
            key(VK_ESCAPE_CODE);
        else
            click(600, 540);
        EXPECT_EQ(s->closing, 1);
        int n = framesUntil([this] { return dynamic_cast<UIMap*>(top()) != nullptr; }, 50);
        // Five steps of fade at 51 each and one more for the change of screen. The exact number is
        // checked, so a different fade speed in the settings file changes it.
        EXPECT_EQ(n, 6) << viaEscape;
        EXPECT_EQ(root->childCount(), 1) << "the map alone";
    }
}

TEST_F(UpgradeShopTest, TheGamesOwnScriptsNameTheWindowsAndPlacesTheShopUses)
{
    copyGameScripts();
    // The settings loaded in SetUp came from the test's own files, which the copy has just
    // replaced, so they are read again before the shop opens.
    settingsLoadFor(ARCADE);
    UIUpgradeMenu* s = openShop(1, 100);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->descWindow, nullptr);
    ASSERT_NE(s->continueButton, nullptr);
    // activeChild is an index into the window's children, not a pointer, hence the lookup.
    EXPECT_EQ(s->activeChild, s->indexOf(s->continueButton)) << "the cursor starts on continue";
    UIWnd* money = s->findChild("money");
    ASSERT_NE(money, nullptr);
    // The amount is placed relative to the script's money window: 10 pixels right of its end and 5
    // above its top.
    EXPECT_EQ(s->moneyX, money->x + money->xs + 10);
    EXPECT_EQ(s->moneyY, money->y - 5);
    for (int item = HELMET; item <= POWER; ++item) {
        // Armour and bonus buttons are different types. The cast gives both branches the common
        // base, so the reference binds to the shop's own button.
        const UpgradeMenuButton& b =
            item <= BOOTS ? static_cast<const UpgradeMenuButton&>(s->armour[item]) : s->bonuses[item - X2];
        EXPECT_GT(b.x, 0) << item;
        EXPECT_GT(b.y, 0) << item;
    }
    // The places come from the shipped script here, so the point is taken from the button itself
    // and not from kItemAt; 5 pixels in is inside the picture.
    move(s->armour[ARMOUR_HELMET].x + 5, s->armour[ARMOUR_HELMET].y + 5);
    std::string desc = captionOf(s->descWindow);
    EXPECT_FALSE(desc.empty());
    // A leading '#' marks a translation key that found no text. For an empty string desc[0] is the
    // terminating null, so this line is valid even when the check above has failed.
    EXPECT_NE(desc[0], '#') << "descriptions come translated";

    // The hover above may have moved the cursor, and a new visit starts with it on continue again,
    // which is what Enter needs.
    s = reopenShop();
    ASSERT_NE(s, nullptr);
    key(VK_RETURN_CODE);
    EXPECT_EQ(s->closing, 1) << "Enter on continue leaves";
}
