// The dialog frame with its phases and the eight dialog classes.
#include "screens/dialog.h"

#include <cstdio>

#include "content/profile.h"
#include "content/registry.h"
#include "content/settings.h"
#include "graphics/sprite.h"
#include "platform/shell.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens/map_screen.h"
#include "screens/root.h"
#include "screens/screens_local.h"
#include "screens/score_screen.h"
#include "screens/upgrade_screen.h"
#include "ui/text.h"

namespace {

// Runs the modal dialogs: a frame rolls open around its middle line, its contents are then loaded
// from a script, a command rolls it up, and after that the screens change. update drives the
// phases from OPENING to CLOSED, and close starts the way back. The command's name waits in
// pendingCommand until finishClosing hands it to onClosed, which removes the dialog or switches
// screens. Because onClosed may destroy the object, a subclass that still has work after the base
// update checks a UIWndAlive guard first.
uint16_t spriteW(const SpriteRef& r) { return r.sprite ? uint16_t(r.sprite->width) : 0; }
uint16_t spriteH(const SpriteRef& r) { return r.sprite ? uint16_t(r.sprite->height) : 0; }

// A frame piece tinted white at the frame's opacity; w, h 0 draw it at its
// own size, otherwise its whole picture is stretched (or cut, with srcH).
void drawPiece(const SpriteRef& ref, int x, int y, uint32_t tint, int w = 0, int h = 0, int srcW = 0, int srcH = 0)
{
    if (!ref.sprite)
        return;
    grDrawSprite(int16_t(x), int16_t(y), ref, w, h, 0, 0, srcW, srcH, 0.0f, 0, tint, tint, tint, tint);
}


}  // namespace

// --- UIDialog ---

UIDialog::UIDialog(const char* scriptName) : script(scriptName), pendingCommand("")
{
    dx = uint16_t(iniGetInt(scriptName, "dialog", "x"));
    dy = uint16_t(iniGetInt(scriptName, "dialog", "y"));
    dxs = uint16_t(iniGetInt(scriptName, "dialog", "xs"));
    dys = uint16_t(iniGetInt(scriptName, "dialog", "ys"));
    speed = int16_t(iniGetInt(scriptName, "dialog", "speed"));
    leftW = spriteW(spr_dialog_left);
    leftH = spriteH(spr_dialog_left);
    topW = spriteW(spr_dialog_top_left);
    topH = spriteH(spr_dialog_top_left);
    centreTopW = spriteW(spr_dialog_center_top);
    centreTopH = spriteH(spr_dialog_center_top);
    brinkW = spriteW(spr_dialog_brink_left);
    brinkH = spriteH(spr_dialog_brink_left);
    centreW = spriteW(spr_dialog_center);
    centreH = spriteH(spr_dialog_center);
    half = uint16_t(dys / 2);
}

int UIDialog::update(int dt)
{
    UICursorMenu::update(dt);
    if (phase == OPENING) {
        // open grows by speed and stops exactly at half: with half 50 and speed 8 it goes 8, 16,
        // up to 48 (alpha 244), then 50 (alpha 255) instead of 56. The contents are loaded one
        // step later.
        if (open < half) {
            open = int16_t(open + speed);
            if (open > int16_t(half))
                open = int16_t(half);
            alpha = uint8_t(half ? open * 255 / half : 0);
        } else {
            load(script.c_str(), nullptr);
            // Contents are centred on the frame's middle and hang from its top.
            for (int i = 0; children[i]; ++i) {
                UIWnd* c = children[i];
                // With dx 200, dxs 300 and a child 80 wide, a script x of 0 becomes 200 + 150 - 40
                // = 310. dy is the middle line, so with dy 300 and dys 200 a y of 20 becomes 220.
                c->x = int16_t(dx + dxs / 2 - c->xs / 2 + c->x);
                c->y = int16_t(dy - dys / 2 + c->y);
            }
            phase = OPEN;
        }
    } else if (phase == CLOSING) {
        if (open <= 0) {
            // CLOSED is set before finishClosing because the object may be gone afterwards; from
            // there to the return no member may be touched.
            phase = CLOSED;
            finishClosing();
        } else {
            open = int16_t(open - speed);
            if (open < 0)
                open = 0;
            alpha = uint8_t(half ? open * 255 / half : 0);
        }
    }
    return 1;
}

void UIDialog::finishClosing()
{
    // A local string is passed on, since onClosed takes a reference and may destroy the dialog
    // along with pendingCommand.
    CStr commandName(pendingCommand);
    onClosed(commandName);
}

// Starts the roll-up; the dialog itself lives on until update has brought open to 0. Called while
// the frame is still opening, it turns back from the height reached so far and the contents are
// not loaded. A null name counts as an empty one.
void UIDialog::close(const char* commandName)
{
    pendingCommand = commandName ? commandName : "";
    while (childCount() > 0)
        removeChild(children[0]);
    phase = CLOSING;
}

void UIDialog::removeSelf()
{
    if (parent)
        parent->removeChild(this);
}

void UIDialog::drawFrame() const
{
    uint32_t tint = (uint32_t(alpha) << 24) | 0x00FFFFFFu;
    int top = dy - open, bottom = dy + open;
    int L = leftW, T = topW, B = brinkW;
    // The right side is placed with the widths of the left pieces, so both sides must match. With
    // dx 100, L 20, T 30 and dxs 200 the pieces start at 100, 120, 150, 350 and 380.
    drawPiece(spr_dialog_left, dx, top, tint);
    drawPiece(spr_dialog_top_left, dx + L, top, tint);
    drawPiece(spr_dialog_center_top, dx + L + T, top, tint, dxs, centreTopH, centreTopW, centreTopH);
    drawPiece(spr_dialog_top_right, dx + L + T + dxs, top, tint);
    drawPiece(spr_dialog_right, dx + L + 2 * T + dxs, top, tint);
    // The side brinks in rows down the opened height, the last one cut.
    int height = 2 * open;
    // A brinkH of 0 would divide by zero. With height 100 and brinkH 32 the rows find 100, 68, 36
    // and 4 left, so the last is cut to 4; with height 96 the fourth finds 0 and the loop stops.
    if (brinkH > 0) {
        for (int i = 0; i <= height / brinkH; ++i) {
            int left = height - i * brinkH;
            if (left == 0)
                break;
            int h = left < brinkH ? left : brinkH;
            int y = top + topH + i * brinkH;
            int cut = h < brinkH ? h : 0;
            drawPiece(spr_dialog_brink_left, dx + L + B / 2 + 1, y, tint, cut ? B : 0, cut, cut ? B : 0, cut);
            drawPiece(spr_dialog_brink_right, dx + L + T + dxs + B / 2 + 1, y, tint, cut ? spriteW(spr_dialog_brink_right) : 0,
                      cut, cut ? spriteW(spr_dialog_brink_right) : 0, cut);
        }
    }
    // A height of 0 would ask for the picture's own height instead of none, so the middle is left
    // out until the frame has opened a little.
    if (height > 0)
        drawPiece(spr_dialog_center, dx + L + B + B / 2 + 2, top + centreTopH, tint, B + dxs, height, centreW, centreH);
    drawPiece(spr_dialog_left, dx, bottom + topH + leftH + 5, tint);
    drawPiece(spr_dialog_bottom_left, dx + L, bottom + topH, tint);
    drawPiece(spr_dialog_center_bottom, dx + L + T, bottom + topH, tint, dxs, centreTopH,
              spriteW(spr_dialog_center_bottom), spriteH(spr_dialog_center_bottom));
    drawPiece(spr_dialog_bottom_right, dx + L + T + dxs, bottom + topH, tint);
    drawPiece(spr_dialog_right, dx + L + 2 * T + dxs, bottom + topH + leftH + 5, tint);
}

int UIDialog::draw()
{
    if (phase == CLOSED)
        return 0;
    drawFrame();
    UICursorMenu::draw();
    return 1;
}

// --- UIDialogOK ---

UIDialogOK::UIDialogOK(const char* scriptName) : UIDialog(scriptName) { firstOpen = 1; }

// Puts the cursor on ok once, in the same step that loads the contents, because the check follows
// the base update. Later steps leave the player's selection alone.
int UIDialogOK::update(int dt)
{
    UIWndAlive alive(this);
    UIDialog::update(dt);
    if (!alive)
        return 1;
    if (phase == OPEN && firstOpen) {
        firstOpen = 0;
        selectChild(indexOfChild("ok"), 0);
    }
    return 1;
}

int UIDialogOK::command(UIWnd* sender)
{
    if (phase != OPEN)
        return 1;
    UIWnd::command(sender);
    close("ok");
    return 1;
}

void UIDialogOK::onClosed(const CStr&) { removeSelf(); }

// --- UIDialogEnterYourName ---

UIDialogEnterYourName::UIDialogEnterYourName() : UIDialogOK("data/scripts/menu/dialogs/newplayer.ini") {}

// Calls UIDialog::update directly, passing over UIDialogOK::update, which would put the cursor on
// ok; here the name field gets it.
int UIDialogEnterYourName::update(int dt)
{
    UIWndAlive alive(this);
    UIDialog::update(dt);
    if (!alive)
        return 1;
    if (phase == OPEN && firstOpenName) {
        firstOpenName = 0;
        UIWnd* field = findChild("name");
        if (auto* edit = dynamic_cast<UIEditIE*>(field)) {
            edit->maxLen = 12;
            edit->setColor(0, 0, 0xFFFF0000u);
        }
        selectChild(indexOf(field), 0);
    }
    return 1;
}

// A name the profile store refuses (empty, or not a valid section name)
// keeps the dialog open: the player would otherwise play without a profile.
int UIDialogEnterYourName::command(UIWnd* sender)
{
    if (phase != OPEN)
        return 1;
    SenderName from(sender);
    UIWnd::command(sender);
    // A command from the field itself counts like ok, so the name can be submitted from either.
    if (!from.is("ok") && !from.is("name"))
        return 1;
    char typed[WND_CAPTION_LEN] = "";
    if (UIWnd* field = findChild("name"))
        field->captionText(typed, sizeof typed);
    profileTrimName(typed);
    if (!profileNewPlayer(typed)) {
        // The only way on: it says what it needs instead of doing nothing.
        if (UIWnd* msg = findChild("msg"))
            wndSetCaptionW(msg, iniText(typed[0] ? "#dlg_badname" : "#dlg_noname"));
        selectChild(indexOfChild("name"), 0);
        return 1;
    }
    close("ok");
    return 1;
}

// --- UIDialogNoMoneyToBuyThisBonus ---

UIDialogNoMoneyToBuyThisBonus::UIDialogNoMoneyToBuyThisBonus()
    : UIDialogOK("data/scripts/menu/dialogs/upgrade_no_money.ini")
{
}

// There is no phase check: a command during the opening rolls the frame up from where it stands.
// The inherited onClosed ignores the name, so an empty one will do.
int UIDialogNoMoneyToBuyThisBonus::command(UIWnd* sender)
{
    UIWnd::command(sender);
    close("");
    return 1;
}

// --- level-end dialogs ---

CStr dialogTimeText(uint16_t seconds)
{
    // 125 seconds give 02:05. Minutes do not wrap into hours: 3725 seconds give 62:05.
    unsigned m = seconds / 60, s = seconds - 60 * m;
    char text[32];
    std::snprintf(text, sizeof text, "%s%u:%s%u", m < 10 ? "0" : "", m, s < 10 ? "0" : "", s);
    return CStr(text);
}

void dialogStepVeil(ScreenFader& veil, bool closing)
{
    // While the dialog stands, the veil is stepped until alpha reaches 100, about 39% of 255. Once
    // the frame rolls up, the step becomes 10 and that limit no longer applies.
    if (closing) {
        veil.step = 10;
        veil.update();
    } else if (veil.alpha < 100) {
        veil.update();
    }
}

namespace {

void startVeil(ScreenFader& veil)
{
    veil.alpha = 0;
    veil.step = 3;
    veil.mode = ScreenFader::FADE_OUT;
}

void setText(UIWnd* dialog, const char* childName, const char* text)
{
    if (UIWnd* w = dialog->findChild(childName))
        w->setCaption("%s", text);
}

}  // namespace

UIDialogLevelEnd::UIDialogLevelEnd(const char* scriptName) : UIDialogOK(scriptName) { startVeil(veil); }

// Bypasses UIDialogOK::update, so ok is not given the cursor. The guard matters in the step that
// ends the closing: onClosed switches the screens, and veil may no longer exist.
int UIDialogLevelEnd::update(int dt)
{
    UIWndAlive alive(this);
    UIDialog::update(dt);
    if (!alive)
        return 0;
    onOpenStep();
    dialogStepVeil(veil, phase >= CLOSING);
    return 0;
}

void UIDialogLevelEnd::onOpenStep() {}

int UIDialogLevelEnd::draw()
{
    veil.draw();
    return UIDialog::draw();
}

// The key may already have closed the dialog through a button's command. The second close then
// just replaces the pending name with an empty one, which the win and loose dialogs ignore.
int UIDialogLevelEnd::keyDown(int key, uint32_t param)
{
    if (phase != OPEN)
        return 1;
    UIWindow::keyDown(key, param);
    close("");
    return 1;
}

int UIDialogLevelEnd::command(UIWnd* sender)
{
    if (phase == OPEN)
        close(SenderName(sender).text);
    return 1;
}

UIDialogLevelWin::UIDialogLevelWin(int32_t total, int32_t level, int32_t left, int32_t given, int32_t destroyed)
    : UIDialogLevelEnd("data/scripts/menu/dialogs/level_win.ini"),
      totalScore(total),
      levelScore(level),
      timeLeft(left),
      timeGiven(given),
      elements(destroyed),
      timeText("")
{
}

// The texts are filled in the first step the contents exist.
void UIDialogLevelWin::onOpenStep()
{
    if (phase != OPEN || !textsPending)
        return;
    char number[32];
    std::snprintf(number, sizeof number, "%d", int(totalScore));
    setText(this, "vartotalscore", number);
    std::snprintf(number, sizeof number, "%d", int(levelScore));
    setText(this, "varlevelscore", number);
    std::snprintf(number, sizeof number, "%d", int(elements));
    setText(this, "varelemcol", number);
    // The times are in game steps, 40 to a second: 4800 given and 1200 left are 3600 steps used,
    // so 90 seconds, shown as 01:30.
    timeText = dialogTimeText(uint16_t((timeGiven - timeLeft) / 40));
    setText(this, "varleveltime", timeText.c_str());
    textsPending = 0;
}

// Another level to play leads to the shop, the last one to the final comics,
// a replay back to the map.
void UIDialogLevelWin::onClosed(const CStr&)
{
    // The profile's level was already raised when the win was recorded. With 60 levels, winning
    // level 59 leaves 60 and opens the shop, while winning level 60 leaves 61 and plays the
    // comics.
    if (g_replayLevel)
        resetScreens(new UIMap);
    else if (g_profile.mode().level <= screenLevelCount())
        resetScreens(new UIUpgradeMenu);
    else
        resetScreens(new UIComics(1, 1));
}

UIDialogLevelLoose::UIDialogLevelLoose() : UIDialogLevelEnd("data/scripts/menu/dialogs/level_loose.ini") {}

namespace {
// Handed over as a function so that the new UIGame is built after the old one is gone: its
// constructor takes the picture from MouseCursor, which the old destructor resets. g_replayLevel
// is left alone, so a lost replay starts again as a replay.
UIWnd* makeGame() { return new UIGame; }
}  // namespace

// "Try again" starts the same level again at once, as it says. The lost
// game goes first: the new one must not meet its board, its picture or the
// sword or gloves picture it left on the cursor.
void UIDialogLevelLoose::onClosed(const CStr&) { resetScreensTo(makeGame); }

// --- yes/no dialogs ---

UIDialogYesNo::UIDialogYesNo(const char* scriptName, const char* first) : UIDialog(scriptName), firstChoice(first)
{
    firstOpen = 1;
}

// The selection comes before the base update, so it happens in the step after the contents were
// loaded. Nothing is touched after the base call, so no UIWndAlive guard is needed.
int UIDialogYesNo::update(int dt)
{
    if (phase == OPEN && firstOpen) {
        firstOpen = 0;
        selectChild(indexOfChild(firstChoice), 0);
    }
    return UIDialog::update(dt);
}

// Acted on only while open: yes, no and Escape close the dialog with their name.
int UIDialogYesNo::command(UIWnd* sender)
{
    if (phase != OPEN)
        return 1;
    SenderName from(sender);
    UIWnd::command(sender);
    if (from.is("yes") || from.is("no") || from.is("escape"))
        close(from.text);
    return 1;
}

UIDialogExitGame::UIDialogExitGame(const char* scriptName) : UIDialogYesNo(scriptName) {}

void UIDialogExitGame::onClosed(const CStr& commandName)
{
    if (commandIs(commandName, "yes")) {
        resetScreens(nullptr);
        gameQuit();
        return;
    }
    removeSelf();
}

UIDialogAbortGame::UIDialogAbortGame(bool players)
    : UIDialogYesNo("data/scripts/menu/dialogs/abort.ini", "no"), toPlayers(players)
{
}

// Yes: a main menu in the in-game menu's wrapper, the game screen below
// destroyed, and the wrapper's other screens removed.
void UIDialogAbortGame::onClosed(const CStr& commandName)
{
    UIWnd* wrapper = parent;
    if (!commandIs(commandName, "yes") || !wrapper) {
        removeSelf();
        return;
    }
    // The new menu goes in behind the dialog, for example: game menu, dialog, new menu. The first
    // loop below clears the front, the second whatever lies between dialog and new menu, and
    // removeSelf leaves the new menu alone. The dialog stays until then because its own method is
    // running.
    UIWnd* menu = wrapper->addChild(toPlayers ? static_cast<UIWnd*>(new UIPlayer(UIPlayer::CURSOR_DOWN))
                                              : static_cast<UIWnd*>(new UIMainMenu));
    if (UIRoot* root = screenRoot())
        if (root->childCount() > 0 && root->children[0] != wrapper) {
            // This comes before the removal because the UIGame destructor just closes the journal,
            // and the abandoned level would otherwise be kept.
            if (auto* level = dynamic_cast<UIGame*>(root->children[0]))
                level->abandonLevel();
            replaceScreen(root->children[0], nullptr);
        }
    while (wrapper->childCount() > 0 && wrapper->children[0] != menu && wrapper->children[0] != this)
        wrapper->removeChild(wrapper->children[0]);
    while (wrapper->childCount() > 2)
        wrapper->removeChild(wrapper->children[1]);
    removeSelf();
}

UIDialogDeletePlayer::UIDialogDeletePlayer() : UIDialogYesNo("data/scripts/menu/dialogs/delete_player.ini", "no") {}

// Looks for the player screen among the dialog's siblings and stops at the first. removeSelf comes
// last, since parent cannot be read after it.
void UIDialogDeletePlayer::onClosed(const CStr& commandName)
{
    if (commandIs(commandName, "yes") && parent)
        for (int i = 0; i < parent->childCount(); ++i)
            if (auto* players = dynamic_cast<UIPlayer*>(parent->children[i])) {
                players->deleteCurrent();
                break;
            }
    removeSelf();
}

UIDialogAreYouSureToBuyThisBonus::UIDialogAreYouSureToBuyThisBonus(int32_t* answerVariable, const char* item,
                                                                   uint16_t itemPrice)
    : UIDialogYesNo("data/scripts/menu/dialogs/upgrade_buy.ini"), answer(answerVariable), itemKey(item ? item : ""),
      price(itemPrice)
{
}

int UIDialogAreYouSureToBuyThisBonus::update(int dt)
{
    // The step that ends the closing removes the dialog (onClosed).
    UIWndAlive alive(this);
    UIDialogYesNo::update(dt);
    if (!alive || phase != OPEN || asked)
        return 1;
    // Set before the checks below, so a missing text is not looked up again and the script's own
    // question stays.
    asked = 1;
    UIWnd* msg = findChild("msg");
    // iniText answers in one buffer: the format is copied before the name is read.
    wchar16 format[WND_CAPTION_LEN];
    const wchar16* shared = iniText("#dlg_buy_item");
    int f = 0;
    for (; shared[f] && f < WND_CAPTION_LEN - 1; ++f)
        format[f] = shared[f];
    format[f] = 0;
    const wchar16* item = itemKey.c_str()[0] ? iniText(itemKey.c_str()) : nullptr;
    if (!msg || !format[0] || !item || !item[0])
        return 1;
    wchar16 text[WND_CAPTION_LEN];
    screenFormatText(text, WND_CAPTION_LEN, format, item, price);
    wndSetCaptionW(msg, text);
    return 1;
}

// The answer is written at once, so the caller can read it while the frame is still rolling up.
// Unlike in the base class, any sender closes the dialog; one other than yes, no or escape leaves
// the caller's variable as it was.
int UIDialogAreYouSureToBuyThisBonus::command(UIWnd* sender)
{
    if (phase != OPEN)
        return 1;
    SenderName from(sender);
    UIWnd::command(sender);
    if (answer) {
        if (from.is("yes"))
            *answer = 1;
        else if (from.is("no") || from.is("escape"))
            *answer = 0;
    }
    close(from.text);
    return 1;
}

void UIDialogAreYouSureToBuyThisBonus::onClosed(const CStr&) { removeSelf(); }
