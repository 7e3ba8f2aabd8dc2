// quor-bot TYPE LEVEL [--seed N] [--profile FILE] [--powers] [--think SECONDS]
// Plays one level of the content under data/ (run from the folder that
// holds it) with the reference player and prints the result on its last line:
//   result=won|lost score=N steps=N time_left=N moves=N
// With --think the player waits that long on a quiet board before each move.
// Exit 0 when the level reached a result, 1 when it did not, 2 on bad usage.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "content/profile.h"
#include "content/registry.h"
#include "content/settings.h"
#include "game/bot.h"
#include "graphics/gr.h"
#include "platform/clock.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: quor-bot arcade|puzzle LEVEL [--seed N] [--profile FILE] [--powers] [--think SECONDS]\n");
    return 2;
}

bool parseNumber(const char* text, unsigned long max, unsigned long* out)
{
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (!text[0] || *end || v > max)
        return false;
    *out = v;
    return true;
}

// Seconds (up to an hour, with a fraction) as update steps of 25 ms.
bool parseSeconds(const char* text, uint32_t* steps)
{
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (!text[0] || *end || !(v >= 0 && v <= 3600))
        return false;
    *steps = uint32_t(v * 40 + 0.5);
    return true;
}

void ignoreFatal() {}

// What was left to do when the level ended: single and double cells of the
// whole map, goal counts, adventure pieces.
struct Leftover {
    int cells = 0, goals = 0, pieces = 0;
};

void countLeftover(void* context, QuorGame& g)
{
    Leftover& left = *static_cast<Leftover*>(context);
    for (int i = 0; i < g.level->width * g.level->rows; ++i)
        if (g.level->cells[i].type == '1' || g.level->cells[i].type == '2')
            ++left.cells;
    for (const QuorGoal& goal : g.goals)
        left.goals += goal.count;
    left.pieces = g.adventureMap ? g.adventureMap->toCollect : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    int32_t type;
    if (std::strcmp(argv[1], "arcade") == 0)
        type = ARCADE;
    else if (std::strcmp(argv[1], "puzzle") == 0)
        type = PUZZLE;
    else
        return usage();
    unsigned long level = 0;
    if (!parseNumber(argv[2], 65535, &level) || level == 0)
        return usage();
    bool hasSeed = false, powers = false;
    uint32_t seed = 0, thinkSteps = 0;
    const char* profilePath = nullptr;
    for (int i = 3; i < argc; ++i) {
        unsigned long v = 0;
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc && parseNumber(argv[i + 1], 0xFFFFFFFFul, &v)) {
            hasSeed = true;
            seed = uint32_t(v);
            ++i;
        } else if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) {
            profilePath = argv[++i];
        } else if (std::strcmp(argv[i], "--think") == 0 && i + 1 < argc && parseSeconds(argv[i + 1], &thinkSteps)) {
            ++i;
        } else if (std::strcmp(argv[i], "--powers") == 0) {
            powers = true;
        } else {
            return usage();
        }
    }

    // Without a seed the game is seeded from the wall clock, as every run differs.
    if (!hasSeed)
        seed = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
    // The virtual clock makes the snow storms' own generators repeatable.
    timerInit();
    timerUseVirtual(true);

    if (profilePath) {
        profileSetFile(profilePath);
        if (!loadProfile(""))
            std::fprintf(stderr, "quor-bot: %s names no last player; using a new player's upgrades\n", profilePath);
    }
    g_profile.gameType = type;
    // Sprites give the animation lengths and button sizes; no screen is needed.
    grSetFatalHandler(&ignoreFatal);
    grForceSoftware(true);
    grInit(800, 600, 32, false, nullptr);
    registryLoadSprites();
    settingsLoadFor(type);
    if (level > g_settings.levelCount)
        std::fprintf(stderr, "quor-bot: level %lu is past the %u levels of %s\n", level, unsigned(g_settings.levelCount),
                     argv[1]);

    BotOptions options;
    options.gameType = type;
    options.level = uint16_t(level);
    options.seed = &seed;
    options.powers = powers;
    options.thinkSteps = thinkSteps;
    Leftover left;
    BotResult r = botPlayLevel(options, &countLeftover, &left);
    registryRelease();
    grDone();
    std::printf("seed=%u cells_left=%d goals_left=%d pieces_left=%d\n", unsigned(seed), left.cells, left.goals,
                left.pieces);
    const char* names[] = {"none", "won", "lost"};
    std::printf("result=%s score=%u steps=%u time_left=%u moves=%u\n",
                names[r.result >= 0 && r.result <= 2 ? r.result : 0], unsigned(r.score), unsigned(r.steps),
                unsigned(r.timeLeft), unsigned(r.moves));
    return r.result == 1 || r.result == 2 ? 0 : 1;
}
