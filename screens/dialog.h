#pragma once
// Dialogs: small modal windows in a frame that unrolls from its middle line,
// built from a dialog script under data/scripts/menu/dialogs/. A dialog is
// added to the container that shows it (the root or a UIRootMenu); being its
// last child it takes every key. Each class decides its default button and
// what happens to the screens once its frame has rolled up (onClosed).
#include <cstdint>
#include "foundation/str.h"
#include "screens/window.h"

// The frame and its opening and closing; never shown on its own.
class UIDialog : public UICursorMenu {
public:
    enum : int32_t { OPENING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };

    // Reads section dialog of the script and the frame sprites' sizes; the
    // contents are built once the frame is fully open.
    explicit UIDialog(const char* scriptName);
    // Opens or rolls up the frame by speed per step; returns 1.
    int update(int dt) override;
    // The frame, then the contents and the cursor (nothing once closed).
    int draw() override;
    // Destroys the contents at once and starts rolling up.
    void close(const char* commandName);

    uint16_t dx = 0, dy = 0, dxs = 0, dys = 0;
    int16_t speed = 0;
    uint16_t half = 0;
    int16_t open = 0;
    uint8_t alpha = 0;
    uint16_t leftW = 0, leftH = 0, topW = 0, topH = 0, centreTopW = 0, centreTopH = 0;
    uint16_t brinkW = 0, brinkH = 0, centreW = 0, centreH = 0;
    int32_t phase = OPENING;
    CStr script;
    CStr pendingCommand;
    uint8_t firstOpen = 1;

protected:
    void drawFrame() const;
    // Calls onClosed; the dialog may be destroyed by it.
    void finishClosing();
    // Removes and destroys this dialog from its container.
    void removeSelf();
};

// A message with one ok button: any command while open closes it.
class UIDialogOK : public UIDialog {
public:
    explicit UIDialogOK(const char* scriptName = "data/scripts/menu/dialogs/playerexists.ini");
    int update(int dt) override;
    int command(UIWnd* sender) override;
    void onClosed(const CStr& pendingCommand) override;
};

// The first start's question for a name: creates and loads that player.
class UIDialogEnterYourName : public UIDialogOK {
public:
    UIDialogEnterYourName();
    // Prepares the name field (11 characters, red cursor) once open.
    int update(int dt) override;
    int command(UIWnd* sender) override;

    uint8_t firstOpenName = 1;
};

// The shop's "not enough money": closes on any command in any phase.
class UIDialogNoMoneyToBuyThisBonus : public UIDialogOK {
public:
    UIDialogNoMoneyToBuyThisBonus();
    int command(UIWnd* sender) override;
};

// Formats a time in seconds as mm:ss (minutes at least two digits).
CStr dialogTimeText(uint16_t seconds);

// The common part of the two level-end dialogs: a darkening veil under the
// frame, any key closes, and the game screen below keeps running.
class UIDialogLevelEnd : public UIDialogOK {
public:
    int keyDown(int key, uint32_t param) override;
    // Closes with the sender's name while open.
    int command(UIWnd* sender) override;
    // The frame, onOpenStep, the veil; returns 0.
    int update(int dt) override;
    // The veil over the whole screen, then the dialog.
    int draw() override;

    ScreenFader veil;

protected:
    explicit UIDialogLevelEnd(const char* scriptName);
    // Called in every update step after the frame's own.
    virtual void onOpenStep();
};

// The level won: the scores, elements and time used; the shop or the final
// comics follow.
class UIDialogLevelWin : public UIDialogLevelEnd {
public:
    UIDialogLevelWin(int32_t totalScore, int32_t levelScore, int32_t timeLeft, int32_t timeGiven, int32_t elements);
    void onClosed(const CStr& pendingCommand) override;

    uint8_t textsPending = 1;
    int32_t totalScore, levelScore, timeLeft, timeGiven, elements;
    CStr timeText;

protected:
    void onOpenStep() override;
};

// The level lost: the adventure map follows.
class UIDialogLevelLoose : public UIDialogLevelEnd {
public:
    UIDialogLevelLoose();
    void onClosed(const CStr& pendingCommand) override;
};

// Steps the veil of the level-end dialogs: darkens to about 40% while the
// dialog stands, then to black while it rolls up.
void dialogStepVeil(ScreenFader& veil, bool closing);

// The common part of the yes/no questions: yes gets the cursor first.
class UIDialogYesNo : public UIDialog {
public:
    int update(int dt) override;
    // yes, no and Escape close the dialog with their name (exit and abort).
    int command(UIWnd* sender) override;

protected:
    // firstChoice: the button the keyboard cursor starts on ("yes" or "no").
    explicit UIDialogYesNo(const char* scriptName, const char* firstChoice = "yes");
    const char* firstChoice;
};

// "Quit the game?": yes ends the program. Asked in a level, it says that
// the level is kept (exit_level.ini).
class UIDialogExitGame : public UIDialogYesNo {
public:
    explicit UIDialogExitGame(const char* scriptName = "data/scripts/menu/dialogs/exit.ini");
    void onClosed(const CStr& pendingCommand) override;
};

// "Abort the level?": yes returns to the main menu (or, asked on the way to
// the player screen, to that screen) without recording it. No has the cursor.
class UIDialogAbortGame : public UIDialogYesNo {
public:
    explicit UIDialogAbortGame(bool toPlayers = false);
    void onClosed(const CStr& pendingCommand) override;

    bool toPlayers;
};

// "Delete this player?": yes deletes the current player through the player
// screen below. No has the cursor.
class UIDialogDeletePlayer : public UIDialogYesNo {
public:
    UIDialogDeletePlayer();
    void onClosed(const CStr& pendingCommand) override;
};

// "Buy this?": writes 1 (yes) or 0 (no, Escape) into the caller's variable.
class UIDialogAreYouSureToBuyThisBonus : public UIDialogYesNo {
public:
    // answer must outlive the dialog's open phase (the shop's field). With
    // an item's text key the question names the item and its price
    // ("#dlg_buy_item", its %s and %d); without one it is the script's own.
    explicit UIDialogAreYouSureToBuyThisBonus(int32_t* answer, const char* itemKey = nullptr, uint16_t price = 0);
    int update(int dt) override;
    int command(UIWnd* sender) override;
    void onClosed(const CStr& pendingCommand) override;

    int32_t* answer;
    CStr itemKey;
    uint16_t price = 0;
    uint8_t asked = 0;  // the question has been written into msg
};
