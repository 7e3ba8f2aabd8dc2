#pragma once
// The journal of a level a player has left in the middle: who plays which
// level with which seed and profile, then every input the level took and
// every update step it ran, appended as they happen. Replaying it on a new
// game of the same level and seed rebuilds the level as it was left. One
// file per player and game type, beside profiles.ini; profiles.ini itself
// is not touched.
//
// File: "QUORLVL" and a version byte; the header's length (16 bits), the
// header, its CRC-32; then records: a step is the single byte 'T', every
// other record is its kind byte, a fixed payload and the CRC-32 of both.
// Numbers are little-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/append_file.h"

// What a level reads at its start, and so what a replay must find again.
struct LevelJournalHeader {
    std::string player;    // the profile's name, as stored
    int32_t gameType = 0;  // ARCADE or PUZZLE
    uint16_t level = 1;
    uint8_t replay = 0;    // a won level played again for score only
    uint32_t seed = 0;     // the game generator's start
    int16_t cursorX = 0, cursorY = 0;  // the board's cursor at the start
    // The mode record the level copied (the level reads its armour and
    // bonuses; the panel shows the score).
    uint8_t armour[4] = {};
    uint8_t bonusLevels[7] = {};
    int32_t score = 0;
    std::string options;   // the play options in use at the start, as bytes
    bool operator==(const LevelJournalHeader&) const = default;
};

enum LevelJournalKind : uint8_t {
    LJ_STEP = 'T',       // one update step ran
    LJ_MOVE = 'M',       // the mouse moved over the board: a = x, b = y
    LJ_PRESS = 'P',      // a key or button went down: a = code
    LJ_RELEASE = 'R',    // a key or button went up: a = code
    LJ_KEY = 'K',        // a board key (keyboard or gamepad play): a = code
    LJ_OPTIONS = 'O',    // the play options changed: bytes
    LJ_MUSIC = 'U',      // the music drew from the game's generator: a = its state after
    LJ_STORM_SEED = 'S', // the clock seeded the snow storms: a = the seed
    LJ_CHECK = 'V',      // a settled board: a = the state's checksum
};

// One record that is not a step, and how many steps ran before it.
struct LevelJournalEvent {
    uint32_t step = 0;
    uint8_t kind = 0;
    int32_t a = 0, b = 0;
    std::string bytes;  // LJ_OPTIONS only (at most 32)
    bool operator==(const LevelJournalEvent&) const = default;
};

// A journal as read back.
struct LevelJournal {
    LevelJournalHeader header;
    std::vector<LevelJournalEvent> events;  // more than a CArr's 65535 in a long level
    uint32_t steps = 0;     // steps recorded
    int64_t goodBytes = 0;  // length of the whole records; a torn tail lies beyond
};

// Reads a journal from memory. False, with the reason in why, for anything
// that is not a whole journal; a last record cut short (a kill or a power
// cut in the middle of its write) is left out, not refused.
bool levelJournalParse(const uint8_t* data, int64_t size, LevelJournal* out, std::string* why);

// The journal file of a player and game type: "resume-NAME-arcade.journal"
// (or -puzzle) in the folder of profiles.ini; NAME keeps letters and digits
// in lower case and writes every other byte as %XX.
std::string levelJournalPath(const char* player, int32_t gameType);

// Reads and parses the file: 1 a journal, 0 no file, -1 refused (why says
// what is wrong with it).
int levelJournalLoad(const char* path, LevelJournal* out, std::string* why);

// The records of one level, appended to its file: a step's records reach
// the file at the end of the step, and the disk at the next sync, at most
// one a second (the clock is a steady one, not the game's).
class LevelJournalWriter {
public:
    // A new file with the header (replacing any); false when it cannot be written.
    bool create(const char* path, const LevelJournalHeader& header);
    // Goes on after a journal read back: the file is cut to its whole records.
    bool resume(const char* path, const LevelJournal& journal);
    // A record (any kind but LJ_STEP) to the step's records.
    void add(uint8_t kind, int32_t a = 0, int32_t b = 0, const std::string& bytes = std::string());
    // The step's records and the step itself to the file (every step: a
    // kill loses nothing written before it).
    void endStep();
    // Syncs the file when written data waits for the disk and a second has
    // passed since the last sync of any journal.
    void syncIfDue();
    // Writes what waits, syncs when due and closes: the level is kept.
    void close();
    // Closes and removes the file: the level is over or given up.
    void discard();
    bool isOpen() const { return m_file.isOpen(); }
    const std::string& path() const { return m_path; }
    uint32_t steps() const { return m_steps; }
    uint32_t syncs() const { return m_syncs; }
    // Milliseconds of the clock the syncs are spaced by (a steady clock; tests replace it).
    using Clock = int64_t (*)();
    static void setClock(Clock clock);

private:
    void flush();

    CAppendFile m_file;
    std::string m_path;
    std::string m_pending;  // bytes of the step not yet written
    uint32_t m_steps = 0;
    uint32_t m_syncs = 0;
    bool m_unsynced = false;
};

// The header's bytes and a record's bytes as the file holds them (tests, tools).
std::string levelJournalHeaderBytes(const LevelJournalHeader& header);
std::string levelJournalRecordBytes(uint8_t kind, int32_t a, int32_t b, const std::string& bytes);
