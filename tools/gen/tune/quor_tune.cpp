// quor-tune TYPE LEVEL [--seed N] [--profile FILE | --bare] [--powers] [--think SECONDS]
// By default it plays with what a player reaching the level would have
// bought (the plan of quor-profiles) and uses the hero's powers; --profile
// plays a profile file instead, --bare a new player's record without powers
// (--powers then turns them back on).
// Plays one level headless with the reference player, as quor-bot does, but
// lets the board rest for one update step before each move, as a person's
// reaction does: the game judges the end of a level at the start of an update
// on a quiet board, so a player who moves in the very step the board calms
// would keep a finished level running until its time is up.
// It also aims its swaps as a person does: of all swaps that make a line it
// takes the one that strikes the most cells still to clear (or stones still
// wanted by the goals, or cells below an adventure piece), lower rows first
// when several are equal.
// With --think it waits that long on a quiet board before each move (a
// swap, a power, each click of an armed sword or gloves), as a person looks
// for the next swap.
// Last line: result=won|lost score=N steps=N time_left=N ... moves=N
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "content/profile.h"
#include "content/registry.h"
#include "content/settings.h"
#include "game/bot.h"
#include "game/level.h"
#include "graphics/gr.h"
#include "planned_profile.h"
#include "platform/clock.h"

namespace {
void ignoreFatal() {}

int usage() {
    std::fprintf(stderr, "usage: quor-tune arcade|puzzle LEVEL [--seed N] [--profile FILE | --bare] [--powers] [--think SECONDS]\n");
    return 2;
}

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

void moveToCell(QuorGame& g, QuorCursor& cursor, const QuorFieldCell* cell) {
    cursor.x = int16_t(cell->x + g_settings.field.cell_xs / 2);
    cursor.y = int16_t(cell->y + g_settings.field.cell_ys / 2);
    g.mouseMove(cursor.x, cursor.y);
}

// Makes the best swap; false when there is none.
bool aimedSwap(QuorGame& g, QuorCursor& cursor) {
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
    moveToCell(g, cursor, bestA);
    g.mouseButton(1);
    moveToCell(g, cursor, bestB);
    g.mouseButton(1);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    int32_t type = std::strcmp(argv[1], "puzzle") == 0 ? 1 : 0;
    uint16_t level = uint16_t(std::atoi(argv[2]));
    uint32_t seed = 1;
    const char* profilePath = nullptr;
    bool powers = false, bare = false;
    uint32_t think = 1;  // quiet steps before a move
    for (int i = 3; i < argc; i++) {
        char* end = nullptr;
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--profile") && i + 1 < argc) profilePath = argv[++i];
        else if (!std::strcmp(argv[i], "--powers")) powers = true;
        else if (!std::strcmp(argv[i], "--bare")) bare = true;
        else if (!std::strcmp(argv[i], "--think") && i + 1 < argc) {
            double sec = std::strtod(argv[++i], &end);
            if (*end || !(sec >= 0 && sec <= 3600)) return usage();
            think = std::max(1u, uint32_t(sec * 40 + 0.5));
        } else return usage();
    }
    timerInit();
    timerUseVirtual(true);
    if (profilePath) {
        profileSetFile(profilePath);
        loadProfile("");
    }
    g_profile.gameType = type;
    grSetFatalHandler(&ignoreFatal);
    grForceSoftware(true);
    grInit(800, 600, 32, false, nullptr);
    registryLoadSprites();
    settingsLoadFor(type);
    if (!profilePath && !bare) {
        g_profile.mode() = plannedRecord(level);
        powers = true;
    }
    uint32_t steps = 0, won = 0, score = 0, left = 0, idle = 0, remaining = 0, moves = 0;
    {
        QuorCursor cursor;
        QuorGame game(type, level, &seed);
        game.cursor = &cursor;
        QuorBot bot(game, cursor, powers);
        uint32_t maxSteps = game.timeBar.maxSteps + 40 * 600;
        uint32_t quiet = 0;  // steps the board has been quiet since the last move
        while (!(game.result != 0 && game.hidden) && steps < maxSteps) {
            if (quiet >= think && game.result == 0) {
                if (aimedSwap(game, cursor) || bot.act(steps)) {
                    moves++;
                    quiet = 0;
                } else {
                    idle++;
                }
            }
            quiet = game.isBoardQuiet() ? quiet + 1 : 0;
            game.update(25);
            timerAdvance(25);
            ++steps;
        }
        if (std::getenv("QUOR_TUNE_DUMP")) {
            // The board as it ended: kind letters, '.' empty, '#' hole; capitals are locked.
            QuorLevel* lv = game.level;
            std::printf("top=%u inputOpen=%d quiet=%d\n", unsigned(lv->top), int(game.inputOpen()), int(game.isBoardQuiet()));
            for (int r = 0; r < lv->rows; r++) {
                for (int c = 0; c < lv->width; c++) {
                    const QuorFieldCell* cell = lv->cellAt(uint16_t(c), uint16_t(r));
                    char ch = cell->type == '0' ? '#' : !cell->element ? '.' : char('a' + cell->element->kind);
                    if (cell->element && cell->element->special != '0') ch = cell->element->special == 'm' ? 'M' : cell->element->special == 'w' ? 'W' : cell->element->special;
                    std::putchar(ch);
                    std::putchar(cell->type);
                }
                std::putchar('\n');
            }
        }
        won = uint32_t(game.result);
        score = game.levelScore;
        left = game.timeBar.stepsLeft;
        for (uint32_t i = 0; i < uint32_t(game.level->width) * game.level->rows; i++)
            remaining += game.level->cells[i].type == '1' || game.level->cells[i].type == '2';
    }
    registryRelease();
    grDone();
    const char* names[] = {"none", "won", "lost"};
    std::printf("seed=%u\nresult=%s score=%u steps=%u time_left=%u idle=%u remaining=%u moves=%u\n", unsigned(seed),
                names[won <= 2 ? won : 0], unsigned(score), unsigned(steps), unsigned(left), unsigned(idle),
                unsigned(remaining), unsigned(moves));
    return won == 1 || won == 2 ? 0 : 1;
}
