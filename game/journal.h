#pragma once
// A level and its journal: the recorder that journals a level as it is
// played, and the replay that rebuilds a left level from its journal.
#include <cstdint>
#include <string>

#include "content/level_journal.h"
#include "game/game.h"

// Marks one input from outside for the game's journal: the outermost input
// call is told, those it makes itself (the keys' click, the pointer the
// keys place) are not, as replaying the outer one makes them again.
class QuorInputScope {
public:
    QuorInputScope(QuorGame& game, uint8_t kind, int32_t a, int32_t b = 0) : m_game(game)
    {
        if (m_game.journal && m_game.inputDepth == 0)
            m_game.journal->onInput(kind, a, b);
        ++m_game.inputDepth;
    }
    ~QuorInputScope() { --m_game.inputDepth; }
    QuorInputScope(const QuorInputScope&) = delete;
    QuorInputScope& operator=(const QuorInputScope&) = delete;

private:
    QuorGame& m_game;
};

// The play options in use as the journal holds them, and back.
std::string gamePlayOptionsBytes();
void gameSetPlayOptions(const std::string& bytes);

// The header of a level just built: the game's type, level and seed, the
// profile record it copied, the options and the board's cursor.
LevelJournalHeader gameJournalHeader(const QuorGame& game, const char* player, uint16_t level, bool replay);

// Journals one game: every input and outside draw as it happens, the play
// options when they change, each step, and a checksum of each settled board.
class QuorJournalRecorder : public QuorGameJournal {
public:
    // Starts a new journal of game at path (replacing any); the game reports
    // to it from now on. False (the game not journaled) when it cannot write.
    bool start(QuorGame& game, const char* path, const LevelJournalHeader& header);
    // Goes on with a journal that a replay has just played back into game.
    bool resume(QuorGame& game, const char* path, const LevelJournal& journal);
    // Called before and after each update step of the game.
    void beforeStep();
    void afterStep();
    // The level is left and kept: everything written, the file closed.
    void close();
    // The level is over or given up: the file is removed.
    void discard();
    bool active() const { return m_writer.isOpen(); }
    const LevelJournalWriter& writer() const { return m_writer; }

    void onInput(uint8_t kind, int32_t a, int32_t b) override { m_writer.add(kind, a, b); }
    void onMusicDraw(uint32_t state) override { m_writer.add(LJ_MUSIC, int32_t(state)); }
    void onStormSeed(uint32_t seed) override { m_writer.add(LJ_STORM_SEED, int32_t(seed)); }

private:
    void attach(QuorGame& game);

    QuorGame* m_game = nullptr;
    LevelJournalWriter m_writer;
    std::string m_options;  // the options last journaled
    bool m_settled = false;
};

// Builds the journal's level on a new game (its seed, the profile record
// and the options of its header, which the caller has checked) and replays
// every record silently up to the last step; cursor gets the board's cursor
// as it was. Null, with the reason in why, when the replay does not meet a
// checksum of the journal. The play options in use are kept.
QuorGame* gameReplay(const LevelJournal& journal, QuorCursor* cursor, std::string* why);
