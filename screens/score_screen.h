#pragma once
// The score table of one game type and the comics pages shown before a
// level and after the last one.
#include <cstdint>
#include "foundation/arr.h"
#include "foundation/str.h"
#include "graphics/sprite.h"
#include "screens/window.h"

struct ScoreEntry {
    CStr name;
    int32_t score = 0;
    uint8_t highlighted = 0;  // a player of the profile file
};

// The ten best: the default list of plist.ini with the players ranked in.
class UIScore : public UICursorMenu {
public:
    // fromGame: 1 when opened from the in-game menu; cursorOnGameType puts
    // the keyboard cursor on the game type switch instead of ok.
    UIScore(uint8_t fromGame, int32_t gameType, uint8_t cursorOnGameType);
    // ok, Escape: back to the menu that opened it; gametype: the other table.
    int command(UIWnd* sender) override;

    uint8_t fromGame = 0;
    CArr<ScoreEntry> entries;
};

// One page of comics: fades in, turns on any key or click.
class UIComics : public UIMenu {
public:
    // A page that does not exist closes at once, unseen.
    UIComics(uint16_t page, uint8_t isFinal);
    ~UIComics() override;
    // Any key or button turns the page.
    int keyDown(int key, uint32_t param) override;
    // The page at (0, 0) untinted, then the cursor and the veil.
    int draw() override;
    // The next page, else the game screen, or the main menu after the final comics.
    void onClosed(const CStr& pendingCommand) override;

    uint16_t page = 1;
    uint8_t isFinal = 0;
    SpriteRef picture;
};

// The sprite section of a comics page ("" when the page does not exist).
const char* comicsPageSection(uint16_t page, uint8_t isFinal);
