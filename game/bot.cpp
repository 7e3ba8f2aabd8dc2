// The reference player and the replay of recorded inputs.
#include "game/bot.h"

#include "game/game_local.h"
#include "platform/clock.h"

// Plays a level by mouse input alone and plays recorded input back. On each step act looks at the
// game and, once the board has been quiet long enough, picks a swap or a power; moveTo and click
// then report the input to the hook, stamped with the step, and give it to the game. Session owns
// the cursor and the game and runs the loop that botPlayLevel and botReplay share, so an input
// lands before the same update in both.
QuorBot::QuorBot(QuorGame& game, QuorCursor& cursor, bool powers) : m_game(game), m_cursor(cursor), m_powers(powers) {}

void QuorBot::moveTo(int16_t x, int16_t y)
{
    if (m_hook)
        m_hook(m_context, BotInput{m_step, 0, x, y});
    if (m_hookDelivers)
        return;
    m_cursor.x = x;
    m_cursor.y = y;
    m_game.mouseMove(x, y);
}

void QuorBot::moveToCell(const QuorFieldCell* cell)
{
    moveTo(int16_t(cell->x + fieldCellXs() / 2), int16_t(cell->y + fieldCellYs() / 2));
}

void QuorBot::click(int button)
{
    if (m_hook)
        m_hook(m_context, BotInput{m_step, 1, int16_t(button), 0});
    if (!m_hookDelivers)
        m_game.mouseButton(button);
}

// Sets off the first charged power, or finishes an armed sword or gloves.
bool QuorBot::usePower()
{
    QuorGame& g = m_game;
    QuorLevel* lv = g.level;
    if (g.swordMode) {
        // Strike the first unbroken cell the sword may hover.
        for (int pass = 0; pass < 2; ++pass)
            for (uint16_t r = uint16_t(lv->top + 1); r < lv->visibleBottom(); ++r)
                for (uint16_t c = 0; c < lv->width; ++c) {
                    QuorFieldCell* cell = lv->cellAt(c, r);
                    // The first pass leaves out cells of type 'b'; the second takes them too, so
                    // they are struck only when no other cell will do.
                    if (!cell->element || cell->type == '0' || cell->type == 's' || (pass == 0 && cell->type == 'b'))
                        continue;
                    moveToCell(cell);
                    // The game decides what may be struck: if the move did not make this the
                    // hovered cell, the next one is tried.
                    if (g.hoverCell != cell)
                        continue;
                    click(1);
                    return true;
                }
        click(2);
        return true;
    }
    if (g.glovesMode) {
        for (uint16_t r = uint16_t(lv->top + 1); r < lv->visibleBottom(); ++r)
            for (uint16_t c = 0; c < lv->width; ++c) {
                QuorFieldCell* cell = lv->cellAt(c, r);
                QuorFieldCell* n = lv->cellAt(uint16_t(c + 1), r);
                // Ice on either element rules the pair out, even where canSwap allows it.
                if (!m_game.canSwap(cell) || !m_game.canSwap(n) || cell->element->special == 'i' || n->element->special == 'i')
                    continue;
                moveToCell(cell);
                click(1);
                moveToCell(n);
                click(1);
                return true;
            }
        click(2);
        return true;
    }
    int w = sprWidth(spr_if_bonus_btn[0]), h = sprHeight(spr_if_bonus_btn[0]);
    for (const QuorHeroItem& item : g.heroItems) {
        if (!item.charged())
            continue;
        moveTo(int16_t(item.x + w / 2), int16_t(item.y + h / 2));
        // Click only when the game hovers this very item, or the press could go to something else.
        if (g.hoverItem != &item)
            continue;
        click(1);
        return true;
    }
    return false;
}

bool QuorBot::act(uint32_t step)
{
    m_step = step;
    QuorGame& g = m_game;
    if (!g.inputOpen() || !g.isBoardQuiet() || g.level->swapPairs.count() || g.destroyList.count()) {
        m_quietSteps = 0;
        return false;
    }
    // Like a person, wait at least one update on a quiet board, so that the
    // end check sees the quiet board before the next move.
    if (m_quietSteps < m_thinkSteps) {
        // With m_thinkSteps 3 the count reaches 3 on the third quiet step and the move comes on
        // the fourth.
        ++m_quietSteps;
        return false;
    }
    m_quietSteps = 0;
    bool moved = false;
    QuorFieldCell *a = nullptr, *b = nullptr;
    // An armed power is finished before any swap is looked for, even with m_powers off.
    if (g.swordMode || g.glovesMode) {
        moved = usePower();
    } else if (m_game.findMove(&a, &b)) {
        moveToCell(a);
        click(1);
        moveToCell(b);
        click(1);
        moved = true;
    } else {
        moved = m_powers && usePower();
    }
    m_moves += moved;
    return moved;
}

namespace {

// A virtual clock restarts at 0 for every session, so that the snow storms'
// own generators, seeded from the clock, repeat too.
bool restartVirtualClock()
{
    if (timerIsVirtual())
        timerUseVirtual(true);
    return true;
}

// Members are built in the order declared: clockRestarted must stay ahead of game, so that the
// clock is back at 0 before the game's constructor runs.
struct Session {
    bool clockRestarted;
    QuorCursor cursor;
    QuorGame game;
    uint32_t maxSteps;
    Session(const BotOptions& o) : clockRestarted(restartVirtualClock()), game(o.gameType, o.level, o.seed)
    {
        // The game keeps a pointer into this Session, so a Session must stay where it was built.
        game.cursor = &cursor;
        // At 25 ms an update, 40 updates make a second, so 40 * 600 = 24000 updates add ten
        // minutes.
        maxSteps = o.maxSteps ? o.maxSteps : game.timeBar.maxSteps + 40 * 600;
    }
    BotResult result(uint32_t steps) const
    {
        BotResult r;
        r.result = game.result;
        r.score = game.levelScore;
        r.steps = steps;
        r.timeLeft = game.timeBar.stepsLeft;
        return r;
    }
    // Until the level has ended and hidden, or maxSteps: input(step), then
    // one update on the clock; then the inspection and the result.
    template <typename Input>
    BotResult run(Input input, void (*inspect)(void*, QuorGame&), void* inspectContext)
    {
        uint32_t step = 0;
        while (!(game.result != 0 && game.hidden) && step < maxSteps) {
            input(step);
            game.update(25);
            timerAdvance(25);
            ++step;
        }
        if (inspect)
            inspect(inspectContext, game);
        return result(step);
    }
};

}  // namespace

BotResult botPlayLevel(const BotOptions& options, void (*inspect)(void*, QuorGame&), void* inspectContext)
{
    Session s(options);
    QuorBot bot(s.game, s.cursor, options.powers);
    bot.setHook(options.hook, options.context);
    bot.setThinkSteps(options.thinkSteps);
    BotResult r = s.run([&bot](uint32_t step) { bot.act(step); }, inspect, inspectContext);
    r.moves = bot.moves();
    return r;
}

BotResult botReplay(const BotOptions& options, const CArr<BotInput>& inputs, void (*inspect)(void*, QuorGame&),
                    void* inspectContext)
{
    Session s(options);
    uint16_t next = 0;
    auto replayStep = [&](uint32_t step) {
        // Records must be in rising step order. With steps 5, 5 and 9, the first two are given at
        // step 5 and next waits at the third until step 9; a record whose step has passed would
        // hold back all after it.
        for (; next < inputs.count() && inputs[next].step == step; ++next) {
            const BotInput& in = inputs[next];
            if (in.kind == 0) {
                s.cursor.x = in.x;
                s.cursor.y = in.y;
                s.game.mouseMove(in.x, in.y);
            } else {
                s.game.mouseButton(in.x);
            }
        }
    };
    return s.run(replayStep, inspect, inspectContext);
}
