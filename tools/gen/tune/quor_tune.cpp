// quor-tune TYPE LEVEL [--seed N] [--profile FILE | --bare] [--powers [never|last|eager]]
//           [--policy best|top3|mixed] [--think SECONDS]
// By default it plays with what a player reaching the level would have
// bought (the plan of quor-profiles) and sets off the hero's powers when no
// swap is left; --profile plays a profile file instead, --bare a new
// player's record without powers (--powers then turns them back on).
// Plays one level headless through the mouse, as quor-bot does, but lets the
// board rest for one update step before each move, as a person's reaction
// does: the game judges the end of a level at the start of an update on a
// quiet board, so a player who moves in the very step the board calms would
// keep a finished level running until its time is up.
// It ranks the swaps that make a line as a person does: the one that strikes
// the most cells still to clear (or stones still wanted by the goals, or
// cells below an adventure piece) first, lower rows first when several are
// equal; --policy best takes the first, top3 one of the first three at
// random, mixed the first half the time and otherwise any at random.
// --powers last (a bare --powers too) sets off a charged power only when no
// swap is left, eager as soon as one glows, never not at all.
// The random picks are seeded by --seed: the same seed, the same game.
// With --think it waits that long on a quiet board before each move (a
// swap, a power, each click of an armed sword or gloves), as a person looks
// for the next swap.
// Every diagnostic of the run (a refused map, a missing script) is printed
// on standard error as well as written to gerr.log, so a level that cannot
// be played does not pass for one lost with no moves.
// Last line: result=won|lost score=N steps=N time_left=N ... powers=N moves=N
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "content/profile.h"
#include "content/registry.h"
#include "content/settings.h"
#include "foundation/log.h"
#include "game/bot.h"
#include "game/level.h"
#include "graphics/gr.h"
#include "planned_profile.h"
#include "tuned_player.h"
#include "platform/clock.h"

namespace {
void ignoreFatal() {}

int usage() {
    std::fprintf(stderr, "usage: quor-tune arcade|puzzle LEVEL [--seed N] [--profile FILE | --bare] "
                         "[--powers [never|last|eager]] [--policy best|top3|mixed] [--think SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    int32_t type = std::strcmp(argv[1], "puzzle") == 0 ? 1 : 0;
    uint16_t level = uint16_t(std::atoi(argv[2]));
    uint32_t seed = 1;
    const char* profilePath = nullptr;
    bool bare = false, powersGiven = false;
    TunePowers powers = TunePowers::Last;
    TunePolicy policy = TunePolicy::Best;
    uint32_t think = 1;  // quiet steps before a move
    for (int i = 3; i < argc; i++) {
        char* end = nullptr;
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--profile") && i + 1 < argc) profilePath = argv[++i];
        else if (!std::strcmp(argv[i], "--powers")) {
            powersGiven = true;
            if (!std::strcmp(next, "never")) powers = TunePowers::Never;
            else if (!std::strcmp(next, "eager")) powers = TunePowers::Eager;
            else if (std::strcmp(next, "last") && next[0] != '-' && next[0]) return usage();
            if (next[0] && next[0] != '-') ++i;
        } else if (!std::strcmp(argv[i], "--policy") && i + 1 < argc) {
            ++i;
            if (!std::strcmp(argv[i], "best")) policy = TunePolicy::Best;
            else if (!std::strcmp(argv[i], "top3")) policy = TunePolicy::Top3;
            else if (!std::strcmp(argv[i], "mixed")) policy = TunePolicy::Mixed;
            else return usage();
        } else if (!std::strcmp(argv[i], "--bare")) bare = true;
        else if (!std::strcmp(argv[i], "--think") && i + 1 < argc) {
            double sec = std::strtod(argv[++i], &end);
            if (*end || !(sec >= 0 && sec <= 3600)) return usage();
            think = std::max(1u, uint32_t(sec * 40 + 0.5));
        } else return usage();
    }
    logEcho(stderr);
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
    if (!profilePath && !bare) g_profile.mode() = plannedRecord(level);
    // A profile file or a bare record plays without powers unless asked.
    if ((profilePath || bare) && !powersGiven) powers = TunePowers::Never;
    uint32_t steps = 0, won = 0, score = 0, left = 0, idle = 0, remaining = 0, moves = 0, powerMoves = 0;
    const uint32_t gameSeed = seed;
    {
        QuorCursor cursor;
        QuorGame game(type, level, &seed);
        game.cursor = &cursor;
        TunedPlayer player(game, cursor, powers, think, policy, gameSeed);
        uint32_t maxSteps = game.timeBar.maxSteps + 40 * 600;
        while (!(game.result != 0 && game.hidden) && steps < maxSteps) {
            player.act(steps);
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
        moves = player.moves();
        powerMoves = player.powersUsed();
        idle = player.idle();
        won = uint32_t(game.result);
        score = game.levelScore;
        left = game.timeBar.stepsLeft;
        for (uint32_t i = 0; i < uint32_t(game.level->width) * game.level->rows; i++)
            remaining += game.level->cells[i].type == '1' || game.level->cells[i].type == '2';
    }
    registryRelease();
    grDone();
    const char* names[] = {"none", "won", "lost"};
    std::printf("seed=%u\nresult=%s score=%u steps=%u time_left=%u idle=%u remaining=%u powers=%u moves=%u\n",
                unsigned(seed), names[won <= 2 ? won : 0], unsigned(score), unsigned(steps), unsigned(left),
                unsigned(idle), unsigned(remaining), unsigned(powerMoves), unsigned(moves));
    return won == 1 || won == 2 ? 0 : 1;
}
