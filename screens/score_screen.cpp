// The score table and the comics.
#include "screens/score_screen.h"

#include <cstdlib>

#include <algorithm>
#include <cstdio>

#include "content/profile.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens/root.h"
#include "screens/screens_local.h"

namespace {

// Builds the high score table and runs the comics as a chain of one-page screens. The table is
// filled once, in the constructor, from the default list and then the stored profiles, and its
// rows become child windows; choosing another game type builds a whole new screen. A comics page
// closes itself on input, and its close handler looks up the next page or leaves for the game or
// the menu. Each change of screen destroys the current object, so nothing may touch its members
// afterwards.
const int kNameGap = 12;  // pixels between a name and its score

const char* const kScoreScript = "data/scripts/menu/score.ini";
const char* const kComicsScript = "data/scripts/game/comics.ini";

}  // namespace

// --- UIScore ---

UIScore::UIScore(uint8_t openedFromGame, int32_t gameType, uint8_t cursorOnGameType)
{
    // The panel is decoration behind the table, when the script has one.
    if (iniGetString(kScoreScript, "panel", "type")[0])
        load(kScoreScript, "panel");
    load(kScoreScript, "logo");
    load(kScoreScript, "gametype");
    load(kScoreScript, "ok");
    // The index of the switch's active child is the game type itself; command() reads it back to
    // build the other table.
    if (UIWnd* sw = findChild("gametype"))
        sw->selectChild(gameType, 0);
    fromGame = openedFromGame;
    const char* group = gameType == PUZZLE ? "PUZZLE" : "ARCADE";
    for (int k = 1; k <= 10; ++k) {
        char section[16];
        std::snprintf(section, sizeof section, "player%d", k);
        ScoreEntry e;
        e.name = iniGetString("data/scripts/menu/plist.ini", section, "name");
        e.score = iniGetInt("data/scripts/menu/plist.ini", section, "score");
        entries.add(e);
    }
    // Later sections first; a player ranks below every equal score. Selecting
    // writes main_name into each section: the whole pass is one write.
    ProfileSaveEvent selections;
    for (int i = profileCount() - 1; i >= 0; --i) {
        char playerName[kProfileNameMax + 1];
        strCopyN(playerName, profileNameAt(i), sizeof playerName);
        if (strCmpNoCase(playerName, "MAIN") == 0 || !profileSelect(playerName))
            continue;
        int32_t score = profileGetInt(group, "SCORE", 0, 268435455, 0);
        // This finds the right rank only while the entries run from high to low, so the default
        // list must be sorted that way. With 500, 300, 100 a player scoring 300 lands at index 2,
        // below the equal 300. A score that beats no entry is left out.
        for (uint16_t at = 0; at < entries.count(); ++at)
            if (entries[at].score < score) {
                ScoreEntry e;
                e.name = playerName;
                e.score = score;
                e.highlighted = 1;
                entries.insert(at, e);
                // Without this stop the entry just pushed down would be met at the next index and
                // the player inserted again.
                break;
            }
    }
    int offset = 0;
    // Insertions can grow the list past ten; the surplus stays in entries but gets no row.
    for (int k = 1; k <= std::min<int>(entries.count(), 10); ++k) {
        const ScoreEntry& e = entries[uint16_t(k - 1)];
        UIWnd* number = loadChild(kScoreScript, "number", 0, 0);
        UIWnd* nameText = loadChild(kScoreScript, "name", 0, 0);
        UIWnd* scoreText = loadChild(kScoreScript, "score", 0, 0);
        UIWnd* row[3] = {number, nameText, scoreText};
        for (UIWnd* w : row)
            if (w) {
                // Every row is loaded from the same three sections and so starts at the same
                // place; the summed heights of the number windows move it down.
                w->y = int16_t(w->y + offset);
                if (e.highlighted)
                    w->select = 2;
            }
        if (number)
            number->setCaption("%d.", k);
        if (nameText)
            nameText->setCaption("%.255s", e.name.c_str());
        if (scoreText)
            scoreText->setCaption("%d", int(e.score));
        // The name stops short of the score, which ends at its window's middle.
        if (nameText && scoreText && scoreText->font) {
            // With x 400, width 200 and a 60 pixel score, the score starts at 400 + 100 - 60 =
            // 440; a name at x 100 may then be 440 - 12 - 100 = 328 pixels wide.
            int scoreLeft = scoreText->x + std::abs(scoreText->xs) / 2 - fontTextWidthW(scoreText->font, scoreText->caption);
            wndFitCaption(nameText, scoreLeft - kNameGap - nameText->x);
        }
        offset += number ? number->ys : 0;
    }
    selectChild(indexOfChild(cursorOnGameType ? "gametype" : "ok"), 0);
}

int UIScore::command(UIWnd* sender)
{
    SenderName from(sender);
    UIWnd::command(sender);
    if (from.is("ok") || from.is("escape")) {
        if (fromGame)
            screenSwitch(this, new UIGameMenu);
        else
            screenSwitch(this, new UIMainMenu);
    } else if (from.is("gametype") && sender) {
        screenSwitch(this, new UIScore(fromGame, sender->activeChild, 1));
    }
    return 1;
}

// --- UIComics ---

const char* comicsPageSection(uint16_t page, uint8_t isFinal)
{
    char section[16], key[16];
    if (isFinal)
        strCopyN(section, "final", sizeof section);
    else
        std::snprintf(section, sizeof section, "%d", int(g_profile.mode().level));
    // Level 7, page 2 reads key "2" of section "7". The level is taken from the profile on each
    // call, so it must stay the same while the pages turn.
    std::snprintf(key, sizeof key, "%d", int(page));
    return iniGetString(kComicsScript, section, key);
}

UIComics::UIComics(uint16_t pageNumber, uint8_t final) : page(pageNumber), isFinal(final)
{
    char section[256];
    strCopyN(section, comicsPageSection(page, isFinal), sizeof section);
    if (!section[0]) {
        close("game");
        return;
    }
    picture = sprLoadRef("data/scripts/sprites.ini", section);
}

UIComics::~UIComics() { sprRelease(picture.sprite); }

int UIComics::keyDown(int key, uint32_t param)
{
    // The base handler may destroy this page or start closing it, so both are checked before
    // closing here.
    UIWndAlive alive(this);
    UIMenu::keyDown(key, param);
    if (alive && !closing)
        close("game");
    return 1;
}

int UIComics::draw()
{
    UIWindow::draw();
    if (picture.sprite) {
        int w = picture.sprite->width, h = picture.sprite->height;
        grDrawSprite(0, 0, picture, w, h, 0, 0, w, h, 0.0f, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                     0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000);
    }
    MouseCursor.draw();
    // Drawn last, so that the veil covers the cursor as well as the page.
    fader.draw();
    return 0;
}

void UIComics::onClosed(const CStr&)
{
    UIWnd* container = parent;
    // A page that never loaded has no pages after it.
    bool loaded = comicsPageSection(page, isFinal)[0] != 0;
    if (loaded && comicsPageSection(uint16_t(page + 1), isFinal)[0]) {
        screenSwitch(this, new UIComics(uint16_t(page + 1), isFinal));
    } else if (isFinal) {
        // The new menu replaces the whole stack, not just this page in its container.
        resetScreens(new UIRootMenu(new UIMainMenu));
    } else if (container) {
        screenSwitch(this, new UIGame);
    }
}
