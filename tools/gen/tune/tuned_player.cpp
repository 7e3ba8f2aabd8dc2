// The tuning's players: of all swaps that make a line they rank first the
// one that strikes the most cells still to clear (or stones still wanted by
// the goals, or cells below an adventure piece), lower rows first when
// several are equal, and pick by their policy.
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
    if (g.gameType == 0) {
        w += cell->type == '2' ? 3 : cell->type == '1' ? 2 : 0;
    } else {
        bool wanted = false;
        for (const QuorGoal& goal : g.goals)
            wanted = wanted || (goal.count && goal.kind == cell->element->kind);
        w += wanted ? 2 : 0;
    }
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

std::vector<TunedSwap> rankSwaps(QuorGame& g) {
    std::vector<TunedSwap> swaps;
    QuorLevel* lv = g.level;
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
                swaps.push_back(TunedSwap{a, b, worth * 64 + r});  // lower rows first among equals
            }
        }
    // Stable: of equal swaps the first found (top left) stays first.
    std::stable_sort(swaps.begin(), swaps.end(), [](const TunedSwap& x, const TunedSwap& y) { return x.worth > y.worth; });
    return swaps;
}

TunedPlayer::TunedPlayer(QuorGame& game, QuorCursor& cursor, TunePowers powers, uint32_t thinkSteps,
                         TunePolicy policy, uint32_t seed)
    : m_game(game), m_cursor(cursor), m_bot(game, cursor, powers != TunePowers::Never), m_powers(powers),
      m_policy(policy), m_rng(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull),
      m_think(std::max(1u, thinkSteps)) {}

// splitmix64, reduced to [0, n).
uint32_t TunedPlayer::random(uint32_t n) {
    uint64_t z = (m_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return uint32_t((z >> 32) * n >> 32);
}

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

// Makes the swap the policy picks; false when there is none.
bool TunedPlayer::aimedSwap() {
    QuorGame& g = m_game;
    if (!g.inputOpen() || !g.isBoardQuiet() || g.level->swapPairs.count() || g.destroyList.count() || g.swordMode ||
        g.glovesMode)
        return false;
    std::vector<TunedSwap> swaps = rankSwaps(g);
    if (swaps.empty()) return false;
    uint32_t n = uint32_t(swaps.size()), pick = 0;
    if (m_policy == TunePolicy::Top3) pick = random(std::min(n, 3u));
    else if (m_policy == TunePolicy::Mixed && random(2)) pick = random(n);
    moveToCell(swaps[pick].a);
    click();
    moveToCell(swaps[pick].b);
    click();
    return true;
}

// An armed sword or gloves is finished and a charged power set off at once.
bool TunedPlayer::eagerPower() {
    QuorGame& g = m_game;
    if (m_powers != TunePowers::Eager || !g.inputOpen() || !g.isBoardQuiet() || g.level->swapPairs.count() ||
        g.destroyList.count())
        return false;
    bool glowing = g.swordMode || g.glovesMode;
    for (const QuorHeroItem& item : g.heroItems) glowing = glowing || item.charged();
    return glowing && m_bot.usePower();
}

bool TunedPlayer::act(uint32_t step) {
    m_step = step;
    bool moved = false;
    if (m_quiet >= m_think && m_game.result == 0) {
        bool power = eagerPower();
        bool swapped = !power && aimedSwap();
        if (!power && !swapped) {
            // Otherwise the reference player: an armed sword's or gloves'
            // click, its own first swap, or a charged power when no swap is
            // left (never with TunePowers::Never).
            QuorFieldCell *a = nullptr, *b = nullptr;
            bool botSwaps = !m_game.swordMode && !m_game.glovesMode && m_game.findMove(&a, &b);
            if (m_bot.act(step)) (botSwaps ? swapped : power) = true;
        }
        if (swapped || power) {
            m_powersUsed += power;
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
