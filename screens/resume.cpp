// The offer to resume a kept level and its question.
#include "screens/resume.h"

#include <cstdio>
#include <cstring>

#include "content/profile.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "game/journal.h"
#include "screens/game_screen.h"
#include "screens/map_screen.h"
#include "screens/root.h"
#include "screens/screens_local.h"

// Decides whether a level kept in a journal file can go on, and asks the player about it. The
// journal is loaded, its header compared with the current profile, and its game rebuilt by replay;
// a failure at one of these steps logs the reason, deletes the file and lets the level start
// fresh. Otherwise a dialog takes over the rebuilt game, and its answer decides what becomes of
// game and file.
std::string resumeMismatch(const LevelJournalHeader& h)
{
    if (strCmpNoCase(h.player.c_str(), profileCurrentName()) != 0)
        return "it belongs to the player '" + h.player + "'";
    if (h.gameType != g_profile.gameType)
        return "it is of the other game type";
    // With the profile at level 7, a replay passes for levels below 7 and an ordinary journal only
    // for level 7 itself.
    const QuorModeRecord& m = g_profile.mode();
    // A replay is of a level already won; otherwise it is the level to play next.
    if (h.replay ? h.level >= m.level : h.level != m.level)
        return "it is of level " + std::to_string(h.level) + ", the player is at level " + std::to_string(m.level);
    bool same = h.score == m.score && std::memcmp(h.bonusLevels, m.bonusLevels, sizeof h.bonusLevels) == 0;
    for (int i = 0; i < 4; ++i)
        same = same && h.armour[i] == m.armour[i];
    if (!same)
        return "the player's armour, bonuses or score have changed since the level began";
    return std::string();
}

bool screenOfferResume(UIWnd* container)
{
    const char* name = profileCurrentName();
    if (!name[0])
        return false;
    std::string path = levelJournalPath(name, g_profile.gameType);
    LevelJournal journal;
    std::string why;
    // Zero means there is nothing to offer; a negative result skips both checks below and ends in
    // the refusal.
    int found = levelJournalLoad(path.c_str(), &journal, &why);
    if (found == 0)
        return false;
    QuorGame* game = nullptr;
    QuorCursor cursor;
    if (found > 0)
        why = resumeMismatch(journal.header);
    if (found > 0 && why.empty())
        game = gameReplay(journal, &cursor, &why);
    if (!game) {
        logPrint("level journal %s refused: %s; the level starts fresh\n", path.c_str(), why.c_str());
        std::remove(path.c_str());
        return false;
    }
    screenAddTo(container, new UIDialogResumeLevel(game, cursor, std::move(journal), path));
    return true;
}

UIDialogResumeLevel::UIDialogResumeLevel(QuorGame* replayed, const QuorCursor& at, LevelJournal kept,
                                         std::string file)
    : UIDialogYesNo("data/scripts/menu/dialogs/resume.ini", "yes"),
      game(replayed),
      cursor(at),
      journal(std::move(kept)),
      path(std::move(file))
{
}

UIDialogResumeLevel::~UIDialogResumeLevel() { delete game; }

int UIDialogResumeLevel::update(int dt)
{
    // The step that ends the closing acts on the answer and may destroy the dialog.
    UIWndAlive alive(this);
    int r = UIDialogYesNo::update(dt);
    if (!alive || phase != OPEN || m_textSet)
        return r;
    // Set before the lookup, so the work is done once even when the dialog has no "msg" child.
    m_textSet = true;
    UIWnd* msg = findChild("msg");
    if (!msg)
        return r;
    // "%d" in the translated question becomes the level's number.
    wchar16 out[WND_CAPTION_LEN];
    char number[16];
    std::snprintf(number, sizeof number, "%u", unsigned(journal.header.level));
    int n = 0;
    // The 16 places held back leave room for a number begun at the last allowed position, at most
    // ten digits, and the final zero. For level 12, "%d" becomes "12" and the extra step skips the
    // "d".
    for (const wchar16* c = msg->caption; *c && n < WND_CAPTION_LEN - 16; ++c) {
        if (c[0] == '%' && c[1] == 'd') {
            for (const char* d = number; *d; ++d)
                out[n++] = wchar16(*d);
            ++c;
        } else {
            out[n++] = *c;
        }
    }
    out[n] = 0;
    wndSetCaptionW(msg, out);
    return r;
}

void UIDialogResumeLevel::onClosed(const CStr& commandName)
{
    if (commandIs(commandName, "yes")) {
        g_replayLevel = journal.header.replay ? journal.header.level : 0;
        UIGame* screen = new UIGame(game, cursor, journal, path.c_str());
        // Cleared before the reset, which destroys the screens, because the destructor would
        // otherwise delete the game now handed to the new screen.
        game = nullptr;
        resetScreens(screen);
        return;
    }
    if (commandIs(commandName, "no")) {
        // Given up as Leave Level gives a level up; the map as the game type leads to.
        std::remove(path.c_str());
        delete game;
        game = nullptr;
        resetScreens(new UIMap);
        return;
    }
    // Any other answer leaves the file on disk, so the level can be offered again; the destructor
    // frees the replayed game.
    removeSelf();
}
