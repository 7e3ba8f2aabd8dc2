// The game screen and the in-game menu.
#include "screens/game_screen.h"

#include "content/play_options.h"
#include "content/profile.h"
#include "content/registry.h"
#include "content/replay_scores.h"
#include "foundation/log.h"
#include "screens/dialog.h"
#include "screens/main_menu.h"
#include "screens/root.h"
#include "screens/score_screen.h"
#include "screens/screens_local.h"
#include "sound/sound.h"

// Plays one level as a screen and offers the pause menu over it. UIGame passes input to the board
// or to its own windows, and update steps the QuorGame between two journal calls until the game is
// hidden with a result. A win is recorded before its journal is removed, a loss just removes the
// journal, and both open a dialog. Leaving by menu or Escape ends in onClosed, which puts
// UIGameMenu in a UIRootMenu above the waiting game.
uint16_t g_replayLevel = 0;

// --- UIGame ---

namespace {

bool isBoardKey(int key)
{
    switch (key) {
    case VK_TAB_CODE:
    case VK_RETURN_CODE:
    case VK_SPACE_CODE:
    case VK_LEFT_CODE:
    case VK_UP_CODE:
    case VK_RIGHT_CODE:
    case VK_DOWN_CODE:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The interface is loaded and the game built before attach, which looks up the menu button and
// writes into the game. Without a current player no journal is started; if the journal cannot be
// written, the level is played all the same.
UIGame::UIGame() : replayLevel(g_replayLevel)
{
    load("data/scripts/menu/ingame.ini", nullptr);
    uint16_t level = replayLevel ? replayLevel : g_profile.mode().level;
    game = new QuorGame(g_profile.gameType, level);
    cursor.x = MouseCursor.x;
    cursor.y = MouseCursor.y;
    cursor.sprite = MouseCursor.sprite;
    attach();
    const char* player = profileCurrentName();
    if (player[0]) {
        std::string path = levelJournalPath(player, game->gameType);
        if (!journal.start(*game, path.c_str(), gameJournalHeader(*game, player, level, replayLevel != 0)))
            logPrint("level journal %s cannot be written: this level will not be kept\n", path.c_str());
    }
}

// The journal's header decides on a replay here, not g_replayLevel: a replay of level 12 gives 12,
// an ordinary level gives 0. The game passed in now belongs to this object, whose destructor
// deletes it.
UIGame::UIGame(QuorGame* resumed, const QuorCursor& at, const LevelJournal& kept, const char* path)
    : replayLevel(kept.header.replay ? kept.header.level : 0)
{
    game = resumed;
    cursor = at;
    // The pointer is where the menu left it; the board's cursor follows its next move.
    cursor.sprite = cursor.sprite ? cursor.sprite : MouseCursor.sprite;
    load("data/scripts/menu/ingame.ini", nullptr);
    attach();
    if (!journal.resume(*game, path, kept))
        logPrint("level journal %s cannot be written: this level will not be kept\n", path);
}

void UIGame::attach()
{
    // The game holds a pointer to this member, so it must not outlive the UIGame.
    game->cursor = &cursor;
    if (replayLevel)
        game->showLevelScoreOnly();
    menuButton = findChild("menu");
    musicStop();
}

void UIGame::abandonLevel() { journal.discard(); }

UIGame::~UIGame()
{
    // close leaves the file in place, where discard would give the level up. It comes before the
    // delete because the recorder was started on this game.
    journal.close();
    delete game;
    game = nullptr;
    // The sword or gloves picture must not outlive the board.
    MouseCursor.sprite = &spr_user_cursor1;
}

// Visibility goes from the mouse to the board, the picture from the board to the mouse. While the
// board has no picture, the pointer keeps its own.
void UIGame::syncCursor()
{
    cursor.visible = MouseCursor.visible;
    if (cursor.sprite)
        MouseCursor.sprite = cursor.sprite;
}

// Board keys go to the board alone: the screen's own keyboard cursor
// (Up and Down over its buttons) would otherwise take them.
int UIGame::keyDown(int key, uint32_t param)
{
    if (g_playOptions.keys && game && isBoardKey(key)) {
        // A board key is used up even when the board does not get it, so it cannot move the cursor
        // over the screen's buttons instead.
        if (time != 0 && !closing) {
            game->keyPress(key);
            syncCursor();
        }
        return 1;
    }
    // Handling the key in the base class may destroy this screen, and then game must not be
    // touched; once closing has begun, the board gets no more clicks either.
    UIWndAlive alive(this);
    UIMenu::keyDown(key, param);
    if (!alive || closing)
        return 0;
    // A click where the pointer is, not where the keys left the board's hover.
    if (key == VK_LBUTTON_CODE && game->keyHighlightShown())
        game->mouseMove(int16_t(wndPosX(param)), int16_t(wndPosY(param)));
    game->mouseButton(key);
    syncCursor();
    return 0;
}

int UIGame::keyUp(int key, uint32_t param)
{
    if (g_playOptions.keys && game && isBoardKey(key))
        return 1;
    UIWndAlive alive(this);
    UIMenu::keyUp(key, param);
    if (alive && !closing)
        game->mouseRelease(key);
    return 0;
}

int UIGame::mouseMove(uint32_t buttons, uint32_t pos)
{
    if (!MouseCursor.visible)
        return 0;
    UICursorMenu::mouseMove(buttons, pos);
    if (closing)
        return 0;
    // x is in the low 16 bits and y in the high ones: 0x00C80140 means x 320, y 200.
    uint16_t px = uint16_t(pos & 0xFFFF), py = uint16_t(pos >> 16);
    if (menuButton) {
        const UIWnd& b = *menuButton;
        bool over = px >= b.x && px <= b.x + b.xs && py >= b.y && py <= b.y + b.ys;
        menuButton->setState(over ? WND_ACTIVE : WND_NORMAL);
    }
    cursor.x = int16_t(px);
    cursor.y = int16_t(py);
    game->mouseMove(int16_t(px), int16_t(py));
    syncCursor();
    return 0;
}

// Level + 1, the score and the reward into the profile (saved), then the
// dialog; a replay only shows its points.
void UIGame::recordWin()
{
    if (!replayLevel)
        profileLevelWon(int32_t(game->levelScore));
    else
        replayRecord(profileCurrentName(), g_profile.gameType, replayLevel, game->levelScore);
    // The total is read after profileLevelWon, so it already includes this win.
    UIWnd* dialog = new UIDialogLevelWin(g_profile.mode().score, int32_t(game->levelScore),
                                         int32_t(game->timeBar.stepsLeft), int32_t(game->timeBar.maxSteps),
                                         int32_t(game->destroyedCount));
    if (!parent || !parent->addChild(dialog))
        delete dialog;
}

int UIGame::update(int dt)
{
    journal.beforeStep();
    game->update(uint16_t(dt));
    journal.afterStep();
    syncCursor();
    // The game is still stepped under the dialog, so levelEnded keeps the same win from being
    // recorded again. A result alone is not enough: the end waits until the game is hidden.
    if (!levelEnded && game->hidden) {
        if (game->result == 1) {
            levelEnded = 1;
            recordWin();
            // Once the win is saved the level is over.
            journal.discard();
            return 1;
        }
        if (game->result == 2) {
            levelEnded = 1;
            journal.discard();
            UIWnd* dialog = new UIDialogLevelLoose;
            if (!parent || !parent->addChild(dialog))
                delete dialog;
            return 1;
        }
    }
    return UIMenu::update(dt);
}

int UIGame::draw()
{
    game->draw();
    UIWindow::draw();
    MouseCursor.draw();
    fader.draw();
    return 0;
}

int UIGame::command(UIWnd* sender)
{
    SenderName from(sender);
    UIWnd::command(sender);
    if (from.is("menu") || from.is("escape"))
        close(from.text);
    return 0;
}

void UIGame::onClosed(const CStr& commandName)
{
    musicStop();
    if (commandIs(commandName, "menu") || commandIs(commandName, "escape"))
        openScreen(new UIRootMenu(new UIGameMenu));
}

// --- UIGameMenu ---

UIGameMenu::UIGameMenu()
{
    load("data/scripts/menu/game.ini", nullptr);
    selectChild(indexOfChild("resume"), 0);
}

// The wrapper is the UIRootMenu that shows this menu over the game screen.
int UIGameMenu::command(UIWnd* sender)
{
    SenderName from(sender);
    UIWnd::command(sender);
    UIWnd* wrapper = parent;
    if (!wrapper)
        return 1;
    UIWnd* next = nullptr;
    if (from.is("resume")) {
        musicStop();
        // Removing the wrapper takes this menu with it, so the method returns without touching a
        // member again.
        replaceScreen(wrapper, nullptr);
        return 1;
    }
    // Leaving the level, also for the player screen, asks first.
    if (from.is("abort") || from.is("player")) {
        // The flag decides whether a yes leads to UIPlayer or to UIMainMenu.
        screenAddTo(wrapper, new UIDialogAbortGame(from.is("player")));
        return 1;
    }
    if (from.is("exit")) {
        screenAddTo(wrapper, new UIDialogExitGame("data/scripts/menu/dialogs/exit_level.ini"));
        return 1;
    }
    if (from.is("score"))
        next = new UIScore(1, g_profile.gameType, 0);
    else if (from.is("options"))
        next = new UIOptions(1);
    if (next)
        screenSwitch(this, next);
    return 1;
}
