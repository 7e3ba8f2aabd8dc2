#pragma once
// The game screen, on which a level is played inside the in-game interface
// windows, and the in-game menu shown over the menu background while the
// game screen waits below.
#include <cstdint>
#include "content/level_journal.h"
#include "game/game.h"
#include "game/journal.h"
#include "screens/window.h"

// The won level played again for score only (no coins, the profile's level
// and score kept); 0 plays the profile's level. The map sets it; the map and
// the menus clear it.
extern uint16_t g_replayLevel;

// Owns the level's QuorGame: feeds it steps, clicks and mouse moves, draws
// it beneath its windows, records a won level and opens the level-end dialogs.
class UIGame : public UIMenu {
public:
    // Builds the interface and the game of the profile's game type and level;
    // stops the menu music. The level is journaled beside profiles.ini while
    // a player plays.
    UIGame();
    // Plays on a level replayed from its journal (taking the game), with the
    // board's cursor as it was; the journal goes on in the same file.
    UIGame(QuorGame* resumed, const QuorCursor& cursor, const LevelJournal& journal, const char* path);
    // Destroys the game object first; a level still in play stays in its
    // journal (the program ends, the window closes).
    ~UIGame() override;
    // The level is given up (Leave Level): its journal is removed.
    void abandonLevel();
    int keyDown(int key, uint32_t param) override;
    // Ends a drag on the board.
    int keyUp(int key, uint32_t param) override;
    int mouseMove(uint32_t buttons, uint32_t pos) override;
    // The game's step, then the end of the level or the menu's own update.
    int update(int dt) override;
    // Game, interface windows, cursor, veil; returns 0.
    int draw() override;
    // menu and Escape fade the screen out.
    int command(UIWnd* sender) override;
    // Opens the in-game menu over the menu background.
    void onClosed(const CStr& pendingCommand) override;

    UIWnd* menuButton = nullptr;
    QuorGame* game = nullptr;
    uint8_t levelEnded = 0;
    uint16_t replayLevel = 0;  // g_replayLevel when built
    // The game object's view of the one mouse cursor: its position follows
    // the mouse moves given to the game; the picture it chooses (sword,
    // gloves) is shown by MouseCursor.
    QuorCursor cursor;
    QuorJournalRecorder journal;

private:
    void attach();
    void recordWin();
    void syncCursor();
};

// The pause menu: resume, abort, exit, score, options, player.
class UIGameMenu : public UICursorMenu {
public:
    UIGameMenu();
    int command(UIWnd* sender) override;
};
