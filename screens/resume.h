#pragma once
// Resuming a level left in the middle: the offer made when the player
// chooses a game type, and its question "Resume level N?".
#include <string>

#include "content/level_journal.h"
#include "game/game.h"
#include "screens/dialog.h"

// Offers the kept level of the current player in the current game type:
// the journal is read, checked against the profile and replayed, and the
// question is added to container; true then. A journal that is refused
// (damaged, foreign, not this profile's level, or not replaying to its own
// checks) is reported in gerr.log and removed, and false is returned, as
// when there is none: the level starts fresh.
bool screenOfferResume(UIWnd* container);

// Why a journal's header does not belong to the current player's profile as
// it is now (empty when it does).
std::string resumeMismatch(const LevelJournalHeader& header);

// Yes (under the cursor) plays the replayed level on from where it was
// left; No gives it up as Leave Level does and opens the map; Escape keeps
// it and stays in the menu.
class UIDialogResumeLevel : public UIDialogYesNo {
public:
    // Takes the replayed game; journal and path are the file it came from.
    UIDialogResumeLevel(QuorGame* game, const QuorCursor& cursor, LevelJournal journal, std::string path);
    ~UIDialogResumeLevel() override;
    // Puts the level's number into the question once it shows.
    int update(int dt) override;
    void onClosed(const CStr& pendingCommand) override;

    QuorGame* game;
    QuorCursor cursor;
    LevelJournal journal;
    std::string path;

private:
    bool m_textSet = false;
};
