// A player's soak: for each level, on the real content and through the
// screens as a player's keys and clicks reach them, the paths a player
// walks: from the main menu over the map into the level and out again
// through the in-game menu; in again, the time runs out, "Try again"; the
// tuned player (the one the level times are tuned for) plays the new game to
// its end, trying again after a loss, and "Continue" leads on; the level is
// replayed from the map, its board reshuffled when no swap is left, lost by
// time and tried again as a replay, and left through the in-game menu.
//
// The won game is seeded with a seed the times were not tuned on (they were
// tuned on seeds 1-10, 21-30 and 61-80). Each level prints one line:
//   soak TYPE LEVEL think=SECONDS seed=S result=won|lost tries=LLW used=SECONDS time=SECONDS left=P% steps=N
// (tries: the result of each game played, a new unseen seed each, at most
// three at the pace, then one after a "+" at one step a move, and the line
// ends in TUNED-PACE-LOST-3)
// By default the sample runs: every fifth level and the adventure levels of
// both game types. QUOR_SOAK_ALL=1 (when the tests are listed) gives all 90;
// QUOR_SOAK_DRAW=N draws every Nth frame (every frame for a while after the
// screen on top changes); QUOR_SOAK_THINK=SECONDS is the tuned player's pace.
// Defaults: 64 and one update step, so that the sample stays cheap under the
// sanitizers (the paths are what the suite checks; drawing is most of the
// cost); tools/measure/soak.sh plays all 90 at 2 s a move, the pace the
// times are tuned for.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "content/play_options.h"
#include "screens/main_menu.h"
#include "planned_profile.h"
#include "player_walk.h"
#include "tuned_player.h"

using namespace screentest;

namespace {

struct SoakLevel {
    int32_t type;
    uint16_t level;
};

void PrintTo(const SoakLevel& l, std::ostream* out) { *out << (l.type == PUZZLE ? "puzzle " : "arcade ") << l.level; }

// The levels with an adventure picture, read from the level script.
std::vector<uint16_t> adventureLevels(int32_t type)
{
    std::ifstream in(std::string(QUOR_SOURCE_DIR) + "/data/scripts/game/" + typeName(type) + ".ini");
    std::vector<uint16_t> out;
    std::string line;
    int section = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line[0] == '[')
            section = std::atoi(line.c_str() + 1);
        else if (line.rfind("adventure=", 0) == 0 && line.size() > 10 && section > 0)
            out.push_back(uint16_t(section));
    }
    return out;
}

std::vector<SoakLevel> soakLevels()
{
    bool all = std::getenv("QUOR_SOAK_ALL") && std::getenv("QUOR_SOAK_ALL")[0] == '1';
    std::vector<SoakLevel> out;
    for (int32_t type : {ARCADE, PUZZLE}) {
        std::vector<uint16_t> adventure = adventureLevels(type);
        for (uint16_t level = 1; level <= 45; ++level) {
            bool pictured = false;
            for (uint16_t a : adventure)
                pictured = pictured || a == level;
            if (all || level % 5 == 0 || pictured)
                out.push_back({type, level});
        }
    }
    return out;
}

// Unseen seeds: far from the tuning's 1-80, one per level and try.
uint32_t soakSeed(const SoakLevel& l, int attempt)
{
    return 100000u + 1000u * uint32_t(l.type) + 10u * l.level + uint32_t(attempt);
}

class PlayerSoak : public PlayerWalk, public ::testing::WithParamInterface<SoakLevel> {
protected:
    void SetUp() override
    {
        PlayerWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const char* every = std::getenv("QUOR_SOAK_DRAW");
        if (every && std::atoi(every) > 0)
            drawEvery = std::atoi(every);
        const char* think = std::getenv("QUOR_SOAK_THINK");
        if (think && std::atof(think) >= 0)
            thinkSteps = std::max(1u, uint32_t(std::atof(think) * 40 + 0.5));
        g_playOptions = PlayOptions();
        const SoakLevel& l = GetParam();
        settingsLoadFor(l.type);
        makePlayer("Soak", l.level, 0, l.type);
        if (HasFatalFailure())
            return;
        g_profile.mode() = plannedRecord(l.level);
        g_profile.mode().level = l.level;
        saveProfile(false);
        timerInit();
    }

    void mainMenuToMap() { PlayerWalk::mainMenuToMap(GetParam().type); }
    UIGame* tryAgain(uint32_t seed) { return PlayerWalk::tryAgain(seed, GetParam().level); }
    // The tuned player plays the game on top to its end at its pace,
    // its inputs travelling through the root as mouse moves and clicks.
    int32_t playToTheEnd(UIGame* s, uint32_t think)
    {
        QuorGame& g = *s->game;
        TunedPlayer player(g, s->cursor, true, think);
        player.setHook(deliver, this, true);
        uint32_t limit = g.timeBar.maxSteps + 24000;
        UIWndAlive alive(s);
        for (uint32_t n = 0; alive && !s->levelEnded && n < limit; ++n) {
            if (!s->closing && s->fader.mode == ScreenFader::IDLE)
                player.act(n);
            step();
            ++steps;
        }
        EXPECT_TRUE(alive && s->levelEnded) << "the level did not end";
        return alive ? g.result : 0;
    }
    static void deliver(void* context, const BotInput& input)
    {
        auto* t = static_cast<PlayerSoak*>(context);
        if (input.kind == 0) {
            t->pos = at(input.x, input.y);
            t->root->mouseMove(0, t->pos);
        } else {
            t->root->keyDown(input.x, t->pos);
            t->root->keyUp(input.x, t->pos);
        }
    }
    // Three kinds in diagonal stripes, over every element that matches: no
    // line, and no swap makes one. True when the board has no move then.
    bool leaveNoMove(QuorGame& g)
    {
        std::vector<uint8_t> kinds;
        for (uint8_t k : g.palette)
            if (k != 255 && std::find(kinds.begin(), kinds.end(), k) == kinds.end())
                kinds.push_back(k);
        if (kinds.size() < 3)
            return false;
        QuorLevel* lv = g.level;
        for (uint16_t r = 0; r < lv->visibleBottom(); ++r)
            for (uint16_t c = 0; c < lv->width; ++c) {
                QuorFieldElement* e = lv->cellAt(c, r)->element;
                if (e && e->kind != kObstacleKind)
                    e->kind = kinds[(c + r) % 3];
            }
        QuorFieldCell *a = nullptr, *b = nullptr;
        return !g.findMove(&a, &b) && lv->findAllLines().count() == 0;
    }

    uint32_t thinkSteps = 1;
    bool reshuffled = false;
    uint32_t pos = 0;
    uint32_t steps = 0;
};

TEST_P(PlayerSoak, WalksEveryPathOfTheLevel)
{
    const SoakLevel l = GetParam();
    const uint16_t money = g_profile.mode().money;
    const uint32_t reward = g_settings.upgrade.cashMoney;

    // In through the main menu and the map, out again through the in-game menu.
    resetScreens(new UIRootMenu(new UIMainMenu));
    mainMenuToMap();
    mapToGame();
    ASSERT_TRUE(untilPlaying());
    for (int i = 0; i < 400; ++i)
        step();
    abortThroughTheMenu();
    ASSERT_EQ(g_profile.mode().level, l.level);

    // In again; the time runs out; Try again; the tuned player plays on.
    mainMenuToMap();
    mapToGame();
    int tries = 0;
    int32_t result = 0;
    uint32_t seed = 0, given = 0, left = 0;
    std::string results;
    loseByTime();
    if (HasFatalFailure())
        return;
    // Up to three unseen seeds at the pace given; should all three be lost
    // (a finding about the level's time, printed), a fourth game at one step
    // a move goes on to walk the paths after a win.
    while (result != 1 && tries < 4) {
        seed = soakSeed(l, tries++);
        UIGame* s = tryAgain(seed);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(untilPlaying());
        QuorGame& g = *s->game;
        EXPECT_EQ(g.result, 0) << "no result before any input";
        given = g.timeBar.maxSteps;
        result = playToTheEnd(s, tries < 4 ? thinkSteps : 1);
        left = g.timeBar.stepsLeft;
        ASSERT_NE(result, 0);
        results += result == 1 ? "W" : "L";
        if (tries == 3 && result != 1)
            results += "+";  // the next at one step a move
        if (result == 2) {
            ASSERT_TRUE(until("UIDialogLevelLoose")) << seen();
        }
    }
    bool tunedWon = results.find('W') < 3;
    std::printf("soak %s %u think=%.3g seed=%u result=%s tries=%s used=%.0f time=%.0f left=%.0f%% steps=%u%s\n",
                typeName(l.type), unsigned(l.level), thinkSteps / 40.0, unsigned(seed), result == 1 ? "won" : "lost",
                results.c_str(), (given - left) / 40.0, given / 40.0, given ? 100.0 * left / given : 0.0,
                unsigned(steps), tunedWon ? "" : " TUNED-PACE-LOST-3");
    std::fflush(stdout);
    ASSERT_EQ(result, 1) << "lost " << tries << " unseen seeds, the last at one step a move";

    // "Continue": the shop, or the final comics after the last level.
    ASSERT_TRUE(until("UIDialogLevelWin", 2000)) << seen();
    EXPECT_EQ(g_profile.mode().level, l.level + 1);
    EXPECT_EQ(g_profile.mode().money, money + reward);
    for (int i = 0; i < 30; ++i)
        step();
    key(VK_RETURN_CODE);
    if (l.level < 45) {
        ASSERT_TRUE(until("UIUpgradeMenu")) << seen();
        for (int i = 0; i < 30; ++i)
            step();
        clickOn(seenWindow()->findChild("continue"));
    } else {
        ASSERT_TRUE(until("UIComics")) << seen();
        for (int i = 0; i < 200 && seen() == "UIComics"; ++i) {
            for (int k = 0; k < 10; ++k)
                step();
            key(VK_RETURN_CODE);
            step();
        }
        mainMenuToMap();
    }
    ASSERT_TRUE(until("UIMap")) << seen();
    for (int i = 0; i < 30; ++i)
        step();

    // Replay from the map: the won level's point, dragged into view if need be.
    replayFromTheMap(l.level);
    if (HasFatalFailure())
        return;
    UIGame* replay = gameScreen();
    ASSERT_TRUE(untilPlaying());
    EXPECT_EQ(replay->replayLevel, l.level);

    // The replay lost by time and tried again is the same replay.
    loseByTime();
    if (HasFatalFailure())
        return;
    UIGame* again = tryAgain(soakSeed(l, 9));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->replayLevel, l.level);
    ASSERT_TRUE(untilPlaying());

    // No swap left: "No moves left" and a reshuffle that leaves one (not
    // while a charged power is there to use instead). Its new lines may
    // strike and, on a small puzzle goal, win: the replay ends here.
    QuorGame& rg = *again->game;
    // The board may come to life again by itself (trash leaving, a random
    // stone turning) before it is found dead: then it is made dead anew.
    bool dead = false, told = false;
    uint32_t before = rg.reshuffles;
    for (int attempt = 0; attempt < 5 && rg.reshuffles == before && rg.result == 0; ++attempt) {
        for (int i = 0; i < 2000 && !rg.boardSettled(); ++i)
            step();
        if (rg.powerWaiting() || !leaveNoMove(rg))
            break;
        dead = true;
        for (int i = 0; i < 1000 && rg.reshuffles == before && (rg.noMovesShown || i < 5 || rg.boardSettled());
             ++i) {
            step();
            told = told || rg.noMovesShown;
        }
    }
    if (dead) {
        EXPECT_TRUE(told) << "\"No moves left\" was not shown";
        EXPECT_GT(rg.reshuffles, before);
        for (int i = 0; i < 2000 && !rg.boardSettled() && rg.result == 0; ++i)
            step();
        QuorFieldCell *a = nullptr, *b = nullptr;
        EXPECT_TRUE(rg.result != 0 || rg.findMove(&a, &b) || rg.powerWaiting()) << "the reshuffle left no move";
        reshuffled = rg.reshuffles > before;
    }
    if (rg.result == 0) {
        abortThroughTheMenu();
    } else {
        ASSERT_TRUE(until(rg.result == 1 ? "UIDialogLevelWin" : "UIDialogLevelLoose", 2000)) << seen();
        for (int i = 0; i < 30; ++i)
            step();
        key(VK_RETURN_CODE);
        ASSERT_TRUE(until(rg.result == 1 ? "UIMap" : "UIGame")) << "after the replay's end: " << seen();
    }
    EXPECT_EQ(g_profile.mode().level, l.level + 1) << "a replay records nothing";
    EXPECT_EQ(g_profile.mode().money, money + reward);
    std::printf("soak %s %u walked: steps=%u drawn=%u reshuffled=%s\n", typeName(l.type), unsigned(l.level),
                unsigned(frameCount), unsigned(drawn), reshuffled ? "yes" : "no");
}

std::string levelName(const ::testing::TestParamInfo<SoakLevel>& info)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s_%02u", typeName(info.param.type), unsigned(info.param.level));
    return name;
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayerSoak, ::testing::ValuesIn(soakLevels()), levelName);

}  // namespace
