// The player the level times are tuned for: it aims each swap as a person
// does and sets off the hero's charged powers through the reference player,
// when no swap is left (powers last) or as soon as one glows (powers eager).
// It moves once the board has been quiet for its thinking time. quor-tune
// plays with it on a bare game; the soak test plays with it through the
// screens.
#pragma once

#include <cstdint>
#include <vector>

#include "game/bot.h"

// How the player picks among the swaps that make a line, ranked by their
// worth (rankSwaps).
enum class TunePolicy : uint8_t {
    Best,   // always the best
    Top3,   // one of the three best at random
    Mixed,  // the best half the time, otherwise any of them at random
};

// When the player sets off a charged hero power.
enum class TunePowers : uint8_t {
    Never,
    Last,   // only when no swap makes a line
    Eager,  // as soon as it glows, before any swap
};

// One swap that makes a line, and its worth to the player.
struct TunedSwap {
    QuorFieldCell* a;
    QuorFieldCell* b;
    int worth;
};

// Every swap on the quiet board that makes a line, best first: the most
// cells still to clear, stones the goals still want or cells below an
// adventure piece struck, lower rows first among equals.
std::vector<TunedSwap> rankSwaps(QuorGame& game);

class TunedPlayer {
public:
    // thinkSteps: quiet steps before each move (at least one). seed drives
    // the random picks of Top3 and Mixed: the same seed, the same game.
    TunedPlayer(QuorGame& game, QuorCursor& cursor, TunePowers powers, uint32_t thinkSteps,
                TunePolicy policy = TunePolicy::Best, uint32_t seed = 1);
    // powers: TunePowers::Last, otherwise Never.
    TunedPlayer(QuorGame& game, QuorCursor& cursor, bool powers, uint32_t thinkSteps)
        : TunedPlayer(game, cursor, powers ? TunePowers::Last : TunePowers::Never, thinkSteps) {}
    // Every input also goes to `hook`; with `delivers` the hook gives it to
    // the game (through the screens, at once) and the player does not.
    void setHook(BotInputHook hook, void* context, bool delivers);
    // Called once a step before the game's update: moves when the board has
    // rested long enough; true when it moved.
    bool act(uint32_t step);
    uint32_t moves() const { return m_moves; }
    uint32_t idle() const { return m_idle; }  // rested steps in which no move was found
    uint32_t powersUsed() const { return m_powersUsed; }  // moves that were powers (each sword or gloves click too)

private:
    bool aimedSwap();
    bool eagerPower();
    uint32_t random(uint32_t n);
    void moveToCell(const QuorFieldCell* cell);
    void click();

    QuorGame& m_game;
    QuorCursor& m_cursor;
    QuorBot m_bot;
    TunePowers m_powers;
    TunePolicy m_policy;
    uint64_t m_rng;
    uint32_t m_think;
    uint32_t m_quiet = 0;  // steps the board has been quiet since the last move
    uint32_t m_step = 0;
    uint32_t m_moves = 0, m_idle = 0, m_powersUsed = 0;
    BotInputHook m_hook = nullptr;
    void* m_context = nullptr;
    bool m_delivers = false;
};
