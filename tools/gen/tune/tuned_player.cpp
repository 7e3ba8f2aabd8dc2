// The tuning's player: of all swaps that make a line it takes the one that
// strikes the most cells still to clear (or stones still wanted by the
// goals, or cells below an adventure piece), lower rows first when several
// are equal.
#include "tuned_player.h"

#include <algorithm>
#include <utility>

#include "content/settings.h"
#include "game/level.h"

namespace {

bool canPick(QuorGame& g, const QuorFieldCell* cell) {
    const QuorLevel* lv = g.level;
    if (!cell || cell->row <= lv->top || cell->row >= lv->visibleBottom() || !lv->isAtRest(cell)) return false;
    if (cell->type == '0' || cell->type == 's' || cell->lock != '0') return false;
    const QuorFieldElement* e = cell->element;
    if (e->special == 't' || e->special == 'w' || e->special == 'm' || e->state != 'i') return false;
    return !(e->special == 'i' && static_cast<const QuorFieldElementStd*>(e)->iceAlpha == 255);
}

int kindAt(QuorGame& g, int c, int r) {
    const QuorLevel* lv = g.level;
    if (c < 0 || c >= lv->width || r <= lv->top || r >= lv->visibleBottom()) return -1;
    const QuorFieldCell* cell = lv->cellAt(uint16_t(c), uint16_t(r));
    if (!cell || !cell->element || cell->type == '0' || cell->type == 's') return -1;
    char sp = cell->element->special;
    if (sp == 't' || sp == 'w' || sp == 'm' || sp == 'a') return -1;
    return cell->element->kind;
}

// Worth of striking one cell: cells still to clear, or stones a goal wants;
// on an adventure level most of all a cell below a picture piece, which
// brings the piece down towards the bottom where it is collected.
int cellWorth(QuorGame& g, int c, int r) {
    const QuorFieldCell* cell = g.level->cellAt(uint16_t(c), uint16_t(r));
    int w = 0;
    if (g.isAdventure)
        for (int up = r - 1; up > g.level->top; up--) {
            const QuorFieldCell* above = g.level->cellAt(uint16_t(c), uint16_t(up));
            if (above && above->element && above->element->special == 'a') w += 12;
        }
    if (g.gameType == 0) w = cell->type == '2' ? 3 : cell->type == '1' ? 2 : 0;
    else
        for (const QuorGoal& goal : g.goals)
            if (goal.count && goal.kind == cell->element->kind) w = 2;
    return w + (cell->lock != '0') + 1;
}

// Worth of the lines through (c, r) with the kinds as they stand.
int linesWorth(QuorGame& g, int c, int r) {
    int k = kindAt(g, c, r), worth = 0;
    if (k < 0) return 0;
    for (int dir = 0; dir < 2; dir++) {
        int dc = dir == 0, dr = dir == 1, lo = 0, hi = 0;
        while (kindAt(g, c - dc * (lo + 1), r - dr * (lo + 1)) == k) lo++;
        while (kindAt(g, c + dc * (hi + 1), r + dr * (hi + 1)) == k) hi++;
        if (lo + hi + 1 >= 3)
            for (int i = -lo; i <= hi; i++) worth += cellWorth(g, c + dc * i, r + dr * i);
    }
    return worth;
}

}  // namespace

TunedPlayer::TunedPlayer(QuorGame& game, QuorCursor& cursor, bool powers, uint32_t thinkSteps)
    : m_game(game), m_cursor(cursor), m_bot(game, cursor, powers), m_think(std::max(1u, thinkSteps)) {}

void TunedPlayer::setHook(BotInputHook hook, void* context, bool delivers) {
    m_hook = hook;
    m_context = context;
    m_delivers = delivers && hook;
    m_bot.setHook(hook, context, delivers);
}

void TunedPlayer::moveToCell(const QuorFieldCell* cell) {
    int16_t x = int16_t(cell->x + g_settings.field.cell_xs / 2);
    int16_t y = int16_t(cell->y + g_settings.field.cell_ys / 2);
    if (m_hook) m_hook(m_context, BotInput{m_step, 0, x, y});
    if (m_delivers) return;
    m_cursor.x = x;
    m_cursor.y = y;
    m_game.mouseMove(x, y);
}

void TunedPlayer::click() {
    if (m_hook) m_hook(m_context, BotInput{m_step, 1, 1, 0});
    if (!m_delivers) m_game.mouseButton(1);
}

// Makes the best swap; false when there is none.
bool TunedPlayer::aimedSwap() {
    QuorGame& g = m_game;
    QuorLevel* lv = g.level;
    if (!g.inputOpen() || !g.isBoardQuiet() || lv->swapPairs.count() || g.destroyList.count() || g.swordMode ||
        g.glovesMode)
        return false;
    QuorFieldCell *bestA = nullptr, *bestB = nullptr;
    int best = -1;
    for (int r = lv->top + 1; r < lv->visibleBottom(); ++r)
        for (int c = 0; c < lv->width; ++c) {
            QuorFieldCell* a = lv->cellAt(uint16_t(c), uint16_t(r));
            if (!canPick(g, a)) continue;
            QuorFieldCell* partners[2] = {lv->cellAt(uint16_t(c + 1), uint16_t(r)), lv->cellAt(uint16_t(c), uint16_t(r + 1))};
            for (QuorFieldCell* b : partners) {
                if (!canPick(g, b) || !lv->swapMakesLine(a, b)) continue;
                std::swap(a->element, b->element);
                int worth = linesWorth(g, a->column, a->row) + linesWorth(g, b->column, b->row);
                std::swap(a->element, b->element);
                worth = worth * 64 + r;  // lower rows first among equals
                if (worth > best) { best = worth; bestA = a; bestB = b; }
            }
        }
    if (!bestA) return false;
    moveToCell(bestA);
    click();
    moveToCell(bestB);
    click();
    return true;
}

bool TunedPlayer::act(uint32_t step) {
    m_step = step;
    bool moved = false;
    if (m_quiet >= m_think && m_game.result == 0) {
        if (aimedSwap() || m_bot.act(step)) {
            ++m_moves;
            m_quiet = 0;
            moved = true;
        } else {
            ++m_idle;
        }
    }
    m_quiet = m_game.isBoardQuiet() ? m_quiet + 1 : 0;
    return moved;
}
