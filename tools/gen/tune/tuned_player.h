// The player the level times are tuned for: it aims each swap as a person
// does and, with powers, sets off the hero's charged powers through the
// reference player when no swap is left. It moves once the board has been
// quiet for its thinking time. quor-tune plays with it on a bare game; the
// soak test plays with it through the screens.
#pragma once

#include <cstdint>

#include "game/bot.h"

class TunedPlayer {
public:
    // thinkSteps: quiet steps before each move (at least one).
    TunedPlayer(QuorGame& game, QuorCursor& cursor, bool powers, uint32_t thinkSteps);
    // Every input also goes to `hook`; with `delivers` the hook gives it to
    // the game (through the screens, at once) and the player does not.
    void setHook(BotInputHook hook, void* context, bool delivers);
    // Called once a step before the game's update: moves when the board has
    // rested long enough; true when it moved.
    bool act(uint32_t step);
    uint32_t moves() const { return m_moves; }
    uint32_t idle() const { return m_idle; }  // rested steps in which no move was found

private:
    bool aimedSwap();
    void moveToCell(const QuorFieldCell* cell);
    void click();

    QuorGame& m_game;
    QuorCursor& m_cursor;
    QuorBot m_bot;
    uint32_t m_think;
    uint32_t m_quiet = 0;  // steps the board has been quiet since the last move
    uint32_t m_step = 0;
    uint32_t m_moves = 0, m_idle = 0;
    BotInputHook m_hook = nullptr;
    void* m_context = nullptr;
    bool m_delivers = false;
};
