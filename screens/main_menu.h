#pragma once
// The menus shown over the menu background in a UIRootMenu: the main menu,
// the player selection and the options. One replaces another within the
// same UIRootMenu, so the background runs on without a break.
#include <cstdint>

#include "content/play_options.h"
#include "content/profile.h"
#include "screens/window.h"

// Registers every screen under its name (mainmenu, player, options, score,
// map, comics, finalcomics, game, gamemenu, upgrade); the menus are bare and
// go into a UIRootMenu. The program calls it once before the root is built.
void screensRegister();

// The hub: the two game types, options, score table, players and exit.
class UIMainMenu : public UICursorMenu {
public:
    // Shows the current player's name in the text "who".
    void showPlayer();
    // Asks for a name at the first update step when no player exists.
    UIMainMenu();
    // Opens the name dialog when asked to; returns 1.
    int update(int dt) override;
    int draw() override;
    // The game types reset the stack to the map; the others replace the menu.
    int command(UIWnd* sender) override;

    uint8_t askName = 0;
};

// The scroll position of the player list (-1: not placed yet); it survives
// the rebuilds of the player selection.
extern int16_t listTop;

// The player list: new, delete, choose, and scroll by four rows.
class UIPlayer : public UICursorMenu {
public:
    enum : int { CURSOR_NAME = -1, CURSOR_UP = 0, CURSOR_DOWN = 1, CURSOR_DELETE = 2 };
    // cursorButton names the button that gets the keyboard cursor.
    explicit UIPlayer(int cursorButton);
    // Every action rebuilds the screen (or returns to the main menu).
    int command(UIWnd* sender) override;
    // Deletes the current player (the delete dialog's yes).
    void deleteCurrent();

    uint16_t playerCount = 0;

private:
    // The list's rows and the whole names they stand for: a caption may be
    // cut to fit its row, and a window's name holds only a few letters.
    struct Row {
        UIWnd* entry = nullptr;
        char name[kProfileNameMax + 1] = {};
    };
    Row rows[4];
    int rowCount = 0;

    const Row* rowOf(const UIWnd* entry) const;
    void placeListTop();
    void buildList();
    void rebuild(int cursorButton);
};

// The screen mode and the two volumes, with an element preview.
class UIOptions : public UICursorMenu {
public:
    explicit UIOptions(uint8_t fromGame);
    // The windows, then the first six element pictures, then the cursor.
    int draw() override;
    // Alt+Enter flips the shown mode without switching the display.
    int keyDown(int key, uint32_t param) override;
    // The mode and the bars act at once; ok keeps them, Escape undoes them.
    int command(UIWnd* sender) override;

    int32_t previewX = 0, previewY = 0, previewW = 0, previewH = 0;
    float soundVolume = 1.0f, musicVolume = 1.0f;
    uint8_t chosenFullScreen = 0;
    uint8_t fromGame = 0;
    PlayOptions chosenPlay;  // hint and reshuffle as switched, kept by ok
    uint8_t shownMuted = 2;  // the mute state the value texts show (2: not yet shown)

private:
    void showVolume(const char* textName, float volume);
    void showMuted();
    void leave();
};

// The screen mode in use: the render device's when one runs.
bool screenIsFullScreen();
