#pragma once
// The reference player: plays a level through mouseMove and mouseButton
// only, as a person would. It waits for a quiet board (and then its thinking
// time, when it has one) and makes the first
// swap that makes a line (rows top to bottom, columns left to right, the
// right neighbour before the one below); with powers it sets off a charged
// hero power when no such swap exists.
#include <cstdint>
#include "game/game.h"

// One input the player gave, at the update step it was given in.
struct BotInput {
    uint32_t step = 0;
    uint8_t kind = 0;  // 0 mouse move to (x, y), 1 button press (x = button)
    int16_t x = 0, y = 0;
    bool operator==(const BotInput&) const = default;
};

// Called for every input the player gives (for recording a session).
using BotInputHook = void (*)(void* context, const BotInput& input);

class QuorBot {
public:
    // The bot drives `game`, moving `cursor` with the mouse.
    QuorBot(QuorGame& game, QuorCursor& cursor, bool powers);
    // Gives the inputs of one step (nothing while the board is busy); true
    // when it gave any.
    bool act(uint32_t step);
    // Steps the board must stay quiet before each move, as a person looks
    // for a swap; 0 and 1 both mean one step, the quickest that still lets
    // the game judge a finished board.
    void setThinkSteps(uint32_t steps) { m_thinkSteps = steps ? steps : 1; }
    // Swaps made and powers used (each click of a sword or gloves too).
    uint32_t moves() const { return m_moves; }
    // Every input is also reported to `hook`. With `delivers` set the hook
    // gives the input to the game itself, at once (a scenario runner sending
    // it through the window messages), and the bot does not.
    void setHook(BotInputHook hook, void* context, bool delivers = false)
    {
        m_hook = hook;
        m_context = context;
        m_hookDelivers = delivers && hook;
    }

    // Sets off the first charged power, or finishes an armed sword or
    // gloves; false when no power is charged or armed.
    bool usePower();

private:
    void moveTo(int16_t x, int16_t y);
    void moveToCell(const QuorFieldCell* cell);
    void click(int button);

    QuorGame& m_game;
    QuorCursor& m_cursor;
    bool m_powers;
    uint32_t m_step = 0;
    uint32_t m_quietSteps = 0;  // steps in a row the board has been quiet
    uint32_t m_thinkSteps = 1;
    uint32_t m_moves = 0;
    bool m_hookDelivers = false;
    BotInputHook m_hook = nullptr;
    void* m_context = nullptr;
};

struct BotOptions {
    int32_t gameType = 0;
    uint16_t level = 1;
    const uint32_t* seed = nullptr;  // null: the clock seeds the game
    bool powers = false;
    uint32_t maxSteps = 0;  // 0: the level's time plus ten minutes
    uint32_t thinkSteps = 0;  // quiet steps before each move (QuorBot::setThinkSteps)
    BotInputHook hook = nullptr;
    void* context = nullptr;
};

struct BotResult {
    int32_t result = 0;  // 1 won, 2 lost, 0 no result within maxSteps
    uint32_t score = 0;
    uint32_t steps = 0;
    uint32_t timeLeft = 0;
    uint32_t moves = 0;  // the player's moves (replays count none)
};

// Plays one level from construction until it is hidden after its result.
// `inspect`, when given, sees the game just before it is destroyed.
BotResult botPlayLevel(const BotOptions& options, void (*inspect)(void*, QuorGame&) = nullptr,
                       void* inspectContext = nullptr);

// Replays recorded inputs on a fresh game of the same level and seed.
BotResult botReplay(const BotOptions& options, const CArr<BotInput>& inputs,
                    void (*inspect)(void*, QuorGame&) = nullptr, void* inspectContext = nullptr);
