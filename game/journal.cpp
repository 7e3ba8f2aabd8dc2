// The level journal seen from the game: recording a level and replaying it.
#include "game/journal.h"

#include <cstring>
#include <zlib.h>

#include "content/play_options.h"
#include "game/game_local.h"

// Saves a level as the inputs and outside draws that shaped it, and rebuilds it by running the
// game again from the same seed. The recorder hangs on the game as its journal; beforeStep and
// afterStep have to enclose an update, so that options, step counts and checksums are written in
// the order gameReplay meets them. stateChecksum joins the two sides: the recorder stores it, the
// replay computes it again and gives up at the first difference. Play options and the silent flag
// are global, so a replay changes them for its run only.
bool g_gameSilent = false;

namespace {

const uint16_t kStepMs = 25;  // the game's fixed update step

}  // namespace

// --- options and header ---

std::string gamePlayOptionsBytes()
{
    PlayOptions options{};
    options = g_playOptions;
    return std::string(reinterpret_cast<const char*>(&options), sizeof options);
}

// Bytes of any other size are ignored and the options in use stay as they are.
void gameSetPlayOptions(const std::string& bytes)
{
    if (bytes.size() == sizeof(PlayOptions))
        std::memcpy(&g_playOptions, bytes.data(), sizeof(PlayOptions));
}

LevelJournalHeader gameJournalHeader(const QuorGame& game, const char* player, uint16_t level, bool replay)
{
    LevelJournalHeader h;
    h.player = player;
    h.gameType = game.gameType;
    h.level = level;
    h.replay = replay ? 1 : 0;
    h.seed = game.seed;
    // Without a cursor the header keeps its default position.
    if (game.cursor) {
        h.cursorX = game.cursor->x;
        h.cursorY = game.cursor->y;
    }
    const QuorModeRecord& m = game.profile.mode();
    for (int i = 0; i < 4; ++i)
        h.armour[i] = uint8_t(m.armour[i]);
    std::memcpy(h.bonusLevels, m.bonusLevels, sizeof h.bonusLevels);
    h.score = m.score;
    h.options = gamePlayOptionsBytes();
    return h;
}

// --- checksum ---

namespace {

struct Checksum {
    // The running CRC is fed the raw bytes of a value, so its type's width counts as well as its
    // number.
    uLong crc = crc32(0L, Z_NULL, 0);
    template <typename T>
    void add(const T& value)
    {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(&value), sizeof value);
    }
};

}  // namespace

// The order and types of the fields summed here are part of what a journal stores: after a change,
// checksums in journals already written no longer match. Screen positions are not summed.
uint32_t QuorGame::stateChecksum() const
{
    Checksum c;
    c.add(rng.state);
    c.add(result);
    c.add(levelScore);
    c.add(destroyedCount);
    c.add(timeBar.stepsLeft);
    c.add(multiplierTicks);
    c.add(pointsPerElement);
    c.add(swordMode);
    c.add(glovesMode);
    c.add(glovesSwaps);
    uint32_t total = uint32_t(level->width) * level->rows;
    for (uint32_t i = 0; i < total; ++i) {
        const QuorFieldCell& cell = level->cells[i];
        c.add(cell.type);
        c.add(cell.lock);
        c.add(cell.content);
        if (const QuorFieldElement* e = cell.element) {
            c.add(e->kind);
            c.add(e->bonus);
            c.add(e->special);
            c.add(e->state);
        } else {
            // An empty cell still adds a byte, so a missing element leaves its trace in the sum.
            c.add('-');
        }
    }
    for (const QuorGoal& g : goals)
        c.add(g.count);
    for (const QuorHeroItem& item : heroItems)
        c.add(item.charge);
    return uint32_t(c.crc);
}

// --- recorder ---

void QuorJournalRecorder::attach(QuorGame& game)
{
    m_game = &game;
    game.journal = this;
    m_options = gamePlayOptionsBytes();
    // A board already settled now gets no check until it has moved and settled again.
    m_settled = game.boardSettled();
}

bool QuorJournalRecorder::start(QuorGame& game, const char* path, const LevelJournalHeader& header)
{
    // The file comes first: on failure the game is not attached and does not report here.
    if (!m_writer.create(path, header))
        return false;
    attach(game);
    return true;
}

bool QuorJournalRecorder::resume(QuorGame& game, const char* path, const LevelJournal& journal)
{
    if (!m_writer.resume(path, journal))
        return false;
    attach(game);
    // The options the replay ended with are the journal's; those in use now follow.
    m_options = journal.header.options;
    // The last options record wins. With the options in use kept here instead, beforeStep would
    // see no change and a later replay would run on with the old ones.
    for (const LevelJournalEvent& e : journal.events)
        if (e.kind == LJ_OPTIONS)
            m_options = e.bytes;
    return true;
}

void QuorJournalRecorder::beforeStep()
{
    if (!m_game || !active())
        return;
    std::string options = gamePlayOptionsBytes();
    // Written ahead of the step, so the replay sets the options before it runs that update.
    if (options != m_options) {
        m_writer.add(LJ_OPTIONS, 0, 0, options);
        m_options = options;
    }
}

void QuorJournalRecorder::afterStep()
{
    if (!m_game || !active())
        return;
    // The step is counted before the check is added, as the replay compares only after running
    // that many updates.
    m_writer.endStep();
    // Each settled board is checked by the replay.
    bool settled = m_game->boardSettled();
    if (settled && !m_settled)
        m_writer.add(LJ_CHECK, int32_t(m_game->stateChecksum()));
    m_settled = settled;
}

void QuorJournalRecorder::close()
{
    // The game must still exist here, since its state is read and its journal pointer cleared.
    if (m_game) {
        // The state as left is checked too.
        if (active())
            m_writer.add(LJ_CHECK, int32_t(m_game->stateChecksum()));
        m_game->journal = nullptr;
    }
    m_writer.close();
    m_game = nullptr;
}

void QuorJournalRecorder::discard()
{
    if (m_game)
        m_game->journal = nullptr;
    m_writer.discard();
    m_game = nullptr;
}

// --- replay ---

QuorGame* gameReplay(const LevelJournal& journal, QuorCursor* cursor, std::string* why)
{
    const LevelJournalHeader& h = journal.header;
    std::string optionsInUse = gamePlayOptionsBytes();
    gameSetPlayOptions(h.options);
    g_gameSilent = true;
    uint32_t seed = h.seed;
    QuorGame* game = new QuorGame(h.gameType, h.level, &seed);
    cursor->x = h.cursorX;
    cursor->y = h.cursorY;
    game->cursor = cursor;
    game->replaying = 1;
    uint32_t step = 0;
    bool ok = true;
    // A level whose end has been played out stops there: the game screen
    // acts on the end at once (a kill came between the end and its record).
    auto run = [&](uint32_t until) {
        // For an event at step 40 and a journal of 100 steps, this runs 40 updates, the event is
        // applied, and the last call runs the other 60.
        for (; step < until && !(game->result != 0 && game->hidden); ++step)
            game->update(kStepMs);
    };
    for (const LevelJournalEvent& e : journal.events) {
        run(e.step);
        if (step < e.step)
            break;
        switch (e.kind) {
        case LJ_MOVE:
            cursor->x = int16_t(e.a);
            cursor->y = int16_t(e.b);
            game->mouseMove(int16_t(e.a), int16_t(e.b));
            break;
        case LJ_PRESS:
            game->mouseButton(e.a);
            break;
        case LJ_RELEASE:
            game->mouseRelease(e.a);
            break;
        case LJ_KEY:
            game->keyPress(e.a);
            break;
        case LJ_OPTIONS:
            gameSetPlayOptions(e.bytes);
            break;
        case LJ_MUSIC:
            game->musicDraw = uint32_t(e.a);
            game->musicDrawPending = 1;
            break;
        case LJ_STORM_SEED:
            game->stormSeed = uint32_t(e.a);
            game->stormSeeded = 1;
            break;
        case LJ_CHECK:
            // The sum was stored as a signed number; the cast brings back the same 32 bits.
            if (game->stateChecksum() != uint32_t(e.a)) {
                *why = "the replay differs from the level at step " + std::to_string(step);
                ok = false;
            }
            break;
        default:
            break;
        }
        if (!ok)
            break;
    }
    if (ok)
        run(journal.steps);
    // Reached after success and failure alike, so live play never starts with replay settings or a
    // leftover music draw.
    game->replaying = 0;
    game->musicDrawPending = 0;
    g_gameSilent = false;
    gameSetPlayOptions(optionsInUse);
    if (!ok) {
        delete game;
        return nullptr;
    }
    // The caller owns the game, which goes on pointing to the caller's cursor.
    return game;
}
